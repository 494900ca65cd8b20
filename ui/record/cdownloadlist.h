#pragma once
// The download queue of the playback window: record files of devices queued
// from the result list, fetched one at a time in the order they arrived.
// A 1000 ms tick starts the first waiting task whose device is logged in and
// whose channel no playback window is playing from the device. Progress and
// states of the engine come back through the playback window.
//
// Everything runs on the GUI thread but EmitDownLoadPose, which only emits
// a signal queued to the queue itself.
#include <QMap>
#include <QMutex>
#include <QString>
#include <vector>

#include "cmyctrllist.h"
#include "kvarapi.h"
#include "writefaultstold.h"

class CClock;
class CDownloadListItem;

enum DownloadTaskState {
  kTaskWaiting = 0,
  kTaskLoading = 1,
  kTaskStopped = 2,
  kTaskComplete = 3,
  kTaskFailed = 4,
};

struct DownloadTask {
  int deviceId = 0;
  int channel = 0;
  int handle = 0;  // request id of the current download; 0 before the first start
  std::vector<RecordFileInfo> files;
  int state = kTaskWaiting;
  QString target;  // the file made for the task; a resumed task writes it again
};

class CDownloadList : public CMyCtrlList {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 1000;
  static constexpr int kComplete = 10000;
  // A scroll of the operator's own this recently keeps the rows where he
  // put them when a download starts out of view.
  static constexpr qint64 kOperatorScrollHoldMs = 5000;

  explicit CDownloadList(QWidget *parent = nullptr);
  ~CDownloadList() override;

  // Takes ownership; a task whose device is unknown or that has no file
  // gets no row and never runs.
  bool AddTask(DownloadTask *task);
  void UpdateDownloadState(ulong handle, int state, const QString &text);
  // A download failed as its folder could not be written (`fault`, a
  // zplatform::WriteFault): told once, naming the folder and why, after any
  // box open now; the rows the queue goes on to that fail the same way are
  // not told again until a download completes or the operator adds or
  // resumes one. The failed row of `handle`, when given, shows the cause.
  void TellWriteFault(int fault, ulong handle = 0);
  // Any thread.
  void EmitDownLoadPose(ulong handle, int position);
  // The tick's work; public so that tests drive it without waiting.
  void StartNextDownload();

  CDownloadListItem *Row(int index) const;
  const DownloadTask *TaskOfRow(int index) const;
  int ActiveRow() const { return m_activeRow; }
  bool IsActive() const { return m_active; }
  // The clock the operator's scrolling is timed on (tests); the system's by default.
  void SetClock(CClock *clock) { m_clock = clock; }

 signals:
  void sig_downLoadPose(ulong handle, int position);

 public slots:
  void slot_DownLoadPose(ulong handle, int position);
  void slot_itemPause(bool pause, CDownloadListItem *row);
  void slot_itemRemoved(CDownloadListItem *row);

 protected:
  void timerEvent(QTimerEvent *event) override;

 private:
  void AppendRow(int taskId, const DownloadTask &task, const QString &title);
  void RemoveRow(int index);
  DownloadTask *TaskAt(int index) const;
  void SetRowState(int index, DownloadTask *task, int state);
  void ClearActive();
  // Scrolls row `index`, whose download just started, into view, unless
  // the operator holds or lately moved the scroll bar.
  void ShowRunningRow(int index);
  qint64 SteadyMs() const;
  // True when a playback window plays the device channel from the device.
  static bool ChannelBusy(int deviceId, int channel);
  // The file `task` writes into, made when it has none yet; false, and
  // why in *fault, when the download folder cannot take it.
  bool MakeTarget(DownloadTask *task, int fac, const QString &title,
                  zplatform::WriteFault *fault);

  QMap<int, DownloadTask *> m_tasks;
  QMutex m_lock;
  bool m_active = false;
  int m_activeRow = -1;
  int m_timer = 0;
  WriteFaultsTold m_writeFaultsTold;  // see TellWriteFault
  CClock *m_clock = nullptr;
  qint64 m_operatorScrolledMs = -1;  // SteadyMs of the operator's last scroll; -1 none
};
