/*
 * Turns each method call into a call of one export of the player library in m_module. The included
 * list supplies the function types, and PLAYSDK_BIND makes both the type name and the export name
 * from the one word a method gives it, so all of them must be spelt alike. Arguments go through
 * unchecked and unchanged, and the export's result comes back as it is. Nothing about a port is
 * remembered between calls, so opening, feeding, playing and closing in a fitting order is left to
 * the caller.
 */
#include "cplaysdkinterface.h"

#include "sdkexport.h"

namespace {
// Function types of the exports, from the player's own list.
#define PLAYAPI_FN(name, ret, ...) typedef ret (*PlayFn_##name)(__VA_ARGS__);
#include "playapifunctions.inc"
#undef PLAYAPI_FN
}  // namespace

// Binds PlayApi_<name> or returns `missing` from the calling method.
#define PLAYSDK_BIND(name, missing)                                   \
  auto fn = BindSdkExport<PlayFn_##name>(m_module, "PlayApi_" #name); \
  if (!fn) return missing

BOOL CPlaySdkInterface::OpenStreamEx(LONG port, DWORD bufferSize, LONG mode,
                                     PlayDisplayCallback display, LONG flag, void *user) {
  // The macro declares `fn` and may return from the method, so it must come before the call and
  // stand once per scope. Here it looks up "PlayApi_OpenStreamEx" with the type
  // PlayFn_OpenStreamEx; a null result gives FALSE without any call.
  PLAYSDK_BIND(OpenStreamEx, FALSE);
  return fn(port, bufferSize, mode, display, flag, user);
}

// The size is unsigned: a caller's -1 would arrive as 4294967295, so a failed read must be sorted
// out before this call.
BOOL CPlaySdkInterface::InputData(LONG port, const char *buffer, DWORD size, LONG dataType) {
  PLAYSDK_BIND(InputData, FALSE);
  return fn(port, buffer, size, dataType);
}

BOOL CPlaySdkInterface::StartPlay(LONG port, uintptr_t window) {
  PLAYSDK_BIND(StartPlay, FALSE);
  return fn(port, window);
}

