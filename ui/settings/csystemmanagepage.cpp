/*
 * Fills the operator's settings form from the settings record and handles the form's own controls.
 * The constructor has BuildForm make the widgets, sets the default hooks, lets InitWidget fill the
 * language list, then applies the skin and connects the slots. Each show runs LoadConfig, which
 * copies one snapshot of the record into the widgets and notes the language index and storage
 * values shown, as baselines for telling a change. The slots here touch only the form and its
 * flags; storing is left to OK, and a restart is requested by signal.
 */
#include "csystemmanagepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "celadtictitle.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "diskhelpers.h"
#include "settingsrules.h"
#include "tipsdlg.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Bit 0 of Time.isCheck turns the check on and bits 1 to 7 stand for Monday to Sunday, so 67 (1 +
// 2 + 64) means on, for Monday and Saturday.
constexpr int kTimeCheckOn = 1 << 0;
constexpr int kFormMaxSpaceGiB = 1000;
// The bar's buttons when the skin gives them no size.
constexpr int kBarButtonWidth = 80;
constexpr int kBarButtonHeight = 26;

}  // namespace

CSystemManagePage::CSystemManagePage(QWidget *parent) : QWidget(parent) {
  // Must come first: InitWidget and the lines below use the form's widgets through members that
  // start as null.
  BuildForm();
  // InitWidget calls none of these three hooks, so one replaced right after construction is in use
  // from the first load on.
  m_chooseFolder = [](QWidget *owner, const QString &caption) {
    return QFileDialog::getExistingDirectory(owner, caption, QDir::currentPath(),
                                             QFileDialog::ShowDirsOnly);
  };
  m_diskTotal = [](const QString &path, unsigned *gib) {
    return GetDiskSpace(gib, path, kDiskTotalGiB);
  };
  m_folderWritable = &FolderWritable;
  m_programPath = QCoreApplication::applicationFilePath();
  InitWidget();
  // Hidden, not removed: LoadConfig and ShowDiskTotal go on writing to several of them. The casts
  // give the braced list the single element type that the loop needs.
  for (QWidget *w :
       {static_cast<QWidget *>(m_lbTotalSpace), static_cast<QWidget *>(m_ckbAlarmSound),
        static_cast<QWidget *>(m_lbSoundPath), static_cast<QWidget *>(m_leAlarmSoundPath),
        static_cast<QWidget *>(m_lbDlgWndCount), static_cast<QWidget *>(m_spbDlgWndCount),
        static_cast<QWidget *>(m_sound_preview), static_cast<QWidget *>(m_lbPicName),
        static_cast<QWidget *>(m_edPicName), static_cast<QWidget *>(m_grbUserConf),
        static_cast<QWidget *>(m_ckbCover)})
    w->setVisible(false);
  CAppContext *context = CAppContext::instance();
  // The main window's style sheet makes its labels light on dark; this
  // page is light.
  setStyleSheet(QStringLiteral("QWidget#maintenance{%1}"
                               "QLabel{color:#1e2633;font-size:12px;}")
                    .arg(context->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"),
                                            QStringLiteral("OEMStyle.conf"))));
  m_widgetPanel->setStyleSheet(
      QStringLiteral("QWidget#m_widgetPanel{border:1px solid %1; %2}")
          .arg(context->m_borderColorText,
               context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                  QStringLiteral("OEMStyle.conf"))));
  for (QLineEdit *e : {m_leOrleskAddr, m_leQvP2PServerAddr, m_leQvP2Pkey}) e->setReadOnly(true);
  for (QWidget *w :
       {static_cast<QWidget *>(m_lbOrleskAddr), static_cast<QWidget *>(m_leOrleskAddr),
        static_cast<QWidget *>(m_btnChange), static_cast<QWidget *>(m_lbQvP2PServerAddr),
        static_cast<QWidget *>(m_leQvP2PServerAddr), static_cast<QWidget *>(m_btnQvAddrChange),
        static_cast<QWidget *>(m_lbQvP2PServerKey), static_cast<QWidget *>(m_leQvP2Pkey),
        static_cast<QWidget *>(m_btnQvKey)})
    w->hide();
  context->setButtonSkin(m_sound_preview, QStringLiteral("UIInside_Operate_MiniChk"),
                         QStringLiteral("PicSetting.Conf"));
  for (CPictureButton *b :
       {m_btnPicturePreview, m_btnHandlePreview, m_btnRomotePreview, m_btnBackupRd})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_MiniChk"),
                           QStringLiteral("PicSetting.Conf"));
  int width = 0, height = 0;
  const QString mainStyle =
      context->toolButtonStyle(QStringLiteral("MainWig_Operate_Btn"), &width, &height, false, false,
                               QStringLiteral("PicSetting.Conf"));
  for (QToolButton *b : {m_btnOK, m_btnRestart}) {
    b->setStyleSheet(mainStyle);
    if (width > 0 && height > 0)
      b->setFixedSize(width, height);
    else
      b->setMinimumSize(kBarButtonWidth, kBarButtonHeight);
  }
  const QString dayStyle = context->toolButtonStyle(QStringLiteral("Weeday_chk"), &width, &height,
                                                    true, false, QStringLiteral("PicSetting.Conf"));
  for (QToolButton *b : m_weekdays) {
    b->setStyleSheet(dayStyle);
    if (width > 0 && height > 0) b->setFixedSize(width, height);
  }
  connect(m_btnChange, &QToolButton::clicked, this, &CSystemManagePage::slot_OnBtnChangeOrlesk);
  connect(m_btnQvAddrChange, &QToolButton::clicked, this,
          &CSystemManagePage::slot_OnQvP2PServerAddrChanged);
  connect(m_btnQvKey, &QToolButton::clicked, this, &CSystemManagePage::slot_OnQvP2PKeyChanged);
  // clicked is not emitted by setChecked, so loading the form does not run this slot; LoadConfig
  // enables or disables the time and day fields itself.
  connect(m_ckbCheckTime, &QCheckBox::clicked, this, &CSystemManagePage::slot_OnSetCheckTimeEnable);
  connect(m_btnOK, &QToolButton::clicked, this, &CSystemManagePage::on_m_btnOK_clicked);
  connect(m_btnRestart, &QToolButton::clicked, this, &CSystemManagePage::on_m_btnRestart_clicked);
  // Connected after InitWidget has filled the list, because the combo box also reports index
  // changes made by code, such as the one caused by the first addItem.
  connect(m_cmblanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CSystemManagePage::on_m_cmblanguage_currentIndexChanged);
  connect(m_btnPicturePreview, &QToolButton::clicked, this,
          &CSystemManagePage::on_m_btnPicturePreview_clicked);
  connect(m_btnHandlePreview, &QToolButton::clicked, this,
          &CSystemManagePage::on_m_btnHandlePreview_clicked);
  connect(m_btnRomotePreview, &QToolButton::clicked, this,
          &CSystemManagePage::on_m_btnRomotePreview_clicked);
  connect(m_btnBackupRd, &QToolButton::clicked, this, &CSystemManagePage::on_m_btnBackupRd_clicked);
  connect(m_leHandleRdPath, &QLineEdit::textChanged, this,
          &CSystemManagePage::on_m_leHandleRdPath_textChanged);
}

