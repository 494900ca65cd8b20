#pragma once
// What the settings page decides without a widget: the server fields'
// texts, the restart question's lines and which changes ask for the backup
// program's restart.
#include <QString>

struct SYSTEM_CONFIG;

// "address:port" of a server field.
QString ServerText(const QString &address, int port);
// Takes a server field apart at its first colon: the address before it,
// the port after it (0 when it is no number). A text without a colon, or
// that starts with one, gives an empty address and port 0.
void SplitServerText(const QString &text, QString *address, int *port);
// Whether a server field may be stored: empty (no server), or an address,
// a colon and a port that PortOfText takes.
bool ServerTextAccepted(const QString &text);

// The minimum free space: stored in MB, shown in whole GB.
inline int MinimumSpaceGiB(int storedMiB) { return storedMiB / 1024; }
inline int MinimumSpaceMiB(int shownGiB) { return shownGiB << 10; }

// The storage values the outside backup program uses differ between the
// two records.
bool BackupStorageChanged(const SYSTEM_CONFIG &before, const SYSTEM_CONFIG &after);

// The restart question's list: line n is "<sep>n.<text>", the first line
// of a language change with two spaces before it, the others with one
// (translated texts given).
class CRestartLines {
 public:
  void addLanguage(const QString &text) { add(QStringLiteral("\n  "), text); }
  void addOther(const QString &text) { add(QStringLiteral("\n "), text); }
  QString text() const { return m_text; }
  bool isEmpty() const { return m_text.isEmpty(); }

 private:
  void add(const QString &separator, const QString &text) {
    m_text += separator + QStringLiteral("%1.%2").arg(m_line++).arg(text);
  }
  QString m_text;
  int m_line = 1;
};
