/*
 * Edits what an alarm source sets off: linked cameras, prompts and recording. Choosing a source
 * clones it into m_pEditSource, and m_pLinkKind points into that clone at the settings of the
 * chosen alarm type. slot_AlarmTypeChanged loads the table and buttons from there. slot_btnSave
 * writes the buttons back and copies the clone over the source, while slot_btnCancel copies the
 * source over the clone and reloads. Whenever the clone is replaced or overwritten, m_pLinkKind
 * has to be looked up again before use.
 */
#include "calarmlinkagepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "alarmlinkkind.h"
#include "alarmtexts.h"
#include "calarmsourcelist.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cmydevicelistmodel.h"
#include "cmyfiltertreeview.h"
#include "cpicturebutton.h"
#include "tipsdlg.h"

namespace {

const char kSkin[] = "OEMStyle.conf";
const char kButtons[] = "PicSetting.Conf";
// Item role under which a table cell keeps its plain number, beside the text it shows.
constexpr int kDataRole = 5;
// Widths of the first six columns only; the seventh, with the delete button, stretches over the
// rest.
const int kColumnWidths[6] = {130, 70, 70, 80, 70, 130};
// The titles must stand in the order of the column constants that appendLinkRow uses to place its
// cells.
const char *const kHeaderKeys[7] = {"Alarm.Device name", "Alarm.ChannelNo",    "Alarm.Wnd",
                                    "Alarm.Stay time",   "Alarm.Preset point", "Alarm.LinkWall",
                                    "Alarm.Delete"};
// 20 is also the time shown for an alarm type without settings, so it has to stay among the
// choices.
const int kTimesAfter[] = {20, 40, 60, 80, 100, 120};

// With points left at 0 the label keeps its normal size; QFont accepts only point sizes above
// zero.
QLabel *BoldLabel(const char *key, QWidget *parent, int points = 0) {
  auto *label = new QLabel(AlarmTr(key), parent);
  QFont font = label->font();
  font.setBold(true);
  if (points > 0) font.setPointSize(points);
  label->setFont(font);
  return label;
}

}  // namespace

CAlarmLinkagePage::CAlarmLinkagePage(QWidget *parent) : QWidget(parent) {
  BuildForm();
  // The page stays out of sight until a source is chosen or slot_ShowAlarmPage asks for it.
  hide();
}

CAlarmLinkagePage::~CAlarmLinkagePage() = default;

