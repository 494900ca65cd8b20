// The end of the main window: close request with its question, the drain of
// local recordings, the wait for the backup program, the ordered teardown;
// and the once-a-second clock synchronisation.
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMutex>
#include <QWaitCondition>

#include "calarmvideodlg.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cclocksync.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "cinboxwaker.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"
#include "cmessagedialog.h"
#include "cmythread.h"
#include "cplaybackhandle.h"
#include "crecordstoptips.h"
#include "cstorageinfodb.h"
#include "cuimodulelink.h"
#include "cuserdevicemodel.h"
#include "loadgauge.h"
#include "mainlog.h"
#include "skinvalues.h"
#include "tipsdlg.h"
#include "tracelog.h"

namespace {

constexpr int kBackupIdle = 0;
constexpr int kDrainPassMs = 1000;
// A recording whose flag the live module never clears must not hold the
// shutdown for ever: after this many passes the drain gives up.
constexpr int kDrainMaxPasses = 30;

}  // namespace

void CMainWidget::on_closeBtn_clicked(bool restart, bool ask) {
  if (ask) {
    TipsDlg tips(this);
    if (tips.ShowTips(Translate(QStringLiteral("Tip.Are you sure to Shutdown?")),
                      Translate(QStringLiteral("System.Prompt")), false, 0) == 0)
      return;
  }
  TraceLog("ZORV3.0----on_closeBtn_clicked\n");
  APP_RUN_STATE &run = m_context->m_runState;
  run.closeRestarts = restart;
  RunDrainThread();

  if (run.backupState != kBackupIdle) {
    run.closePending = true;
    // Returns once the program has quit (its end completes the close) or
    // false when there was none: the state is now idle, the next request
    // closes.
    if (!m_backupLink || !m_backupLink->StopBackup()) return;
  }
  // A restart must not be overtaken by the quit of the last closed window.
  if (restart) QApplication::setQuitOnLastWindowClosed(false);
  QApplication::closeAllWindows();
  if (restart) QCoreApplication::exit(kRestartExitCode);
}

void CMainWidget::CompleteClose(bool restart) { on_closeBtn_clicked(restart, false); }

void CMainWidget::closeEvent(QCloseEvent *event) {
  // A device list that cannot be written is told before the loop ends, as
  // every store's failed save is; the close goes on.
  if (CDataManager::instance()->saveDeviceFile() != 0)
    qCWarning(lcMainWindow) << "the device list was not saved at the close";
  QApplication::closeAllWindows();
  event->accept();
  // The main window's close ends the loop here, not by the quit Qt posts for
  // the last window closed: a window shown before that quit is handled (a
  // late tool tip, a box) drops it, and the client would run on unseen. A
  // restart sets its own code after this.
  QCoreApplication::exit(0);
}

void CMainWidget::RunDrainThread() {
  if (!m_drainThread) return;
  m_drainStop = false;
  m_drainThread->SetCallback(&CMainWidget::DrainThreadEntry, this);
  m_drainThread->start(QThread::InheritPriority);
  m_drainThread->wait();
}

int CMainWidget::DrainThreadEntry(void *self) {
  static_cast<CMainWidget *>(self)->DrainThread();
  return 0;
}

void CMainWidget::DrainThread() {
  CDataManager *dm = CDataManager::instance();
  QMutex mutex;
  QWaitCondition never;
  for (int pass = 0; !m_drainStop && pass < kDrainMaxPasses; ++pass) {
    int posted = 0;
    uint8_t flag = 0;
    QString key;
    for (int more = dm->firstRecordingFlag(flag, key); more == 0;
         more = dm->nextRecordingFlag(flag, key)) {
      if (!flag) continue;
      QString device, channel;
      if (SplitKeyText(key, &device, &channel) != 0) continue;
      ModuleMessage body;
      ClearModuleMessage(&body);
      body.code = BUS_LIVE_STOP_RECORD;
      body.kind = MESSAGE_REQUEST;
      SetModuleMessageInt(&body, kParamOffset, channel.toInt());
      SetModuleMessageInt(&body, kDeviceIdOffset, static_cast<int32_t>(device.toLongLong()));
      PostModuleMessage(&body);
      ++posted;
    }
    if (posted == 0) return;
    qCInfo(lcMainWindow) << "drain: asked" << posted << "recordings to stop";
    QMutexLocker lock(&mutex);
    m_clock->waitFor(never, mutex, kDrainPassMs, [this] { return m_drainStop.load(); });
  }
}

