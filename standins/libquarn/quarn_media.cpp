// Media connections of the libquarn stand-in: live streams, playbacks,
// downloads written by the library, and talk. Each runs a reader thread that
// cuts the device's byte stream into framed units and hands them on.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "quarn_client.h"
#include "zframe.h"

namespace quarn {

using simwire::Fields;
using simwire::Message;

struct Client::Media {
  int32_t handle = 0;
  MediaKind kind = Live;
  int fd = -1;
  std::mutex callbackMutex;  // held while a callback runs; stopping waits for it
  bool stopped = false;
  QuarnDataCallback data = nullptr;
  void *dataUser = nullptr;
  QuarnEndCallback end = nullptr;
  void *endUser = nullptr;
  QuarnPosCallback pos = nullptr;
  void *posUser = nullptr;
  QuarnTalkCallback talk = nullptr;
  void *talkUser = nullptr;
  FILE *file = nullptr;
  long long totalFrames = 0;
  std::mutex sendMutex;
  int speed = 0;  // >0 faster, <0 slower
  uint32_t talkSequence = 0;
  std::thread reader;
};

std::shared_ptr<Client::Media> Client::media(int32_t handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_media.find(handle);
  return it == m_media.end() ? nullptr : it->second;
}

int32_t Client::openMedia(int32_t login, const MediaSpec &spec) {
  std::shared_ptr<Session> s = session(login);
  if (!s) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return 0;
  }
  int wait;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    wait = m_settings.values[0] > 0 ? m_settings.values[0] : 5000;
  }
  const int fd = simwire::tcpConnect(s->address, s->port, wait);
  if (fd < 0) {
    setLastError(QUARN_ERR_CONNECT);
    return 0;
  }
  Fields f = spec.fields;
  f.set("session", s->token);
  Message reply;
  if (!simwire::sendMessage(fd, spec.type, 1, f) || !simwire::readMessage(fd, &reply, wait) ||
      reply.status() != simwire::StatusOk) {
    setLastError(reply.status() == simwire::StatusNoChannel ? QUARN_ERR_CHANNEL : QUARN_ERR_DEVICE);
    simwire::closeSocket(fd);
    return 0;
  }
  auto m = std::make_shared<Media>();
  m->kind = spec.kind;
  m->fd = fd;
  m->data = spec.data;
  m->dataUser = spec.dataUser;
  m->end = spec.end;
  m->endUser = spec.endUser;
  m->pos = spec.pos;
  m->posUser = spec.posUser;
  m->talk = spec.talk;
  m->talkUser = spec.talkUser;
  m->totalFrames = reply.fields.number("frames", 0, 0, INT32_MAX);
  if (spec.kind == Download) {
    m->file = std::fopen(spec.targetPath.c_str(), "wb");
    if (!m->file) {
      setLastError(QUARN_ERR_ARGUMENT);
      simwire::closeSocket(fd);
      return 0;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m->handle = m_nextHandle++;
    m_media[m->handle] = m;
  }
  // The reader starts once the handle is known, so callbacks carry it.
  std::lock_guard<std::mutex> hold(m->callbackMutex);
  m->reader = std::thread([this, m] { readMedia(m); });
  return m->handle;
}

void Client::readMedia(std::shared_ptr<Media> m) {
  zframe::Parser parser;
  zframe::Parser::Frame frame;
  std::vector<char> unit;
  std::vector<uint8_t> chunk(64 * 1024);
  long long frames = 0;
  int lastPercent = -1;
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
      const int32_t type =
          frame.header.kind == zframe::KindVideo ? QUARN_DATA_VIDEO : QUARN_DATA_AUDIO;
      if (frame.header.kind == zframe::KindVideo) ++frames;
      std::lock_guard<std::mutex> lock(m->callbackMutex);
      if (m->stopped) return;
      const int32_t size = static_cast<int32_t>(unit.size());
      if (m->file) std::fwrite(unit.data(), 1, unit.size(), m->file);
      if (m->data) m->data(m->handle, type, unit.data(), size, m->dataUser);
      if (m->talk) m->talk(m->handle, type, unit.data(), size, m->talkUser);
      if (m->pos && m->totalFrames > 0) {
        const int percent =
            static_cast<int>(std::min<long long>(100, frames * 100 / m->totalFrames));
        if (percent != lastPercent) m->pos(m->handle, 100, percent, m->posUser);
        lastPercent = percent;
      }
    }
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  if (m->stopped) return;
  if (m->file) std::fflush(m->file);
  if (m->end) m->end(m->handle, 1, static_cast<int32_t>(frames), m->endUser);
}

int32_t Client::setDataCallback(int32_t handle, QuarnDataCallback callback, void *user) {
  std::shared_ptr<Media> m = media(handle);
  if (!m) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  m->data = callback;
  m->dataUser = user;
  return 1;
}

int32_t Client::stopMedia(int32_t handle, MediaKind kind, bool anyKind) {
  std::shared_ptr<Media> m;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    // Stopping with another kind's call (a live handle given to the playback
    // stop) is refused; the library's clean-up stops everything.
    if (it == m_media.end() || (!anyKind && it->second->kind != kind)) {
      setLastError(QUARN_ERR_ARGUMENT);
      return 0;
    }
    m = it->second;
    m_media.erase(it);
  }
  {
    std::lock_guard<std::mutex> lock(m->callbackMutex);
    m->stopped = true;
  }
  simwire::shutdownSocket(m->fd);
  if (m->reader.joinable() && m->reader.get_id() != std::this_thread::get_id())
    m->reader.join();
  else if (m->reader.joinable())
    m->reader.detach();
  simwire::closeSocket(m->fd);
  if (m->file) std::fclose(m->file);
  return 1;
}

int32_t Client::playControl(int32_t handle, int32_t code, int32_t value) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->kind == Live || m->kind == Talk) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("code", code);
  f.set("value", value);
  std::lock_guard<std::mutex> lock(m->sendMutex);
  return simwire::sendMessage(m->fd, simwire::MsgPlaybackControl, 0, f) ? 1 : 0;
}

int32_t Client::changeSpeed(int32_t handle, int step) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->kind == Live || m->kind == Talk) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  int speed;
  {
    std::lock_guard<std::mutex> lock(m->sendMutex);
    m->speed = std::max(-4, std::min(4, m->speed + step));
    speed = m->speed;
  }
  return speed >= 0 ? playControl(handle, 3, speed) : playControl(handle, 4, -speed);
}

int32_t Client::sendTalk(int32_t handle, const char *buffer, int32_t size) {
  std::shared_ptr<Media> m = media(handle);
  if (!m || m->kind != Talk || !buffer || size <= 0 ||
      static_cast<uint32_t>(size) > zframe::kMaxPayloadBytes) {
    setLastError(QUARN_ERR_ARGUMENT);
    return 0;
  }
  std::vector<uint8_t> out;
  std::lock_guard<std::mutex> lock(m->sendMutex);
  zframe::Header h =
      zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A, static_cast<uint32_t>(size));
  h.sequence = m->talkSequence++;
  h.sampleRate = 8000;
  zframe::append(out, h, reinterpret_cast<const uint8_t *>(buffer));
  return simwire::sendAll(m->fd, out.data(), out.size()) ? size : 0;
}

}  // namespace quarn