// Creates the widgets, fills the combos with fixed choices and connects the signals last, so that
// filling the combos calls none of the slots. The alarm type combo stays empty here, because its
// choices depend on the source.
void CAlarmLinkagePage::BuildForm() {
  setObjectName(QStringLiteral("CAlarmLinkagePage"));
  resize(862, 771);
  CAppContext *context = CAppContext::instance();
  const QString skin = QLatin1String(kSkin);
  auto *root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  m_widgetAlarmType = new QWidget(this);
  m_widgetAlarmType->setObjectName(QStringLiteral("m_widgetAlarmType"));
  m_widgetAlarmType->setAttribute(Qt::WA_StyledBackground);
  m_widgetAlarmType->setFixedHeight(30);
  auto *typeBar = new QHBoxLayout(m_widgetAlarmType);
  typeBar->setContentsMargins(8, 2, 8, 2);
  m_lbAlarmType = new QLabel(AlarmTr("Alarm.Alarm type"), m_widgetAlarmType);
  m_cmbAlarmType = new QComboBox(m_widgetAlarmType);
  m_cmbAlarmType->setObjectName(QStringLiteral("m_cmbAlarmType"));
  m_cmbAlarmType->setMinimumWidth(120);
  typeBar->addWidget(m_lbAlarmType);
  typeBar->addWidget(m_cmbAlarmType);
  typeBar->addStretch(1);
  root->addWidget(m_widgetAlarmType);

  auto *middle = new QHBoxLayout;
  middle->setSpacing(0);
  m_widgetLeft = new QWidget(this);
  m_widgetLeft->setObjectName(QStringLiteral("m_widgetLeft"));
  m_widgetRight = new QWidget(this);
  m_widgetRight->setObjectName(QStringLiteral("m_widgetRight"));
  m_widgetRight->setAttribute(Qt::WA_StyledBackground);
  auto *left = new QVBoxLayout(m_widgetLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);

  m_tableAlarm = new QTableWidget(0, 7, m_widgetLeft);
  m_tableAlarm->setObjectName(QStringLiteral("m_tableAlarm"));
  m_tableAlarm->setAlternatingRowColors(true);
  m_tableAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tableAlarm->verticalHeader()->hide();
  m_tableAlarm->horizontalHeader()->setStretchLastSection(true);
  QStringList headers;
  for (const char *key : kHeaderKeys) headers << AlarmTr(key);
  m_tableAlarm->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < 6; ++c) m_tableAlarm->setColumnWidth(c, kColumnWidths[c]);
  // Only OEM type 0 sets its own stripe colours; for the others just the border rule applies.
  m_tableAlarm->setStyleSheet(
      QStringLiteral("QTableWidget{border:0px;}") +
      (context->oemType() == 0 ? QStringLiteral("QTableWidget{alternate-background-color: "
                                                "rgb(223,223,225);background: rgb(239,239,241);}")
                               : QString()));
  left->addWidget(m_tableAlarm, 1);

  frame = new QFrame(m_widgetLeft);
  frame->setObjectName(QStringLiteral("frame"));
  // Other OEM types take the background from the skin file, while type 0 uses fixed colours and
  // also greys the labels and check boxes inside.
  if (context->oemType() != 0)
    frame->setStyleSheet(
        QStringLiteral("#frame{%1}")
            .arg(context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"), skin)));
  else
    frame->setStyleSheet(
        QStringLiteral("#frame{background:rgb(241,242,243);border-top:1px solid rgb(210,210,210);"
                       "border-bottom:1px solid rgb(210,210,210);} #frame QLabel,#frame "
                       "QCheckBox{color:#666666;}"));
  auto *frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(10, 6, 10, 6);
  m_lbLinkChannle = BoldLabel("Alarm.Link channel cfg", frame, 10);
  frameLayout->addWidget(m_lbLinkChannle);
  auto *linkRow = new QHBoxLayout;
  auto *linkbase = new QWidget(frame);
  linkbase->setObjectName(QStringLiteral("linkbase"));
  auto *baseGrid = new QGridLayout(linkbase);
  baseGrid->setAlignment(Qt::AlignLeft);
  m_lbLinkParam = BoldLabel("Alarm.Link Param", linkbase);
  m_lbWndNo = new QLabel(AlarmTr("Alarm.Wnd"), linkbase);
  m_cmbWndNo = new QComboBox(linkbase);
  m_cmbWndNo->setObjectName(QStringLiteral("m_cmbWndNo"));
  m_lbStayTime = new QLabel(AlarmTr("Alarm.Stay time"), linkbase);
  m_editStayTime = new QLineEdit(QStringLiteral("20"), linkbase);
  m_editStayTime->setObjectName(QStringLiteral("m_editStayTime"));
  m_editStayTime->setMaximumWidth(80);
  m_lbPreset = new QLabel(AlarmTr("Alarm.Preset point"), linkbase);
  m_spPreset = new QComboBox(linkbase);
  m_spPreset->setObjectName(QStringLiteral("m_spPreset"));
  baseGrid->addWidget(m_lbLinkParam, 0, 0, 1, 2);
  baseGrid->addWidget(m_lbWndNo, 1, 0);
  baseGrid->addWidget(m_cmbWndNo, 1, 1);
  baseGrid->addWidget(m_lbStayTime, 2, 0);
  baseGrid->addWidget(m_editStayTime, 2, 1);
  baseGrid->addWidget(m_lbPreset, 3, 0);
  baseGrid->addWidget(m_spPreset, 3, 1);
  auto *linkWall = new QWidget(frame);
  linkWall->setObjectName(QStringLiteral("linkWall"));
  auto *wallGrid = new QGridLayout(linkWall);
  wallGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_lbLinkWall = BoldLabel("Alarm.Link TVWall", linkWall);
  m_lbDecorde = new QLabel(AlarmTr("Alarm.Decoder"), linkWall);
  m_cmbDecoder = new QComboBox(linkWall);
  m_cmbDecoder->setObjectName(QStringLiteral("m_cmbDecoder"));
  m_cmbDecoder->setFixedWidth(135);
  wallGrid->addWidget(m_lbLinkWall, 0, 0, 1, 2);
  wallGrid->addWidget(m_lbDecorde, 1, 0);
  wallGrid->addWidget(m_cmbDecoder, 1, 1);
  linkRow->addWidget(linkbase);
  linkRow->addWidget(linkWall);
  linkRow->addStretch(1);
  frameLayout->addLayout(linkRow);

  auto *widget1 = new QWidget(frame);
  widget1->setObjectName(QStringLiteral("widget1"));
  auto *groups = new QHBoxLayout(widget1);
  groups->setContentsMargins(0, 0, 0, 0);
  m_groupBoxLinkSave = new QGroupBox(widget1);
  m_groupBoxLinkSave->setObjectName(QStringLiteral("m_groupBoxLinkSave"));
  auto *saveGrid = new QGridLayout(m_groupBoxLinkSave);
  saveGrid->setAlignment(Qt::AlignLeft);
  m_lbLinkStore = BoldLabel("Alarm.Link Storyage", m_groupBoxLinkSave);
  m_ckLinkSave = new QCheckBox(AlarmTr("Alarm.LinkEnable"), m_groupBoxLinkSave);
  m_ckLinkSave->setObjectName(QStringLiteral("m_ckLinkSave"));
  m_lbtimeBeforeAlarm = new QLabel(AlarmTr("Alarm.Record Time before Alarm"), m_groupBoxLinkSave);
  m_cmbTimeBefore = new QComboBox(m_groupBoxLinkSave);
  m_lbTimeAfterAlarm = new QLabel(AlarmTr("Alarm.Record Time after Alarm"), m_groupBoxLinkSave);
  m_cmbTimeAfter = new QComboBox(m_groupBoxLinkSave);
  m_cmbTimeAfter->setObjectName(QStringLiteral("m_cmbTimeAfter"));
  saveGrid->addWidget(m_lbLinkStore, 0, 0, 1, 2);
  saveGrid->addWidget(m_ckLinkSave, 1, 0, 1, 2);
  saveGrid->addWidget(m_lbtimeBeforeAlarm, 2, 0);
  saveGrid->addWidget(m_cmbTimeBefore, 2, 1);
  saveGrid->addWidget(m_lbTimeAfterAlarm, 3, 0);
  saveGrid->addWidget(m_cmbTimeAfter, 3, 1);
  m_groupBoxAlarmReport = new QGroupBox(widget1);
  m_groupBoxAlarmReport->setObjectName(QStringLiteral("m_groupBoxAlarmReport"));
  auto *reportGrid = new QGridLayout(m_groupBoxAlarmReport);
  reportGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_lbAlarmReport = BoldLabel("Alarm.Alarm prompt", m_groupBoxAlarmReport);
  reportGrid->addWidget(m_lbAlarmReport, 0, 0, 1, 3);
  m_btnEmap = new CPictureButton(m_groupBoxAlarmReport);
  m_btnAlarmCap = new CPictureButton(m_groupBoxAlarmReport);
  m_btnSound = new CPictureButton(m_groupBoxAlarmReport);
  // The three arrays run in parallel: position i gives the text, the object name, the button and
  // its grid column, so they must be reordered together.
  const char *promptKeys[3] = {"Alarm.Location Emap", "Alarm.Capture picture", "Alarm.Sound"};
  const char *promptNames[3] = {"m_btnEmap", "m_btnAlarmCap", "m_btnSound"};
  CPictureButton *prompts[3] = {m_btnEmap, m_btnAlarmCap, m_btnSound};
  for (int i = 0; i < 3; ++i) {
    prompts[i]->setObjectName(QLatin1String(promptNames[i]));
    // Checkable buttons work as switches here, and slot_btnSave reads their checked state as the
    // setting.
    prompts[i]->setCheckable(true);
    context->setButtonSkin(prompts[i], QStringLiteral("UIInside_Operate_Chk"),
                           QLatin1String(kButtons));
    prompts[i]->setText(AlarmTr(promptKeys[i]));
    prompts[i]->setMinimumWidth(70);
    prompts[i]->setMaximumWidth(100);
    prompts[i]->setFixedHeight(20);
    reportGrid->addWidget(prompts[i], 1, i);
  }
  groups->addWidget(m_groupBoxLinkSave);
  groups->addWidget(m_groupBoxAlarmReport);
  frameLayout->addWidget(widget1);
  left->addWidget(frame);

  auto *right = new QVBoxLayout(m_widgetRight);
  right->setContentsMargins(0, 0, 0, 0);
  m_treeDevice = new CMyFilterTreeView(m_widgetRight);
  m_treeDevice->setObjectName(QStringLiteral("m_treeDevice"));
  m_treeDevice->setMinimumWidth(150);
  m_treeDevice->setHeaderHidden(true);
  m_treeDevice->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The model is a shared instance that this page does not own, so it must not be deleted or
  // changed for this view alone.
  m_treeDevice->setModel(CMyDeviceListModel::instance());
  // The column grows with its content and does not stretch, so long names are reached with the
  // horizontal scroll bar instead of being cut off.
  m_treeDevice->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_treeDevice->header()->setStretchLastSection(false);
  right->addWidget(m_treeDevice);
  m_widgetRight->setStyleSheet(
      QStringLiteral("QWidget#m_widgetRight{border-left:1px solid gray;%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), skin)));
  // The setting only swaps the sides. In both cases the table side has the stretch factor, so it
  // takes the extra width and the tree does not.
  if (context->m_leftRight != 0) {
    middle->addWidget(m_widgetRight);
    middle->addWidget(m_widgetLeft, 1);
  } else {
    middle->addWidget(m_widgetLeft, 1);
    middle->addWidget(m_widgetRight);
  }
  root->addLayout(middle, 1);

  m_widgetLink = new QWidget(this);
  m_widgetLink->setObjectName(QStringLiteral("m_widgetLink"));
  m_widgetLink->setAttribute(Qt::WA_StyledBackground);
  auto *linkBar = new QHBoxLayout(m_widgetLink);
  linkBar->setContentsMargins(8, 4, 8, 4);
  linkBar->addStretch(1);
  m_btnSave = new CPictureButton(m_widgetLink);
  m_btnSave->setObjectName(QStringLiteral("m_btnSave"));
  m_btnCancel = new CPictureButton(m_widgetLink);
  m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
  m_btnSave->setText(AlarmTr("Alarm.Save"));
  m_btnCancel->setText(AlarmTr("Alarm.Cancel"));
  for (CPictureButton *button : {m_btnSave, m_btnCancel}) {
    context->setButtonSkin(button, QStringLiteral("MainWig_Operate_Btn"), QLatin1String(kButtons));
    linkBar->addWidget(button);
  }
  root->addWidget(m_widgetLink);

  // The selectors name the bars themselves, so the backgrounds do not spread to the labels, combos
  // and buttons inside.
  m_widgetAlarmType->setStyleSheet(
      QStringLiteral("QWidget#m_widgetAlarmType{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/TITLE_BKGround"), skin)));
  m_widgetLink->setStyleSheet(
      QStringLiteral("QWidget#m_widgetLink{%1} QToolButton{border:0px; color:white}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"), skin)));

  // Row 0 is the automatic window and rows 1 to 9 are the panes, so the row index equals the pane
  // number.
  m_cmbWndNo->addItem(AlarmTr("Alarm.AutoWnd"));
  for (int pane = 1; pane <= 9; ++pane) m_cmbWndNo->addItem(QString::number(pane));
  m_cmbWndNo->setCurrentIndex(0);
  // Item data 0 means no preset, as in appendLinkRow. Presets 1 to 256 follow in order, so row and
  // data agree: row 12 holds preset 12.
  m_spPreset->addItem(AlarmTr("Alarm.NoLink"), 0);
  for (int preset = 1; preset <= 256; ++preset)
    m_spPreset->addItem(QString::number(preset), preset);
  m_cmbTimeBefore->addItem(QStringLiteral("0"));
  m_cmbTimeBefore->setCurrentIndex(0);
  // The entries are plain numbers because saving turns the text back with toInt, and loading looks
  // for the same text.
  for (int seconds : kTimesAfter) m_cmbTimeAfter->addItem(QString::number(seconds));
  // The choice is hidden but still exists, because slot_btnSave reads its text.
  m_lbtimeBeforeAlarm->hide();
  m_cmbTimeBefore->hide();
  slot_updateDecoder();

  // Two slots hang on the same signal: the first loads the settings of the type, the second shows
  // or hides the recording group. slot_ShowCurrentAlarmLinkInfo calls the same pair by hand.
  connect(m_cmbAlarmType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CAlarmLinkagePage::slot_AlarmTypeChanged);
  connect(m_cmbAlarmType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CAlarmLinkagePage::slot_selectAlarmTypeChanged);
  connect(m_tableAlarm, &QTableWidget::cellPressed, this, &CAlarmLinkagePage::slot_CellClicked);
  // Qt reports an entered cell while a mouse button is held down, or with mouse tracking on, so
  // dragging over the rows is handled like pressing on them.
  connect(m_tableAlarm, &QTableWidget::cellEntered, this, &CAlarmLinkagePage::slot_CellClicked);
  connect(m_treeDevice, &QTreeView::doubleClicked, this,
          &CAlarmLinkagePage::slot_DbClickDeviceTree);
  connect(m_treeDevice, &QTreeView::clicked, this, &CAlarmLinkagePage::slot_ClickDeviceTree);
  connect(m_btnSave, &QToolButton::clicked, this, &CAlarmLinkagePage::slot_btnSave);
  connect(m_btnCancel, &QToolButton::clicked, this, &CAlarmLinkagePage::slot_btnCancel);
  // activated is sent only when the user picks an entry, unlike currentIndexChanged. The code can
  // therefore set these combos without the change being taken for an edit. textEdited below does
  // the same for the stay time.
  connect(m_cmbDecoder, QOverload<int>::of(&QComboBox::activated), this,
          &CAlarmLinkagePage::slot_decoderChanged);
  connect(m_cmbWndNo, QOverload<int>::of(&QComboBox::activated), this,
          &CAlarmLinkagePage::slot_wndnoChanged);
  connect(m_spPreset, QOverload<int>::of(&QComboBox::activated), this,
          &CAlarmLinkagePage::slot_presetChanged);
  connect(m_editStayTime, &QLineEdit::textEdited, this, &CAlarmLinkagePage::slot_stayTimeChanged);
}

