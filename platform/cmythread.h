#pragma once
// The system's general worker thread: runs one stored body with one argument.
#include <QThread>

class CMyThread : public QThread {
  Q_OBJECT
 public:
  typedef int (*ThreadBody)(void *);

  explicit CMyThread(QObject *parent = nullptr);
  ~CMyThread() override;

  // Stores the body and its argument; called once, before start().
  void SetCallback(ThreadBody body, void *argument);

  static void Sleep(int milliseconds);

 protected:
  void run() override;

 private:
  ThreadBody m_callback = nullptr;
  void *m_argument = nullptr;
};
