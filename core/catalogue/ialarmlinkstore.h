#pragma once
// The alarm linkage store (alarmlink.xml) as the data manager sees it. The
// engine owns the store's type and installs one instance in the data
// manager, which loads it at login and saves it for the alarm pages under
// its alarm-link lock.
#include <QString>

class IAlarmLinkStore {
 public:
  virtual ~IAlarmLinkStore() = default;
  // 0 or a negative store code (zxmlstorecodes.h).
  virtual int Load(const char *path) = 0;
  [[nodiscard]] virtual int Save(const char *path) = 0;
  // Moves the file the last load could not read in full aside now; the
  // name it has now, empty when none was moved.
  virtual QString KeepAsideIfBroken() = 0;
  // An alarm source of the device, channel and channel type is kept.
  virtual bool HasSource(int device, int channel, int channelType) const = 0;
};
