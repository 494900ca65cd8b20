// Playback, download and talk of the Vendril stand-in: each runs on a
// connection of its own with one reader thread.
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vendril_client.h"
#include "zframe.h"

namespace vendril {

using simwire::Fields;
using simwire::Message;

namespace {
constexpr int32_t kMaxTalkBlock = 64 * 1024;
}  // namespace

struct Client::Media {
  enum Kind { Playback = 0, Download = 1, Talk = 2 };
  int kind = Playback;
  int32_t handle = 0;
  int fd = -1;
  std::thread reader;
  std::mutex writeMutex;
  std::mutex callbackMutex;  // held while a callback runs
  bool stopped = false;      // under callbackMutex
  VendrilDataCallback data = nullptr;
  void *dataUser = nullptr;
  VendrilPosCallback pos = nullptr;
  void *posUser = nullptr;
  VendrilTalkCallback talk = nullptr;
  void *talkUser = nullptr;
  FILE *file = nullptr;
  long long totalFrames = 0;
  uint32_t sequence = 0;
};

int Client::openChannel(int32_t login, uint16_t type, Fields fields, int waitMs, Message *reply) {
  std::string address, token;
  uint16_t port = 0;
  if (!sessionEndpoint(login, &address, &port, &token)) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return -1;
  }
  const int wait = effectiveWait(waitMs);
  const int fd = simwire::tcpConnect(address, port, wait);
  if (fd < 0) {
    setLastError(VENDRIL_ERR_CONNECT);
    return -1;
  }
  fields.set("session", token);
  if (!simwire::sendMessage(fd, type, 1, fields) || !simwire::readMessage(fd, reply, wait)) {
    simwire::closeSocket(fd);
    setLastError(VENDRIL_ERR_TIMEOUT);
    return -1;
  }
  if (reply->status() != simwire::StatusOk) {
    simwire::closeSocket(fd);
    setLastError(reply->status() == simwire::StatusNoChannel     ? VENDRIL_ERR_NO_CHANNEL
                 : reply->status() == simwire::StatusUnsupported ? VENDRIL_ERR_UNSUPPORTED
                                                                 : VENDRIL_ERR_PROTOCOL);
    return -1;
  }
  return fd;
}

int32_t Client::startPlayback(int32_t login, const Fields &range, VendrilDataCallback data,
                              void *dataUser, VendrilPosCallback pos, void *posUser,
                              const char *targetPath) {
  FILE *file = nullptr;
  if (targetPath) {
    file = std::fopen(targetPath, "wb");
    if (!file) {
      setLastError(VENDRIL_ERR_ARGUMENT);
      return 0;
    }
  }
  Fields f = range;
  if (file) f.set("fast", 1);
  Message reply;
  const int fd = openChannel(login, simwire::MsgPlaybackOpen, f, 0, &reply);
  if (fd < 0) {
    if (file) std::fclose(file);
    return 0;
  }
  auto media = std::make_shared<Media>();
  media->kind = file ? Media::Download : Media::Playback;
  media->fd = fd;
  media->data = data;
  media->dataUser = dataUser;
  media->pos = pos;
  media->posUser = posUser;
  media->file = file;
  media->totalFrames = reply.fields.number("frames", 0, 0, INT32_MAX);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = m_nextHandle++;
    m_media[media->handle] = media;
  }
  media->reader = std::thread([this, media] { readMedia(media); });
  return media->handle;
}

int32_t Client::startTalk(int32_t login, VendrilTalkCallback callback, void *user) {
  Message reply;
  const int fd = openChannel(login, simwire::MsgTalkOpen, Fields(), 0, &reply);
  if (fd < 0) return 0;
  auto media = std::make_shared<Media>();
  media->kind = Media::Talk;
  media->fd = fd;
  media->talk = callback;
  media->talkUser = user;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = m_nextHandle++;
    m_media[media->handle] = media;
  }
  media->reader = std::thread([this, media] { readMedia(media); });
  return media->handle;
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
          frame.header.kind == zframe::KindVideo ? VENDRIL_DATA_VIDEO : VENDRIL_DATA_AUDIO;
      if (frame.header.kind == zframe::KindVideo) ++frames;
      int percent = -1;
      if (m->totalFrames > 0 && m->kind != Media::Talk)
        percent = static_cast<int>(std::min<long long>(100, frames * 100 / m->totalFrames));
      std::lock_guard<std::mutex> lock(m->callbackMutex);
      if (m->stopped) return;
      if (m->file) std::fwrite(unit.data(), 1, unit.size(), m->file);
      if (m->data)
        m->data(m->handle, type, unit.data(), static_cast<int32_t>(unit.size()), m->dataUser);
      if (m->talk)
        m->talk(m->handle, type, unit.data(), static_cast<int32_t>(unit.size()), m->talkUser);
      if (m->pos && percent >= 0 && percent != lastPercent) {
        lastPercent = percent;
        m->pos(m->handle, 100, percent, m->posUser);
      }
    }
  }
  std::lock_guard<std::mutex> lock(m->callbackMutex);
  if (m->file) std::fflush(m->file);
}

int32_t Client::stopMedia(int32_t handle, int kind) {
  std::shared_ptr<Media> m;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it == m_media.end() || it->second->kind != kind) {
      setLastError(VENDRIL_ERR_BAD_HANDLE);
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
  if (m->reader.joinable()) m->reader.join();
  simwire::closeSocket(m->fd);
  if (m->file) std::fclose(m->file);
  return 1;
}

void Client::stopAllMedia() {
  std::vector<std::pair<int32_t, int>> all;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &m : m_media) all.emplace_back(m.first, m.second->kind);
  }
  for (auto &m : all) stopMedia(m.first, m.second);
}

int32_t Client::playControl(int32_t handle, int32_t code, int32_t value) {
  std::shared_ptr<Media> m;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it != m_media.end() && it->second->kind == Media::Playback) m = it->second;
  }
  if (!m) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  if (code < 0 || code > 4 || value < 0) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  Fields f;
  f.set("code", code);
  f.set("value", value);
  std::lock_guard<std::mutex> lock(m->writeMutex);
  if (!simwire::sendMessage(m->fd, simwire::MsgPlaybackControl, 0, f)) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  return 1;
}

int32_t Client::sendTalk(int32_t handle, const char *buffer, int32_t size) {
  std::shared_ptr<Media> m;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_media.find(handle);
    if (it != m_media.end() && it->second->kind == Media::Talk) m = it->second;
  }
  if (!m) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  if (!buffer || size <= 0 || size > kMaxTalkBlock) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  zframe::Header h =
      zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A, static_cast<uint32_t>(size));
  h.sampleRate = 8000;
  std::vector<uint8_t> out;
  std::lock_guard<std::mutex> lock(m->writeMutex);
  h.sequence = m->sequence++;
  zframe::append(out, h, reinterpret_cast<const uint8_t *>(buffer));
  if (!simwire::sendAll(m->fd, out.data(), out.size())) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  return 1;
}

}  // namespace vendril
