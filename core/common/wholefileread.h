#pragma once
// The one whole-file read of the stores: a read the disk fails (EIO and the
// like) is tried again briefly before it is given up, and is told apart
// from a file that is not there or may not be opened, so that a store is
// never taken as damaged, moved aside or saved over for a passing or lasting
// disk error.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

enum class WholeFileRead {
  Read = 0,    // every byte of the file is in `bytes`
  NotOpened,   // missing, a folder, not ours: as the store's own missing-or-damaged rule
  ReadFailed,  // opened, but reading it kept failing: neither an end nor damage
};

// Reads the file at `path` whole into *bytes (left empty unless Read). On
// ReadFailed *error (may be null) gets the errno of the last failed read,
// EIO when the system gave none; 0 otherwise.
[[nodiscard]] WholeFileRead ReadWholeFile(const QString &path, QByteArray *bytes,
                                          int *error = nullptr);

// The text an operator is told for a read that failed: the file, then the
// system's words for `error`, each on a line of its own.
QString ReadFailureText(const QString &path, int error);

// Tests put a failing read in the system's place; nullptr restores it.
using WholeFileReadFn = ssize_t (*)(int fd, void *buffer, size_t size);
void SetWholeFileReadForTest(WholeFileReadFn read);
