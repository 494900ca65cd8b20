/*
 * Runs a queue of downloads, one at a time. AddTask stores a task under a new id and appends a
 * waiting row; the timer calls StartNextDownload, which takes the first waiting row that can
 * start, makes its target file and starts the transfer. Progress and state reports are matched by
 * the handle that the start gave, and completion, a stop or a failure clears the active mark so
 * that a later tick can go on. The task map, m_active and m_activeRow are shared by these steps,
 * and m_lock guards them while tasks are added, started, reported on and removed.
 */
#include "cdownloadlist.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <atomic>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cdownloaditem.h"
#include "cinitlanguage.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "devicetitle.h"
#include "downloadrules.h"
#include "modalturn.h"
#include "recordlog.h"
#include "recordrules.h"
#include "seriesplayinfo.h"
#include "tipsdlg.h"
#include "writefaulttext.h"

namespace {

constexpr int kRemoveDelayMs = 1;
constexpr int kDevicePlayback = 2;

// Shared by all lists of the process. The first task gets id 1, so 0, which toInt gives for a
// value that is no number, is no task's id.
std::atomic<int> g_lastTaskId{0};

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

}  // namespace

CDownloadList::CDownloadList(QWidget *parent) : CMyCtrlList(parent) {
  setObjectName(QStringLiteral("CDownloadList"));
  connect(this, &CDownloadList::sig_downLoadPose, this, &CDownloadList::slot_DownLoadPose);
  // Only the operator's wheel, keys, clicks and drags trigger actions; the
  // list's own scrolling sets the value alone.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this] { m_operatorScrolledMs = SteadyMs(); });
  m_timer = startTimer(kTickMs);
}

qint64 CDownloadList::SteadyMs() const {
  return (m_clock ? m_clock : CClock::system())->steadyMs();
}

// Brings a started row into view unless the operator holds the slider or has scrolled within the
// last kOperatorScrollHoldMs. A negative m_operatorScrolledMs means that there has been no such
// scrolling yet.
void CDownloadList::ShowRunningRow(int index) {
  CDownloadListItem *row = Row(index);
  if (!row) return;
  const bool scrolling =
      verticalScrollBar()->isSliderDown() ||
      (m_operatorScrolledMs >= 0 && SteadyMs() - m_operatorScrolledMs < kOperatorScrollHoldMs);
  if (scrolling) {
    qCDebug(lcRecord, "row %d started while the operator scrolls: left where it is", index);
    return;
  }
  ensureWidgetVisible(row, 0, 0);
}

CDownloadList::~CDownloadList() {
  if (m_timer) killTimer(m_timer);
  // The list owns the tasks given to AddTask; RemoveRow deletes the others one by one.
  qDeleteAll(m_tasks);
}

// Takes over the task, which the caller must not delete afterwards; a null task is refused.
// Nothing is started here: the row waits for a timer tick.
bool CDownloadList::AddTask(DownloadTask *task) {
  if (!task) return false;
  QMutexLocker lock(&m_lock);
  // The operator asks anew: a failure of this download is told again.
  m_writeFaultsTold.Forget();
  const int id = ++g_lastTaskId;
  m_tasks.insert(id, task);
  DEVICE_INFO *device = CDataManager::instance()->getDevice(task->deviceId);
  if (device && !task->files.empty()) AppendRow(id, *task, DeviceTitle(device));
  if (device) ReleaseDevice(device);
  return true;
}

// The task must have at least one file, since the first one gives the row its times; AddTask
// checks this.
void CDownloadList::AppendRow(int taskId, const DownloadTask &task, const QString &title) {
  auto *row = new CDownloadListItem;
  row->SetCamera(downloadrules::CameraText(title, task.channel));
  // The id ties the row to its task. Row numbers change when a row above is removed, the id does
  // not.
  row->setItemData(CDownloadListItem::kTaskIdRole, taskId);
  const RecordFileInfo &first = task.files.front();
  row->SetStartTime(downloadrules::RowTimeText(first.startTime));
  row->SetEndTime(downloadrules::RowTimeText(first.endTime));
  row->SetStatusText(Tr("Playback.Waiting"));
  row->setItemData(CDownloadListItem::kStateRole, kTaskWaiting);
  addItem(row);
  // Resuming arrives here too, as pause with false, so this one connection serves both presses of
  // the toggle.
  connect(row, &CDownloadListItem::pause, this, &CDownloadList::slot_itemPause);
  connect(row, &CDownloadListItem::remove, this, &CDownloadList::slot_itemRemoved);
}

