// Live streams, playbacks, downloads and talk of the HCNetSDK stand-in: each
// on a connection of its own to the device, read by a thread of its own.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hcnet_client.h"
#include "zframe.h"

namespace hcnet {

using simwire::Fields;
using simwire::Message;

namespace {
constexpr uint32_t kMaxTalkBlock = 64 * 1024;
}  // namespace

struct Client::Media {
  int kind = Live;
  int32_t handle = 0;
  int32_t login = 0;
  int channel = -1;
  int fd = -1;
  std::thread reader;
  std::mutex writeMutex;
  std::mutex callbackMutex;  // held while a callback runs
  bool stopped = false;      // under callbackMutex
  HcDataCallback data = nullptr;
  void *dataUser = nullptr;
  HcVoiceCallback voice = nullptr;
  void *voiceUser = nullptr;
  FILE *file = nullptr;
  long long totalFrames = 0;
  long long seconds = 0;  // length of a playback's range
  std::atomic<bool> started{false};
  std::atomic<long long> frames{0};
  std::atomic<bool> finished{false};
  uint32_t sequence = 0;
};

std::shared_ptr<Client::Media> Client::media(int32_t handle, int kind) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_media.find(handle);
  if (it == m_media.end() || (kind >= 0 && it->second->kind != kind)) return nullptr;
  return it->second;
}

int32_t Client::openMedia(int32_t login, int kind, uint16_t type, Fields fields,
                          const char *target) {
  std::string address, token;
  uint16_t port = 0;
  if (!endpoint(login, &address, &port, &token)) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  FILE *file = nullptr;
  if (kind == Download) {
    file = target ? std::fopen(target, "wb") : nullptr;
    if (!file) {
      setLastError(HCNET_ERR_OPEN_FILE);
      return -1;
    }
  }
  const int wait = m_waitMs;
  const int fd = simwire::tcpConnect(address, port, wait);
  Message reply;
  fields.set("session", token);
  bool ok = fd >= 0 && simwire::sendMessage(fd, type, 1, fields) &&
            simwire::readMessage(fd, &reply, wait) && reply.status() == simwire::StatusOk;
  if (!ok) {
    setLastError(fd < 0                                       ? HCNET_ERR_CONNECT
                 : reply.status() == simwire::StatusNoChannel ? HCNET_ERR_CHANNEL
                                                              : HCNET_ERR_RECEIVE);
    if (fd >= 0) simwire::closeSocket(fd);
    if (file) std::fclose(file);
    return -1;
  }
  auto m = std::make_shared<Media>();
  m->kind = kind;
  m->login = login;
  m->channel = static_cast<int>(fields.number("channel", -1));
  m->fd = fd;
  m->file = file;
  m->totalFrames = reply.fields.number("frames", 0, 0, INT32_MAX);
  m->seconds = m->totalFrames / reply.fields.number("fps", 25, 1, 240);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m->handle = newHandle();
    m_media[m->handle] = m;
  }
  // Live video and talk run at once; playbacks and downloads wait for the
  // start command.
  if (kind == Live || kind == Talk) startMedia(m->handle, kind);
  return m->handle;
}

int32_t Client::setDataCallback(int32_t handle, int kind, HcDataCallback callback, void *user) {
  auto m = media(handle, kind);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  m->data = callback;
  m->dataUser = user;
  return 1;
}

int32_t Client::setVoiceCallback(int32_t handle, HcVoiceCallback callback, void *user) {
  auto m = media(handle, Talk);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  m->voice = callback;
  m->voiceUser = user;
  return 1;
}

int32_t Client::startMedia(int32_t handle, int kind) {
  auto m = media(handle, kind);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  bool expected = false;
  if (!m->started.compare_exchange_strong(expected, true)) {
    setLastError(HCNET_ERR_ORDER);
    return 0;
  }
  m->reader = std::thread([this, m] { readMedia(m); });
  return 1;
}

