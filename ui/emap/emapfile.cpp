/*
 * Loads, completes and saves the map XML, and brings pictures into its folder. Loading leaves the
 * document with a root whatever happens: a missing, unreadable or unparsable file is replaced in
 * memory by the empty one, and both the empty and the loaded document pass through
 * CompleteEmapDocument. The functions share no state, so the caller has to remember a broken load
 * and hand it to SaveEmapDocument, which then moves the old file away before writing.
 */
#include "emapfile.h"

#include <tinyxml.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "cdatamanager.h"
#include "savefailure.h"
#include "xmlload.h"
#include "xmlsave.h"

// Warnings show by default; the debug lines of the place trace stay off until a logging rule turns
// them on.
Q_LOGGING_CATEGORY(lcEmap, "zorv.ui.emap", QtWarningMsg)

namespace {
// Bounds the search in CopyPictureIntoMaps: the picture's own name, then "_1" to "_999".
constexpr int kMaxCopyNames = 1000;

// A new empty `name` element right after `after`, or first when null.
TiXmlElement *InsertChild(TiXmlElement *root, TiXmlNode *after, const char *name) {
  // TinyXML inserts a copy of the node it is given, so a local will do; the pointer to work with
  // is the one the insert returns, owned by the root.
  const TiXmlElement fresh(name);
  TiXmlNode *added = nullptr;
  if (after)
    added = root->InsertAfterChild(after, fresh);
  else if (TiXmlNode *first = root->FirstChild())
    added = root->InsertBeforeChild(first, fresh);
  else
    added = root->InsertEndChild(fresh);
  return added ? added->ToElement() : nullptr;
}

QByteArray FileHash(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Hashed from the open file in pieces, so a large picture is not held in memory whole.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}
}  // namespace

QString EmapFolder() { return CDataManager::instance()->userFolder() + QStringLiteral("/maps/"); }

QString EmapFilePath() { return EmapFolder() + QStringLiteral("map.info"); }

