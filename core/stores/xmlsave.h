#pragma once
// The one way XML stores reach the disk: the library's document printer
// writes a file beside the target, which then replaces the target in one
// rename, so a crash never leaves a half-written store. New files are
// readable by their owner only.
#include <QString>

class TiXmlDocument;

// True when the document is on disk under `path`. Either way the result is
// noted for the operator (savefailure.h).
[[nodiscard]] bool SaveXmlDocumentAtomic(const TiXmlDocument &document, const QString &path);

// True when anything is at `path`, a link that leads nowhere (or to itself)
// included: such a store is there but cannot be read.
bool StoreFileThere(const QString &path);

// Moves a store that failed to load out of the way ("<path>.bad", or
// "<path>.<n>.bad" beside earlier ones), so that a later save never
// overwrites it unseen. True when nothing was there or the move succeeded;
// `aside`, when given, receives the name the file now has.
bool MoveAsideBadStore(const QString &path, QString *aside = nullptr);
