#pragma once
// File names built from what devices and operators typed (device names,
// addresses) must stay one component inside the folder they are meant for.
#include <QString>
#include <QStringList>

// `text` with every path separator, control character and character that
// file systems refuse (":*?\"<>|") replaced by '_'; a result made only of
// dots becomes underscores too, so it never names a parent folder. An empty
// text stays empty.
QString SafeFileComponent(const QString &text);

// A file name of pieces: each piece made safe, joined by '_', then
// `extension` (with its dot). Joined, not substituted, so a device named
// "Cam%2" stays "Cam%2" (a chain of QString::arg would put a later piece there).
QString JoinedFileName(const QStringList &pieces, const QString &extension);

// Creates an empty file at `path` or, when that name is taken, at the first
// free name with "(n)" put before the extension, and returns the path made.
// Each name is created exclusively, so a file made meanwhile by another
// thread or program is never taken over. Empty when no file could be made.
QString UnusedFilePath(const QString &path);

// Renames the file at `path`, which holds what a failed download or clip
// wrote, to a free name saying so ("NAME.partial.EXT", "(n)" as above) in
// one step; the new path, empty when it could not be renamed (the file is
// then left as it was).
QString KeepAsPartial(const QString &path);
