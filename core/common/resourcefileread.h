#pragma once
// The program's own files that it only reads (language and skin files). A
// read the disk keeps failing is neither a missing file nor damage, yet the
// program runs on as it does without the file: with its built-in or default
// texts and pictures. Such a file is told once, logged and named with the
// error in the notice after the login; nothing writes to it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "wholefileread.h"

// Tells the file at `path` whose read failed with `error` (an errno).
void NoteResourceUnread(const QString &path, int error);

// Reads `path` whole as ReadWholeFile does; a ReadFailed is told (above).
[[nodiscard]] WholeFileRead ReadResourceFile(const QString &path, QByteArray *bytes);

// For readers that open the file themselves (the settings library): `path`,
// or the empty text, which such a reader takes for no file, when the disk
// keeps failing its read (told as above). Each file is read for this once a
// run; later look-ups keep that verdict.
QString ReadableResourcePath(const QString &path);

// The resource files whose reads failed since the last call, each as the
// operator is told it (ReadFailureText); handed out once.
QStringList TakeResourcesUnread();