void CAlarmLinkagePage::Tip(const char *key) { AlarmTip(this, key); }

void CAlarmLinkagePage::slot_updateDecoder() {
  // Emptied first, so calling the slot again leaves two entries and the main stream selected.
  m_cmbDecoder->clear();
  m_cmbDecoder->addItem(AlarmTr("MainStream"), 0);
  m_cmbDecoder->addItem(AlarmTr("SubStream"), 1);
  m_cmbDecoder->setCurrentIndex(0);
}

void CAlarmLinkagePage::slot_ShowAlarmPage(bool show) { setVisible(show); }

// The type comes from the item data because the row number is not the type. An empty combo would
// give 0, which is also a real type, so call this only once a source is loaded.
int CAlarmLinkagePage::CurrentType() const { return m_cmbAlarmType->currentData().toInt(); }

void CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo(int, CMyListItem *row) {
  AlarmLinkSource *source = CAlarmSourceList::SourceOf(row);
  // A row without a source leaves the page and its current source as they were.
  if (!source) return;
  show();
  // The cameras to link are a device's channels: show them without a click.
  m_treeDevice->expandAll();
  // The old clone goes first, and the pointer into it is cleared along with it, so nothing can
  // reach settings that no longer exist.
  m_pEditSource.reset();
  m_pLinkKind = nullptr;
  // slot_AlarmTypeChanged does nothing while this is 0, so it must be set before the call at the
  // end.
  m_bSourceLoaded = 1;
  m_pAlarmSource = source;
  // All edits go into this copy; the source itself changes only when slot_btnSave copies it back.
  m_pEditSource.reset(source->Clone());
  {
    // Without the blocker, clear and the first addItem would already send index changes and load a
    // type from a half-filled combo. The blocker ends with this scope, and the two calls after it
    // do the loading once.
    const QSignalBlocker blocker(m_cmbAlarmType);
    m_cmbAlarmType->clear();
    // An alarm input can raise only type 0, while a video channel offers types 1 to 3.
    if (source->GetChannelType() != 0) {
      m_cmbAlarmType->addItem(AlarmTypeText(0), 0);
    } else {
      for (int type = 1; type <= 3; ++type) m_cmbAlarmType->addItem(AlarmTypeText(type), type);
    }
    m_cmbAlarmType->setCurrentIndex(0);
  }
  // Called by hand because the signals were blocked while the combo was filled.
  slot_AlarmTypeChanged(0);
  slot_selectAlarmTypeChanged(0);
}

