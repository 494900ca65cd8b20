#pragma once
// File names built from what devices and operators typed (device names,
// addresses) must stay one component inside the folder they are meant for.
#include <QString>

// `text` with every path separator, control character and character that
// file systems refuse (":*?\"<>|") replaced by '_'; a result made only of
// dots becomes underscores too, so it never names a parent folder. An empty
// text stays empty.
QString SafeFileComponent(const QString &text);

// `path` when no file of that name exists, else the first free name with
// "(n)" put before the extension, so an existing file is never replaced.
QString UnusedFilePath(const QString &path);
