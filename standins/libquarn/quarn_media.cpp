// Media connections of the libquarn stand-in: live streams, playbacks,
// downloads written by the library, and talk. Each runs a reader thread that
// cuts the device's byte stream into framed units and hands them on.
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "quarn_client.h"
#include "simmedia.h"

namespace quarn {

using simwire::Fields;
using simwire::Message;

namespace {
constexpr int32_t kSeekCode = 2;  // playback-control code of the wire protocol
}  // namespace

struct Client::Media {
  int32_t handle = 0;
  int32_t login = 0;
  MediaWant want;  // the callbacks under the link's callback lock
  // A live stream without a data callback: the units since the last key
  // frame, handed to the callback once it is set.
  simclient::KeyFrameHold held;
  simclient::FrameProgress progress;
  int64_t seconds = 0;     // length of the range played
  int64_t rangeStart = 0;  // its first second since 1970 (by time)
  // Sought once: the frames counted no longer tell where the range ends.
  std::atomic<bool> sought{false};
  simclient::MediaLink link;
};

std::shared_ptr<Client::Media> Client::media(int32_t handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_media.find(handle);
  return it == m_media.end() ? nullptr : it->second;
}

int32_t Client::openMedia(int32_t login, const MediaWant &want) {
  std::shared_ptr<Session> s = session(login);
  if (!s) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return 0;
  }
  int wait, receiveWait;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    wait = m_settings.values[0] > 0 ? m_settings.values[0] : 5000;
    receiveWait = m_settings.values[4] > 0 ? m_settings.values[4] : 3000;
  }
  Message reply;
  simclient::Outcome outcome;
  const int fd = s->openChannel(want.type, want.fields, wait, &reply, &outcome);
  if (fd < 0) {
    setLastError(outcome == simclient::Outcome::NoConnection  ? QUARN_ERR_CONNECT
                 : reply.status() == simwire::StatusNoChannel ? QUARN_ERR_CHANNEL
                                                              : QUARN_ERR_DEVICE);
    return 0;
  }
  auto m = std::make_shared<Media>();
  m->login = login;
  m->want = want;
  m->progress.setTotal(reply.fields.number("frames", 0, 0, INT32_MAX));
  const long long fps = reply.fields.number("fps", 0, 1, 1000);
  if (fps > 0) m->seconds = m->progress.total() / fps;
  m->rangeStart = want.fields.number("start", 0, 0, INT32_MAX);
  FILE *file = nullptr;
  if (want.kind == Download) {
    file = std::fopen(want.targetPath.c_str(), "wb");
    if (!file) {
      setLastError(QUARN_ERR_ARGUMENT);
      simwire::closeSocket(fd);
      return 0;
    }
  }
  m->link.adopt(fd, file);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m->handle = m_nextHandle++;
    m_media[m->handle] = m;
  }
  // The reader starts once the handle is known, so callbacks carry it.
  Media *raw = m.get();
  // A live stream that goes silent for the receive wait is reported.
  simclient::MediaLink::StallHandler onStall;
  if (want.kind == Live)
    onStall = [this, raw] { reportState(raw->login, QUARN_STATE_STREAM_STALLED, raw->handle); };
  m->link.start([this, raw](const zframe::Header &h, const char *unit,
                            size_t size) { onMediaUnit(raw, h, unit, size); },
                [this, raw] { onMediaEnd(raw); }, m, onStall, receiveWait);
  return m->handle;
}

void Client::onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size) {
  if (m->want.kind == Live) {
    if (!m->want.data) {
      m->held.keep(header, unit, size);
      return;
    }
    // What came before the callback was set goes first, in order.
    m->held.handOver(
        [this, m](const zframe::Header &h, const char *u, size_t n) { onMediaUnit(m, h, u, n); });
  }
  const int32_t type = header.kind == zframe::KindVideo ? QUARN_DATA_VIDEO : QUARN_DATA_AUDIO;
  const int percent = m->progress.count(header);
  const int32_t bytes = static_cast<int32_t>(size);
  // A download whose file cannot be written counts no further and has no
  // end: it fails as a transfer that stopped.
  if (m->link.file() && !m->link.writeFile(unit, size)) return;
  if (m->link.writeFault() != 0) return;
  if (m->want.data) m->want.data(m->handle, type, unit, bytes, m->want.dataUser);
  if (m->want.talk) m->want.talk(m->handle, type, unit, bytes, m->want.talkUser);
  if (m->want.pos && percent >= 0) m->want.pos(m->handle, 100, percent, m->want.posUser);
}

void Client::onMediaEnd(Media *m) {
  // A connection the device broke off before the range's last frame is no
  // end: a download cut short must not read as complete.
  if (m->link.writeFault() != 0) return;
  const simclient::FrameProgress &p = m->progress;
  if (!m->sought && p.total() > 0 && p.frames() < p.total()) return;
  if (m->want.end)
    m->want.end(m->handle, 1, static_cast<int32_t>(m->progress.frames()), m->want.endUser);
}

int32_t Client::setDataCallback(int32_t handle, QuarnDataCallback callback, void *user) {
  std::shared_ptr<Media> m = media(handle);
  if (!m) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  auto lock = m->link.lockCallbacks();
  m->want.data = callback;
  m->want.dataUser = user;
  if (!callback) m->held.clear();
  return 1;
}

int32_t Client::stopMedia(int32_t handle, MediaKind kind, bool anyKind) {
  // Stopping with another kind's call (a live handle given to the playback
  // stop) is refused; the library's clean-up stops everything.
  if (simclient::stopEntry(m_mutex, m_media, handle,
                           [&](const Media &m) { return anyKind || m.want.kind == kind; }))
    return 1;
  setLastError(QUARN_ERR_ARGUMENT);
  return 0;
}

int32_t Client::playControl(int32_t handle, int32_t code, int32_t value) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->want.kind == Live || m->want.kind == Talk) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  if (code == kSeekCode) m->sought = true;
  return m->link.sendControl(code, value) ? 1 : 0;
}

int32_t Client::seek(int32_t handle, int32_t timePosition, int32_t filePosition) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->want.kind == Live || m->want.kind == Talk) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  if (timePosition >= 0)
    return playControl(
        handle, 2,
        static_cast<int32_t>(simclient::secondOfRange(timePosition, m->rangeStart, m->seconds)));
  // By file: the position is in KB, like the file record's size; its share
  // of the file is the share of the file's time.
  if (filePosition < 0 || m->want.fileKb <= 0) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  return playControl(
      handle, 2,
      static_cast<int32_t>(simclient::shareOfSeconds(filePosition, m->want.fileKb, m->seconds)));
}

int32_t Client::changeSpeed(int32_t handle, int step) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->want.kind == Live || m->want.kind == Talk) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  return m->link.stepSpeed(step > 0) ? 1 : 0;
}

int32_t Client::sendTalk(int32_t handle, const char *buffer, int32_t size) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->want.kind != Talk || !buffer || size <= 0 ||
      static_cast<uint32_t>(size) > zframe::kMaxPayloadBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  return m->link.sendTalk(buffer, static_cast<uint32_t>(size)) ? size : 0;
}

}  // namespace quarn
