// The settings page's form: five collapsible sections in a scroll area
// above the maintenance bar.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "celadtictitle.h"
#include "cpicturebutton.h"
#include "csystemmanagepage.h"

namespace {

// Names the widget and hands it back with its own type, so a field can be created, named and
// assigned in a single statement. The object name is what a style sheet's id selector and
// findChild match, so changing one can break such a lookup without a compiler error.
template <typename T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QFrame *NewPanel(QWidget *parent, const char *name) {
  auto *panel = Named(new QFrame(parent), name);
  return panel;
}

// Shared by the alarm sound row and the four storage path rows, so that these buttons have the
// same text and size.
CPictureButton *NewFolderButton(QWidget *parent, const char *name) {
  auto *b = Named(new CPictureButton(parent), name);
  b->setText(QStringLiteral("..."));
  b->setFixedSize(32, 22);
  return b;
}

}  // namespace

// Puts the title and a thin line in row 0 and the panel across both columns in panelRow. The title
// and the line go back through title and rule, which are written without a test, so neither may be
// null. m_widgetPanel must already exist, as it becomes the section's parent.
QWidget *CSystemManagePage::NewSection(const char *name, CEladticTitle **title,
                                       const char *titleName, QGroupBox **rule,
                                       const char *ruleName, QWidget *panel, int panelRow) {
  QWidget *section = Named(new QWidget(m_widgetPanel), name);
  auto *grid = new QGridLayout(section);
  grid->setContentsMargins(9, 6, 9, 6);
  *title = Named(new CEladticTitle(section), titleName);
  *rule = Named(new QGroupBox(section), ruleName);
  (*rule)->setFlat(true);
  (*rule)->setFixedHeight(1);
  grid->addWidget(*title, 0, 0);
  grid->addWidget(*rule, 0, 1);
  // The caller created the panel under the page, before there was a section to put it in. From
  // here the section owns it and deletes it.
  panel->setParent(section);
  // A panelRow above 1 leaves free rows under the title: the basic section passes 3 and later
  // fills row 2 with the language choice.
  grid->addWidget(panel, panelRow, 0, 1, 2);
  // Only the line's column stretches, so the title keeps its own width and the line takes the
  // rest.
  grid->setColumnStretch(1, 1);
  return section;
}

