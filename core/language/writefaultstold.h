#pragma once
// Which write failures the operator has been told: one box for an act that
// failed in a folder for a cause, however many panes, pictures or rows meet
// it, until a write into that folder succeeds. Safe from any thread.
#include <QMutex>
#include <QSet>
#include <QString>

#include "writefaulttext.h"

class WriteFaultsTold {
 public:
  // Whether `act` failing for `fault` in `folder` is yet to be told; from
  // now on it counts as told.
  bool Take(WrittenAct act, zplatform::WriteFault fault, const QString &folder);
  // A write into `folder` succeeded: its next failure is a new one.
  void Succeeded(const QString &folder);
  // The operator asked anew: every failure is told again.
  void Forget();

 private:
  QMutex m_lock;
  QSet<QString> m_told;  // folder, then the act and cause
};
