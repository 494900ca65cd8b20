// Live video: starting and stopping streams and handing their frames to the
// engine.
#include "netbridgelog.h"
#include "sdkvendrilconnect.h"
#include "zsync.h"

namespace netbridge {

namespace {

constexpr int32_t kP2PLiveWaitMs = 10000;

int32_t vendorStreamOf(int32_t streamType) {
  return (streamType >= STREAM_TYPE_SUB && streamType <= STREAM_TYPE_SUB_3) ? 1 : 0;
}

}  // namespace

int32_t SDKVendrilConnect::StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                                         StreamDataCallback callback, void *user, int32_t *error) {
  qCDebug(lcNetbridge, "ConnectChanel");
  VendrilClientInfo client = {};
  client.channel = channel;
  client.stream = vendorStreamOf(streamType);
  // P2P logins go through a relay and need longer.
  const int32_t waitMs = FindSessionByLogin(login, nullptr) ? kP2PLiveWaitMs : 0;
  const int32_t handle = Vendril_StartLive(login, &client, waitMs);
  if (handle == 0) {
    if (error) *error = Vendril_GetLastError();
    return 0;
  }
  // Registered before the callback is set: frames arrive from then on, and
  // one for an unknown handle would be dropped.
  auto entry = std::make_shared<LiveEntry>();
  entry->callback = callback;
  entry->user = user;
  {
    ZMutexLocker lock(&m_liveMutex);
    m_live[handle] = entry;
  }
  if (!Vendril_SetStreamCallback(handle, &SDKVendrilConnect::DataTrampoline, this)) {
    ZMutexLocker lock(&m_liveMutex);
    m_live.erase(handle);
  }
  return handle;
}

bool SDKVendrilConnect::StopRealPlay(int32_t handle) {
  if (!Vendril_ClearStreamCallback(handle, &SDKVendrilConnect::DataTrampoline, this)) return false;
  if (!Vendril_StopLive(handle)) return false;
  std::shared_ptr<LiveEntry> entry;
  {
    ZMutexLocker lock(&m_liveMutex);
    auto it = m_live.find(handle);
    if (it != m_live.end()) {
      entry = it->second;
      m_live.erase(it);
    }
  }
  if (entry) {
    // Wait for a frame being delivered right now; none follows.
    std::lock_guard<std::recursive_mutex> delivery(entry->delivery);
    entry->active = false;
  }
  return true;
}

int32_t SDKVendrilConnect::DataTrampoline(int32_t handle, const VendrilFrame *frame, void *user) {
  if (user && frame) static_cast<SDKVendrilConnect *>(user)->OnData(handle, *frame);
  return 1;
}

void SDKVendrilConnect::OnData(int32_t handle, const VendrilFrame &frame) {
  std::shared_ptr<LiveEntry> entry;
  {
    ZMutexLocker lock(&m_liveMutex);
    auto it = m_live.find(handle);
    if (it == m_live.end()) return;
    entry = it->second;
  }
  std::lock_guard<std::recursive_mutex> delivery(entry->delivery);
  if (entry->active && entry->callback && entry->user)
    entry->callback(handle, frame.dataType, frame.data, frame.size, entry->user);
}

}  // namespace netbridge