void CAlarmLinkagePage::slot_AlarmTypeChanged(int index) {
  if (!m_bSourceLoaded || !m_pEditSource) return;
  // The row is not the type: for a video channel, row 0 stands for type 1 and row 2 for type 3.
  const int type = m_cmbAlarmType->itemData(index).toInt();
  clearLinkTable();
  // Null when the source has no settings for this type yet. The table then stays empty, the
  // buttons go off and the time shows 20.
  m_pLinkKind = m_pEditSource->FindKind(uint16_t(type));
  if (m_pLinkKind) {
    AlarmLinkTarget target;
    // Both calls return 0 as long as they have filled in a target; any other value ends the walk.
    for (int more = m_pLinkKind->FirstTarget(&target); more == 0;
         more = m_pLinkKind->NextTarget(&target)) {
      QString device;
      // A target whose device is no longer known gets no row but stays in the settings, so a row
      // number is not a position among the targets.
      if (DeviceLabelOf(target.DevID, &device)) appendLinkRow(device, target);
    }
  }
  m_btnEmap->setChecked(m_pLinkKind && m_pLinkKind->Emap != 0);
  m_btnAlarmCap->setChecked(m_pLinkKind && m_pLinkKind->Capture != 0);
  m_btnSound->setChecked(m_pLinkKind && m_pLinkKind->Sound != 0);
  m_ckLinkSave->setChecked(m_pLinkKind && m_pLinkKind->AlarmRecord != 0);
  const int after = m_pLinkKind ? m_pLinkKind->TimeAfter : 20;
  // A stored 60 selects row 2. A time that is not among the choices gives -1 and leaves the combo
  // empty, and saving with recording on then asks for a time.
  m_cmbTimeAfter->setCurrentIndex(m_cmbTimeAfter->findText(QString::number(after)));
}

