#pragma once
// Reader of the SDK catalogue SDKInfo.xml: the adapter entries (NetSDKName)
// and player SDK entries (PlaySDKName) that are complete, whose files stay
// inside the SDK folder, and whose listed Filepath files exist.
#include <QString>
#include <map>

#include "sdkinforecords.h"

class TiXmlElement;

class CSdkInfoReader {
 public:
  CSdkInfoReader() = default;
  virtual ~CSdkInfoReader() = default;

  // Reads the catalogue at `path`; its folder is the SDK folder that every
  // path of the catalogue is relative to. Adapter records of an earlier read
  // are dropped first; player records stay unless replaced.
  void Load(const QString &path);

  const std::map<int, SdkInfoRecord> &NetRecords() const { return m_netRecords; }
  const std::map<int, PlaySdkInfoRecord> &PlayRecords() const { return m_playRecords; }
  QString CatalogPath() const { return m_catalogPath; }
  // False once any read had to leave an entry out.
  bool IsComplete() const { return m_complete; }

  static const char *const kLoadErrorKey;
  static const char *const kPromptKey;

 protected:
  // A kept adapter entry, for the data manager's device-type table.
  virtual void OnDeviceType(const DeviceTypeInfo &) {}
  // The end of a read after an entry was left out.
  virtual void OnIncompleteRead() {}
  // A catalogue that is there but cannot be read: unreadable, not XML,
  // nested too deep. Nothing of it was kept.
  virtual void OnDamagedCatalogue(const QString &) {}
  // A catalogue the disk kept failing to read (`error`, an errno): no
  // damage, so it stays in place. Nothing of it was kept.
  virtual void OnUnreadCatalogue(const QString &, int) {}

 private:
  void ReadNetEntries(const TiXmlElement *total, const QString &sdkFolder);
  void ReadPlayEntries(const TiXmlElement *total, const QString &sdkFolder);
  bool FilesPresent(const TiXmlElement *entry, const QString &sdkFolder, const QString &path) const;

  std::map<int, SdkInfoRecord> m_netRecords;
  std::map<int, PlaySdkInfoRecord> m_playRecords;
  QString m_catalogPath;
  bool m_complete = true;
};