CDownloadListItem *CDownloadList::Row(int index) const {
  return qobject_cast<CDownloadListItem *>(item(index));
}

// Goes from index to row, from the row's id to the task, and gives null if either is not there.
DownloadTask *CDownloadList::TaskAt(int index) const {
  CDownloadListItem *row = Row(index);
  return row ? m_tasks.value(row->itemData(CDownloadListItem::kTaskIdRole).toInt()) : nullptr;
}

const DownloadTask *CDownloadList::TaskOfRow(int index) const { return TaskAt(index); }

// Keeps the task's state and the row's copy in step; setting only one would leave the stop control
// at odds with the queue.
void CDownloadList::SetRowState(int index, DownloadTask *task, int state) {
  task->state = state;
  if (CDownloadListItem *row = Row(index)) row->setItemData(CDownloadListItem::kStateRole, state);
}

void CDownloadList::ClearActive() {
  m_active = false;
  m_activeRow = -1;
}

// The quick look at m_active saves a pass while a download runs; StartNextDownload checks it again
// under the lock.
void CDownloadList::timerEvent(QTimerEvent *event) {
  if (event->timerId() != m_timer) return CMyCtrlList::timerEvent(event);
  if (!m_active) StartNextDownload();
}

bool CDownloadList::ChannelBusy(int deviceId, int channel) {
  // Every window counts: a second window may play the same channel.
  CAppContext *context = CAppContext::instance();
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i) {
    CPlayWndInfo *wnd = context->playbackWndInfo(i);
    if (!wnd) continue;
    // Held while the three fields are read, so that they belong together.
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nState == kDevicePlayback && wnd->lDevID == deviceId && wnd->nChannel == channel)
      return true;
  }
  return false;
}

// On success task->target names an existing file and fault is left alone; on failure fault is
// never None.
bool CDownloadList::MakeTarget(DownloadTask *task, int fac, const QString &title,
                               zplatform::WriteFault *fault) {
  // A resumed task writes its own file again; one whose file went away
  // with a failed start takes a free name anew.
  if (!task->target.isEmpty() && QFileInfo::exists(task->target)) return true;
  const STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  const RecordFileInfo &first = task->files.front();
  const QString name = downloadrules::FileName(fac, title, task->channel, first.startTime,
                                               first.pictureFlag != 0, storage.RecordType);
  QString error;
  if (downloadrules::CreateTargetFile(storage.RemoteRecordPath, name, &task->target, &error))
    return true;
  // A folder that is there but read-only, full or failing is told so, not
  // as one that could not be made.
  *fault = zplatform::folderWriteFault(storage.RemoteRecordPath);
  // The folder itself may show no fault although the file could not be made. StartNextDownload
  // tells only what is not None, so the failure needs a cause here.
  if (*fault == zplatform::WriteFault::None) *fault = zplatform::WriteFault::Failed;
  qCWarning(lcRecord) << "download target cannot be made:" << error << "cause" << int(*fault);
  return false;
}

