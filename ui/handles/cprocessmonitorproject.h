#pragma once
// The monitor-scheme runner: shows a monitor task in the live grid, every
// window touring its channels, each for its stay time. It acts on the live
// windows only through IMonitorProjectHandler; CProjectCommandHandler is the
// one that turns those operations into calls of the live handle.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>
#include <string>

#include "xmlmonitorscheme.h"

class CClock;
class CRealPlayHandle;

class IMonitorProjectHandler {
 public:
  virtual ~IMonitorProjectHandler();
  // False when the window shows nothing or what the runner opened.
  virtual bool IsWindowBusy(int window) = 0;
  virtual void CloseWindows(int count) = 0;
  // "device:channel" of what the window shows; empty without a record.
  virtual void GetWindowChannel(std::string *out, int window) = 0;
  virtual int OpenChannel(XMLChannel *channel, int window) = 0;
  virtual int Reserved(int, int, int, int) { return 0; }
  virtual int CloseChannel(int device, int channel, int window) = 0;
};

class CProcessMonitorProject : public QThread {
  Q_OBJECT
 public:
  static constexpr int kPassPeriodMs = 1000;
  static constexpr int kEmptyWindowStaySeconds = 10;

  // `clock` paces the passes and gives "now"; null means the system clock.
  explicit CProcessMonitorProject(IMonitorProjectHandler *handler, CClock *clock = nullptr);
  ~CProcessMonitorProject() override;

  void SetScheme(XMLTask *task, bool closeFirst);
  bool Start();
  bool Stop();
  // One pass as the thread runs it (also for tests driving it by hand).
  void RunPass();

 protected:
  void run() override;

 private:
  static constexpr int kWindows = 75;
  void WakeSleep();

  IMonitorProjectHandler *m_handler;
  CClock *m_clock;
  std::unique_ptr<XMLTask> m_task;
  qint64 m_lastSwitch[kWindows] = {};
  XMLChannel *m_current[kWindows] = {};
  bool m_changed = false;
  bool m_closeFirst = false;
  std::atomic<bool> m_stop{false};
  QMutex m_lock;
  QMutex m_sleepLock;
  QWaitCondition m_sleep;
};

class CProjectCommandHandler : public IMonitorProjectHandler {
 public:
  static CProjectCommandHandler *GetInstance();
  static void ReleaseInstance();

  explicit CProjectCommandHandler(CRealPlayHandle *handle = nullptr, CClock *clock = nullptr);
  ~CProjectCommandHandler() override;

  CProcessMonitorProject *Project() { return &m_project; }

  bool IsWindowBusy(int window) override;
  void CloseWindows(int count) override;
  void GetWindowChannel(std::string *out, int window) override;
  int OpenChannel(XMLChannel *channel, int window) override;
  int CloseChannel(int device, int channel, int window) override;

 private:
  CRealPlayHandle *Handle() const;

  CRealPlayHandle *m_handle;
  CProcessMonitorProject m_project;
};
