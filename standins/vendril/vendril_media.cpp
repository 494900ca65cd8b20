// Playback, download and talk of the Vendril stand-in: each runs on a
// connection of its own with one reader thread.
#include <cstdio>
#include <cstring>

#include "vendril_client.h"
#include "zframe.h"

namespace vendril {

using simwire::Fields;
using simwire::Message;

namespace {
constexpr int32_t kMaxTalkBlock = 64 * 1024;
// The one control code whose value is a position; playControl converts that value to a second of
// the range before sending it.
constexpr int32_t kSeek = 2;
}  // namespace

// One playback, download or talk connection, kept in m_media under its handle. The kind decides
// which callbacks are filled in, and both media() and stopMedia compare it, so a handle of one
// kind is refused by the calls of another.
struct Client::Media {
  enum Kind { Playback = 0, Download = 1, Talk = 2 };
  int kind = Playback;
  int32_t handle = 0;
  // Under the link's callback lock.
  VendrilDataCallback data = nullptr;
  void *dataUser = nullptr;
  VendrilPosCallback pos = nullptr;
  void *posUser = nullptr;
  VendrilTalkCallback talk = nullptr;
  void *talkUser = nullptr;
  simclient::FrameProgress progress;
  bool unwrittenTold = false;  // a download's write failure was reported
  int64_t fileBytes = 0;   // played by file: the record file's size
  int64_t rangeStart = 0;  // played by time: the range's first second since 1970
  int64_t seconds = 0;     // length of the range played
  // Declared last so that it is destroyed first: its handlers use the callbacks and counters
  // above, which must still exist until the link is gone.
  simclient::MediaLink link;
};

// The local shared pointer keeps the session object alive for the whole exchange, even if its
// table entry goes meanwhile. The reply's status is consulted only when the outcome is neither a
// missing connection nor a missing reply.
int Client::openChannel(int32_t login, uint16_t type, const Fields &fields, int waitMs,
                        Message *reply) {
  auto s = session(login);
  if (!s) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return -1;
  }
  simclient::Outcome outcome;
  const int fd = s->wire.openChannel(type, fields, effectiveWait(waitMs), reply, &outcome);
  if (fd >= 0) return fd;
  if (outcome == simclient::Outcome::NoConnection)
    setLastError(VENDRIL_ERR_CONNECT);
  else if (outcome == simclient::Outcome::NoReply)
    setLastError(VENDRIL_ERR_TIMEOUT);
  else
    setLastError(reply->status() == simwire::StatusNoChannel     ? VENDRIL_ERR_NO_CHANNEL
                 : reply->status() == simwire::StatusUnsupported ? VENDRIL_ERR_UNSUPPORTED
                                                                 : VENDRIL_ERR_PROTOCOL);
  return -1;
}

int32_t Client::startPlayback(int32_t login, const Fields &range, VendrilDataCallback data,
                              void *dataUser, VendrilPosCallback pos, void *posUser,
                              const char *targetPath, int64_t fileBytes) {
  FILE *file = nullptr;
  if (targetPath) {
    // Opened before the device is contacted, so a path that cannot be written fails without using
    // a connection. 0 is the failure result, as handles count up from 1.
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
    // Until the link adopts it, the file belongs to this function, so a failed open has to close
    // it here.
    if (file) std::fclose(file);
    return 0;
  }
  auto media = std::make_shared<Media>();
  media->kind = file ? Media::Download : Media::Playback;
  media->link.adopt(fd, file);
  media->data = data;
  media->dataUser = dataUser;
  media->pos = pos;
  media->posUser = posUser;
  media->progress.setTotal(reply.fields.number("frames", 0, 0, INT32_MAX));
  const long long fps = reply.fields.number("fps", 0, 1, 1000);
  // Whole seconds, rounded down: 760 frames at 25 per second give 30. Without a usable rate the
  // length stays 0.
  if (fps > 0) media->seconds = media->progress.total() / fps;
  media->fileBytes = fileBytes > 0 ? fileBytes : 0;
  media->rangeStart = range.number("start", 0, 0, INT32_MAX);
  return startMedia(media);
}

int32_t Client::startTalk(int32_t login, VendrilTalkCallback callback, void *user) {
  Message reply;
  const int fd = openChannel(login, simwire::MsgTalkOpen, Fields(), 0, &reply);
  if (fd < 0) return 0;
  auto media = std::make_shared<Media>();
  media->kind = Media::Talk;
  media->link.adopt(fd);
  media->talk = callback;
  media->talkUser = user;
  return startMedia(media);
}

// The handle is assigned and the entry stored before the link starts, because the first unit may
// arrive at once and its callback passes the handle on, which must already be found by playControl
// or sendTalk. The lock is released before the start.
int32_t Client::startMedia(std::shared_ptr<Media> media) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    media->handle = m_nextHandle++;
    m_media[media->handle] = media;
  }
  Media *m = media.get();
  simclient::MediaLink::EndHandler onEnd;
  // The handlers capture a plain pointer: a shared one, kept inside the link that the media itself
  // owns, would make the media keep itself alive.
  if (m->kind == Media::Download) onEnd = [this, m] { onDownloadEnd(m); };
  m->link.start([this, m](const zframe::Header &h, const char *unit,
                          size_t size) { onMediaUnit(m, h, unit, size); },
                onEnd, media);
  return m->handle;
}

