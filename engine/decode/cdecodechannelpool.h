#pragma once
// The pool of every port the engine opens on a player SDK: 90 decode
// channels (live streams take the first free of 0-63, playback window w uses
// 75 + w), the talk audio port, and the report of a player SDK asking for a
// decode password.
#include <QtCore/QMutex>
#include <array>
#include <functional>

#include "cdecodesoftchannel.h"

class CClock;
class CSdkManager;

struct DecodePasswordNotice {
  int lastError = 0;
  unsigned lastReport = 0;  // whole seconds since 1970
};

class CDecodeChannelPool {
 public:
  static constexpr int kMaxChannels = 90;
  static constexpr int kLiveChannels = 64;
  static constexpr int kPlaybackFirst = 75;
  static constexpr unsigned kPasswordRepeatSeconds = 10;
  static constexpr DWORD kTalkBufferBytes = 1024000;
  static constexpr DWORD kTalkDisplayBuffers = 6;

  static CDecodeChannelPool *GetInstance();
  // Stops and closes every open port, then deletes the channels and the pool.
  static void ReleaseInstance();

  CDecodeChannelPool();
  ~CDecodeChannelPool();
  CDecodeChannelPool(const CDecodeChannelPool &) = delete;
  CDecodeChannelPool &operator=(const CDecodeChannelPool &) = delete;

  // Where the pool's player SDKs, time and notices come from (the program's
  // SDK manager, the system clock and the application context's inbox by
  // default). Set before Create.
  void SetSdkManager(CSdkManager *sdk) { m_sdk = sdk; }
  void SetClock(CClock *clock) { m_clock = clock; }
  using NoticePoster = std::function<int(const void *body)>;
  void SetNoticePoster(NoticePoster poster) { m_postNotice = std::move(poster); }

  bool Create(int count);
  int Count() const { return m_count; }
  CDecodeChannel *GetChannel(int index);
  int TakeFreeIndex(int *out);
  int SetUsed(int index, bool free);
  bool StopAllSound();

  bool OpenTalkAudio(int port, int fac);
  bool CloseTalkAudio(int port, int fac);
  bool InputTalkAudio(int port, int fac, const char *data, int size, int type);
  bool OpenTalkCapture(PlayCaptureCallback callback, int format1, int format2, int frameBytes,
                       int reserved, void *user, int fac);
  bool CloseTalkCapture(int fac);

  static void NeedDecodePasswordCallBack(LONG port, LONG errorCode, void *user);
  void NotifyDecodePassword(int port, int code);

 private:
  CSdkManager *Sdk() const;
  CPlaySdkInterface *TalkSdk(int fac) const;

  std::array<CDecodeSoftChannel *, kMaxChannels> m_channels{};
  int m_count = 0;
  QMutex m_lock;  // the live free flags only
  std::array<bool, kLiveChannels> m_liveFree;
  std::array<DecodePasswordNotice, kMaxChannels> m_passwordNotices{};
  CSdkManager *m_sdk = nullptr;
  CClock *m_clock = nullptr;
  NoticePoster m_postNotice;
};
