#include "cplaysdkinterface.h"

#include "sdkexport.h"

// Binds the export `name` or returns `missing` from the calling method.
#define PLAYSDK_BIND(name, missing)                        \
  auto fn = BindSdkExport<PlayFn_##name>(m_module, #name); \
  if (!fn) return missing

bool CPlaySdkInterface::OpenStreamEx(int32_t port, int32_t bufferSize, int32_t mode,
                                     PlayDisplayCallback display, int32_t flag, void *user) {
  PLAYSDK_BIND(PlayApi_OpenStreamEx, false);
  return fn(port, bufferSize, mode, display, flag, user);
}

bool CPlaySdkInterface::InputData(int32_t port, const char *buffer, int32_t size,
                                  int32_t dataType) {
  PLAYSDK_BIND(PlayApi_InputData, false);
  return fn(port, buffer, size, dataType);
}

bool CPlaySdkInterface::StartPlay(int32_t port, uintptr_t window) {
  PLAYSDK_BIND(PlayApi_StartPlay, false);
  return fn(port, window);
}

bool CPlaySdkInterface::StopPlay(int32_t port) {
  PLAYSDK_BIND(PlayApi_StopPlay, false);
  return fn(port);
}

bool CPlaySdkInterface::CloseStream(int32_t port) {
  PLAYSDK_BIND(PlayApi_CloseStream, false);
  return fn(port);
}

bool CPlaySdkInterface::ResetSourceBuffer(int32_t port) {
  PLAYSDK_BIND(PlayApi_ResetSourceBuffer, false);
  return fn(port);
}

bool CPlaySdkInterface::ResetBuffer(int32_t port, int32_t kind) {
  PLAYSDK_BIND(PlayApi_ResetBuffer, false);
  return fn(port, kind);
}

bool CPlaySdkInterface::RefreshPlay(int32_t port) {
  PLAYSDK_BIND(PlayApi_RefreshPlay, false);
  return fn(port);
}

int32_t CPlaySdkInterface::GetBufferValue(int32_t port, int32_t kind) {
  PLAYSDK_BIND(PlayApi_GetBufferValue, 0);
  return fn(port, kind);
}

int32_t CPlaySdkInterface::GetSourceBufferRemain(int32_t port) {
  PLAYSDK_BIND(PlayApi_GetSourceBufferRemain, 0);
  return fn(port);
}

bool CPlaySdkInterface::QueryInfo(int32_t port, int32_t kind, char *buffer, int32_t size,
                                  int32_t *outSize) {
  PLAYSDK_BIND(PlayApi_QueryInfo, false);
  return fn(port, kind, buffer, size, outSize);
}

bool CPlaySdkInterface::SetParam(int32_t port, int32_t key, void *value) {
  PLAYSDK_BIND(PlayApi_SetParam, false);
  return fn(port, key, value);
}

bool CPlaySdkInterface::SetNeedDecodePasswordCallbackFun(int32_t port,
                                                         PlayDecodePasswordCallback callback,
                                                         void *user) {
  PLAYSDK_BIND(PlayApi_SetNeedDecodePasswordCallbackFun, false);
  return fn(port, callback, user);
}

bool CPlaySdkInterface::OpenFileEx(int32_t port, const char *path, PlayFileRefCallback fileRef,
                                   PlayDisplayCallback display, void *user) {
  PLAYSDK_BIND(PlayApi_OpenFileEx, false);
  return fn(port, path, fileRef, display, user);
}

bool CPlaySdkInterface::CloseFile(int32_t port) {
  PLAYSDK_BIND(PlayApi_CloseFile, false);
  return fn(port);
}

bool CPlaySdkInterface::SetFileEndCallBack(int32_t port, PlayFileEndCallback callback, void *user) {
  PLAYSDK_BIND(PlayApi_SetFileEndCallBack, false);
  return fn(port, callback, user);
}

bool CPlaySdkInterface::PlayFast(int32_t port) {
  PLAYSDK_BIND(PlayApi_PlayFast, false);
  return fn(port);
}

bool CPlaySdkInterface::PlaySlow(int32_t port) {
  PLAYSDK_BIND(PlayApi_PlaySlow, false);
  return fn(port);
}

bool CPlaySdkInterface::PlayPause(int32_t port, int32_t pause) {
  PLAYSDK_BIND(PlayApi_PlayPause, false);
  return fn(port, pause);
}

bool CPlaySdkInterface::PlayOneByOneForhead(int32_t port) {
  PLAYSDK_BIND(PlayApi_PlayOneByOneForhead, false);
  return fn(port);
}