CSystemManagePage::~CSystemManagePage() = default;

void CSystemManagePage::InitWidget() {
  CInitLanguage *language = CInitLanguage::GetInstance();
  // Names are taken up to the first empty one, so the indexes must have no gap. An item shows the
  // translated name and keeps the raw one as its data, which findData looks up later.
  for (int i = 0;; ++i) {
    const QString name = language->GetLanguageName(i);
    if (name.isEmpty()) break;
    m_cmblanguage->addItem(language->GetString(name), name);
  }
  m_scrollArea = new QScrollArea(this);
  m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
  m_scrollArea->installEventFilter(this);
  m_scrollArea->setWidgetResizable(true);
  m_scrollArea->setStyleSheet(
      QStringLiteral("QScrollArea{border-style:none;background:transparent;}"));
  m_scrollArea->setWidget(m_widgetPanel);
  m_sysLayout->insertWidget(0, m_scrollArea);
  for (CEladticTitle *t :
       {m_lbBaseConf, m_lbAlarmConf, m_lbTimeCheckConf, m_lbRecordConf, m_lbOtherConf})
    t->setChecked(true);
  for (QFrame *p : {m_basicConfPanel, m_alarmConfPanel, m_timeCheckConfPanel, m_recordConfPanel,
                    m_otherConfPanel})
    p->installEventFilter(this);
  RetranslateTexts();
  SelectConfiguredLanguage(CDataManager::instance()->settingsSnapshot().Language);
  // Connected after the titles were ticked above, so that first setChecked does not reach the
  // panels through these connections. Later a title's state goes straight to setVisible: false
  // folds the section away, and its widgets keep their values.
  connect(m_lbBaseConf, &CEladticTitle::checked, m_basicConfPanel, &QWidget::setVisible);
  connect(m_lbAlarmConf, &CEladticTitle::checked, m_alarmConfPanel, &QWidget::setVisible);
  connect(m_lbTimeCheckConf, &CEladticTitle::checked, m_timeCheckConfPanel, &QWidget::setVisible);
  connect(m_lbRecordConf, &CEladticTitle::checked, m_recordConfPanel, &QWidget::setVisible);
  connect(m_lbOtherConf, &CEladticTitle::checked, m_otherConfPanel, &QWidget::setVisible);
}

