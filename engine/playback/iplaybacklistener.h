#pragma once
// Where a playback channel sends what it learns: positions, download
// progress and stalls.
class CPlaybackChannel;

enum PlaybackEventType { PLAYBACK_EVENT_POSITION = 3, PLAYBACK_EVENT_STALLED = 7 };

class IPlaybackListener {
 public:
  virtual ~IPlaybackListener() = default;
  virtual void OnPlaybackEvent(int type, CPlaybackChannel *channel, int value) = 0;
};
