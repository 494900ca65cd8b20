#pragma once
// The one SDK manager: reads the catalogue SDKInfo.xml of the program's own
// SDK folder, loads the adapter and player SDK libraries it names (adapters
// first, each list in ascending code), and answers the engine's look-ups.
// Libraries and their binding objects stay until the process ends.
#include <functional>
#include <map>

#include "cnetsdkinterface.h"
#include "cplaysdkinterface.h"
#include "csdkinforeader.h"

class CSdkManager : public CSdkInfoReader {
 public:
  // The process-wide manager of the program folder, created on first use
  // (never before main) and reading the catalogue then.
  static CSdkManager *GetInstance();
  static void ReleaseInstance() {}

  // A manager of `applicationFolder`; reads its SDK/SDKInfo.xml at once.
  // `currentFolder` answers the program folder when LoadAll runs (defaults
  // to `applicationFolder`).
  explicit CSdkManager(const QString &applicationFolder,
                       std::function<QString()> currentFolder = {});
  ~CSdkManager() override = default;
  CSdkManager(const CSdkManager &) = delete;
  CSdkManager &operator=(const CSdkManager &) = delete;

  void LoadAll();
  void ReloadIfMoved();
  void LoadNetSdks();
  void LoadPlaySdks();

  CNetSdkInterface *GetNetSdk(int fac) const;
  CPlaySdkInterface *GetPlaySdk(int id) const;
  // The player SDK id configured for a manufacturer code, -1 when none.
  int GetDecodeId(int fac) const;
  CNetSdkInterface *FirstNetSdk();
  CNetSdkInterface *NextNetSdk();
  CPlaySdkInterface *FirstPlaySdk();
  CPlaySdkInterface *NextPlaySdk();
  int NetSdkCount() const { return static_cast<int>(m_netSdks.size()); }
  bool HasNetSdk(int fac) const { return m_netSdks.count(fac) != 0; }
  bool HasPlaySdk(int id) const { return m_playSdks.count(id) != 0; }

  QString SdkFolder() const { return m_sdkFolder; }
  QString ApplicationFolder() const { return m_appFolder; }

  // Where the user interface takes over. The reporter shows the message box
  // (text key, title key) for a read that left an entry out; `file` names a
  // catalogue that could not be read at all, followed by the read's error on
  // its own line when the disk failed it (empty otherwise). A report that
  // came before any reporter was set is delivered once when it is set.
  using ErrorReporter =
      std::function<void(const QString &textKey, const QString &titleKey, const QString &file)>;
  void SetErrorReporter(ErrorReporter reporter);
  // The data manager's device-type table; the kept entries are replayed
  // when it is set.
  using DeviceTypeSink = std::function<void(int fac, const DeviceTypeInfo &)>;
  void SetDeviceTypeSink(DeviceTypeSink sink);
  // The relay server settings handed to each adapter as it is loaded.
  void SetRelaySettingsProvider(std::function<RelayServerSettings()> provider);

 protected:
  void OnDeviceType(const DeviceTypeInfo &type) override;
  void OnIncompleteRead() override;
  void OnDamagedCatalogue(const QString &path) override;
  void OnUnreadCatalogue(const QString &path, int error) override;

 private:
  void SetFolders(const QString &applicationFolder);
  void Report();

  std::map<int, CNetSdkInterface *> m_netSdks;
  std::map<int, CNetSdkInterface *>::iterator m_netCursor;
  std::map<int, CPlaySdkInterface *> m_playSdks;
  std::map<int, CPlaySdkInterface *>::iterator m_playCursor;
  QString m_sdkFolder;
  QString m_appFolder;
  std::map<int, int> m_decodeTable;  // manufacturer code -> player SDK id

  std::function<QString()> m_currentFolder;
  ErrorReporter m_reporter;
  bool m_reportPending = false;
  QString m_damagedFile;
  DeviceTypeSink m_deviceTypeSink;
  std::function<RelayServerSettings()> m_relaySettings;
};