void CAlarmLinkagePage::slot_selectAlarmTypeChanged(int index) {
  // Recording is offered only for the first type in the combo: type 0 of an alarm input or type 1
  // of a video channel. It is hidden for types 2 and 3.
  m_groupBoxLinkSave->setVisible(index == 0);
}

void CAlarmLinkagePage::slot_btnSave() {
  if (!m_pEditSource) return;
  // A type saved for the first time gets its settings here, in the clone, before they are filled
  // in.
  if (!m_pLinkKind) m_pLinkKind = m_pEditSource->AddKind(uint16_t(CurrentType()));
  // At least one linked camera is required. Returning here leaves the source and the stored
  // switches unchanged.
  if (m_tableAlarm->rowCount() == 0) return Tip("Tip.Please add at least one linkage object!");
  m_pLinkKind->Capture = m_btnAlarmCap->isChecked() ? 1 : 0;
  m_pLinkKind->Emap = m_btnEmap->isChecked() ? 1 : 0;
  m_pLinkKind->Sound = m_btnSound->isChecked() ? 1 : 0;
  m_pLinkKind->AlarmRecord = m_ckLinkSave->isChecked() ? 1 : 0;
  // With recording off, the two times are not touched and keep their former values.
  if (m_ckLinkSave->isChecked()) {
    // The switches above are already in the clone at this point, but returning here still leaves
    // the source as it was.
    if (m_cmbTimeAfter->currentIndex() < 0)
      return Tip("Tip.Please select the true alarm link record save time!");
    m_pLinkKind->TimeAfter = int16_t(m_cmbTimeAfter->currentText().toInt());
    // The page offers no pre-alarm time: the hidden choice holds 0.
    m_pLinkKind->TimeBefore = int16_t(m_cmbTimeBefore->currentText().toInt());
  }
  // The answer decides only whether the restart signal is sent; the linkage is saved either way.
  if (AskBackupRestart(this)) emit sig_sendBackProgressInfo(4);
  // The copy comes before the signal, so a directly connected receiver finds the source already
  // updated.
  if (m_pAlarmSource) m_pAlarmSource->CopyFrom(m_pEditSource.get());
  emit sig_saveAlarmSource();
}

