#include "cmythread.h"

#include "zcrashdump.h"
#include "zsync.h"

CMyThread::CMyThread(QObject *parent) : QThread(parent) {}

CMyThread::~CMyThread() {
  m_callback = nullptr;
  m_argument = nullptr;
  // Owners stop and wait for the body before destroying the object; this
  // only ends an event loop the thread may run.
  if (isRunning()) exit(0);
}

void CMyThread::SetCallback(ThreadBody body, void *argument) {
  m_callback = body;
  m_argument = argument;
}

void CMyThread::Sleep(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void CMyThread::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  if (m_callback) m_callback(m_argument);
  zsyncReleasing(this);
}

bool CMyThread::wait(unsigned long milliseconds) {
  const bool ended = QThread::wait(milliseconds);
  if (ended) zsyncAcquired(this);
  return ended;
}
