// The adapter interface of the Modelbridge adapter. Every export fetches the
// one adapter object (creating it on first use) and forwards to it.
#include "kvarapi.h"
#include "sdklibquarnconnect.h"

using modelbridge::SDKLibquarnConnect;

namespace {
// Instance() is asked on every call and the pointer is never kept here, so an export called after
// Kvar_UnInitSDK works on a newly built adapter, on which InitSDK has not yet run.
SDKLibquarnConnect *adapter() { return SDKLibquarnConnect::Instance(); }
}  // namespace

extern "C" {

bool Kvar_InitSDK(int32_t sdkId) { return adapter()->InitSDK(sdkId); }

// Calls the static Destroy() directly: going through adapter() would first create an object when
// none exists, only to tear it down again.
void Kvar_UnInitSDK() { SDKLibquarnConnect::Destroy(); }

// Answers the login handle, or 0 on failure. The login kind is accepted for the interface's sake
// and dropped.
int32_t Kvar_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                         LoginDeviceInfo *info, int32_t *error, int32_t /*loginKind*/) {
  return adapter()->LoginDevice(address, port, user, password, info, error);
}

int32_t Kvar_Logout(int32_t login) { return adapter()->Logout(login); }

// The unnamed fourth argument is dropped. The answer is the live handle that Kvar_StopRealPlay
// takes back, or 0 when no stream was started.
int32_t Kvar_StartRealPlay(int32_t login, int32_t channel, int32_t streamType, int32_t,
                           StreamDataCallback callback, void *user, int32_t *error) {
  return adapter()->StartRealPlay(login, channel, streamType, callback, user, error);
}

// The interface wants an int here where the adapter answers a bool, hence the explicit 1 or 0.
int32_t Kvar_StopRealPlay(int32_t liveHandle, int32_t, int32_t) {
  return adapter()->StopRealPlay(liveHandle) ? 1 : 0;
}

// A null format is answered with 0 by the adapter, since the talk parameters are taken from it.
int32_t Kvar_StartTalk(int32_t login, TalkAudioFormat *format, TalkDataCallback callback,
                       void *user) {
  return adapter()->StartTalk(login, format, callback, user);
}

bool Kvar_StopTalk(int32_t talkHandle, int32_t) { return adapter()->StopTalk(talkHandle); }

int32_t Kvar_SendTalkData(int32_t talkHandle, const char *buffer, int32_t size) {
  return adapter()->SendTalkData(talkHandle, buffer, size);
}

// The buffer size comes before the buffer here, while Kvar_SetDevConfig has the buffer first; keep
// the two orders apart when editing the forwards.
bool Kvar_GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                       int32_t waitMs, int32_t, bool) {
  return adapter()->GetDevConfig(login, code, channel, size, buffer, waitMs);
}

bool Kvar_SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                       int32_t sizeOrFlag, bool) {
  return adapter()->SetDevConfig(login, code, channel, buffer, sizeOrFlag);
}

bool Kvar_MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType) {
  return adapter()->MakeKeyFrame(login, channel, streamType);
}

// param must not be null, or the adapter answers false. With flag 1, result is the record that a
// read fills or a write sends.
bool Kvar_SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                      void *result, int32_t flag, int32_t) {
  return adapter()->SendPtzCtrl(login, channel, command, param, result, flag);
}

int32_t Kvar_QueryRecrodFile(RecordQueryCond *cond, RecordQueryCallback callback, void *user) {
  return adapter()->QueryRecordFile(cond, callback, user);
}

// The position callback comes before the data callback, as in Kvar_PlaybackByTime; the second
// argument is dropped.
int32_t Kvar_PlaybackByRecordFile(int32_t login, int32_t, RecordFileInfo *file,
                                  DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                                  void *user) {
  return adapter()->PlaybackByRecordFile(login, file, posCallback, dataCallback, user);
}

// Takes a target file in place of the data callback that playback has.
int32_t Kvar_DownLoadByRecordFile(int32_t login, int32_t, RecordFileInfo *file,
                                  const char *targetFile, DownloadPosCallback posCallback,
                                  void *user) {
  return adapter()->DownLoadByRecordFile(login, file, targetFile, posCallback, user);
}

int32_t Kvar_PlaybackByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                            DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                            void *user, int32_t, int32_t) {
  return adapter()->PlaybackByTime(login, channel, startTime, endTime, posCallback, dataCallback,
                                   user);
}

bool Kvar_PlaybackControl(int32_t playHandle, int32_t mode, int32_t level, int32_t, int32_t) {
  return adapter()->PlaybackControl(playHandle, mode, level);
}

// pause is the last argument here but the second one of the adapter's method; the two ints between
// them are dropped.
bool Kvar_PausePlayback(int32_t playHandle, int32_t, int32_t, bool pause) {
  return adapter()->PausePlayback(playHandle, pause);
}

bool Kvar_StopPlayback(int32_t playHandle, int32_t, int32_t) {
  return adapter()->StopPlayback(playHandle);
}

bool Kvar_StopDownLoad(int32_t downloadHandle, int32_t, int32_t) {
  return adapter()->StopDownLoad(downloadHandle);
}

// Both positions are handed on as they come; no choice between them is made here.
bool Kvar_SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition, int32_t,
                       int32_t) {
  return adapter()->SeekPlayBack(playHandle, timePosition, filePosition);
}

// count is output only: its incoming value is not read, so devices needs room for
// kMaxSearchDevices entries. The dropped third argument has no effect on the search, which uses a
// fixed wait.
bool Kvar_SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t) {
  return adapter()->SearchDevice(devices, count);
}

// Answers 0 for every kind, also for one that the adapter ignores because it is neither the alarm
// nor the connection kind.
int32_t Kvar_SetMessageCallback(int32_t kind, void *callback, void *user) {
  adapter()->SetMessageCallback(kind, callback, user);
  return 0;
}

int32_t Kvar_SynDeviceTime(int32_t login) { return adapter()->SynDeviceTime(login); }

// Answers false without fetching the adapter, so calling it does not create one.
bool Kvar_IoControl(int32_t, int32_t, int32_t *, int32_t) { return false; }

bool KVAR_InitP2PServerAddress(const char *, int32_t, const char *, const char *, int32_t) {
  return false;
}

bool KVAR_MouseClick(int32_t, ClickPoint *) { return false; }

// A constant true: no library call is made and both arguments are ignored.
bool KVAR_AudioEnableSend(int32_t, bool) { return true; }

// A constant 0, with the buffer neither read nor written.
int32_t KVAR_SetConfigOverNet(int32_t, int32_t, void *, int32_t, int32_t) { return 0; }

}  // extern "C"