// Counts the frame, writes it to the file if there is one, then calls the callbacks that are set.
// A percentage of -1 means no position is reported, which is the case for talk.
void Client::onMediaUnit(Media *m, const zframe::Header &header, const char *unit, size_t size) {
  const int32_t type = header.kind == zframe::KindVideo ? VENDRIL_DATA_VIDEO : VENDRIL_DATA_AUDIO;
  int percent = m->kind != Media::Talk ? m->progress.count(header) : -1;
  // A download is complete once its file closed, at its end.
  if (m->kind == Media::Download && percent >= 100) percent = -1;
  // A download whose file cannot be written counts no further, and says so.
  if (m->link.file() && !m->link.writeFile(unit, size)) {
    tellUnwritten(m);
    return;
  }
  // After a write fault neither data nor position is reported, even when the link no longer has a
  // file.
  if (m->link.writeFault() != 0) return;
  if (m->data) m->data(m->handle, type, unit, static_cast<int32_t>(size), m->dataUser);
  if (m->talk) m->talk(m->handle, type, unit, static_cast<int32_t>(size), m->talkUser);
  if (m->pos && percent >= 0) m->pos(m->handle, 100, percent, m->posUser);
}

void Client::onDownloadEnd(Media *m) {
  // The fault is tested before the frame count, because onMediaUnit counts a frame before writing
  // it: the count can be full although the last write failed.
  if (m->link.writeFault() != 0) {
    tellUnwritten(m);
    return;
  }
  // A connection the device broke off before the last frame is no end.
  const simclient::FrameProgress &p = m->progress;
  // With 749 of 750 frames, or with no total announced, nothing is reported.
  if (p.total() <= 0 || p.frames() < p.total()) return;
  if (m->pos) m->pos(m->handle, 100, 100, m->posUser);
}

// Reached from both the unit handler and the end handler, so the flag keeps the report to one. It
// is set before the callback runs.
void Client::tellUnwritten(Media *m) {
  if (m->unwrittenTold || !m->pos) return;
  m->unwrittenTold = true;
  m->pos(m->handle, 100, VENDRIL_POS_WRITE_FAILED, m->posUser);
}

int32_t Client::stopMedia(int32_t handle, int kind) {
  if (simclient::stopEntry(m_mutex, m_media, handle,
                           [kind](const Media &m) { return m.kind == kind; }))
    return 1;
  setLastError(VENDRIL_ERR_BAD_HANDLE);
  return 0;
}

// Handles are gathered under the lock and stopped after it is released: stopEntry is given the
// same non-recursive mutex, and removing entries during the loop would upset the iteration. An
// entry stopped by another thread in between just fails its lookup.
void Client::stopAllMedia() {
  std::vector<std::pair<int32_t, int>> all;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &m : m_media) all.emplace_back(m.first, m.second->kind);
  }
  for (auto &m : all) stopMedia(m.first, m.second);
}

// Gives null for an unknown handle or one of another kind. The shared pointer lets the caller go
// on using the media after the lock is released, even if the entry is removed.
std::shared_ptr<Client::Media> Client::media(int32_t handle, int kind) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_media.find(handle);
  return it != m_media.end() && it->second->kind == kind ? it->second : nullptr;
}

int32_t Client::playControl(int32_t handle, int32_t code, int32_t value) {
  auto m = media(handle, Media::Playback);
  if (!m) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  if (code < 0 || code > 4 || value < 0) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  // The device seeks to a second of the range; a file is sought by byte,
  // whose share of the file is the share of its time.
  if (code == kSeek && m->fileBytes > 0)
    value = static_cast<int32_t>(simclient::shareOfSeconds(value, m->fileBytes, m->seconds));
  else if (code == kSeek)
    value = static_cast<int32_t>(simclient::secondOfRange(value, m->rangeStart, m->seconds));
  // For a seek the value is now a second: byte 250000 of a 1000000 byte file lasting 100 seconds
  // becomes 25. Other codes send the caller's value unchanged.
  if (!m->link.sendControl(code, value)) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  return 1;
}

int32_t Client::sendTalk(int32_t handle, const char *buffer, int32_t size) {
  auto m = media(handle, Media::Talk);
  if (!m) {
    setLastError(VENDRIL_ERR_BAD_HANDLE);
    return 0;
  }
  // A block of 65536 bytes is still accepted, one of 65537 is not. Ruling out sizes below 1 also
  // keeps the cast to unsigned below correct.
  if (!buffer || size <= 0 || size > kMaxTalkBlock) {
    setLastError(VENDRIL_ERR_ARGUMENT);
    return 0;
  }
  if (!m->link.sendTalk(buffer, static_cast<uint32_t>(size))) {
    setLastError(VENDRIL_ERR_CONNECT);
    return 0;
  }
  return 1;
}

}  // namespace vendril