void Client::readMedia(std::shared_ptr<Media> m) {
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<uint8_t> unit;
  std::vector<uint8_t> chunk(64 * 1024);
  for (;;) {
    const ssize_t n = ::recv(m->fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    parser.feed(chunk.data(), static_cast<size_t>(n));
    while (parser.next(&frame)) {
      unit.resize(sizeof frame.header + frame.payload.size());
      std::memcpy(unit.data(), &frame.header, sizeof frame.header);
      if (!frame.payload.empty())
        std::memcpy(unit.data() + sizeof frame.header, frame.payload.data(), frame.payload.size());
      const bool video = frame.header.kind == zframe::KindVideo;
      std::lock_guard<std::mutex> lock(m->callbackMutex);
      if (m->stopped) return;
      if (m->file && video && !frame.payload.empty())
        std::fwrite(frame.payload.data(), 1, frame.payload.size(), m->file);
      if (m->data)
        m->data(m->handle, HCNET_DATA_STREAM, unit.data(), static_cast<uint32_t>(unit.size()),
                m->dataUser);
      if (m->voice)
        m->voice(m->handle, HCNET_DATA_STREAM, reinterpret_cast<const char *>(unit.data()),
                 static_cast<int32_t>(unit.size()), m->voiceUser);
      if (video) ++m->frames;
    }
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  if (m->file) std::fflush(m->file);
  m->finished = true;
}

int32_t Client::downloadPos(int32_t handle) {
  auto m = media(handle, Download);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  const long long frames = m->frames;
  if (m->finished) {
    // The device closes the connection after the last frame; earlier means
    // the transfer broke off.
    return frames >= m->totalFrames ? 100 : HCNET_DOWNLOAD_FAILED;
  }
  if (m->totalFrames <= 0) return 0;
  return static_cast<int32_t>(std::min<long long>(99, frames * 100 / m->totalFrames));
}

void Client::closeMedia(const std::shared_ptr<Media> &m) {
  {
    std::lock_guard<std::mutex> lock(m->callbackMutex);
    m->stopped = true;
  }
  simwire::shutdownSocket(m->fd);
  if (m->reader.joinable()) m->reader.join();
  simwire::closeSocket(m->fd);
  if (m->file) std::fclose(m->file);
}

int32_t Client::stopMedia(int32_t handle, int kind) {
  std::shared_ptr<Media> m;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it == m_media.end() || (kind >= 0 && it->second->kind != kind)) {
      setLastError(HCNET_ERR_HANDLE);
      return 0;
    }
    m = it->second;
    m_media.erase(it);
  }
  closeMedia(m);
  return 1;
}

int32_t Client::playControl(int32_t handle, int32_t code, int32_t value) {
  auto m = media(handle, -1);
  if (!m || (m->kind != Playback && m->kind != Download)) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  if (code == static_cast<int32_t>(HCNET_PLAY_START)) return startMedia(handle, m->kind);
  if (m->kind != Playback) {
    setLastError(HCNET_ERR_ORDER);
    return 0;
  }
  // This SDK's codes as the device's playback controls.
  int simCode = -1, simValue = 0;
  switch (code) {
    case HCNET_PLAY_PAUSE:
      simCode = 0;
      break;
    case HCNET_PLAY_RESUME:
      simCode = 1;
      break;
    case HCNET_PLAY_FAST:
      simCode = 3;
      simValue = 1;
      break;
    case HCNET_PLAY_SLOW:
      simCode = 4;
      simValue = 1;
      break;
    case HCNET_PLAY_SET_POS:
      if (value < 0 || value > 100) {
        setLastError(HCNET_ERR_PARAMETER);
        return 0;
      }
      simCode = 2;
      simValue = static_cast<int>(m->seconds * value / 100);
      break;
    default:
      setLastError(HCNET_ERR_UNSUPPORTED);
      return 0;
  }
  Fields f;
  f.set("code", simCode);
  f.set("value", simValue);
  std::lock_guard<std::mutex> lock(m->writeMutex);
  if (!simwire::sendMessage(m->fd, simwire::MsgPlaybackControl, 0, f)) {
    setLastError(HCNET_ERR_SEND);
    return 0;
  }
  return 1;
}

int32_t Client::sendTalk(int32_t handle, const char *buffer, uint32_t size) {
  auto m = media(handle, Talk);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  if (!buffer || size == 0 || size > kMaxTalkBlock) {
    setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  zframe::Header h = zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A, size);
  h.sampleRate = 8000;
  std::vector<uint8_t> out;
  std::lock_guard<std::mutex> lock(m->writeMutex);
  h.sequence = m->sequence++;
  zframe::append(out, h, reinterpret_cast<const uint8_t *>(buffer));
  if (!simwire::sendAll(m->fd, out.data(), out.size())) {
    setLastError(HCNET_ERR_SEND);
    return 0;
  }
  return 1;
}

bool Client::liveTarget(int32_t handle, int32_t *login, int *channel) {
  auto m = media(handle, Live);
  if (!m) return false;
  *login = m->login;
  *channel = m->channel;
  return true;
}

}  // namespace hcnet
