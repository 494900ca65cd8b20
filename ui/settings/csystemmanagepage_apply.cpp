// Applying the settings page: the form into the settings record, both
// Config.ini files, the autostart entry, and the questions for a restart
// of the program and of the backup program.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "csystemmanagepage.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "settingsrules.h"
#include "tipsdlg.h"
#include "zautostart.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr int kTimeCheckBits = 0xff;  // bit 0 and the seven weekdays
constexpr int kBackupRestart = 4;

}  // namespace

void CSystemManagePage::SaveConfig(SYSTEM_CONFIG *c) {
  const SYSTEM_CONFIG before = *c;
  if (m_leOrleskAddr->text() != ServerText(c->DDNS.ServerIP, c->DDNS.ServerPort)) {
    m_ddnsChanged = true;
    SplitServerText(m_leOrleskAddr->text(), &c->DDNS.ServerIP, &c->DDNS.ServerPort);
  }
  if (m_leQvP2PServerAddr->text() != ServerText(c->Quvio.ServerIP, c->Quvio.ServerPort)) {
    m_p2pChanged = true;
    SplitServerText(m_leQvP2PServerAddr->text(), &c->Quvio.ServerIP, &c->Quvio.ServerPort);
  }
  if (m_leQvP2Pkey->text() != c->Quvio.LoginPwd) {
    m_p2pChanged = true;
    c->Quvio.LoginPwd = m_leQvP2Pkey->text();
  }
  if (m_cmblanguage->currentIndex() >= 0) c->Language = m_cmblanguage->currentData().toString();
  c->AutoStart = m_ckbAutoStart->isChecked();
  c->AutoLogin = m_ckAutoLogin->isChecked();
  c->StartRecordPlan = m_ckbRecordePlan->isChecked();
  c->RecoverPreview = m_ckbRecoveryPreview->isChecked();
  c->Alarm.Sound = m_ckbAlarmSound->isChecked();
  c->Alarm.SoundFile = m_leAlarmSoundPath->text();
  c->Alarm.PopDialog = m_ckbAlarmDialog->isChecked();
  c->Alarm.WindowsCount = m_spbDlgWndCount->value();
  c->Alarm.AcceptAll = m_ckbAcceptAll->isChecked();
  c->Alarm.PopEmap = m_ckEmap->isChecked();
  int word = c->Time.isCheck & ~kTimeCheckBits;
  if (m_ckbCheckTime->isChecked()) word |= 1;
  for (int d = 0; d < 7; ++d)
    if (m_weekdays[d]->isChecked()) word |= 1 << (d + 1);
  c->Time.isCheck = word;
  c->Time.CheckTime = m_teTime->time();
  ReadStorageForm(&c->Storage);
  c->AlarmLogSaveTime = m_spbAlarmLogSV->value();
  c->SystemLogSaveTime = m_spbSysLogSV->value();
  SYSTEM_CONFIG shown = before;
  shown.Storage = m_shownStorage;
  m_storageChanged = BackupStorageChanged(shown, *c);
  m_languageChanged = false;
  m_languageIndex = m_cmblanguage->currentIndex();
}

void CSystemManagePage::ReadStorageForm(STORAGE_CONFIG *storage) const {
  STORAGE_CONFIG &s = *storage;
  s.PicBMP = m_radioJPEG->isChecked() ? 0 : 1;
  s.RecordType = m_radioavi->isChecked() ? 1 : 0;
  s.PicturePath = m_lePicturePath->text();
  s.HandleRecordPath = m_leHandleRdPath->text();
  s.RemoteRecordPath = m_leRemoteRdPath->text();
  s.BackupRecordPath = m_leBackupRdPath->text();
  s.MiniLimitSpace = MinimumSpaceMiB(m_spbMiniLimitSpace->value());
  s.HandlePackInterval = m_spbHandPackInterval->value();
  s.isCover = m_ckbCover->isChecked();
  s.TimePackInterval = m_spTimePackInterval->value();
  s.isTimeCover = m_ckTimeCover->isChecked();
}

int CSystemManagePage::Ask(const QString &text) {
  TipsDlg tips;
  return tips.ShowTips(text, Tr("System.Prompt"), false, 0);
}

void CSystemManagePage::on_m_btnOK_clicked() {
  CDataManager *dm = CDataManager::instance();
  SYSTEM_CONFIG config = dm->settingsSnapshot();
  // A changed server field with a port refused saves nothing: the page
  // stays as typed for the operator to mend.
  if ((m_leOrleskAddr->text() != ServerText(config.DDNS.ServerIP, config.DDNS.ServerPort) &&
       RefuseServerField(m_leOrleskAddr)) ||
      (m_leQvP2PServerAddr->text() != ServerText(config.Quvio.ServerIP, config.Quvio.ServerPort) &&
       RefuseServerField(m_leQvP2PServerAddr)))
    return;
  CRestartLines lines;
  if (m_languageChanged) lines.addLanguage(Tr("Tip.Change language."));
  SaveConfig(&config);
  // The record is replaced whole, under its lock: other threads read it.
  dm->replaceSettings(config);
  // The files that failed are named in this page's own message.
  CSaveFailureCollector failures;
  const bool stored = dm->saveSettings();
  const bool autostartSet =
      config.AutoStart ? zplatform::setAutostart(QLatin1String(kAutostartName), m_programPath)
                       : zplatform::removeAutostart(QLatin1String(kAutostartName));
  if (!stored || !autostartSet) {
    QString text = Tr("Tip.Save the settings failed!");
    const QList<SaveFailure> files = failures.take();
    if (!files.isEmpty()) text += QLatin1Char('\n') + SaveFailureNotice(files);
    TipsDlg tips;
    tips.ShowTips(text, Tr("System.Prompt"), true, 0);
  }
  // A restart asked for settings that are not on disk would start with the
  // old ones.
  if (!stored) return;
  // What the file holds now is what a later change is measured against.
  m_shownStorage = config.Storage;
  if (m_ddnsChanged) lines.addOther(Tr("Tip.Change Orlesk server address."));
  if (m_p2pChanged) lines.addOther(Tr("Tip.Change Quviop2p server info."));
  if (!lines.isEmpty()) {
    const QString question =
        Tr("Tip.The following change will be in effect after restart application:") + lines.text() +
        QLatin1Char('\n') + Tr("Tip.Do you want to restart the application?");
    if (Ask(question) == 1) emit sig_restartApp(false);
  }
  if (m_storageChanged && Ask(Tr("Tip.If you change the time backup configure,you need to restart "
                                 "the backup progress?")) == 1)
    emit sig_sendBackProgressInfo(kBackupRestart);
}
