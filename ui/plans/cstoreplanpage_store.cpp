// The storage plan page's load from and save into the two plan stores.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "cdatamanager.h"
#include "cstoreplanpage.h"
#include "cstoreplantable.h"
#include "cxmlbackupmanager.h"
#include "cxmlbackupperiodtimemanager.h"
#include "planlog.h"
#include "planstores.h"
#include "plantexts.h"
#include "savefailure.h"
#include "tipsdlg.h"
#include "userprompts.h"

namespace {
// Action code emitted when the user agrees to restart the backup program.
constexpr int kRestartBackupProgram = 4;
}

// Rebuilds the page from the two stores, dropping unsaved edits. The list, the rename index and
// the camera records describe the same rows, so they are emptied together before any row is added.
void CStorePlanPage::loadStoragePlan() {
  m_CameraList->clear();
  m_renameIndex.clear();
  m_cameras.clear();
  CDataManager *dm = CDataManager::instance();
  CXmlBackUpManager &plan = dm->backupPlan();
  m_cmbPlanPackettime->setCurrentIndex(PacketTimeIndex(plan.GetPacketTime()));
  m_EditAlarmPacketTime->setText(QString::number(plan.GetLinkPacketTime()));
  m_ckbOverWrite->setChecked(plan.GetCover());
  for (CXmlBackupChannel *c = plan.FirstChannel(); c; c = plan.NextChannel()) {
    DEVICE_INFO *device = dm->getDevice(c->GetDevID());
    // A channel whose device is not found gets no row; the others still load.
    if (!device) continue;
    addCameraRow(c->GetDevID(), c->GetChannelNo(), c->GetChannelType(),
                 CameraRowText(*device, c->GetChannelNo()));
    // Released only after the row text has been built from the device record.
    ReleaseDevice(device);
  }
  // Passing true zeroes the schedule first, which matters because loading writes only the sections
  // it finds. The bars are derived from the schedule, so SetPaintRect has to follow.
  LoadWeekSchedule(dm->backupPeriods(), m_table->timeSectTable(true));
  m_table->SetPaintRect();
}

void CStorePlanPage::slot_SaveStoragePlan() {
  CDataManager *dm = CDataManager::instance();
  CXmlBackUpManager &plan = dm->backupPlan();
  plan.SetPacketTime(m_cmbPlanPackettime->currentText().toInt());
  plan.SetLinkPacketTime(m_EditAlarmPacketTime->text().toInt());
  plan.SetCover(m_ckbOverWrite->isChecked());
  // The channel list is rebuilt from the page's rows, so a camera removed on the page also leaves
  // the plan.
  plan.ClearChannels();
  for (const StorePlanChannel &c : qAsConst(m_cameras)) {
    if (c.type == kStoreChannelVideo)
      plan.AddChannel(c.device, c.channel, qPrintable(QStringLiteral("Channel%1").arg(c.channel)),
                      kStoreChannelVideo);
    else if (c.type == kStoreChannelPort)
      plan.AddChannel(c.device, c.channel, qPrintable(QStringLiteral("Port%1").arg(c.channel)),
                      kStoreChannelPort);
  }
  // Both files' failures are named in this page's one message.
  CSaveFailureCollector failures;
  // The collector must already exist here. The periods are saved even if this save fails, so one
  // message can name both files.
  const int planResult = plan.Save();
  CXmlBackupPeriodTimeManager &periods = dm->backupPeriods();
  // Passing false matters: true would zero the schedule just before it is stored.
  StoreWeekSchedule(*m_table->timeSectTable(false), periods);
  const int periodResult = periods.Save();
  qCInfo(lcPlans) << "storage plan saved:" << m_cameras.size() << "cameras, results" << planResult
                  << periodResult;
  // The backup program would read half a plan: it is not restarted, and
  // nothing is logged as edited.
  if (planResult != 0 || periodResult != 0) {
    ShowPlanSaveFailed("Tip.Save the plan failed!", failures.take(), "Prompt");
    return;
  }
  TipsDlg ask;
  if (ask.ShowTips(PlanText("Tip.Restart the backup progress to use the configure?"),
                   PlanText("Prompt"), false, 0) == 1)
    emit sig_SendBackUpProgressInfo(kRestartBackupProgram);
  // Reached once both files are saved, whatever the answer about the restart was.
  PostOperatorLog(PlanText("Tip.Edit backup configure!"));
}
