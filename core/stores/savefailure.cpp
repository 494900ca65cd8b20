#include "savefailure.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cerrno>

#include "corelog.h"
#include "zsync.h"
#include "zwritefault.h"

namespace {

QMutex s_lock;
QSet<QString> s_failing;  // told, not saved since
SaveFailureNotifier s_notifier;
thread_local CSaveFailureCollector *t_collector = nullptr;

// The nearest of the folders above `path` that is there (a plain file in a
// folder's place among them).
QFileInfo existingFolder(const QString &path) {
  QFileInfo folder(QFileInfo(path).absolutePath());
  while (!folder.exists() && !folder.isRoot()) folder.setFile(folder.absolutePath());
  return folder;
}

const char *causeName(SaveFailureCause cause) {
  switch (cause) {
    case SaveFailureCause::DiskFull:
      return "disk full";
    case SaveFailureCause::NotWritable:
      return "not writable";
    case SaveFailureCause::Other:
      break;
  }
  return "write failed";
}

QString describe(const SaveFailure &failure) {
  return QLatin1String(causeName(failure.cause)) +
         (failure.error ? QStringLiteral(" (%1)").arg(qt_error_string(failure.error)) : QString());
}

// Logs the failure and hands it to the operator's notice, unless this
// file's failure was told and it has not been saved since (a saver trying
// again): then it is only traced. `logged`: the warning was written when
// a collector took it.
void tell(const SaveFailure &failure, bool logged = false) {
  SaveFailureNotifier notifier;
  {
    ZMutexLocker locker(&s_lock);
    if (s_failing.contains(failure.path)) {
      qCDebug(lcCore).noquote() << QStringLiteral("still not saved, %1:").arg(describe(failure))
                                << failure.path;
      return;
    }
    s_failing.insert(failure.path);
    notifier = s_notifier;
  }
  if (!logged)
    qCWarning(lcCore).noquote() << QStringLiteral("not saved, %1:").arg(describe(failure))
                                << failure.path;
  if (notifier) notifier(failure);
}

}  // namespace

SaveFailureCause ClassifySaveFailure(const QString &path, int error) {
  zplatform::WriteFault fault = zplatform::writeFaultOfErrno(error);
  // An error that does not say (none, an I/O error): the folder does.
  if (fault == zplatform::WriteFault::None || fault == zplatform::WriteFault::Failed)
    fault = zplatform::folderWriteFault(existingFolder(path).absoluteFilePath());
  switch (fault) {
    case zplatform::WriteFault::NoSpace:
      return SaveFailureCause::DiskFull;
    case zplatform::WriteFault::NotWritable:
      return SaveFailureCause::NotWritable;
    case zplatform::WriteFault::None:
    case zplatform::WriteFault::Failed:
      break;
  }
  return SaveFailureCause::Other;
}

void NoteSaveResult(const QString &path, bool saved, int error) {
  if (saved) {
    ZMutexLocker locker(&s_lock);
    if (s_failing.remove(path)) qCInfo(lcCore).noquote() << "saved again:" << path;
    return;
  }
  const SaveFailure failure{path, ClassifySaveFailure(path, error), error};
  if (t_collector) {
    // The page that collects it tells it; logged here all the same.
    qCWarning(lcCore).noquote() << QStringLiteral("not saved, %1:").arg(describe(failure))
                                << path;
    t_collector->m_failures << failure;
    return;
  }
  tell(failure);
}

void NoteRowsLost(const QString &path, int rows) {
  if (rows <= 0) return;
  SaveFailure failure{path, ClassifySaveFailure(path, 0), 0, rows};
  qCWarning(lcCore).noquote()
      << QStringLiteral("%1 held rows lost, %2:").arg(rows).arg(describe(failure)) << path;
  SaveFailureNotifier notifier;
  {
    ZMutexLocker locker(&s_lock);
    notifier = s_notifier;
  }
  if (notifier) notifier(failure);
}

void SetSaveFailureNotifier(SaveFailureNotifier notifier) {
  ZMutexLocker locker(&s_lock);
  s_notifier = std::move(notifier);
}

CSaveFailureCollector::CSaveFailureCollector() : m_outer(t_collector) { t_collector = this; }

CSaveFailureCollector::~CSaveFailureCollector() {
  t_collector = m_outer;
  for (const SaveFailure &failure : qAsConst(m_failures)) {
    if (m_outer)
      m_outer->m_failures << failure;
    else
      tell(failure, true);
  }
}

QList<SaveFailure> CSaveFailureCollector::take() {
  QList<SaveFailure> taken;
  taken.swap(m_failures);
  // The page tells them: a saver retrying those files is quiet until one
  // is saved again, as after any failure told.
  ZMutexLocker locker(&s_lock);
  for (const SaveFailure &failure : qAsConst(taken)) s_failing.insert(failure.path);
  return taken;
}