// Goes down the rows and starts at most one. Rows whose device is unknown, not logged in or has
// the channel in playback keep waiting and are looked at again on a later tick, while rows below
// them may go first.
void CDownloadList::StartNextDownload() {
  zplatform::WriteFault failed = zplatform::WriteFault::None;
  int started = -1;
  {
    QMutexLocker lock(&m_lock);
    if (m_active) return;
    CDataManager *dm = CDataManager::instance();
    for (int i = 0; i < count(); ++i) {
      DownloadTask *task = TaskAt(i);
      if (!task || task->state != kTaskWaiting || task->files.empty()) continue;
      DEVICE_INFO *device = dm->getDevice(task->deviceId);
      if (!device) continue;
      const bool ready = device->LoginHandle != 0 && !ChannelBusy(task->deviceId, task->channel);
      const int fac = device->DevFac;
      const QString title = DeviceTitle(device);
      // The login, maker and title are read before this, because the record must not be used once
      // released.
      ReleaseDevice(device);
      if (!ready) continue;
      if (!MakeTarget(task, fac, title, &failed)) {
        SetRowState(i, task, kTaskFailed);
        Row(i)->SetStatusText(Tr(WriteFaultWordKey(failed)));
        // One failure ends the pass, as failed holds a single cause. The row is no longer waiting,
        // so the next tick goes on to the rows after it.
        break;
      }
      Series_Play_Info_t series;
      series.nDevId = task->deviceId;
      series.nChannel = task->channel;
      series.bPicture = task->files.front().pictureFlag != 0;
      series.fileList = task->files;
      series.bLocal = false;
      CPlaybackHandle::GetInstance()->StartFileDownload(&series, task->target);
      // The request id is read after the start call, which gets series by address. m_lock is still
      // held, so a report from another thread cannot look for the handle before it is stored.
      task->handle = series.nReqId;
      SetRowState(i, task, kTaskLoading);
      m_active = true;
      m_activeRow = i;
      started = i;
      qCInfo(lcRecord).noquote() << "download" << task->handle << "of row" << i << "started into"
                                 << QFileInfo(task->target).fileName();
      break;
    }
  }
  // Scrolling and telling the operator wait until m_lock is released.
  if (started >= 0) ShowRunningRow(started);
  if (failed != zplatform::WriteFault::None) TellWriteFault(int(failed));
}

// Goes through a signal, so a report from another thread is queued to the list's own thread, where
// the row's widgets may be touched.
void CDownloadList::EmitDownLoadPose(ulong handle, int position) {
  emit sig_downLoadPose(handle, position);
}

// Accepts a count only for the active row and only with its handle, so late counts of a stopped or
// replaced download are dropped. Positions below 0 or above kComplete change nothing.
void CDownloadList::slot_DownLoadPose(ulong handle, int position) {
  QMutexLocker lock(&m_lock);
  if (!m_active || m_activeRow == -1) return;
  DownloadTask *task = TaskAt(m_activeRow);
  CDownloadListItem *row = Row(m_activeRow);
  if (!task || !row || ulong(task->handle) != handle) return;
  if (position >= 0 && position < kComplete) {
    // A row leaves its word ("Waiting...") with the first count, 0 or not.
    const bool leavesWord = !row->CompleteLabelShown();
    row->SetProgress(position);
    if (leavesWord)
      qCInfo(lcRecord).noquote() << "download" << handle << "of row" << m_activeRow << "shows"
                                 << row->StatusText();
  } else if (position == kComplete) {
    row->SetProgress(kComplete);
    row->SetStatusText(QStringLiteral("100%"));
    SetRowState(m_activeRow, task, kTaskComplete);
    m_writeFaultsTold.Succeeded(QFileInfo(task->target).absolutePath());
    CPlaybackHandle::GetInstance()->StopFileDownload(task->handle);
    qCInfo(lcRecord, "download %d complete", task->handle);
    ClearActive();
  }
}

void CDownloadList::UpdateDownloadState(ulong handle, int state, const QString &) {
  QMutexLocker lock(&m_lock);
  for (int i = 0; i < count(); ++i) {
    DownloadTask *task = TaskAt(i);
    if (!task || ulong(task->handle) != handle) continue;
    // Reports are of the running download: a start's answer that comes
    // after the download's end or the operator's stop takes no row back.
    if (task->state != kTaskLoading) {
      qCInfo(lcRecord, "download %lu of row %d: state %d after %d ignored", handle, i, state,
             task->state);
      return;
    }
    // Any state but loading frees the queue for the next tick. A row set back to waiting can then
    // be started again.
    if (state != kTaskLoading) ClearActive();
    SetRowState(i, task, state);
    if (state == kTaskWaiting)
      Row(i)->SetStatusText(Tr("Playback.Waiting"));
    else if (state == kTaskFailed)
      Row(i)->SetStatusText(Tr("Playback.Failed"));
    qCInfo(lcRecord, "download %lu of row %d now in state %d", handle, i, state);
    return;
  }
}

