#pragma once
// The user's e-map file "map.info" in the "maps" folder of the user folder,
// with the map pictures beside it. Both map pages hold their own parsed
// copy; only the editor writes it. Picture names in the file are plain
// file names inside that folder: anything else is never opened.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include "zwritefault.h"

class TiXmlDocument;
class TiXmlElement;

Q_DECLARE_LOGGING_CATEGORY(lcEmap)

constexpr int kFirstGlobalId = 10000;  // a new file's last given picture id
constexpr int kKeyDeviceShift = 10;
constexpr int kKeyVideoBit = 512;

// The hot-point key of a map: device * 1024 + channelType * 512 + channel;
// a map link has picture id * 1024.
inline int MapItemKey(int id, int channelType, int channel) {
  return (id << kKeyDeviceShift) + channelType * kKeyVideoBit + channel;
}
inline int MapKeyOwner(int key) { return key >> kKeyDeviceShift; }

// "<user folder>/maps/" and the file in it.
QString EmapFolder();
QString EmapFilePath();

// True for a bare file name: not empty, no separator, not "." or "..".
bool IsPlainImageName(const QString &name);
// The picture's path in the maps folder; empty for a name that is not plain.
QString EmapImagePath(const QString &name);

// An integer attribute, `fallback` when missing or not a number.
int IntAttribute(const TiXmlElement *element, const char *name, int fallback = 0);
bool HasIntAttribute(const TiXmlElement *element, const char *name);

enum class EmapLoad { Loaded, Missing, Broken, ReadFailed };
// Reads the file into `document`; when it is missing or cannot be used the
// document becomes the empty map file (EMAPDATA with GlobalID 10000, an
// empty IMGINFO and MAPINFO). A file that lacks one of these is completed
// (CompleteEmapDocument). Nothing is written. With `keptAside`, a file that
// is there but cannot be read is moved aside at once (the next load finds
// none) and *keptAside receives its new name; it stays empty when the move
// failed (the save moves it then). A file the disk failed to read is no
// damage: left where it is (ReadFailed, its errno in *readError).
EmapLoad LoadEmapDocument(TiXmlDocument *document, QString *keptAside = nullptr,
                          int *readError = nullptr);
// Gives the root the GlobalID, IMGINFO and MAPINFO it lacks, in their
// written places, and a GlobalID id of at least every picture id the file
// holds (pictures, maps and links to maps), so that new maps, points and
// pictures land in the document with fresh ids.
// Keeps everything the document holds; returns the names of what it made
// or raised.
QStringList CompleteEmapDocument(TiXmlDocument *document);
// Replaces the document's content by the empty map file.
void ResetEmapDocument(TiXmlDocument *document);
// Writes the whole document over the file (atomically). A file that failed
// to load (`brokenOnDisk`) is first moved aside, never overwritten unseen.
[[nodiscard]] bool SaveEmapDocument(const TiXmlDocument &document, bool brokenOnDisk);

// The first child of IMGINFO whose id equals `id`; null when none.
TiXmlElement *FindImageElement(TiXmlElement *imageList, int id);
// The first child element of `parent` named `name`.
TiXmlElement *ChildElement(TiXmlElement *parent, const char *name);
QString TextAttribute(const TiXmlElement *element, const char *name);

// Copies a picture into the maps folder (made when missing) and returns the
// plain name it has there: its own name, or, when a different file already
// has that name, a free "<base>_<n>.<suffix>". The same picture already
// there keeps its name. Empty when the copy failed; *fault then says why
// the maps folder took nothing, None when the picture itself cannot be read.
QString CopyPictureIntoMaps(const QString &source, zplatform::WriteFault *fault = nullptr);
