/*
 * Chooses how a record file is to be played from its name and its first bytes, keeping no state
 * between calls.
 */
#include "recordfilekind.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cstring>

#include "zfileext.h"

namespace {
constexpr qint64 kRecordHeaderFloorBytes = 1036;
constexpr char kRecordMagic[5] = {'2', '6', '4', 'D', 'V'};
}  // namespace

bool IsAviFileName(const QString &path) {
  return HasFileExtension(QFile::encodeName(path).constData(), "avi");
}

int RecordFileCode(const QString &path) {
  if (IsAviFileName(path)) return 0;
  // For example "/rec/3_12.dvr" becomes "3_12.dvr", then "3", and gives 3; "clip.dvr" has no
  // underscore, does not parse and gives 0.
  QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const int underscore = name.indexOf(QLatin1Char('_'));
  if (underscore >= 0) name.truncate(underscore);
  bool ok = false;
  const int code = name.toInt(&ok, 10);
  return ok ? code : 0;
}

bool IsLocalRecordFile(const QString &path) {
  const QFileInfo info(path);
  // A file of exactly 1036 bytes is still refused.
  if (!info.isFile() || info.size() <= kRecordHeaderFloorBytes) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  char head[sizeof kRecordMagic] = {};
  if (file.read(head, sizeof head) != qint64(sizeof head)) return false;
  return std::memcmp(head, kRecordMagic, sizeof head) == 0;
}