BOOL CPlaySdkInterface::StopPlay(LONG port) {
  PLAYSDK_BIND(StopPlay, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::CloseStream(LONG port) {
  PLAYSDK_BIND(CloseStream, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::ResetSourceBuffer(LONG port) {
  PLAYSDK_BIND(ResetSourceBuffer, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::ResetBuffer(LONG port, DWORD kind) {
  PLAYSDK_BIND(ResetBuffer, FALSE);
  return fn(port, kind);
}

BOOL CPlaySdkInterface::RefreshPlay(LONG port) {
  PLAYSDK_BIND(RefreshPlay, FALSE);
  return fn(port);
}

DWORD CPlaySdkInterface::GetBufferValue(LONG port, DWORD kind) {
  PLAYSDK_BIND(GetBufferValue, 0);
  return fn(port, kind);
}

// With the export missing this stays 0, which looks the same as a drained buffer to a caller that
// paces its input by it.
DWORD CPlaySdkInterface::GetSourceBufferRemain(LONG port) {
  PLAYSDK_BIND(GetSourceBufferRemain, 0);
  return fn(port);
}

// Without the export neither `buffer` nor `outSize` is written, so look at the result before
// reading them.
BOOL CPlaySdkInterface::QueryInfo(LONG port, LONG kind, char *buffer, LONG size, LONG *outSize) {
  PLAYSDK_BIND(QueryInfo, FALSE);
  return fn(port, kind, buffer, size, outSize);
}

BOOL CPlaySdkInterface::SetParam(LONG port, LONG key, void *value) {
  PLAYSDK_BIND(SetParam, FALSE);
  return fn(port, key, value);
}

// Neither `callback` nor `user` is kept here, so this object cannot keep `user` alive for the
// player.
BOOL CPlaySdkInterface::SetNeedDecodePasswordCallbackFun(LONG port,
                                                         PlayDecodePasswordCallback callback,
                                                         void *user) {
  PLAYSDK_BIND(SetNeedDecodePasswordCallbackFun, FALSE);
  return fn(port, callback, user);
}

BOOL CPlaySdkInterface::OpenFileEx(LONG port, const char *path, PlayFileRefCallback fileRef,
                                   PlayDisplayCallback display, void *user) {
  PLAYSDK_BIND(OpenFileEx, FALSE);
  return fn(port, path, fileRef, display, user);
}

BOOL CPlaySdkInterface::CloseFile(LONG port) {
  PLAYSDK_BIND(CloseFile, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::SetFileEndCallBack(LONG port, PlayFileEndCallback callback, void *user) {
  PLAYSDK_BIND(SetFileEndCallBack, FALSE);
  return fn(port, callback, user);
}

BOOL CPlaySdkInterface::PlayFast(LONG port) {
  PLAYSDK_BIND(PlayFast, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::PlaySlow(LONG port) {
  PLAYSDK_BIND(PlaySlow, FALSE);
  return fn(port);
}

// `pause` is passed on as given, not reduced to 0 or 1.
BOOL CPlaySdkInterface::PlayPause(LONG port, DWORD pause) {
  PLAYSDK_BIND(PlayPause, FALSE);
  return fn(port, pause);
}

BOOL CPlaySdkInterface::PlayOneByOneForhead(LONG port) {
  PLAYSDK_BIND(PlayOneByOneForhead, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::PlayOneByOneBack(LONG port) {
  PLAYSDK_BIND(PlayOneByOneBack, FALSE);
  return fn(port);
}

// 0.0 is both the missing-export value and a possible position, so it alone does not prove that
// playback stands at the start.
float CPlaySdkInterface::GetPlayPos(LONG port) {
  PLAYSDK_BIND(GetPlayPos, 0.0f);
  return fn(port);
}

BOOL CPlaySdkInterface::SetPlayPos(LONG port, float position) {
  PLAYSDK_BIND(SetPlayPos, FALSE);
  return fn(port, position);
}

BOOL CPlaySdkInterface::PlaySound(LONG port) {
  PLAYSDK_BIND(PlaySound, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::StopSoundShare(LONG port) {
  PLAYSDK_BIND(StopSoundShare, FALSE);
  return fn(port);
}

// Takes no port, unlike StopSoundShare, so a caller cannot limit it to one.
BOOL CPlaySdkInterface::StopSound() {
  PLAYSDK_BIND(StopSound, FALSE);
  return fn();
}

// WORD holds 0 to 65535; a larger number is cut before it gets here, so 65536 arrives as 0.
BOOL CPlaySdkInterface::SetVolume(LONG port, WORD volume) {
  PLAYSDK_BIND(SetVolume, FALSE);
  return fn(port, volume);
}

WORD CPlaySdkInterface::GetVolume(LONG port) {
  PLAYSDK_BIND(GetVolume, 0);
  return fn(port);
}

BOOL CPlaySdkInterface::CatchPic(LONG port, const char *path, LONG pictureType) {
  PLAYSDK_BIND(CatchPic, FALSE);
  return fn(port, path, pictureType);
}

BOOL CPlaySdkInterface::SetColor(LONG port, DWORD region, LONG brightness, LONG contrast,
                                 LONG saturation, LONG hue) {
  PLAYSDK_BIND(SetColor, FALSE);
  return fn(port, region, brightness, contrast, saturation, hue);
}

// The four outputs stay as the caller left them when the export is missing; set them first or
// check the result.
BOOL CPlaySdkInterface::GetColor(LONG port, DWORD region, LONG *brightness, LONG *contrast,
                                 LONG *saturation, LONG *hue) {
  PLAYSDK_BIND(GetColor, FALSE);
  return fn(port, region, brightness, contrast, saturation, hue);
}

BOOL CPlaySdkInterface::StartDataRecord(LONG port, const char *path, LONG fileType) {
  PLAYSDK_BIND(StartDataRecord, FALSE);
  return fn(port, path, fileType);
}

BOOL CPlaySdkInterface::StopDataRecord(LONG port) {
  PLAYSDK_BIND(StopDataRecord, FALSE);
  return fn(port);
}

BOOL CPlaySdkInterface::OpenStream(LONG port, const char *header, DWORD headerSize,
                                   DWORD bufferSize) {
  PLAYSDK_BIND(OpenStream, FALSE);
  return fn(port, header, headerSize, bufferSize);
}

BOOL CPlaySdkInterface::SetStreamOpenMode(LONG port, DWORD mode) {
  PLAYSDK_BIND(SetStreamOpenMode, FALSE);
  return fn(port, mode);
}

BOOL CPlaySdkInterface::SetDisplayBuf(LONG port, DWORD frames) {
  PLAYSDK_BIND(SetDisplayBuf, FALSE);
  return fn(port, frames);
}

// There is no port here or in CloseAudioRecord, so the caller has no way to name one of several
// captures.
BOOL CPlaySdkInterface::OpenAudioRecord(PlayCaptureCallback callback, LONG format1, LONG format2,
                                        LONG frameBytes, LONG reserved, void *user) {
  PLAYSDK_BIND(OpenAudioRecord, FALSE);
  return fn(callback, format1, format2, frameBytes, reserved, user);
}

BOOL CPlaySdkInterface::CloseAudioRecord() {
  PLAYSDK_BIND(CloseAudioRecord, FALSE);
  return fn();
}

BOOL CPlaySdkInterface::InitDDraw(uintptr_t window) {
  PLAYSDK_BIND(InitDDraw, FALSE);
  return fn(window);
}

// No user pointer goes with this callback, whereas OpenStreamEx and OpenFileEx take one beside
// theirs.
BOOL CPlaySdkInterface::SetDisplayCallBack(LONG port, PlayDisplayCallback display) {
  PLAYSDK_BIND(SetDisplayCallBack, FALSE);
  return fn(port, display);
}

BOOL CPlaySdkInterface::OpenFile(LONG port, const char *path) {
  PLAYSDK_BIND(OpenFile, FALSE);
  return fn(port, path);
}

BOOL CPlaySdkInterface::SetFileRefCallBack(LONG port, PlayFileRefCallback callback, void *user) {
  PLAYSDK_BIND(SetFileRefCallBack, FALSE);
  return fn(port, callback, user);
}