void CSystemManagePage::RetranslateTexts() {
  m_lbBaseConf->setTitleText(Tr("Sys.Basic Setting"));
  m_lbAlarmConf->setTitleText(Tr("Sys.Alarm Setting"));
  m_lbTimeCheckConf->setTitleText(Tr("Sys.Time Checking"));
  m_lbRecordConf->setTitleText(Tr("Sys.Record Store"));
  m_lbOtherConf->setTitleText(Tr("Sys.Other Options"));
  m_lbLanguage->setText(Tr("Sys.Language:"));
  m_ckbAutoStart->setText(Tr("Sys.Start with the OS"));
  m_ckAutoLogin->setText(Tr("Sys.AutoLogin"));
  m_ckbRecordePlan->setText(Tr("Sys.Start the time record"));
  m_ckbRecoveryPreview->setText(Tr("Sys.Restore the preview"));
  m_lbOrleskAddr->setText(Tr("Sys.Orlesk Server address"));
  m_lbQvP2PServerAddr->setText(Tr("Sys.Qv Server address"));
  m_lbQvP2PServerKey->setText(Tr("Sys.Qv Server key"));
  // This is the caption of a closed field, in step with the three editing flags, which start as
  // false.
  for (QToolButton *b : {m_btnChange, m_btnQvAddrChange, m_btnQvKey}) b->setText(Tr("Sys.Change"));
  m_ckbAlarmSound->setText(Tr("Sys.AlarmSoundEnable"));
  m_lbSoundPath->setText(Tr("Sys.SoundPath:"));
  m_ckbAlarmDialog->setText(Tr("Sys.Pop the alarm dialog"));
  m_lbDlgWndCount->setText(Tr("Sys.Split-screen:"));
  m_ckEmap->setText(Tr("Sys.Pop EmapDialog"));
  m_ckbAcceptAll->setText(Tr("Sys.Accept undeployed alarm"));
  m_ckbCheckTime->setText(Tr("Sys.CheckTimeEnable"));
  m_lbTime->setText(Tr("Sys.TimeToCheck:"));
  // The order is fixed by the stored bits: index d belongs to bit d + 1 in LoadConfig, so Monday
  // must stay at 0 and Sunday at 6.
  const char *days[7] = {"Sys.Mon.", "Sys.Tue.", "Sys.Wed.", "Sys.Thur.",
                         "Sys.Fri.", "Sys.Sat.", "Sys.Sun."};
  for (int d = 0; d < 7; ++d) m_weekdays[d]->setText(Tr(days[d]));
  m_lbPicturePath->setText(Tr("Sys.PicturePath:"));
  m_lbPicName->setText(Tr("Sys.PictureName rule"));
  m_lbHandleRdPath->setText(Tr("Sys.HandleRecordingPath:"));
  m_lbRemoteRdPath->setText(Tr("Sys.RemoteRecordingPath:"));
  m_lbBackupRdPath->setText(Tr("Sys.BackupRecordingPath:"));
  m_lbPicType->setText(Tr("Sys.Snap Pic Type:"));
  m_lbRecordType->setText(Tr("Sys.Save Record Type:"));
  m_lbMinLimitSpace->setText(Tr("Sys.HandlePathMinLimitSpace:"));
  m_lbHandlePackInterval->setText(Tr("Sys.HandlePackInterval:"));
  m_lbTimePackInterval->setText(Tr("Sys.TimePackInterval:"));
  m_ckbCover->setText(Tr("Sys.OverwritedEnable"));
  m_ckTimeCover->setText(Tr("Sys.OverwritedEnable"));
  m_grbLogConf->setTitle(Tr("Sys.LogsConfigs"));
  m_lbAlarmLogSV->setText(Tr("Sys.Alarm Logs Storage time:"));
  m_lbSysLogSV->setText(Tr("Sys.System Logs Storage time:"));
  m_grbUserConf->setTitle(Tr("Sys.UserInfoConfigs"));
  m_lbSysMaintenance->setText(Tr("Sys.System maintenance"));
  m_btnOK->setText(Tr("Sys.OK"));
  m_btnRestart->setText(Tr("Sys.Restart"));
}

