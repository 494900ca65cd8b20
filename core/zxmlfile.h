#pragma once
// The one way the XML stores reach the disk: documents are printed with the
// library's printer (four-space indentation, one element per line) and
// written aside before they replace the old file, so a crash never leaves a
// half-written store. A store that failed to load has its file moved aside
// before the first save, so that an unreadable file is never overwritten
// unseen.
#include <QString>

class TiXmlDocument;

// Prints the document exactly as the library's own file save does.
QByteArray PrintXmlDocument(const TiXmlDocument &doc);

// Writes the document to path through a temporary file and a rename.
// False when the file cannot be written (the old file is then untouched).
bool SaveXmlDocumentAtomic(const TiXmlDocument &doc, const char *path);

// Renames an existing file at path to "<path>.broken", "<path>.broken1", ...
// Returns the new name, or the empty text when there was nothing to move or
// the rename failed.
QString MoveAsideBrokenFile(const char *path);

// Tracks whether the file bound to a store failed to load and still has to
// be moved aside before the store writes to that path.
class CBrokenFileGuard {
 public:
  // A load reached the file but could not use it completely.
  void markBroken() { m_broken = true; }
  void reset() { m_broken = false; }
  bool isBroken() const { return m_broken; }
  // Called right before a save writes path: moves the broken file aside once.
  // False when the broken file is still there and must not be overwritten.
  bool beforeSave(const char *path);

 private:
  bool m_broken = false;
};
