/*
 * Keeps an ordered list of distinct paths, read from and written to XML, with one cursor that
 * First and Next share. The path is passed to both Load and Save; only the guard links them,
 * carrying a failed read over to the next save.
 */
#include "cxmldrivelist.h"

#include <tinyxml.h>

#include <QFileInfo>

#include "xmlload.h"
#include "xmlsave.h"

int CXmlDriveList::Load(const char *path) {
  if (!path) return -101;
  const QString file = QString::fromUtf8(path);
  m_broken.reset();
  TiXmlDocument document;
  if (const int rc = LoadGuardedXml(document, path, m_broken)) return rc;
  // Cleared only once the parse has succeeded, so a document without the expected root leaves the
  // list empty.
  Clear();
  const TiXmlElement *root = document.FirstChildElement("DrivesInfo");
  if (!root) {
    m_broken.markBroken(file);
    return -201;
  }
  for (const TiXmlElement *drive = root->FirstChildElement("Drive"); drive;
       drive = drive->NextSiblingElement("Drive")) {
    const char *filePath = drive->Attribute("FilePath");
    if (!filePath) {
      m_broken.markBroken(file);
      return -202;
    }
    Add(QString::fromUtf8(filePath));
  }
  return 0;
}

int CXmlDriveList::Save(const char *path) const {
  if (!path) return -101;
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement *root = new TiXmlElement("DrivesInfo");
  for (const QString &entry : m_paths) {
    TiXmlElement *drive = new TiXmlElement("Drive");
    drive->SetAttribute("FilePath", entry.toUtf8().constData());
    root->LinkEndChild(drive);
  }
  document.LinkEndChild(root);
  const QString target = QString::fromUtf8(path);
  if (!m_broken.beforeSave(target)) return -102;
  return SaveXmlDocumentAtomic(document, target) ? 0 : -102;
}

int CXmlDriveList::First(QString &out) {
  m_cursor = 0;
  if (m_paths.isEmpty()) return -1;
  out = m_paths.first();
  return 0;
}

int CXmlDriveList::Next(QString &out) {
  // Stops the cursor at the size. With two entries, First sets 0, Next moves to 1, the following
  // Next moves to 2 and fails, and later calls end here.
  if (m_cursor >= m_paths.size()) return -1;
  ++m_cursor;
  if (m_cursor >= m_paths.size()) return -1;
  out = m_paths.at(m_cursor);
  return 0;
}

bool CXmlDriveList::Contains(const QString &path) const { return m_paths.contains(path); }

bool CXmlDriveList::Add(const QString &path) {
  if (m_paths.contains(path)) return false;
  m_paths.append(path);
  return true;
}

// The cursor is an index and does not follow the entries, so restart a walk with First after a
// removal.
void CXmlDriveList::Remove(const QString &path) { m_paths.removeOne(path); }

void CXmlDriveList::Clear() {
  m_paths.clear();
  m_cursor = 0;
}