void CSystemManagePage::SelectConfiguredLanguage(const QString &name) {
  int index = m_cmblanguage->findData(name);
  // A name no language file gives runs the program in the default language:
  // the list shows that one, so OK stores what is in effect.
  if (index < 0)
    index = m_cmblanguage->findData(CInitLanguage::GetInstance()->GetCurLanguageName());
  if (index < 0) return;
  m_cmblanguage->setCurrentIndex(index);
  // setCurrentIndex can run the change slot against the old baseline: moving from index 0 to 2
  // marks the language as changed. The new baseline and the cleared flag must therefore come after
  // it, or a plain load would count as the operator's choice.
  m_languageIndex = index;
  m_languageChanged = false;
}

bool CSystemManagePage::eventFilter(QObject *watched, QEvent *event) {
  return QWidget::eventFilter(watched, event);
}

void CSystemManagePage::showEvent(QShowEvent *) { LoadConfig(); }

bool CSystemManagePage::ShowDiskTotal(const QString &path) {
  unsigned gib = 0;
  if (!m_diskTotal || !m_diskTotal(path, &gib)) {
    m_lbTotalSpace->setText(Tr("Sys.No such disk or Directory"));
    return false;
  }
  // A total of 0 whole GB still gives a maximum of 1. Lowering the maximum also lowers a value
  // above it: with 800 shown, a 500 GB disk brings the limit to 500.
  m_spbMiniLimitSpace->setMaximum(int(qMax(1u, gib)));
  m_lbTotalSpace->setText(QStringLiteral("(%1%2GB)").arg(Tr("Sys.Total:")).arg(gib));
  return true;
}

