/*
 * Loads the adapter and player libraries named in the SDK catalogue and hands out their interface
 * objects by code. Construction reads the catalogue only; LoadAll later rereads it if the program
 * folder has changed, then loads what is not loaded yet, adapters before players. The read calls
 * back into the On... methods here, which feed the device-type sink and the error reporter. Both
 * are attached after the first read, so their setters make up for what they missed.
 */
#include "csdkmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <cstring>

#include "enginelog.h"
#include "sdkpath.h"
#include "wholefileread.h"
#include "xmlsave.h"
#include "zdynlib.h"

namespace {

const char kCatalogName[] = "SDKInfo.xml";

// The program's folder: the application's once it exists, else the
// executable's. Never the current directory, so a catalogue planted there
// cannot choose what code loads.
QString ProgramFolder() {
  if (QCoreApplication::instance())
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
  return zplatform::executableDir();
}

}  // namespace

CSdkManager *CSdkManager::GetInstance() {
  static CSdkManager manager(ProgramFolder(), ProgramFolder);
  return &manager;
}

CSdkManager::CSdkManager(const QString &applicationFolder, std::function<QString()> currentFolder)
    : m_currentFolder(std::move(currentFolder)) {
  m_netCursor = m_netSdks.end();
  m_playCursor = m_playSdks.end();
  SetFolders(applicationFolder);
  // Must follow SetFolders, as the lambda copies the folder made absolute there; with it
  // ReloadIfMoved finds no change.
  if (!m_currentFolder) {
    const QString fixed = m_appFolder;
    m_currentFolder = [fixed] { return fixed; };
  }
  // Inside this constructor the virtual On... calls already reach this class's versions, but no
  // sink or reporter is set yet, so a problem is left pending.
  Load(m_sdkFolder + QLatin1Char('/') + QLatin1String(kCatalogName));
  m_decodeTable.clear();
}

void CSdkManager::SetFolders(const QString &applicationFolder) {
  m_appFolder = QDir(applicationFolder).absolutePath();
  m_sdkFolder = m_appFolder + QStringLiteral("/SDK");
}

void CSdkManager::LoadAll() {
  ReloadIfMoved();
  LoadNetSdks();
  LoadPlaySdks();
}

void CSdkManager::ReloadIfMoved() {
  const QString now = QDir(m_currentFolder()).absolutePath();
  if (now == m_appFolder) return;
  SetFolders(now);
  const QString catalog = m_sdkFolder + QLatin1Char('/') + QLatin1String(kCatalogName);
  qCDebug(lcEngine) << "SDK catalogue" << catalog;
  Load(catalog);
  // Codes of the old catalogue must not linger; GetDecodeId gives -1 until LoadNetSdks fills the
  // table again.
  m_decodeTable.clear();
}

void CSdkManager::LoadNetSdks() {
  for (const auto &item : NetRecords()) {
    const SdkInfoRecord &record = item.second;
    // Set before the two ways out below, so the decode id is known even for an adapter that is
    // already loaded or fails to load.
    m_decodeTable[record.fac] = record.decode;
    if (HasNetSdk(record.fac)) continue;
    // Checked again here: the folder may have changed since the read.
    const QString file = SdkPathInside(m_sdkFolder, QString::fromUtf8(record.path));
    const QString folder = SdkPathInside(m_sdkFolder, QString::fromUtf8(record.Dirpath), true);
    qCDebug(lcEngine) << "Directory" << folder << "FilePath" << file;
    // Libraries find their own dependencies beside them (RUNPATH $ORIGIN),
    // so the current directory is left alone.
    void *module = nullptr;
    QString error;
    // The load itself does not use `folder`, but an empty one prevents it just as an empty `file`
    // does; `error` then stays empty.
    if (!file.isEmpty() && !folder.isEmpty()) module = zplatform::loadLibrary(file, &error);
    if (!module) {
      qCWarning(lcEngine) << "adapter library not loaded:" << file << error;
      continue;
    }
    // Asked afresh for each adapter at its creation, so a provider set later changes nothing for
    // adapters already made. Without one the defaults apply, port 8000 and type 3.
    const RelayServerSettings relay = m_relaySettings ? m_relaySettings() : RelayServerSettings();
    m_netSdks[record.fac] = new CNetSdkInterface(record.fac, module, relay);
  }
  // Ends any walk under way: NextNetSdk gives null until FirstNetSdk starts a new one.
  m_netCursor = m_netSdks.end();
}

