// Exports of PTZ, talk, search, small operations, record query, playback,
// download and configuration. They are exported so that the engine finds
// every name; until their translation to Vendril lands they report failure.
#include "kvarapi.h"
#include "sdkvendrilconnect.h"

namespace {
// Each export below calls this before it answers, so even a refused request creates the adapter
// object if it is the first one.
netbridge::SDKVendrilConnect *adapter() { return netbridge::SDKVendrilConnect::Instance(); }
}  // namespace

extern "C" {

// 0 is the answer for no talk handle; the callback is neither kept nor called.
int32_t Kvar_StartTalk(int32_t, TalkAudioFormat *, TalkDataCallback, void *) {
  adapter();
  return 0;
}

bool Kvar_StopTalk(int32_t, int32_t) {
  adapter();
  return false;
}

int32_t Kvar_SendTalkData(int32_t, const char *, int32_t) {
  adapter();
  return 0;
}

// The caller's buffer is left as it was, so its content means nothing after the false result.
bool Kvar_GetDevConfig(int32_t, int32_t, int32_t, int32_t, void *, int32_t, int32_t, bool) {
  adapter();
  return false;
}

// Nothing is sent to the device, and the settings in the buffer are not looked at.
bool Kvar_SetDevConfig(int32_t, int32_t, int32_t, void *, int32_t, bool) {
  adapter();
  return false;
}

bool Kvar_MakeKeyFrame(int32_t, int32_t, int32_t) {
  adapter();
  return false;
}

bool Kvar_SendPtzCtrl(int32_t, int32_t, int32_t, PtzParam *, void *, int32_t, int32_t) {
  adapter();
  return false;
}

// -1 tells the engine that no query was started; no callback follows.
int32_t Kvar_QueryRecrodFile(RecordQueryCond *, RecordQueryCallback, void *) {
  adapter();
  return -1;
}

// 0 means that no playback exists, so neither callback will run and there is no handle to stop.
int32_t Kvar_PlaybackByRecordFile(int32_t, int32_t, RecordFileInfo *, DownloadPosCallback,
                                  StreamDataCallback, void *) {
  adapter();
  return 0;
}

// The target file is not created or touched.
int32_t Kvar_DownLoadByRecordFile(int32_t, int32_t, RecordFileInfo *, const char *,
                                  DownloadPosCallback, void *) {
  adapter();
  return 0;
}

int32_t Kvar_PlaybackByTime(int32_t, int32_t, int32_t, int32_t, DownloadPosCallback,
                            StreamDataCallback, void *, int32_t, int32_t) {
  adapter();
  return 0;
}

bool Kvar_PlaybackControl(int32_t, int32_t, int32_t, int32_t, int32_t) {
  adapter();
  return false;
}

bool Kvar_PausePlayback(int32_t, int32_t, int32_t, bool) {
  adapter();
  return false;
}

bool Kvar_StopPlayback(int32_t, int32_t, int32_t) {
  adapter();
  return false;
}

bool Kvar_StopDownLoad(int32_t, int32_t, int32_t) {
  adapter();
  return false;
}

bool Kvar_SeekPlayBack(int32_t, int32_t, int32_t, int32_t, int32_t) {
  adapter();
  return false;
}

// The count is cleared, when there is one, so that a caller looping over it without checking the
// result visits no entry. The device array itself is not written.
bool Kvar_SearchDevice(SearchDeviceInfo *, int32_t *count, int32_t) {
  adapter();
  if (count) *count = 0;
  return false;
}

// For this export 0 is the failure and not the success: a clock that was set is reported as 1.
int32_t Kvar_SynDeviceTime(int32_t) {
  adapter();
  return 0;
}

bool Kvar_IoControl(int32_t, int32_t, int32_t *, int32_t) {
  adapter();
  return false;
}

bool KVAR_MouseClick(int32_t, ClickPoint *) {
  adapter();
  return false;
}

bool KVAR_AudioEnableSend(int32_t, bool) {
  adapter();
  return false;
}

// As with the download by record, no file appears and the position callback gets no report, not
// even of a failure.
int32_t KVAR_DownLoadByTime(int32_t, int32_t, int32_t, int32_t, int32_t, const char *, bool,
                            DownloadPosCallback, void *, int32_t) {
  adapter();
  return 0;
}

int32_t KVAR_SetConfigOverNet(int32_t, int32_t, void *, int32_t, int32_t) {
  adapter();
  return 0;
}

}  // extern "C"
