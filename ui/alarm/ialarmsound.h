#pragma once
// The alarm sound as the pop-up sees it. A machine without a sound device
// is not an error: the player then stays silent.
#include <QString>

class IAlarmSound {
 public:
  virtual ~IAlarmSound() = default;
  // Starts playing the file once, without waiting for its end.
  virtual void Play(const QString &path) = 0;
};

// The platform player (QtMultimedia).
IAlarmSound *NewAlarmSoundPlayer();
