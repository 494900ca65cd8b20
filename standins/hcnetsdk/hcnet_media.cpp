// Live streams, playbacks, downloads and talk of the HCNetSDK stand-in: each
// on a connection of its own to the device, read by a thread of its own.
#include <algorithm>
#include <cstdio>

#include "hcnet_client.h"
#include "simmedia.h"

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
  // Under the link's callback lock.
  HcDataCallback data = nullptr;
  void *dataUser = nullptr;
  HcVoiceCallback voice = nullptr;
  void *voiceUser = nullptr;
  long long totalFrames = 0;
  long long seconds = 0;  // length of a playback's range
  std::atomic<bool> started{false};
  std::atomic<long long> frames{0};
  std::atomic<bool> finished{false};
  simclient::MediaLink link;
};

std::shared_ptr<Client::Media> Client::media(int32_t handle, int kind) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_media.find(handle);
  if (it == m_media.end() || (kind >= 0 && it->second->kind != kind)) return nullptr;
  return it->second;
}

int32_t Client::openMedia(int32_t login, int kind, uint16_t type, Fields fields,
                          const char *target) {
  auto s = session(login);
  if (!s) {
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
  Message reply;
  simclient::Outcome outcome;
  const int fd = s->wire.openChannel(type, fields, m_waitMs, &reply, &outcome);
  if (fd < 0) {
    setLastError(outcome == simclient::Outcome::NoConnection  ? HCNET_ERR_CONNECT
                 : reply.status() == simwire::StatusNoChannel ? HCNET_ERR_CHANNEL
                                                              : HCNET_ERR_RECEIVE);
    if (file) std::fclose(file);
    return -1;
  }
  auto m = std::make_shared<Media>();
  m->kind = kind;
  m->login = login;
  m->channel = static_cast<int>(fields.number("channel", -1));
  m->link.adopt(fd, file);
  m->totalFrames = reply.fields.number("frames", 0, 0, INT32_MAX);
  m->seconds = m->totalFrames / reply.fields.number("fps", 25, 1, 240);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m->handle = newHandle();
    m_media[m->handle] = m;
  }
  return m->handle;
}

int32_t Client::setDataCallback(int32_t handle, int kind, HcDataCallback callback, void *user) {
  auto m = media(handle, kind);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  auto lock = m->link.lockCallbacks();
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
  auto lock = m->link.lockCallbacks();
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
  Media *raw = m.get();
  // A live stream that stays silent for the connection time is reported.
  simclient::MediaLink::StallHandler onStall;
  if (kind == Live) onStall = [this, raw] { onLiveStalled(raw); };
  m->link.start([this, raw](const zframe::Header &h, const char *unit,
                            size_t size) { onMediaUnit(raw, h, unit, size); },
                [raw] { raw->finished = true; }, m, onStall, m_waitMs.load());
  return 1;
}

void Client::onLiveStalled(Media *m) {
  sendException(m->login, HCNET_EXCEPTION_STREAM_STALLED, m->handle);
}

void Client::onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size) {
  const bool video = header.kind == zframe::KindVideo;
  // A download file holds the bare video stream.
  const size_t payload = size - sizeof header;
  // A file that stopped taking bytes is told by the download's position.
  if (m->link.file() && video && payload && !m->link.writeFile(unit + sizeof header, payload))
    return;
  if (m->data)
    m->data(m->handle, HCNET_DATA_STREAM, reinterpret_cast<const uint8_t *>(unit),
            static_cast<uint32_t>(size), m->dataUser);
  if (m->voice)
    m->voice(m->handle, HCNET_DATA_STREAM, unit, static_cast<int32_t>(size), m->voiceUser);
  if (video) ++m->frames;
}

int32_t Client::downloadPos(int32_t handle) {
  auto m = media(handle, Download);
  if (!m) {
    setLastError(HCNET_ERR_HANDLE);
    return -1;
  }
  const long long frames = m->frames;
  // Read before the file's fault: once finished, the file's close is known.
  const bool finished = m->finished;
  // A file that could not be written (a write, or its close at the end) is
  // a transfer that failed, and says why.
  if (m->link.writeFault() != 0) {
    setLastError(HCNET_ERR_WRITE_FILE);
    return HCNET_DOWNLOAD_FAILED;
  }
  if (finished) {
    // The device closes the connection after the last frame; earlier means
    // the transfer broke off.
    if (frames >= m->totalFrames) return 100;
    setLastError(HCNET_ERR_RECEIVE);
    return HCNET_DOWNLOAD_FAILED;
  }
  if (m->totalFrames <= 0) return 0;
  return static_cast<int32_t>(std::min<long long>(99, frames * 100 / m->totalFrames));
}

int32_t Client::stopMedia(int32_t handle, int kind) {
  if (simclient::stopEntry(m_mutex, m_media, handle,
                           [kind](const Media &m) { return kind < 0 || m.kind == kind; }))
    return 1;
  setLastError(HCNET_ERR_HANDLE);
  return 0;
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
    case HCNET_PLAY_SLOW:
      // One step from where the playback stands, not a speed of its own.
      if (!m->link.stepSpeed(code == static_cast<int32_t>(HCNET_PLAY_FAST))) {
        setLastError(HCNET_ERR_SEND);
        return 0;
      }
      return 1;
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
  if (!m->link.sendControl(simCode, simValue)) {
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
  if (!m->link.sendTalk(buffer, size)) {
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
