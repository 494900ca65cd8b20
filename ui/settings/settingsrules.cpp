/*
 * Converts a server field between its text and its address and port, judges whether a typed text
 * may be stored, and compares the storage values that matter to the backup program; it keeps no
 * state.
 */
#include "settingsrules.h"

#include "devicepagerules.h"
#include "systemconfig.h"

QString ServerText(const QString &address, int port) {
  return QStringLiteral("%1:%2").arg(address).arg(port);
}

void SplitServerText(const QString &text, QString *address, int *port) {
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon <= 0) {
    address->clear();
    *port = 0;
    return;
  }
  *address = text.left(colon);
  bool ok = false;
  // toInt checks no port range; ServerTextAccepted does that through PortOfText, so call it before
  // splitting typed text.
  const int value = text.mid(colon + 1).toInt(&ok);
  *port = ok ? value : 0;
}

bool ServerTextAccepted(const QString &text) {
  if (text.trimmed().isEmpty()) return true;
  const int colon = text.indexOf(QLatin1Char(':'));
  return colon > 0 && PortOfText(text.mid(colon + 1)) != 0;
}

bool BackupStorageChanged(const SYSTEM_CONFIG &before, const SYSTEM_CONFIG &after) {
  const STORAGE_CONFIG &a = before.Storage;
  const STORAGE_CONFIG &b = after.Storage;
  return a.BackupRecordPath != b.BackupRecordPath || a.MiniLimitSpace != b.MiniLimitSpace ||
         a.TimePackInterval != b.TimePackInterval || a.isTimeCover != b.isTimeCover ||
         a.PicBMP != b.PicBMP || a.RecordType != b.RecordType;
}