void CSystemManagePage::LoadConfig() {
  const SYSTEM_CONFIG c = CDataManager::instance()->settingsSnapshot();
  SelectConfiguredLanguage(c.Language);
  m_leOrleskAddr->setText(ServerText(c.DDNS.ServerIP, c.DDNS.ServerPort));
  m_leQvP2PServerAddr->setText(ServerText(c.Quvio.ServerIP, c.Quvio.ServerPort));
  m_leQvP2Pkey->setText(c.Quvio.LoginPwd);
  m_ckbAutoStart->setChecked(c.AutoStart);
  m_ckAutoLogin->setChecked(c.AutoLogin);
  m_ckbRecordePlan->setChecked(c.StartRecordPlan);
  m_ckbRecoveryPreview->setChecked(c.RecoverPreview);
  m_ckbAlarmSound->setChecked(c.Alarm.Sound);
  m_leAlarmSoundPath->setEnabled(c.Alarm.Sound);
  m_leAlarmSoundPath->setText(c.Alarm.SoundFile);
  m_ckbAlarmDialog->setChecked(c.Alarm.PopDialog);
  m_spbDlgWndCount->setEnabled(c.Alarm.PopDialog);
  m_spbDlgWndCount->setValue(c.Alarm.WindowsCount);
  m_ckbAcceptAll->setChecked(c.Alarm.AcceptAll);
  m_ckEmap->setChecked(c.Alarm.PopEmap);

  const bool check = (c.Time.isCheck & kTimeCheckOn) != 0;
  m_ckbCheckTime->setChecked(check);
  // An invalid stored time becomes 00:00, since QTimeEdit ignores an invalid time and would go on
  // showing the former one.
  m_teTime->setTime(c.Time.CheckTime.isValid() ? c.Time.CheckTime : QTime(0, 0));
  m_lbTime->setEnabled(check);
  m_teTime->setEnabled(check);
  for (int d = 0; d < 7; ++d) {
    // Days are ticked even when the check is off, only disabled, so switching it on brings back
    // the stored choice. For 67, d = 0 and d = 5 are ticked.
    m_weekdays[d]->setChecked((c.Time.isCheck & (1 << (d + 1))) != 0);
    m_weekdays[d]->setEnabled(check);
  }

  // Both format choices have a fallback, so an unexpected stored number still selects a button:
  // PicBMP 0 gives JPEG and any other value BMP, while RecordType 1 gives avi and any other value
  // h264.
  const STORAGE_CONFIG &s = c.Storage;
  (s.PicBMP == 0 ? m_radioJPEG : m_radioBMP)->setChecked(true);
  m_lePicturePath->setText(s.PicturePath);
  m_leHandleRdPath->setText(s.HandleRecordPath);
  m_leRemoteRdPath->setText(s.RemoteRecordPath);
  m_leBackupRdPath->setText(s.BackupRecordPath);
  (s.RecordType == 1 ? m_radioavi : m_radioh264)->setChecked(true);
  // Without a measured disk the limit stays in GB as well: the form's own,
  // or the stored value when that is larger.
  if (!ShowDiskTotal(s.HandleRecordPath))
    m_spbMiniLimitSpace->setMaximum(qMax(kFormMaxSpaceGiB, MinimumSpaceGiB(s.MiniLimitSpace)));
  // Set after the maximum, because the spin box clips a value to its range. Without a measured
  // disk, a limit that converts to 1500 raises the maximum to 1500 and is shown whole; on a
  // measured 500 GB disk the same limit is shown as 500. The disk is measured explicitly above
  // because textChanged stays silent when the path is the same as before.
  m_spbMiniLimitSpace->setValue(MinimumSpaceGiB(s.MiniLimitSpace));
  m_spbHandPackInterval->setValue(s.HandlePackInterval);
  m_ckbCover->setChecked(s.isCover);
  m_spbAlarmLogSV->setValue(c.AlarmLogSaveTime);
  m_spbSysLogSV->setValue(c.SystemLogSaveTime);
  m_spTimePackInterval->setValue(s.TimePackInterval);
  m_ckTimeCover->setChecked(s.isTimeCover);
  // Must follow the filling of the storage widgets. It starts from the record, so a field that
  // ReadStorageForm does not write keeps its stored value, and then takes what the widgets really
  // hold, such as a limit clipped to the disk's size.
  m_shownStorage = s;
  ReadStorageForm(&m_shownStorage);
}