void CAlarmLinkagePage::slot_btnCancel() {
  if (!m_pAlarmSource || !m_pEditSource) return;
  // The reverse of saving: the stored state overwrites the edits in the clone.
  m_pEditSource->CopyFrom(m_pAlarmSource);
  // The chosen type stays the same, but the settings pointer, the table and the buttons must be
  // read again from the restored clone.
  slot_AlarmTypeChanged(m_cmbAlarmType->currentIndex());
}

// ---- Rows ---------------------------------------------------------------------

void CAlarmLinkagePage::appendLinkRow(const QString &device, const AlarmLinkTarget &target) {
  // The count before the insert is the index of the new last row.
  const int row = m_tableAlarm->rowCount();
  m_tableAlarm->insertRow(row);
  auto *deviceItem = new QTableWidgetItem(device);
  deviceItem->setData(kDataRole, qint64(target.DevID));
  auto *channelItem = new QTableWidgetItem(QString::number(target.Channel + 1));
  // The text counts from 1 and the data from 0: channel 3 shows as 4 and keeps 3 under kDataRole.
  channelItem->setData(kDataRole, int(target.Channel));
  m_tableAlarm->setItem(row, kDeviceCol, deviceItem);
  m_tableAlarm->setItem(row, kChannelCol, channelItem);
  // The window is shifted in the same way, so a stored 2 shows as 3.
  m_tableAlarm->setItem(row, kWndCol, new QTableWidgetItem(QString::number(target.window + 1)));
  m_tableAlarm->setItem(row, kStayCol, new QTableWidgetItem(QString::number(target.stayTime)));
  // Presets are shown unshifted, since 0 is taken to mean no link.
  m_tableAlarm->setItem(
      row, kPresetCol,
      new QTableWidgetItem(target.Prepoint == 0 ? AlarmTr("Alarm.NoLink")
                                                : QString::number(target.Prepoint)));
  m_tableAlarm->setItem(
      row, kStreamCol,
      new QTableWidgetItem(AlarmTr(target.Stream == 1 ? "MainStream" : "SubStream")));
  auto *remove = new QPushButton(AlarmTr("Alarm.Delete"), m_tableAlarm);
  remove->setStyleSheet(QStringLiteral("QPushButton{border:0px solid white;color:#666666;}"));
  // The connection carries no row number, since one would go stale as soon as a row above was
  // removed.
  connect(remove, &QPushButton::clicked, this, &CAlarmLinkagePage::slot_DelbtnClicked);
  // The table takes ownership of the button and deletes it with the row.
  m_tableAlarm->setCellWidget(row, kDeleteCol, remove);
}

void CAlarmLinkagePage::clearLinkTable() {
  // clearContents keeps the column titles, which clear would remove as well.
  m_tableAlarm->clearContents();
  m_tableAlarm->setRowCount(0);
  // With no rows left, -1 marks that none is current, so an old index cannot point into the next
  // table.
  m_nCurRow = -1;
}
