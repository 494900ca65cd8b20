#pragma once
// The system's general worker thread: runs one stored body with one argument.
#include <QThread>
#include <climits>

class CMyThread : public QThread {
  Q_OBJECT
 public:
  typedef int (*ThreadBody)(void *);

  explicit CMyThread(QObject *parent = nullptr);
  ~CMyThread() override;

  // Stores the body and its argument; called once, before start().
  void SetCallback(ThreadBody body, void *argument);

  static void Sleep(int milliseconds);

  // QThread::wait, after which the body's last writes count as done before
  // the caller goes on also for ThreadSanitizer, which cannot see Qt's own
  // join (owners wait for a worker, then destroy what it used).
  bool wait(unsigned long milliseconds = ULONG_MAX);

 protected:
  void run() override;

 private:
  ThreadBody m_callback = nullptr;
  void *m_argument = nullptr;
};