bool CPlaySdkInterface::PlayOneByOneBack(int32_t port) {
  PLAYSDK_BIND(PlayApi_PlayOneByOneBack, false);
  return fn(port);
}

float CPlaySdkInterface::GetPlayPos(int32_t port) {
  PLAYSDK_BIND(PlayApi_GetPlayPos, 0.0f);
  return fn(port);
}

bool CPlaySdkInterface::SetPlayPos(int32_t port, float position) {
  PLAYSDK_BIND(PlayApi_SetPlayPos, false);
  return fn(port, position);
}

bool CPlaySdkInterface::PlaySound(int32_t port) {
  PLAYSDK_BIND(PlayApi_PlaySound, false);
  return fn(port);
}

bool CPlaySdkInterface::StopSoundShare(int32_t port) {
  PLAYSDK_BIND(PlayApi_StopSoundShare, false);
  return fn(port);
}

bool CPlaySdkInterface::StopSound() {
  PLAYSDK_BIND(PlayApi_StopSound, false);
  return fn();
}

bool CPlaySdkInterface::SetVolume(int32_t port, int32_t volume) {
  PLAYSDK_BIND(PlayApi_SetVolume, false);
  return fn(port, volume);
}

int32_t CPlaySdkInterface::GetVolume(int32_t port) {
  PLAYSDK_BIND(PlayApi_GetVolume, 0);
  return fn(port);
}

bool CPlaySdkInterface::CatchPic(int32_t port, const char *path, int32_t pictureType) {
  PLAYSDK_BIND(PlayApi_CatchPic, false);
  return fn(port, path, pictureType);
}

bool CPlaySdkInterface::SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast,
                                 int32_t saturation, int32_t hue) {
  PLAYSDK_BIND(PlayApi_SetColor, false);
  return fn(port, region, brightness, contrast, saturation, hue);
}

bool CPlaySdkInterface::GetColor(int32_t port, int32_t region, int32_t *brightness,
                                 int32_t *contrast, int32_t *saturation, int32_t *hue) {
  PLAYSDK_BIND(PlayApi_GetColor, false);
  return fn(port, region, brightness, contrast, saturation, hue);
}

bool CPlaySdkInterface::StartDataRecord(int32_t port, const char *path, int32_t fileType) {
  PLAYSDK_BIND(PlayApi_StartDataRecord, false);
  return fn(port, path, fileType);
}

bool CPlaySdkInterface::StopDataRecord(int32_t port) {
  PLAYSDK_BIND(PlayApi_StopDataRecord, false);
  return fn(port);
}

bool CPlaySdkInterface::OpenStream(int32_t port, const char *header, int32_t headerSize,
                                   int32_t bufferSize) {
  PLAYSDK_BIND(PlayApi_OpenStream, false);
  return fn(port, header, headerSize, bufferSize);
}

bool CPlaySdkInterface::SetStreamOpenMode(int32_t port, int32_t mode) {
  PLAYSDK_BIND(PlayApi_SetStreamOpenMode, false);
  return fn(port, mode);
}

bool CPlaySdkInterface::SetDisplayBuf(int32_t port, int32_t frames) {
  PLAYSDK_BIND(PlayApi_SetDisplayBuf, false);
  return fn(port, frames);
}

bool CPlaySdkInterface::OpenAudioRecord(PlayAudioCaptureCallback callback, int32_t format1,
                                        int32_t format2, int32_t frameBytes, int32_t reserved,
                                        void *user) {
  PLAYSDK_BIND(PlayApi_OpenAudioRecord, false);
  return fn(callback, format1, format2, frameBytes, reserved, user);
}

bool CPlaySdkInterface::CloseAudioRecord() {
  PLAYSDK_BIND(PlayApi_CloseAudioRecord, false);
  return fn();
}

bool CPlaySdkInterface::InitDDraw(uintptr_t window) {
  PLAYSDK_BIND(PlayApi_InitDDraw, false);
  return fn(window);
}

bool CPlaySdkInterface::SetDisplayCallBack(int32_t port, PlayDisplayCallback display, void *user) {
  PLAYSDK_BIND(PlayApi_SetDisplayCallBack, false);
  return fn(port, display, user);
}

bool CPlaySdkInterface::OpenFile(int32_t port, const char *path) {
  PLAYSDK_BIND(PlayApi_OpenFile, false);
  return fn(port, path);
}

bool CPlaySdkInterface::SetFileRefCallBack(int32_t port, PlayFileRefCallback callback, void *user) {
  PLAYSDK_BIND(PlayApi_SetFileRefCallBack, false);
  return fn(port, callback, user);
}