// Both separators are refused on every platform, and a NUL too, since it would cut the name short
// in a C file call. "a/b.png" fails; "..png" passes, because only the exact names "." and ".." are
// special.
bool IsPlainImageName(const QString &name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

QString EmapImagePath(const QString &name) {
  if (!IsPlainImageName(name)) {
    qCWarning(lcEmap).noquote() << "picture name refused:" << name;
    return QString();
  }
  return EmapFolder() + name;
}

// Tells a missing id from one that happens to equal the fallback of IntAttribute.
bool HasIntAttribute(const TiXmlElement *element, const char *name) {
  int value = 0;
  return element && element->QueryIntAttribute(name, &value) == TIXML_SUCCESS;
}

int IntAttribute(const TiXmlElement *element, const char *name, int fallback) {
  int value = 0;
  if (!element || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return fallback;
  return value;
}

QString TextAttribute(const TiXmlElement *element, const char *name) {
  const char *text = element ? element->Attribute(name) : nullptr;
  return text ? QString::fromUtf8(text) : QString();
}

TiXmlElement *ChildElement(TiXmlElement *parent, const char *name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

// Clearing frees the old elements, so pointers into the document are dead afterwards. The root has
// to be linked first, since CompleteEmapDocument does nothing without one; the document owns it
// from then on.
void ResetEmapDocument(TiXmlDocument *document) {
  document->Clear();
  document->LinkEndChild(new TiXmlElement("EMAPDATA"));
  CompleteEmapDocument(document);
}

EmapLoad LoadEmapDocument(TiXmlDocument *document, QString *keptAside, int *readError) {
  if (readError) *readError = 0;
  const QString path = EmapFilePath();
  if (!StoreFileThere(path)) {
    ResetEmapDocument(document);
    return EmapLoad::Missing;
  }
  document->Clear();
  int error = 0;
  const bool loaded = LoadXmlDocument(*document, QFile::encodeName(path).constData(), &error);
  // Checked before the parse result: a read error says nothing about the content, so the file must
  // not be treated as broken and moved.
  if (error != 0) {
    qCWarning(lcEmap).noquote() << "map file could not be read, left as it is:" << path << error;
    ResetEmapDocument(document);
    if (readError) *readError = error;
    return EmapLoad::ReadFailed;
  }
  // A file that parses but has no root element counts as broken too, because the completion below
  // needs a root to add to.
  if (!loaded || !document->RootElement()) {
    qCWarning(lcEmap).noquote() << "map file unreadable:" << path;
    ResetEmapDocument(document);
    // Without keptAside the file stays in place, and the move is left to a save with brokenOnDisk
    // set.
    if (keptAside && MoveAsideBadStore(path, keptAside))
      qCWarning(lcEmap).noquote() << "map file kept aside as" << *keptAside;
    return EmapLoad::Broken;
  }
  const QStringList made = CompleteEmapDocument(document);
  if (!made.isEmpty())
    qCWarning(lcEmap).noquote() << "map file completed:" << made.join(QLatin1Char(' '));
  return EmapLoad::Loaded;
}

QStringList CompleteEmapDocument(TiXmlDocument *document) {
  QStringList made;
  TiXmlElement *root = document->RootElement();
  if (!root) return made;
  TiXmlElement *global = root->FirstChildElement("GlobalID");
  // Each missing element goes in after the one before it, so the order is GlobalID, IMGINFO,
  // MAPINFO even when only one of them is new.
  if (!global) {
    global = InsertChild(root, nullptr, "GlobalID");
    made << QStringLiteral("GlobalID");
  }
  TiXmlElement *images = root->FirstChildElement("IMGINFO");
  if (!images) {
    images = InsertChild(root, global, "IMGINFO");
    made << QStringLiteral("IMGINFO");
  }
  if (!root->FirstChildElement("MAPINFO")) {
    InsertChild(root, images, "MAPINFO");
    made << QStringLiteral("MAPINFO");
  }
  // A counter behind an id the file holds would give that id out again: a
  // picture's, a map's (one whose picture is gone still holds its points)
  // or a link's.
  int largest = HasIntAttribute(global, "id") ? IntAttribute(global, "id") : kFirstGlobalId;
  // With the running maximum as fallback, an element without a usable id changes nothing.
  for (TiXmlElement *e = images ? images->FirstChildElement() : nullptr; e;
       e = e->NextSiblingElement())
    largest = qMax(largest, IntAttribute(e, "id", largest));
  TiXmlElement *maps = root->FirstChildElement("MAPINFO");
  for (TiXmlElement *scene = maps ? maps->FirstChildElement("SCENE") : nullptr; scene;
       scene = scene->NextSiblingElement("SCENE")) {
    largest = qMax(largest, IntAttribute(scene, "id", largest));
    for (TiXmlElement *link = scene->FirstChildElement("IIMG"); link;
         link = link->NextSiblingElement("IIMG"))
      largest = qMax(largest, IntAttribute(link, "id", largest));
  }
  // Written only when missing or too low: a counter of 10002 beside a picture with id 10005
  // becomes 10005, and a new file gets 10000. A counter that is already the largest stays as it is
  // and is not reported.
  if (global && (!HasIntAttribute(global, "id") || IntAttribute(global, "id") != largest)) {
    global->SetAttribute("id", largest);
    made << QStringLiteral("GlobalID id");
  }
  return made;
}

bool SaveEmapDocument(const TiXmlDocument &document, bool brokenOnDisk) {
  const QString path = EmapFilePath();
  if (!QDir().mkpath(EmapFolder())) {
    NoteSaveResult(path, false, errno);
    return false;
  }
  // A failed move ends the save, so the unreadable file is still there afterwards.
  if (brokenOnDisk && !MoveAsideBadStore(path)) {
    NoteSaveResult(path, false, errno);
    return false;
  }
  return SaveXmlDocumentAtomic(document, path);
}

TiXmlElement *FindImageElement(TiXmlElement *imageList, int id) {
  if (!imageList) return nullptr;
  for (TiXmlElement *e = imageList->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // Without the first test an element lacking an id would read as 0 and match a search for 0.
    if (HasIntAttribute(e, "id") && IntAttribute(e, "id") == id) return e;
  }
  return nullptr;
}

QString CopyPictureIntoMaps(const QString &source, zplatform::WriteFault *fault) {
  zplatform::WriteFault unused = zplatform::WriteFault::None;
  if (!fault) fault = &unused;
  *fault = zplatform::WriteFault::None;
  const QFileInfo from(source);
  const QString folder = EmapFolder();
  const QString name = from.fileName();
  // The fault is still None here, which tells the caller that the picture is to blame and not the
  // folder.
  if (!from.isFile() || !from.isReadable() || !IsPlainImageName(name)) return QString();
  // What the folder could not take: full, not writable, else a plain failure.
  const auto folderFault = [&folder]() {
    const zplatform::WriteFault why = zplatform::folderWriteFault(folder);
    return why == zplatform::WriteFault::None ? zplatform::WriteFault::Failed : why;
  };
  if (!QDir().mkpath(folder)) {
    *fault = folderFault();
    return QString();
  }
  const QByteArray hash = FileHash(source);
  // Only the last dot splits the name: "a.b.png" gives base "a.b" and suffix ".png", so its first
  // alternative is "a.b_1.png".
  const QString base = from.completeBaseName();
  const QString suffix = from.suffix().isEmpty() ? QString() : QLatin1Char('.') + from.suffix();
  for (int n = 0; n < kMaxCopyNames; ++n) {
    const QString candidate =
        n == 0 ? name : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
    const QString target = folder + candidate;
    if (QFileInfo::exists(target)) {
      // Equal content under a taken name is reused, so adding a picture twice makes no second
      // copy; different content moves on to the next number.
      if (FileHash(target) == hash) return candidate;
      continue;
    }
    // QFile::copy does not overwrite, so a file that appears after the check above makes the copy
    // fail instead of being lost.
    if (QFile::copy(source, target)) return candidate;
    *fault = folderFault();
    return QString();
  }
  *fault = zplatform::WriteFault::Failed;
  return QString();
}
