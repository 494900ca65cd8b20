#pragma once
// The alarm linkage store of the logged-in user: alarm sources ordered by
// their key text, each with its linkage per alarm type, kept in the user's
// alarmlink.xml. It has no lock of its own: every user outside the load
// holds the data manager's alarm-link lock for the whole of its work.
#include <map>
#include <memory>
#include <string>

#include "alarmlinkkind.h"
#include "ialarmlinkstore.h"
#include "zxmlfile.h"

class CDataManager;

class CAlarmLinkConfig : public IAlarmLinkStore {
 public:
  CAlarmLinkConfig() = default;
  ~CAlarmLinkConfig() override = default;
  CAlarmLinkConfig(const CAlarmLinkConfig &) = delete;
  CAlarmLinkConfig &operator=(const CAlarmLinkConfig &) = delete;

  // 0, -101 null path, -102 unreadable (store unchanged), -201 no root,
  // -401 a required attribute missing (what was read before stays). A file
  // that was there but could not be used is moved aside before the next
  // save writes its path.
  int Load(const char *path) override;
  // 0, -101 null path, -102 not written (the old file stays whole).
  [[nodiscard]] int Save(const char *path) override;
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() override { return m_broken.keepAside(); }
  int CopyFrom(const CAlarmLinkConfig *other);

  AlarmLinkSource *FirstSource();
  AlarmLinkSource *NextSource();
  bool HasSource(int device, int channel, int channelType) const override;
  AlarmLinkSource *Find(int device, int channel, int channelType) const;
  AlarmLinkSource *CreateSource(int device, int channel, int channelType);
  // Takes ownership, replacing a source under the same key.
  void InsertSource(AlarmLinkSource *source);
  int RemoveSource(int device, int channel, int channelType);
  void ClearSources();
  int SourceCount() const { return static_cast<int>(m_sources.size()); }

 private:
  int readDevice(const void *element);

  std::map<std::string, std::unique_ptr<AlarmLinkSource>> m_sources;
  // The walk remembers the last key, so a removal during it is harmless.
  std::string m_cursorKey;
  bool m_cursorValid = false;
  CBrokenFileGuard m_broken;
};

// Gives the data manager its alarm linkage store when it has none yet; the
// program start calls it before the login loads the user's files.
CAlarmLinkConfig *InstallAlarmLinkConfig(CDataManager *dataManager);
// The data manager's store; null when none was installed.
CAlarmLinkConfig *AlarmLinkConfigOf(CDataManager *dataManager);