// Puts the cause into the failed row and tells the operator, unless m_writeFaultsTold holds the
// message back. The row is written first, so it shows its cause even when no message follows.
void CDownloadList::TellWriteFault(int fault, ulong handle) {
  if (fault == int(zplatform::WriteFault::None)) return;
  const zplatform::WriteFault why = zplatform::WriteFault(fault);
  // Handle 0 skips the loop, as tasks that never started carry it as well. StartNextDownload
  // passes no handle because it has already written the row's text.
  for (int i = 0; handle != 0 && i < count(); ++i) {
    const DownloadTask *task = TaskAt(i);
    if (task && ulong(task->handle) == handle && task->state == kTaskFailed)
      Row(i)->SetStatusText(Tr(WriteFaultWordKey(why)));
  }
  const QString folder = CDataManager::instance()->systemConfig().Storage.RemoteRecordPath;
  if (!m_writeFaultsTold.Take(WrittenAct::Download, why, folder)) return;
  const QString text = WriteFaultMessage(WrittenAct::Download, why, folder);
  // The failure often comes while the box that queued the download is open.
  InModalTurn(this, [text] {
    qCInfo(lcRecord).noquote() << "download folder cannot be written, told:" << text;
    TipsDlg tips;
    tips.ShowTips(text, Tr("System.Prompt"), true, 0);
  });
}

// Resuming only sets the row back to waiting; the timer starts it when its turn comes, into the
// same file if that still exists.
void CDownloadList::slot_itemPause(bool pause, CDownloadListItem *row) {
  if (!row) return;
  const int index = indexOf(row);
  DownloadTask *task = TaskAt(index);
  if (!task) return;
  if (!pause) {
    m_writeFaultsTold.Forget();
    SetRowState(index, task, kTaskWaiting);
    return;
  }
  // A handle of 0 means that nothing was ever started, so there is nothing to stop.
  if (task->handle == 0) return;
  // Set before the transfer is stopped, so that UpdateDownloadState ignores a report the stop may
  // cause.
  SetRowState(index, task, kTaskStopped);
  CPlaybackHandle::GetInstance()->StopFileDownload(task->handle);
  ClearActive();
}

// Stops a running download at once but removes the row a moment later: the row is still inside the
// event handler that sent this signal and must not go away under it.
void CDownloadList::slot_itemRemoved(CDownloadListItem *row) {
  if (!row) return;
  const DownloadTask *task = TaskAt(indexOf(row));
  if (task && task->state == kTaskLoading) slot_itemPause(true, row);
  QPointer<CDownloadListItem> guard(row);
  QTimer::singleShot(kRemoveDelayMs, this, [this, guard] {
    // The guard is null if the row has been deleted meanwhile. The index is looked up only now,
    // since other rows may have gone in between.
    if (guard) RemoveRow(indexOf(guard));
  });
}

void CDownloadList::RemoveRow(int index) {
  QMutexLocker lock(&m_lock);
  CDownloadListItem *row = Row(index);
  if (!row) return;
  // Read while the row is still in the list; the task is found by this id, not by the row number.
  const int id = row->itemData(CDownloadListItem::kTaskIdRole).toInt();
  DownloadTask *task = m_tasks.take(id);
  if (!task) return;
  delete task;
  removeAt(index);
  // Rows below the removed one move up by one, and the active row has to follow: with row 3
  // active, removing row 1 makes it row 2, while removing row 5 changes nothing.
  if (m_activeRow == index)
    m_activeRow = -1;
  else if (m_activeRow > index)
    --m_activeRow;
}
