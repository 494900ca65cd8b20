/*
 * Turns a record's fields into file and row texts, and claims a target file on disk. The text
 * functions keep no state; times come in as seconds since the epoch and are shown in local time,
 * and channels count from 0 but are printed from 1. CreateTargetFile takes a finished name and
 * leaves an empty, closed file for the caller to fill through the returned path.
 */
#include "downloadrules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "safefilename.h"

namespace downloadrules {

namespace {
constexpr int kNoAviFac = 4;
constexpr int kMaxNameTries = 1000;

// Pads but does not cut: 4 gives "04", 123 stays "123".
QString TwoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }
}  // namespace

QString FileName(int fac, const QString &title, int channel, int32_t start, bool picture,
                 int recordType) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(start, Qt::LocalTime);
  QString ext;
  if (picture)
    ext = QStringLiteral(".jpg");
  else if (recordType != 0 && fac != kNoAviFac)
    ext = QStringLiteral(".avi");
  else
    ext = QStringLiteral(".h264");
  return JoinedFileName({TwoDigits(fac), title, QString::number(channel + 1),
                         t.toString(QStringLiteral("yyyyMMdd_HHmmss"))},
                        ext);
}

QString RowTimeText(int32_t when) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(when, Qt::LocalTime);
  return t.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

QString CameraText(const QString &title, int channel) {
  return title + QLatin1Char(':') + QString::number(channel + 1);
}

bool CreateTargetFile(const QString &folder, const QString &name, QString *path, QString *error) {
  if (!QDir().mkpath(folder)) {
    if (error) *error = folder;
    return false;
  }
  // Splits at the last dot, so "a.b.avi" is retried as "a.b(1).avi".
  const QString dotExt =
      name.contains(QLatin1Char('.')) ? name.mid(name.lastIndexOf(QLatin1Char('.'))) : QString();
  const QString stem = name.left(name.size() - dotExt.size());
  QDir dir(folder);
  for (int n = 0; n < kMaxNameTries; ++n) {
    const QString candidate = dir.filePath(
        n == 0 ? name : stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + dotExt);
    QFile file(candidate);
    // NewOnly tests and creates in one step, so two tasks cannot claim the same name.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      file.close();
      if (path) *path = candidate;
      return true;
    }
    if (!file.exists()) {  // not taken, but refused: the folder is not writable
      if (error) *error = candidate;
      return false;
    }
  }
  // Reached when the plain name and "(1)" to "(999)" are all taken.
  if (error) *error = dir.filePath(name);
  return false;
}

}  // namespace downloadrules
