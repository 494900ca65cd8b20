#pragma once
// The engine's handle on one loaded player SDK: one method per export, each
// looking its export up by plain name at the moment of the call; a missing
// export gives false, 0 or 0.0. Created by the SDK manager, never deleted.
#include "playapi.h"

class CPlaySdkInterface {
 public:
  CPlaySdkInterface(int id, void *module) : m_module(module), m_id(id) {}

  void *Module() const { return m_module; }
  int Id() const { return m_id; }

  bool OpenStreamEx(int32_t port, int32_t bufferSize, int32_t mode, PlayDisplayCallback display,
                    int32_t flag, void *user);
  bool InputData(int32_t port, const char *buffer, int32_t size, int32_t dataType);
  bool StartPlay(int32_t port, uintptr_t window);
  bool StopPlay(int32_t port);
  bool CloseStream(int32_t port);
  bool ResetSourceBuffer(int32_t port);
  bool ResetBuffer(int32_t port, int32_t kind);
  bool RefreshPlay(int32_t port);
  int32_t GetBufferValue(int32_t port, int32_t kind);
  int32_t GetSourceBufferRemain(int32_t port);
  bool QueryInfo(int32_t port, int32_t kind, char *buffer, int32_t size, int32_t *outSize);
  bool SetParam(int32_t port, int32_t key, void *value);
  bool SetNeedDecodePasswordCallbackFun(int32_t port, PlayDecodePasswordCallback callback,
                                        void *user);
  bool OpenFileEx(int32_t port, const char *path, PlayFileRefCallback fileRef,
                  PlayDisplayCallback display, void *user);
  bool CloseFile(int32_t port);
  bool SetFileEndCallBack(int32_t port, PlayFileEndCallback callback, void *user);
  bool PlayFast(int32_t port);
  bool PlaySlow(int32_t port);
  bool PlayPause(int32_t port, int32_t pause);
  bool PlayOneByOneForhead(int32_t port);
  bool PlayOneByOneBack(int32_t port);
  float GetPlayPos(int32_t port);
  bool SetPlayPos(int32_t port, float position);
  bool PlaySound(int32_t port);
  bool StopSoundShare(int32_t port);
  bool StopSound();
  bool SetVolume(int32_t port, int32_t volume);
  int32_t GetVolume(int32_t port);
  bool CatchPic(int32_t port, const char *path, int32_t pictureType);
  bool SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast,
                int32_t saturation, int32_t hue);
  bool GetColor(int32_t port, int32_t region, int32_t *brightness, int32_t *contrast,
                int32_t *saturation, int32_t *hue);
  bool StartDataRecord(int32_t port, const char *path, int32_t fileType);
  bool StopDataRecord(int32_t port);
  bool OpenStream(int32_t port, const char *header, int32_t headerSize, int32_t bufferSize);
  bool SetStreamOpenMode(int32_t port, int32_t mode);
  bool SetDisplayBuf(int32_t port, int32_t frames);
  bool OpenAudioRecord(PlayAudioCaptureCallback callback, int32_t format1, int32_t format2,
                       int32_t frameBytes, int32_t reserved, void *user);
  bool CloseAudioRecord();
  bool InitDDraw(uintptr_t window);
  bool SetDisplayCallBack(int32_t port, PlayDisplayCallback display, void *user);
  bool OpenFile(int32_t port, const char *path);
  bool SetFileRefCallBack(int32_t port, PlayFileRefCallback callback, void *user);

 private:
  void *m_module;
  int m_id;
};
