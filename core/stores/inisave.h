#pragma once
// The one way settings files reach the disk: the edits are applied to a
// marked copy beside the target, which then replaces the target in one
// rename. QSettings' own save names its temporary file like an operator's
// copy ("Config.ini.backup"), which the clean-up at start could not tell
// apart. New files are readable by their owner only.
#include <QString>
#include <QVariantMap>
#include <functional>

class QSettings;

// Applies `edit` to the settings in `path` and puts the result on disk.
// True when it got there; on false the file is left as it was.
bool SaveIniAtomic(const QString &path, const std::function<void(QSettings &)> &edit);

// The settings library keeps what it parsed of a file and answers a later
// reader of the unchanged file from there, without the error its first
// parse met. The two below read the file as it now is on disk, from a
// private copy beside it (or, where none can be made, through the library).

// True when the library takes the file without an error, as SaveIniAtomic
// needs (a missing file counts as taken). A file whose reads keep failing
// is not taken, and its errno goes to *readError (may be null; 0 otherwise):
// it is no damage, so it stays where it is.
bool IniFileReadsCleanly(const QString &path, int *readError = nullptr);

// The keys of the file that still read, whatever error the file holds: a
// text that a byte-order mark names UTF-16 or UTF-32 is read as the text
// it holds. Names that are not printable ASCII (what random bytes leave)
// are left out.
QVariantMap ReadIniKeys(const QString &path);
