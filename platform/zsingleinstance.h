#pragma once
// Single-instance guard in place of QtSingleApplication: a lock file keyed on
// the running executable's path.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QTimer;

namespace zplatform {

class SingleInstanceGuard : public QObject {
  Q_OBJECT
 public:
  // `key` identifies the program, normally its executable path.
  explicit SingleInstanceGuard(const QString &key, QObject *parent = nullptr);
  ~SingleInstanceGuard() override;

  // True when another live process holds the guard. Asking takes the guard
  // when it is free.
  bool isRunning();

  // A process that continues although another one runs (a restart) calls
  // this to take the guard over once the old process has ended.
  void takeOverWhenFree(int pollMs = 500);

  bool ownsGuard() const { return m_owned; }
  QString lockPath() const { return m_lockPath; }

 private:
  bool tryTake();

  QString m_lockPath;
  std::unique_ptr<QLockFile> m_lock;
  QTimer *m_retry = nullptr;
  bool m_owned = false;
};

}  // namespace zplatform