void CSdkManager::LoadPlaySdks() {
  for (const auto &item : PlayRecords()) {
    const PlaySdkInfoRecord &record = item.second;
    if (HasPlaySdk(record.fac)) continue;
    const QString file = SdkPathInside(m_sdkFolder, QString::fromUtf8(record.path));
    const QString folder = SdkPathInside(m_sdkFolder, QString::fromUtf8(record.Dirpath), true);
    void *module = nullptr;
    QString error;
    if (!file.isEmpty() && !folder.isEmpty()) module = zplatform::loadLibrary(file, &error);
    if (!module) {
      qCWarning(lcEngine) << "player library not loaded:" << file << error;
      continue;
    }
    m_playSdks[record.fac] = new CPlaySdkInterface(record.fac, module);
  }
  m_playCursor = m_playSdks.end();
}

CNetSdkInterface *CSdkManager::GetNetSdk(int fac) const {
  auto it = m_netSdks.find(fac);
  return it == m_netSdks.end() ? nullptr : it->second;
}

CPlaySdkInterface *CSdkManager::GetPlaySdk(int id) const {
  auto it = m_playSdks.find(id);
  return it == m_playSdks.end() ? nullptr : it->second;
}

int CSdkManager::GetDecodeId(int fac) const {
  auto it = m_decodeTable.find(fac);
  return it == m_decodeTable.end() ? -1 : it->second;
}

CNetSdkInterface *CSdkManager::FirstNetSdk() {
  m_netCursor = m_netSdks.begin();
  return m_netCursor == m_netSdks.end() ? nullptr : m_netCursor->second;
}

CNetSdkInterface *CSdkManager::NextNetSdk() {
  // The first test keeps a finished cursor from being moved past the end. With two adapters, First
  // and Next give them, and each further Next gives null. The cursor is shared, so one walk inside
  // another disturbs both.
  if (m_netCursor == m_netSdks.end() || ++m_netCursor == m_netSdks.end()) return nullptr;
  return m_netCursor->second;
}

CPlaySdkInterface *CSdkManager::FirstPlaySdk() {
  m_playCursor = m_playSdks.begin();
  return m_playCursor == m_playSdks.end() ? nullptr : m_playCursor->second;
}

CPlaySdkInterface *CSdkManager::NextPlaySdk() {
  if (m_playCursor == m_playSdks.end() || ++m_playCursor == m_playSdks.end()) return nullptr;
  return m_playCursor->second;
}

void CSdkManager::SetErrorReporter(ErrorReporter reporter) {
  m_reporter = std::move(reporter);
  // One flag stands for all reports missed so far, so the reporter is called once, with the latest
  // text. An empty reporter leaves the flag set.
  if (m_reporter && m_reportPending) {
    m_reportPending = false;
    m_reporter(QLatin1String(kLoadErrorKey), QLatin1String(kPromptKey), m_damagedFile);
  }
}

void CSdkManager::SetDeviceTypeSink(DeviceTypeSink sink) {
  m_deviceTypeSink = std::move(sink);
  if (!m_deviceTypeSink) return;
  // Replays the kept entries, since the first read came before any sink. A code listed twice
  // arrives once, with the later entry, as the map holds one record per code.
  for (const auto &item : NetRecords()) {
    DeviceTypeInfo type;
    std::memset(&type, 0, sizeof type);
    type.valid = true;
    type.fac = item.second.fac;
    std::memcpy(type.Info, item.second.Info, sizeof type.Info);
    m_deviceTypeSink(type.fac, type);
  }
}

void CSdkManager::SetRelaySettingsProvider(std::function<RelayServerSettings()> provider) {
  m_relaySettings = std::move(provider);
}

void CSdkManager::OnDeviceType(const DeviceTypeInfo &type) {
  if (m_deviceTypeSink) m_deviceTypeSink(type.fac, type);
}

void CSdkManager::OnIncompleteRead() {
  // An incomplete read names no file, so a name left by an earlier damaged read must not be shown.
  m_damagedFile.clear();
  Report();
}

void CSdkManager::OnDamagedCatalogue(const QString &path) {
  // Kept aside as every store is, so that a fixed copy is not mistaken for
  // it; an SDK folder we may not write keeps it in place.
  if (!MoveAsideBadStore(path)) qCWarning(lcEngine) << "could not move aside" << path;
  m_damagedFile = path;
  Report();
}

void CSdkManager::OnUnreadCatalogue(const QString &path, int error) {
  // Here the field holds a text made from path and error, not a bare path.
  m_damagedFile = ReadFailureText(path, error);
  Report();
}

void CSdkManager::Report() {
  // Before the application exists no message box can be shown: the report
  // waits for the user interface's reporter.
  if (m_reporter)
    m_reporter(QLatin1String(kLoadErrorKey), QLatin1String(kPromptKey), m_damagedFile);
  else
    m_reportPending = true;
}
