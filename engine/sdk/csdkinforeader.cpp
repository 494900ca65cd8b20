#include "csdkinforeader.h"

#include <tinyxml.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "enginelog.h"
#include "sdkpath.h"
#include "xmlload.h"
#include "zdynlib.h"

const char *const CSdkInfoReader::kLoadErrorKey = "System.An error is accured on loading SDK!";
const char *const CSdkInfoReader::kPromptKey = "System.Prompt";

namespace {

// Copies at most 255 bytes of `text`, never cutting a UTF-8 sequence.
void CopyText(char (&field)[kSdkInfoTextSize], const char *text) {
  std::memset(field, 0, sizeof field);
  if (!text) return;
  size_t length = std::strlen(text);
  if (length > kSdkInfoTextSize - 1) {
    length = kSdkInfoTextSize - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(field, text, length);
}

// A path longer than its field would change meaning when cut: such an
// entry is refused rather than pointed somewhere else.
bool FitsField(const char *text) { return !text || std::strlen(text) < kSdkInfoTextSize; }

// Reads like atoi (leading digits, 0 when there are none), but a number
// outside int is refused instead of wrapping: a code of 4294967296 must not
// come out as 0 and name another adapter.
bool ReadNumber(const char *text, int *value) {
  *value = 0;
  if (!text) return true;
  errno = 0;
  const long long number = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// An entry count: a huge or negative one only bounds the loop.
int ReadCount(const char *text) {
  int count = 0;
  if (ReadNumber(text, &count)) return count;
  return text && *text == '-' ? 0 : INT_MAX;
}

bool IsLibraryFile(const QString &absolute) {
  return !absolute.isEmpty() && QFileInfo(zplatform::resolveLibraryPath(absolute)).isFile();
}

// The entry's library and folder must lie in the SDK folder. An entry
// without a library path stays (it only fails to load); `library` gets the
// absolute path of the library, empty when there is none.
bool EntryInside(const QString &sdkFolder, const char *path, const char *dirpath,
                 QString *library) {
  library->clear();
  if (!FitsField(path) || !FitsField(dirpath)) return false;
  if (dirpath && *dirpath && SdkPathInside(sdkFolder, QString::fromUtf8(dirpath), true).isEmpty())
    return false;
  if (!path || !*path) return true;
  *library = SdkPathInside(sdkFolder, QString::fromUtf8(path));
  return !library->isEmpty();
}

}  // namespace

void CSdkInfoReader::Load(const QString &path) {
  m_catalogPath = path;
  m_netRecords.clear();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  TiXmlDocument document;
  int readError = 0;
  const bool loaded = LoadXmlDocument(document, QFile::encodeName(path).constData(), &readError);
  if (readError != 0) {
    // A disk error is no damage: the catalogue stays where it is, named with
    // the error as every store's is.
    qCWarning(lcEngine).noquote() << "SDK catalogue could not be read, left as it is:" << path
                                  << std::strerror(readError);
    m_complete = false;
    OnUnreadCatalogue(path, readError);
    return;
  }
  if (!loaded) {
    qCWarning(lcEngine) << "SDK catalogue damaged:" << path;
    m_complete = false;
    OnDamagedCatalogue(path);
    return;
  }
  const TiXmlElement *net = document.FirstChildElement("NetSDK");
  const TiXmlElement *play = document.FirstChildElement("PlaySDK");
  if (!net || !play) return;
  const QString sdkFolder = QFileInfo(path).absolutePath();
  if (const TiXmlElement *total = net->FirstChildElement("Total")) ReadNetEntries(total, sdkFolder);
  if (const TiXmlElement *total = play->FirstChildElement("Total"))
    ReadPlayEntries(total, sdkFolder);
  if (!m_complete) OnIncompleteRead();
}

bool CSdkInfoReader::FilesPresent(const TiXmlElement *entry, const QString &sdkFolder,
                                  const QString &path) const {
  // An entry whose own library is missing keeps its place; only its load
  // will fail. Its Filepath files are then not looked at.
  if (!IsLibraryFile(path)) return true;
  for (const TiXmlElement *file = entry->FirstChildElement("Filepath"); file;
       file = file->NextSiblingElement("Filepath")) {
    const char *name = file->Attribute("path");
    if (!name || !FitsField(name)) return false;
    const QString absolute = SdkPathInside(sdkFolder, QString::fromUtf8(name));
    if (absolute.isEmpty() || !QFileInfo(zplatform::resolveLibraryPath(absolute)).isFile())
      return false;
  }
  return true;
}

void CSdkInfoReader::ReadNetEntries(const TiXmlElement *total, const QString &sdkFolder) {
  const char *number = total->Attribute("Number");
  if (!number) return;
  const int count = ReadCount(number);
  int handled = 0;
  for (const TiXmlElement *entry = total->FirstChildElement("NetSDKName"); entry && handled < count;
       entry = entry->NextSiblingElement("NetSDKName"), ++handled) {
    const char *path = entry->Attribute("path");
    const char *fac = entry->Attribute("fac");
    const char *dirpath = entry->Attribute("Dirpath");
    const char *info = entry->Attribute("Info");
    const char *decode = entry->Attribute("decode");
    int code = 0;
    int decodeId = 0;
    if (!decode || !ReadNumber(fac, &code) || !ReadNumber(decode, &decodeId)) {
      m_complete = false;
      continue;
    }
    QString library;
    if (!EntryInside(sdkFolder, path, dirpath, &library)) {
      qCWarning(lcEngine) << "SDK entry refused: its files must stay in the SDK folder";
      m_complete = false;
      continue;
    }
    if (!FilesPresent(entry, sdkFolder, library)) {
      m_complete = false;
      continue;
    }
    SdkInfoRecord record;
    std::memset(&record, 0, sizeof record);
    record.fac = code;
    record.decode = decodeId;
    CopyText(record.path, path);
    CopyText(record.Dirpath, dirpath);
    CopyText(record.Info, info);
    m_netRecords[record.fac] = record;

    DeviceTypeInfo type;
    std::memset(&type, 0, sizeof type);
    type.valid = true;
    type.fac = record.fac;
    std::memcpy(type.Info, record.Info, sizeof type.Info);
    OnDeviceType(type);
  }
}

void CSdkInfoReader::ReadPlayEntries(const TiXmlElement *total, const QString &sdkFolder) {
  const char *number = total->Attribute("Number");
  if (!number) return;
  const int count = ReadCount(number);
  int handled = 0;
  for (const TiXmlElement *entry = total->FirstChildElement("PlaySDKName");
       entry && handled < count; entry = entry->NextSiblingElement("PlaySDKName"), ++handled) {
    const char *path = entry->Attribute("path");
    const char *fac = entry->Attribute("fac");
    const char *dirpath = entry->Attribute("Dirpath");
    if (!dirpath) {
      qCDebug(lcEngine) << "OK  1";
      m_complete = false;
      continue;
    }
    int code = 0;
    if (!ReadNumber(fac, &code)) {
      m_complete = false;
      continue;
    }
    QString library;
    if (!EntryInside(sdkFolder, path, dirpath, &library)) {
      qCWarning(lcEngine) << "SDK entry refused: its files must stay in the SDK folder";
      m_complete = false;
      continue;
    }
    if (!FilesPresent(entry, sdkFolder, library)) {
      qCDebug(lcEngine) << "OK  2";
      m_complete = false;
      continue;
    }
    PlaySdkInfoRecord record;
    std::memset(&record, 0, sizeof record);
    record.fac = code;
    CopyText(record.path, path);
    CopyText(record.Dirpath, dirpath);
    m_playRecords[record.fac] = record;
  }
}
