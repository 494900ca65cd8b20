#include "zsingleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace zplatform {

namespace {
QString lockFolder() {
  // The runtime folder is per user; fall back to the temporary folder with
  // the user id in the name so that two users never share a guard.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty())
    dir = QDir::tempPath();
  return dir;
}
}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key, QObject *parent) : QObject(parent) {
  const QByteArray digest =
      QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  m_lockPath = QStringLiteral("%1/zorv3-%2-%3.lock")
                   .arg(lockFolder())
                   .arg(static_cast<qulonglong>(::getuid()))
                   .arg(QString::fromLatin1(digest));
  m_lock = std::make_unique<QLockFile>(m_lockPath);
  // The owner holds the lock for its whole life: never treat it as stale by age.
  m_lock->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (m_owned)
    m_lock->unlock();
}

bool SingleInstanceGuard::tryTake() {
  if (m_owned)
    return true;
  // tryLock removes a lock whose process is gone (QLockFile checks the pid).
  m_owned = m_lock->tryLock(0);
  return m_owned;
}

bool SingleInstanceGuard::isRunning() { return !tryTake(); }

void SingleInstanceGuard::takeOverWhenFree(int pollMs) {
  if (m_owned || m_retry)
    return;
  m_retry = new QTimer(this);
  connect(m_retry, &QTimer::timeout, this, [this] {
    if (tryTake()) {
      m_retry->stop();
      m_retry->deleteLater();
      m_retry = nullptr;
    }
  });
  m_retry->start(pollMs);
}

}  // namespace zplatform