void CSystemManagePage::on_m_leHandleRdPath_textChanged(const QString &text) {
  ShowDiskTotal(text);
}

void CSystemManagePage::ChooseFolder(QLineEdit *field) {
  if (!m_chooseFolder) return;
  QString path = m_chooseFolder(this, Tr("Preview Directory"));
  if (path.isEmpty()) return;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // For the manual recording path this also fires textChanged, which measures the new disk and
  // adjusts the limit's range.
  field->setText(path);
  // Kept all the same: a removable disk may come back.
  if (m_folderWritable && !m_folderWritable(path)) {
    TipsDlg tips;
    tips.ShowTips(FolderMessage(Tr("Tip.This folder cannot be written now. It is kept, but nothing "
                                   "can be saved there until it can be written:"),
                                path),
                  Tr("System.Prompt"), true, 0);
  }
}

void CSystemManagePage::on_m_btnPicturePreview_clicked() { ChooseFolder(m_lePicturePath); }
void CSystemManagePage::on_m_btnHandlePreview_clicked() { ChooseFolder(m_leHandleRdPath); }
void CSystemManagePage::on_m_btnRomotePreview_clicked() { ChooseFolder(m_leRemoteRdPath); }
void CSystemManagePage::on_m_btnBackupRd_clicked() { ChooseFolder(m_leBackupRdPath); }

// One click opens the field and the next closes it, with the state in the caller's flag so that
// three fields can share this code. Closing stores nothing; the text just stays in the form.
void CSystemManagePage::ToggleServerField(QToolButton *button, QLineEdit *field, bool *editing) {
  if (!*editing) {
    field->setReadOnly(false);
    field->selectAll();
    *editing = true;
    button->setText(Tr("Sys.OK"));
  } else {
    field->setReadOnly(true);
    *editing = false;
    button->setText(Tr("Sys.Change"));
  }
}

bool CSystemManagePage::RefuseServerField(QLineEdit *field) {
  if (ServerTextAccepted(field->text())) return false;
  TipsDlg tips(this);
  tips.ShowTips(Tr("Tip.The port is not valid!"), Tr("System.Prompt"), true, 0);
  field->setFocus();
  return true;
}

// A refused port keeps its field open, as typed.
void CSystemManagePage::slot_OnBtnChangeOrlesk() {
  // Checked only on closing: opening must work even with a bad stored address, so that it can be
  // corrected.
  if (m_ddnsEditing && RefuseServerField(m_leOrleskAddr)) return;
  ToggleServerField(m_btnChange, m_leOrleskAddr, &m_ddnsEditing);
}
void CSystemManagePage::slot_OnQvP2PServerAddrChanged() {
  if (m_p2pAddrEditing && RefuseServerField(m_leQvP2PServerAddr)) return;
  ToggleServerField(m_btnQvAddrChange, m_leQvP2PServerAddr, &m_p2pAddrEditing);
}
void CSystemManagePage::slot_OnQvP2PKeyChanged() {
  ToggleServerField(m_btnQvKey, m_leQvP2Pkey, &m_p2pKeyEditing);
}

void CSystemManagePage::slot_OnSetCheckTimeEnable(bool on) {
  m_teTime->setEnabled(on);
  for (QToolButton *b : m_weekdays) b->setEnabled(on);
}

void CSystemManagePage::on_m_cmblanguage_currentIndexChanged(int index) {
  // Compared, not just set: with 1 as the baseline, picking 2 marks a change and going back to 1
  // clears it.
  m_languageChanged = index != m_languageIndex;
}

// Stores nothing first, so edits not yet confirmed with OK are not part of the restart.
void CSystemManagePage::on_m_btnRestart_clicked() { emit sig_restartApp(true); }
