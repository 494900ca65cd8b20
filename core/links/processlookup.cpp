/*
 * Tells whether another process runs a given program file, using the cheap name check to spare
 * most link look-ups.
 */
#include "processlookup.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The kernel keeps at most 15 bytes of a process name.
constexpr int kCommBytes = 15;
}  // namespace

bool IsProgramRunning(const QString &programPath) {
  const QFileInfo program(programPath);
  const QString wanted = program.canonicalFilePath();
  // The path resolves to nothing when the file does not exist, so nothing can match it.
  if (wanted.isEmpty()) return false;
  // Cut like the kernel's copy, or a longer name would never match.
  const QByteArray name = program.fileName().toLocal8Bit().left(kCommBytes);
  const QString self = QString::number(::getpid());
  const QStringList entries =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &pid : entries) {
    if (pid == self || pid.isEmpty() || !pid.at(0).isDigit()) continue;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    if (comm.read(kCommBytes + 2).trimmed() != name) continue;
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!exe.isEmpty() && exe == wanted) return true;
  }
  return false;
}