// Creates the widgets with their ranges and starting states; no stored setting is read here. It
// has to run before SaveConfig or ReadStorageForm, which use the field pointers without a null
// test, and only once per page, since a second run would build another set of widgets beside the
// first.
void CSystemManagePage::BuildForm() {
  setObjectName(QStringLiteral("CSystemManagePage"));
  m_sysLayout = new QVBoxLayout(this);
  m_sysLayout->setSpacing(0);
  m_sysLayout->setContentsMargins(0, 0, 0, 0);
  // NewSection uses this container as the parent of its sections, so it comes before the first of
  // them.
  m_widgetPanel = Named(new QWidget(this), "m_widgetPanel");
  m_widgetPanel->setAttribute(Qt::WA_StyledBackground);
  m_panelLayout = new QVBoxLayout(m_widgetPanel);
  m_panelLayout->setSpacing(0);
  m_panelLayout->setContentsMargins(0, 0, 0, 0);
  m_panelLayout->setSizeConstraint(QLayout::SetMaximumSize);

  // Basic.
  m_basicConfPanel = NewPanel(this, "m_basicConfPanel");
  m_basicConfPanel->setMaximumHeight(320);
  auto *basic = new QVBoxLayout(m_basicConfPanel);
  m_ckbAutoStart = Named(new QCheckBox(m_basicConfPanel), "m_ckbAutoStart");
  m_ckAutoLogin = Named(new QCheckBox(m_basicConfPanel), "m_ckAutoLogin");
  m_ckbRecordePlan = Named(new QCheckBox(m_basicConfPanel), "m_ckbRecordePlan");
  m_ckbRecoveryPreview = Named(new QCheckBox(m_basicConfPanel), "m_ckbRecoveryPreview");
  for (QCheckBox *c : {m_ckbAutoStart, m_ckAutoLogin, m_ckbRecordePlan, m_ckbRecoveryPreview})
    basic->addWidget(c);
  // Each row holds the addresses of the page's fields, so the loop can create the widgets and
  // store them there. The order of the rows is the order on the page.
  struct ServerRow {
    QLabel **label;
    const char *labelName;
    QLineEdit **edit;
    const char *editName;
    QToolButton **button;
    const char *buttonName;
  } rows[] = {{&m_lbOrleskAddr, "m_lbOrleskAddr", &m_leOrleskAddr, "m_leOrleskAddr", &m_btnChange,
               "m_btnChange"},
              {&m_lbQvP2PServerAddr, "m_lbQvP2PServerAddr", &m_leQvP2PServerAddr,
               "m_leQvP2PServerAddr", &m_btnQvAddrChange, "m_btnQvAddrChange"},
              {&m_lbQvP2PServerKey, "m_lbQvP2PServerKey", &m_leQvP2Pkey, "m_leQvP2Pkey",
               &m_btnQvKey, "m_btnQvKey"}};
  for (ServerRow &r : rows) {
    // Created without a parent: addLayout below hands it to the panel's layout, while the three
    // widgets belong to the panel itself.
    auto *line = new QHBoxLayout;
    line->setSpacing(20);
    *r.label = Named(new QLabel(m_basicConfPanel), r.labelName);
    *r.edit = Named(new QLineEdit(m_basicConfPanel), r.editName);
    *r.button = Named(new QToolButton(m_basicConfPanel), r.buttonName);
    line->addWidget(*r.label);
    line->addWidget(*r.edit);
    line->addWidget(*r.button);
    basic->addLayout(line);
  }
  // The relay key is a secret: never shown in the clear.
  m_leQvP2Pkey->setEchoMode(QLineEdit::Password);
  // The line needs no field of its own: the section is its parent and deletes it. The other
  // sections handle theirs the same way.
  QGroupBox *groupBox_5 = nullptr;
  baseConf = NewSection("baseConf", &m_lbBaseConf, "m_lbBaseConf", &groupBox_5, "groupBox_5",
                        m_basicConfPanel, 3);
  baseConf->setMaximumHeight(285);
  auto *languageRow = new QHBoxLayout;
  languageRow->setAlignment(Qt::AlignLeft);
  m_lbLanguage = Named(new QLabel(baseConf), "m_lbLanguage");
  // SaveConfig stores the current item's data, not its text, so each entry put into this box needs
  // the language value as its data. With no current item (index -1) the stored language stays as
  // it was.
  m_cmblanguage = Named(new QComboBox(baseConf), "m_cmblanguage");
  m_cmblanguage->setMaximumSize(200, 25);
  m_cmblanguage->setMinimumWidth(160);
  languageRow->addWidget(m_lbLanguage);
  languageRow->addWidget(m_cmblanguage);
  languageRow->addStretch(1);
  // The cast holds because NewSection gives the section a QGridLayout. Row 2 lies between the
  // title in row 0 and the panel in row 3, so the language choice stands above the check boxes.
  static_cast<QGridLayout *>(baseConf->layout())->addLayout(languageRow, 2, 0, 1, 2);

  // Alarm.
  m_alarmConfPanel = NewPanel(this, "m_alarmConfPanel");
  auto *alarm = new QGridLayout(m_alarmConfPanel);
  m_ckbAlarmSound = Named(new QCheckBox(m_alarmConfPanel), "m_ckbAlarmSound");
  m_lbSoundPath = Named(new QLabel(m_alarmConfPanel), "m_lbSoundPath");
  m_leAlarmSoundPath = Named(new QLineEdit(m_alarmConfPanel), "m_leAlarmSoundPath");
  m_sound_preview = NewFolderButton(m_alarmConfPanel, "m_sound_preview");
  m_ckbAlarmDialog = Named(new QCheckBox(m_alarmConfPanel), "m_ckbAlarmDialog");
  m_lbDlgWndCount = Named(new QLabel(m_alarmConfPanel), "m_lbDlgWndCount");
  m_spbDlgWndCount = Named(new QSpinBox(m_alarmConfPanel), "m_spbDlgWndCount");
  m_spbDlgWndCount->setRange(1, 4);
  // With this step the arrows land only on the ends of the range: 1 + 3 = 4 and 4 - 3 = 1. A typed
  // 2 or 3 is still within the range, and SaveConfig takes it as it stands.
  m_spbDlgWndCount->setSingleStep(3);
  m_ckEmap = Named(new QCheckBox(m_alarmConfPanel), "m_ckEmap");
  m_ckbAcceptAll = Named(new QCheckBox(m_alarmConfPanel), "m_ckbAcceptAll");
  // These start disabled to match their check boxes, which start unchecked. The casts give the
  // list a single element type, without which the compiler could not deduce it.
  for (QWidget *w :
       {static_cast<QWidget *>(m_lbSoundPath), static_cast<QWidget *>(m_leAlarmSoundPath),
        static_cast<QWidget *>(m_sound_preview), static_cast<QWidget *>(m_lbDlgWndCount),
        static_cast<QWidget *>(m_spbDlgWndCount)})
    w->setEnabled(false);
  alarm->addWidget(m_ckbAlarmSound, 0, 0);
  alarm->addWidget(m_lbSoundPath, 1, 0);
  alarm->addWidget(m_leAlarmSoundPath, 1, 1);
  alarm->addWidget(m_sound_preview, 1, 2);
  alarm->addWidget(m_ckbAlarmDialog, 2, 0);
  auto *count = new QHBoxLayout;
  count->setAlignment(Qt::AlignLeft);
  count->addWidget(m_lbDlgWndCount);
  count->addWidget(m_spbDlgWndCount);
  alarm->addLayout(count, 2, 1);
  alarm->addWidget(m_ckEmap, 3, 0);
  alarm->addWidget(m_ckbAcceptAll, 4, 0);
  // Column 3 holds no widget. It takes the spare width and so keeps the controls together on the
  // left.
  alarm->setColumnStretch(3, 1);
  // The new checked state goes straight into setEnabled. setChecked does not emit clicked, so code
  // that fills in stored values has to enable or disable these widgets itself.
  connect(m_ckbAlarmSound, &QCheckBox::clicked, m_sound_preview, &QWidget::setEnabled);
  connect(m_ckbAlarmSound, &QCheckBox::clicked, m_lbSoundPath, &QWidget::setEnabled);
  connect(m_ckbAlarmSound, &QCheckBox::clicked, m_leAlarmSoundPath, &QWidget::setEnabled);
  connect(m_ckbAlarmDialog, &QCheckBox::clicked, m_spbDlgWndCount, &QWidget::setEnabled);
  connect(m_ckbAlarmDialog, &QCheckBox::clicked, m_lbDlgWndCount, &QWidget::setEnabled);
  QGroupBox *ruleAlarm = nullptr;
  alarmConf = NewSection("alarmConf", &m_lbAlarmConf, "m_lbAlarmConf", &ruleAlarm, "groupBox",
                         m_alarmConfPanel, 1);

  // Time check.
  m_timeCheckConfPanel = NewPanel(this, "m_timeCheckConfPanel");
  auto *time = new QHBoxLayout(m_timeCheckConfPanel);
  time->setSpacing(20);
  time->setAlignment(Qt::AlignLeft);
  m_ckbCheckTime = Named(new QCheckBox(m_timeCheckConfPanel), "m_ckbCheckTime");
  m_lbTime = Named(new QLabel(m_timeCheckConfPanel), "m_lbTime");
  m_teTime = Named(new QTimeEdit(m_timeCheckConfPanel), "m_teTime");
  // Without an AM/PM part in the format the hours run from 00 to 23.
  m_teTime->setDisplayFormat(QStringLiteral("hh:mm"));
  m_lbTime->setEnabled(false);
  m_teTime->setEnabled(false);
  time->addWidget(m_ckbCheckTime);
  time->addSpacing(60);
  time->addWidget(m_lbTime);
  time->addWidget(m_teTime);
  // The order counts: SaveConfig turns index d into bit d + 1 of Time.isCheck, with bit 0 for the
  // check box. With the check on and Monday and Wednesday pressed, the low bits are 1 + 2 + 8 =
  // 11.
  const char *dayNames[7] = {"m_btnMonday", "m_btnTuesday",  "m_btnWednesday", "m_btnThursday",
                             "m_btnFriday", "m_btnSaturday", "m_btnSunday"};
  for (int d = 0; d < 7; ++d) {
    m_weekdays[d] = Named(new QToolButton(m_timeCheckConfPanel), dayNames[d]);
    m_weekdays[d]->setCheckable(true);
    // A disabled button keeps its checked state, and SaveConfig reads the days whether or not the
    // time check is on, so chosen days outlast switching the check off.
    m_weekdays[d]->setEnabled(false);
    time->addWidget(m_weekdays[d]);
  }
  connect(m_ckbCheckTime, &QCheckBox::clicked, m_lbTime, &QWidget::setEnabled);
  connect(m_ckbCheckTime, &QCheckBox::clicked, m_teTime, &QWidget::setEnabled);
  QGroupBox *ruleTime = nullptr;
  timeCheckConf = NewSection("timeCheckConf", &m_lbTimeCheckConf, "m_lbTimeCheckConf", &ruleTime,
                             "groupBox_2", m_timeCheckConfPanel, 1);

  // Record storage.
  m_recordConfPanel = NewPanel(this, "m_recordConfPanel");
  auto *rec = new QGridLayout(m_recordConfPanel);
  // Works like the server rows, with the grid row given as well. The numbers skip row 1, which is
  // kept for the picture name added after the loop.
  struct PathRow {
    QLabel **label;
    const char *labelName;
    QLineEdit **edit;
    const char *editName;
    CPictureButton **button;
    const char *buttonName;
    int row;
  } paths[] = {{&m_lbPicturePath, "m_lbPicturePath", &m_lePicturePath, "m_lePicturePath",
                &m_btnPicturePreview, "m_btnPicturePreview", 0},
               {&m_lbHandleRdPath, "m_lbHandleRdPath", &m_leHandleRdPath, "m_leHandleRdPath",
                &m_btnHandlePreview, "m_btnHandlePreview", 2},
               {&m_lbRemoteRdPath, "m_lbRemoteRdPath", &m_leRemoteRdPath, "m_leRemoteRdPath",
                &m_btnRomotePreview, "m_btnRomotePreview", 3},
               {&m_lbBackupRdPath, "m_lbBackupRdPath", &m_leBackupRdPath, "m_leBackupRdPath",
                &m_btnBackupRd, "m_btnBackupRd", 4}};
  // The path boxes are disabled, so a path cannot be typed into them. Code can still set their
  // text, and ReadStorageForm reads it all the same.
  for (PathRow &p : paths) {
    *p.label = Named(new QLabel(m_recordConfPanel), p.labelName);
    *p.edit = Named(new QLineEdit(m_recordConfPanel), p.editName);
    (*p.edit)->setEnabled(false);
    *p.button = NewFolderButton(m_recordConfPanel, p.buttonName);
    rec->addWidget(*p.label, p.row, 0);
    rec->addWidget(*p.edit, p.row, 1, 1, 4);
    rec->addWidget(*p.button, p.row, 5);
  }
  m_lbPicName = Named(new QLabel(m_recordConfPanel), "m_lbPicName");
  m_edPicName = Named(new QLineEdit(m_recordConfPanel), "m_edPicName");
  m_edPicName->setEnabled(false);
  rec->addWidget(m_lbPicName, 1, 0);
  rec->addWidget(m_edPicName, 1, 1);
  m_lbPicType = Named(new QLabel(m_recordConfPanel), "m_lbPicType");
  // None of the four radio buttons is checked here. ReadStorageForm tests only JPEG and AVI, so a
  // pair left without a choice would be read as BMP (1) or H.264 (0).
  m_radioJPEG = Named(new QRadioButton(QStringLiteral("JPEG"), m_recordConfPanel), "m_radioJPEG");
  m_radioBMP = Named(new QRadioButton(QStringLiteral("BMP"), m_recordConfPanel), "m_radioBMP");
  m_lbRecordType = Named(new QLabel(m_recordConfPanel), "m_lbRecordType");
  m_radioavi = Named(new QRadioButton(QStringLiteral("AVI"), m_recordConfPanel), "m_radioavi");
  m_radioh264 = Named(new QRadioButton(QStringLiteral("H.264"), m_recordConfPanel), "m_radioh264");
  rec->addWidget(m_lbPicType, 5, 0);
  rec->addWidget(m_radioJPEG, 5, 1);
  rec->addWidget(m_radioBMP, 5, 3);
  rec->addWidget(m_lbRecordType, 6, 0);
  rec->addWidget(m_radioavi, 6, 1);
  rec->addWidget(m_radioh264, 6, 3);
  m_lbMinLimitSpace = Named(new QLabel(m_recordConfPanel), "m_lbMinLimitSpace");
  m_spbMiniLimitSpace = Named(new QSpinBox(m_recordConfPanel), "m_spbMiniLimitSpace");
  // The box holds whole GB, and MinimumSpaceMiB converts on saving: 5 becomes 5120. Qt clamps a
  // value set from outside the range, so a stored 512, which MinimumSpaceGiB turns into 0, would
  // show as 1.
  m_spbMiniLimitSpace->setRange(1, 1000);
  m_lbTotalSpace = Named(new QLabel(QStringLiteral("Total:"), m_recordConfPanel), "m_lbTotalSpace");
  rec->addWidget(m_lbMinLimitSpace, 7, 0);
  rec->addWidget(m_spbMiniLimitSpace, 7, 1);
  rec->addWidget(m_lbTotalSpace, 7, 3);
  m_lbHandlePackInterval = Named(new QLabel(m_recordConfPanel), "m_lbHandlePackInterval");
  m_spbHandPackInterval = Named(new QSpinBox(m_recordConfPanel), "m_spbHandPackInterval");
  m_spbHandPackInterval->setRange(5, 99);
  m_ckbCover = Named(new QCheckBox(m_recordConfPanel), "m_ckbCover");
  rec->addWidget(m_lbHandlePackInterval, 8, 0);
  rec->addWidget(m_spbHandPackInterval, 8, 1);
  rec->addWidget(m_ckbCover, 8, 3);
  m_lbTimePackInterval = Named(new QLabel(m_recordConfPanel), "m_lbTimePackInterval");
  m_spTimePackInterval = Named(new QSpinBox(m_recordConfPanel), "m_spTimePackInterval");
  m_spTimePackInterval->setRange(5, 60);
  // From 15 the arrows go up through 30 and 45 to 60. One step down from 15 stops at the minimum
  // of 5, and steps up from there give 20, 35 and 50.
  m_spTimePackInterval->setSingleStep(15);
  // setRange has just raised the value to its minimum of 5; this makes 15 the starting value
  // instead.
  m_spTimePackInterval->setValue(15);
  m_ckTimeCover = Named(new QCheckBox(m_recordConfPanel), "m_ckTimeCover");
  rec->addWidget(m_lbTimePackInterval, 9, 0);
  rec->addWidget(m_spTimePackInterval, 9, 1);
  rec->addWidget(m_ckTimeCover, 9, 3);
  // The empty column 2 and column 4 share the spare width, which keeps the choices in columns 1
  // and 3 apart.
  rec->setColumnStretch(2, 1);
  rec->setColumnStretch(4, 1);
  for (QSpinBox *s : {m_spbMiniLimitSpace, m_spbHandPackInterval, m_spTimePackInterval})
    s->setMinimumWidth(90);
  // The four radio buttons share one parent, and by default Qt would let only one of them be
  // checked. A group for each pair allows a picture type and a record type to be chosen
  // independently.
  m_picGroup = new QButtonGroup(this);
  m_picGroup->addButton(m_radioJPEG);
  m_picGroup->addButton(m_radioBMP);
  m_recordGroup = new QButtonGroup(this);
  m_recordGroup->addButton(m_radioavi);
  m_recordGroup->addButton(m_radioh264);
  QGroupBox *ruleRecord = nullptr;
  recordConf = NewSection("recordConf", &m_lbRecordConf, "m_lbRecordConf", &ruleRecord,
                          "groupBox_3", m_recordConfPanel, 1);

  // Others.
  m_otherConfPanel = NewPanel(this, "m_otherConfPanel");
  auto *others = new QVBoxLayout(m_otherConfPanel);
  others->setContentsMargins(9, 0, 9, 0);
  m_grbLogConf = Named(new QGroupBox(m_otherConfPanel), "m_grbLogConf");
  auto *logLayout = new QHBoxLayout(m_grbLogConf);
  logLayout->setAlignment(Qt::AlignLeft);
  m_lbAlarmLogSV = Named(new QLabel(m_grbLogConf), "m_lbAlarmLogSV");
  m_spbAlarmLogSV = Named(new QSpinBox(m_grbLogConf), "m_spbAlarmLogSV");
  m_lbSysLogSV = Named(new QLabel(m_grbLogConf), "m_lbSysLogSV");
  m_spbSysLogSV = Named(new QSpinBox(m_grbLogConf), "m_spbSysLogSV");
  for (QSpinBox *s : {m_spbAlarmLogSV, m_spbSysLogSV}) {
    // A value set from outside these limits is clamped, so a stored 5 would show as 10, and the
    // next save would write 10.
    s->setRange(10, 365);
    s->setMinimumWidth(80);
  }
  logLayout->addWidget(m_lbAlarmLogSV);
  logLayout->addWidget(m_spbAlarmLogSV);
  logLayout->addSpacing(30);
  logLayout->addWidget(m_lbSysLogSV);
  logLayout->addWidget(m_spbSysLogSV);
  m_grbUserConf = Named(new QGroupBox(m_otherConfPanel), "m_grbUserConf");
  others->addWidget(m_grbLogConf);
  others->addWidget(m_grbUserConf);
  QGroupBox *ruleOther = nullptr;
  otherConf = NewSection("otherConf", &m_lbOtherConf, "m_lbOtherConf", &ruleOther, "groupBox_4",
                         m_otherConfPanel, 1);

  // The list sets the order from top to bottom. The sections are already children of
  // m_widgetPanel; this gives them their places in its layout.
  for (QWidget *s : {baseConf, alarmConf, timeCheckConf, recordConf, otherConf})
    m_panelLayout->addWidget(s);
  // Takes the leftover height, so the sections stay packed at the top.
  m_panelLayout->addStretch(1);

  // A child of the page and not of m_widgetPanel, so the bar with the OK and restart buttons stays
  // outside the container of the sections.
  maintenance = Named(new QWidget(this), "maintenance");
  maintenance->setAttribute(Qt::WA_StyledBackground);
  maintenance->setMinimumHeight(36);
  auto *bar = new QHBoxLayout(maintenance);
  bar->setContentsMargins(9, 0, 9, 0);
  m_lbSysMaintenance = Named(new QLabel(maintenance), "m_lbSysMaintenance");
  // The object name fits the pattern of the slot on_m_btnOK_clicked. Where Qt connects slots by
  // name, the two must change together.
  m_btnOK = Named(new QToolButton(maintenance), "m_btnOK");
  m_btnRestart = Named(new QToolButton(maintenance), "m_btnRestart");
  bar->addWidget(m_lbSysMaintenance);
  bar->addStretch(1);
  bar->addWidget(m_btnOK);
  bar->addWidget(m_btnRestart);
  m_sysLayout->addWidget(maintenance);
}
