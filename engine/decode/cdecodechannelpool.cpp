/*
 * Owns the decode channels, hands out the live ones and drives talk audio directly on a player
 * SDK. Create must run before GetChannel returns anything, and a live index goes from
 * TakeFreeIndex to SetUsed and back. Talk calls bypass the channels and pick their player by
 * manufacturer code on each call. Password requests come back from the player through a static
 * callback and leave as a notice, limited per port.
 */
#include "cdecodechannelpool.h"

#include "cappcontext.h"
#include "cclock.h"
#include "csdkmanager.h"
#include "modulemessage.h"
#include "renderlog.h"
#include "zsync.h"

namespace {
CDecodeChannelPool *g_pool = nullptr;
}  // namespace

// Creation takes no lock, so the first call must finish before other threads ask for the pool.
// After ReleaseInstance the next call makes a new pool without channels.
CDecodeChannelPool *CDecodeChannelPool::GetInstance() {
  if (!g_pool) g_pool = new CDecodeChannelPool;
  return g_pool;
}

void CDecodeChannelPool::ReleaseInstance() {
  delete g_pool;
  g_pool = nullptr;
}

CDecodeChannelPool::CDecodeChannelPool() { m_liveFree.fill(true); }

CDecodeChannelPool::~CDecodeChannelPool() {
  // Ports first: a player must not call back into a deleted channel.
  for (CDecodeSoftChannel *channel : m_channels) {
    if (channel) channel->Shutdown();
  }
  for (CDecodeSoftChannel *&channel : m_channels) {
    delete channel;
    channel = nullptr;
  }
}

CSdkManager *CDecodeChannelPool::Sdk() const { return m_sdk ? m_sdk : CSdkManager::GetInstance(); }

// May be called again: existing channels are kept and only empty slots are filled. A smaller count
// deletes nothing, but GetChannel then refuses the indexes above it.
bool CDecodeChannelPool::Create(int count) {
  if (count > kMaxChannels || count < 0) return false;
  m_count = count;
  for (int i = 0; i < count; ++i) {
    if (m_channels[size_t(i)]) continue;
    auto *channel = new CDecodeSoftChannel(i, Sdk());
    m_channels[size_t(i)] = channel;
    // The channel's player id is still 0 here, so the callback is registered on the player SDK of
    // id 0.
    channel->SetNeedDecodePasswordCallBack(0, &NeedDecodePasswordCallBack, this);
  }
  return true;
}

CDecodeChannel *CDecodeChannelPool::GetChannel(int index) {
  if (index < 0 || index >= m_count) return nullptr;
  return m_channels[size_t(index)];
}

// Only finds the lowest free index and does not claim it; the caller does that with SetUsed once
// its stream runs.
int CDecodeChannelPool::TakeFreeIndex(int *out) {
  ZMutexLocker lock(&m_lock);
  for (int i = 0; i < kLiveChannels; ++i) {
    if (m_liveFree[size_t(i)]) {
      if (out) *out = i;
      return 0;
    }
  }
  return -1;
}

// The flag means free, not used: true gives the index back, false takes it. Indexes from 64 up
// have no flag and are ignored.
int CDecodeChannelPool::SetUsed(int index, bool free) {
  if (index < 0 || index >= kLiveChannels) return 0;
  ZMutexLocker lock(&m_lock);
  m_liveFree[size_t(index)] = free;
  return 0;
}

// StopSound takes no port, so one call per player is enough. The result says whether there was a
// player, not whether its sound stopped.
bool CDecodeChannelPool::StopAllSound() {
  CSdkManager *sdk = Sdk();
  bool any = false;
  for (CPlaySdkInterface *player = sdk->FirstPlaySdk(); player; player = sdk->NextPlaySdk()) {
    player->StopSound();
    any = true;
  }
  return any;
}

CPlaySdkInterface *CDecodeChannelPool::TalkSdk(int fac) const {
  CSdkManager *sdk = Sdk();
  return sdk->GetPlaySdk(sdk->GetDecodeId(fac));
}

bool CDecodeChannelPool::OpenTalkAudio(int port, int fac) {
  CPlaySdkInterface *sdk = TalkSdk(fac);
  if (!sdk) return false;
  if (!sdk->OpenStream(port, nullptr, 0, kTalkBufferBytes)) return false;
  if (!sdk->SetStreamOpenMode(port, 0) || !sdk->SetDisplayBuf(port, kTalkDisplayBuffers) ||
      !sdk->StartPlay(port, 0)) {
    // Each failure undoes just the steps that succeeded, in reverse order, so the port can be
    // opened again.
    sdk->CloseStream(port);
    return false;
  }
  if (!sdk->PlaySound(port)) {
    sdk->StopPlay(port);
    sdk->CloseStream(port);
    return false;
  }
  return true;
}

bool CDecodeChannelPool::CloseTalkAudio(int port, int fac) {
  CPlaySdkInterface *sdk = TalkSdk(fac);
  if (!sdk) return false;
  // The results are stored first so that a failed step does not keep the later ones from running.
  const bool sound = sdk->StopSound();
  const bool play = sdk->StopPlay(port);
  const bool stream = sdk->CloseStream(port);
  return sound && play && stream;
}

bool CDecodeChannelPool::InputTalkAudio(int port, int fac, const char *data, int size, int type) {
  CPlaySdkInterface *sdk = TalkSdk(fac);
  if (!sdk || !data || size <= 0) return false;
  return sdk->InputData(port, data, DWORD(size), type);
}

bool CDecodeChannelPool::OpenTalkCapture(PlayCaptureCallback callback, int format1, int format2,
                                         int frameBytes, int reserved, void *user, int fac) {
  CPlaySdkInterface *sdk = TalkSdk(fac);
  if (!sdk) return false;
  return sdk->OpenAudioRecord(callback, format1, format2, frameBytes, reserved, user);
}

bool CDecodeChannelPool::CloseTalkCapture(int fac) {
  CPlaySdkInterface *sdk = TalkSdk(fac);
  return sdk && sdk->CloseAudioRecord();
}

void CDecodeChannelPool::NeedDecodePasswordCallBack(LONG port, LONG errorCode, void *user) {
  if (user) static_cast<CDecodeChannelPool *>(user)->NotifyDecodePassword(port, errorCode);
}

void CDecodeChannelPool::NotifyDecodePassword(int port, int code) {
  if (port < 0 || port >= kMaxChannels) return;
  const CClock *clock = m_clock ? m_clock : CClock::system();
  // "Told lately" is a duration: on the monotonic clock.
  const unsigned now = unsigned(clock->steadySeconds());
  DecodePasswordNotice &record = m_passwordNotices[size_t(port)];
  // The same code on one port is held back for 10 seconds: reported at 100, it is dropped at 110
  // and reported again at 111. A different code goes out at once. Dropped repeats leave lastReport
  // alone, so a steady error still reports from time to time.
  if (record.lastError == code && now - record.lastReport <= kPasswordRepeatSeconds) return;
  record.lastError = code;
  record.lastReport = now;
  qCDebug(lcDecode, "nErrorCode %d", code);
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = UI_DECODE_PASSWORD;
  body.kind = MESSAGE_NOTICE;
  body.setIntAt(kParamOffset, port);
  body.setIntAt(kDeviceIdOffset, code);
  if (m_postNotice) {
    m_postNotice(&body);
  } else if (CAppContext *context = CAppContext::instance()) {
    context->postRecord(&body);
  }
}
