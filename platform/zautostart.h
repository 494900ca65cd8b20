#pragma once
// Start with the desktop session, in place of a value under the machine's
// Run registry key: a per-user XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, ~/.config by default).
#include <QString>

namespace zplatform {

// The folder the entries live in.
QString autostartDir();
// Writes (or rewrites) the entry that starts `program` with no argument;
// the path is quoted in Exec, so spaces and quotes in it stay one argument.
// False when the entry cannot be written.
bool setAutostart(const QString &name, const QString &program);
// True when the entry is there.
bool hasAutostart(const QString &name);
// Removes the entry; true when none is left.
bool removeAutostart(const QString &name);
// The Exec value of a program path: double-quoted, with \, ", ` and $
// escaped as the desktop-entry format asks, and % doubled.
QString autostartExec(const QString &program);

}  // namespace zplatform
