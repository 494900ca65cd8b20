// Exports of record query, playback and download. The engine's data and
// position callbacks go to Vendril unchanged; Vendril calls them on its own
// threads with its play or download handle.
#include <type_traits>

#include "kvarapi.h"
#include "recordpage.h"
#include "sdkvendrilconnect.h"

using netbridge::SDKVendrilConnect;

namespace {

// Exports that drop the result still make this call first, because it creates the adapter object
// when there is none yet.
SDKVendrilConnect *adapter() { return SDKVendrilConnect::Instance(); }

// Commands for Vendril_PlayControl. Seek, faster and slower use its third argument for a position
// or a level; pause and resume send 0 there.
enum PlayControl : int32_t {
  kPlayPause = 0,
  kPlayResume = 1,
  kPlaySeek = 2,
  kPlayFaster = 3,
  kPlaySlower = 4,
};

// The engine's callback shapes are Vendril's.
static_assert(std::is_same<VendrilDataCallback, StreamDataCallback>::value, "data callbacks");
static_assert(std::is_same<VendrilPosCallback, DownloadPosCallback>::value, "position callbacks");
// Vendril reports to the engine's callback itself, its file's failure too.
static_assert(VENDRIL_POS_WRITE_FAILED == kDownloadWriteFailedMarker, "a file not written");
static_assert(std::is_same<VendrilTalkCallback, TalkDataCallback>::value, "talk callbacks");
// Returning the callback without a cast compiles only while both types are identical, so a changed
// signature stops the build instead of going wrong in a running call.
VendrilDataCallback AsVendrilData(StreamDataCallback callback) { return callback; }

}  // namespace

extern "C" {

int32_t Kvar_QueryRecrodFile(RecordQueryCond *cond, RecordQueryCallback callback, void *user) {
  return adapter()->QueryRecordFile(cond, callback, user);
}

// The vendor entry is rebuilt from the engine's record, so the channel argument plays no part. One
// user pointer serves both callbacks.
int32_t Kvar_PlaybackByRecordFile(int32_t login, int32_t /*channel*/, RecordFileInfo *file,
                                  DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                                  void *user) {
  adapter();
  if (!file) return 0;
  const VendrilRecordEntry entry = netbridge::MakeVendorEntry(*file);
  const int32_t h =
      Vendril_PlayByFile(login, &entry, posCallback, AsVendrilData(dataCallback), user);
  // The noted kind lets Kvar_SeekPlayBack tell later which form of position fits this handle. A
  // failed start needs no check here, since a 0 handle is not noted.
  adapter()->NotePlayback(h, adaptercommon::PlaybackKind::ByFile);
  return h;
}

// No kind is noted for a download handle, because the kinds are looked up only for a seek in a
// playback.
int32_t Kvar_DownLoadByRecordFile(int32_t login, int32_t /*channel*/, RecordFileInfo *file,
                                  const char *targetFile, DownloadPosCallback posCallback,
                                  void *user) {
  adapter();
  if (!file || !targetFile) return 0;
  const VendrilRecordEntry entry = netbridge::MakeVendorEntry(*file);
  return Vendril_DownloadByFile(login, &entry, targetFile, posCallback, user);
}

int32_t Kvar_PlaybackByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                            DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                            void *user, int32_t /*value*/, int32_t reserved) {
  adapter();
  // The reserved argument travels as the condition's value, and the record type stays 0.
  const VendrilTimeCond c = netbridge::MakeTimeCond(channel, 0, reserved, startTime, endTime);
  const int32_t h =
      Vendril_PlayByTime(login, &c, AsVendrilData(dataCallback), user, posCallback, user);
  adapter()->NotePlayback(h, adaptercommon::PlaybackKind::ByTime);
  return h;
}

int32_t KVAR_DownLoadByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                            int32_t recordType, const char *targetFile, bool flag,
                            DownloadPosCallback posCallback, void *user, int32_t reserved) {
  adapter();
  if (!targetFile) return 0;
  // Unlike playback by time, this fills in the record type and leaves the condition's value at 0;
  // the reserved argument goes to Vendril as the call's last one.
  const VendrilTimeCond c = netbridge::MakeTimeCond(channel, recordType, 0, startTime, endTime);
  return Vendril_DownloadByTime(login, &c, targetFile, flag ? 1 : 0, posCallback, user, reserved);
}

bool Kvar_PausePlayback(int32_t playHandle, int32_t, int32_t, bool pause) {
  adapter();
  return Vendril_PlayControl(playHandle, pause ? kPlayPause : kPlayResume, 0) != 0;
}

// Mode 1 plays faster and any other mode slower. The level goes through unchanged: mode 2 with
// level 3 sends kPlaySlower with 3.
bool Kvar_PlaybackControl(int32_t playHandle, int32_t mode, int32_t level, int32_t, int32_t) {
  adapter();
  return Vendril_PlayControl(playHandle, mode == 1 ? kPlayFaster : kPlaySlower, level) != 0;
}

bool Kvar_SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition, int32_t,
                       int32_t) {
  int32_t position = 0;
  // The kind noted at the start decides how the two positions are used. When they do not suit it,
  // the seek fails without a call to Vendril.
  if (!adaptercommon::SeekPosition(adapter()->PlaybackKindOf(playHandle), timePosition,
                                   filePosition, &position))
    return false;
  return Vendril_PlayControl(playHandle, kPlaySeek, position) != 0;
}

bool Kvar_StopPlayback(int32_t playHandle, int32_t, int32_t) {
  // The note goes before the stop: were it erased afterwards, a new playback given the same handle
  // in between could lose its own note.
  adapter()->ForgetPlayback(playHandle);
  return Vendril_StopPlayback(playHandle) != 0;
}

bool Kvar_StopDownLoad(int32_t downloadHandle, int32_t, int32_t) {
  adapter();
  return Vendril_StopDownload(downloadHandle) != 0;
}

}  // extern "C"