CMainWidget::~CMainWidget() {
  if (m_ui) {
    RunDrainThread();
    CloseAllWork();
  }
  // The pop-up posts the close of its panes as it goes: it goes while this
  // window, whose post it uses, still stands (the dispatch thread has ended).
  delete m_alarmVideoDlg;
  m_alarmVideoDlg = nullptr;
  if (m_ui) ReleaseDeviceModels();
  // The tree is a child widget and dies after the dispatcher its handler
  // would be cleared in.
  disconnect(m_sidePanelGone);
  delete m_ui;
  m_ui = nullptr;
  delete m_backupLink;
  m_backupLink = nullptr;
  delete m_pumpThread;
  delete m_drainThread;
  if (g_pMainWidget == this) g_pMainWidget = nullptr;
  qCInfo(lcMainWindow) << "main window released";
}

// Producers stop before their consumers: the modules before the dispatch
// thread, the dispatch thread before the handles it calls, everything
// before the data manager.
void CMainWidget::CloseAllWork() {
  TraceLog("ZORV3.0----CloseAllWork\n");
  if (m_loadGauge) m_loadGauge->StopGetInfo();
  if (m_secondTimer) killTimer(m_secondTimer);
  m_secondTimer = 0;
  StopAlarmWorker();
  CPlaybackHandle::GetInstance()->StopAllWindows();
  StopAlarmVideo();
  StopScheme();
  if (m_link) m_link->ReleaseRouter();
  m_context->releaseLogicModule();
  qCInfo(lcMainWindow) << "modules stopped";
  StopPumpThread();
  m_link.reset();
  qCInfo(lcMainWindow) << "dispatch thread stopped";
  ReleaseHandles();
  CDecodeChannelPool::ReleaseInstance();
  qCInfo(lcMainWindow) << "handles and decode channels released";
  CStorageInfoDb::ReleaseInstance();
  CUserDeviceModel::destroyInstance();
  CDataManager::destroyInstance();
  qCInfo(lcMainWindow) << "stores released";
}

void CMainWidget::timerEvent(QTimerEvent *event) {
  if (event->timerId() == m_secondTimer) CheckClockSync();
  QFrame::timerEvent(event);
}

void CMainWidget::CheckClockSync() {
  const qint64 nowMs = m_clock->nowMs();
  const QDateTime previous = QDateTime::fromMSecsSinceEpoch(m_lastClockTick);
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
  m_lastClockTick = nowMs;
  CDataManager *dm = CDataManager::instance();
  const TIME_CONFIG &time = dm->systemConfig().Time;
  if (!ClockSyncDue(time.isCheck, time.CheckTime, previous, now)) return;
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    if (device->LoginHandle != 0) {
      qDebug("Time Checked!");
      ModuleMessage body;
      ClearModuleMessage(&body);
      body.code = 277;
      body.kind = MESSAGE_NOTICE;
      SetModuleMessageInt(&body, kDeviceIdOffset, device->ID);
      PostModuleMessage(&body);
    }
    ReleaseDevice(device);
  }
}

// ---- What the backup link asks of the window --------------------------------

void CMainWidget::ShowMessage(const QString &title, const QString &text) {
  TipsDlg tips(this);
  tips.ShowTips(text, title, true, 0);
}

void CMainWidget::RunWaitDialog(const QString &text) {
  CMessageDialog dialog(this);
  dialog.hide();
  dialog.setText(text);
  dialog.setCloseBtnVisible(false);
  m_waitDialog = &dialog;
  dialog.exec();
  m_waitDialog = nullptr;
}

void CMainWidget::CloseWaitDialog() {
  if (m_waitDialog) m_waitDialog->accept();
}
