/*
 * Pairs one loaded player library with the number it is filed under and offers its exports as
 * typed methods. The constructor only stores the two values; the work happens call by call, when a
 * method looks its export up in m_module and passes the arguments on. Most methods take a port
 * number, which this class hands on without giving it any meaning.
 */
#pragma once
// The engine's handle on one loaded player SDK: one method per export, each
// looking its export up by plain name at the moment of the call; a missing
// export gives FALSE, 0 or 0.0. Created by the SDK manager, never deleted.
#include "playapi.h"

class CPlaySdkInterface {
 public:
  // Makes no call into the library, unlike the adapter handle, whose constructor starts its
  // adapter.
  CPlaySdkInterface(int id, void *module) : m_module(module), m_id(id) {}

  void *Module() const { return m_module; }
  int Id() const { return m_id; }

  BOOL OpenStreamEx(LONG port, DWORD bufferSize, LONG mode, PlayDisplayCallback display, LONG flag,
                    void *user);
  BOOL InputData(LONG port, const char *buffer, DWORD size, LONG dataType);
  BOOL StartPlay(LONG port, uintptr_t window);
  BOOL StopPlay(LONG port);
  BOOL CloseStream(LONG port);
  BOOL ResetSourceBuffer(LONG port);
  BOOL ResetBuffer(LONG port, DWORD kind);
  BOOL RefreshPlay(LONG port);
  DWORD GetBufferValue(LONG port, DWORD kind);
  DWORD GetSourceBufferRemain(LONG port);
  BOOL QueryInfo(LONG port, LONG kind, char *buffer, LONG size, LONG *outSize);
  BOOL SetParam(LONG port, LONG key, void *value);
  BOOL SetNeedDecodePasswordCallbackFun(LONG port, PlayDecodePasswordCallback callback, void *user);
  BOOL OpenFileEx(LONG port, const char *path, PlayFileRefCallback fileRef,
                  PlayDisplayCallback display, void *user);
  BOOL CloseFile(LONG port);
  BOOL SetFileEndCallBack(LONG port, PlayFileEndCallback callback, void *user);
  BOOL PlayFast(LONG port);
  BOOL PlaySlow(LONG port);
  BOOL PlayPause(LONG port, DWORD pause);
  BOOL PlayOneByOneForhead(LONG port);
  BOOL PlayOneByOneBack(LONG port);
  float GetPlayPos(LONG port);
  BOOL SetPlayPos(LONG port, float position);
  BOOL PlaySound(LONG port);
  BOOL StopSoundShare(LONG port);
  BOOL StopSound();
  BOOL SetVolume(LONG port, WORD volume);
  WORD GetVolume(LONG port);
  BOOL CatchPic(LONG port, const char *path, LONG pictureType);
  BOOL SetColor(LONG port, DWORD region, LONG brightness, LONG contrast, LONG saturation, LONG hue);
  BOOL GetColor(LONG port, DWORD region, LONG *brightness, LONG *contrast, LONG *saturation,
                LONG *hue);
  BOOL StartDataRecord(LONG port, const char *path, LONG fileType);
  // Marked so that the compiler warns when a caller drops the result: FALSE means the stop was not
  // confirmed, be it for a missing export or by the library's own answer.
  [[nodiscard]] BOOL StopDataRecord(LONG port);
  BOOL OpenStream(LONG port, const char *header, DWORD headerSize, DWORD bufferSize);
  BOOL SetStreamOpenMode(LONG port, DWORD mode);
  BOOL SetDisplayBuf(LONG port, DWORD frames);
  BOOL OpenAudioRecord(PlayCaptureCallback callback, LONG format1, LONG format2, LONG frameBytes,
                       LONG reserved, void *user);
  BOOL CloseAudioRecord();
  BOOL InitDDraw(uintptr_t window);
  BOOL SetDisplayCallBack(LONG port, PlayDisplayCallback display);
  BOOL OpenFile(LONG port, const char *path);
  BOOL SetFileRefCallBack(LONG port, PlayFileRefCallback callback, void *user);

 private:
  // Borrowed from the loader: no destructor here releases it, and it must stay loaded for as long
  // as methods are called.
  void *m_module;
  // The `fac` code of the player's catalogue entry, which is also its key in the SDK manager's
  // map.
  int m_id;
};
