#pragma once
// The decode channel over a player SDK port: each player operation is one
// call on the port, made on the player SDK of the channel's player id;
// without that player SDK every operation fails (false or 0) and calls
// nothing.
#include "cdecodechannel.h"
#include "videorender.h"

class CPlaySdkInterface;
class CSdkManager;

class CDecodeSoftChannel : public CDecodeChannel {
 public:
  // Player ids whose player draws into the pane's native window itself:
  // they get the handle at StartPlay and their pause does not toggle the
  // frame player's windows.
  static bool DrawsItself(int playerId) { return playerId == 4 || playerId == 9; }
  static constexpr DWORD kStreamBufferBytes = 7680000;

  CDecodeSoftChannel(int index, CSdkManager *sdk) : CDecodeChannel(index), m_sdk(sdk) {}
  ~CDecodeSoftChannel() override;

  bool IsPaused() const { return m_paused; }
  // Stops and closes whatever the port has open; the pool's release runs it
  // before it deletes the channel.
  void Shutdown();

  bool OpenStream(int r, int fac, bool live) override;
  bool CloseStream(int r) override;
  bool OpenFile(int r1, int r2, const char *path) override;
  bool CloseFile(int r) override;
  bool StartPlay(void *nativeHandle) override;
  bool StopPlay(int r1, int r2) override;
  bool InputData(int r, const char *data, int size, int type) override;
  bool PlaySound(int r) override;
  bool StopSoundShare(int r) override;
  bool CatchPic(int r, const char *path, int type) override;
  bool SetColor(int r, int brightness, int contrast, int saturation, int hue) override;
  bool GetColor(int r, int *brightness, int *contrast, int *saturation, int *hue) override;
  bool PlayFast(int r) override;
  bool PlaySlow(int r) override;
  bool PlayPause(int r, bool pause) override;
  bool SetPlayPos(int r, float position) override;
  float GetPlayPos(int r) override;
  bool PlayOneByOneForhead(int r) override;
  bool PlayOneByOneBack(int r) override;
  int GetBufferValue(int r, int kind) override;
  int GetSourceBufferRemain(int r) override;
  bool ResetSourceBuffer(int r) override;
  bool ResetBuffer(int r) override;
  bool RefreshPlay(int r) override;
  bool QueryInfo(int r, int kind, char *buffer, int size, int *outSize) override;
  bool StartDataRecord(int r, const char *path, int fileType) override;
  [[nodiscard]] bool StopDataRecord(int r) override;
  bool SetVolume(int r, int volume) override;
  int GetVolume(int r) override;
  bool SetParam(int r, int key, void *value) override;
  bool SetFileEndCallBack(int r, PlayFileEndCallback callback, void *user) override;
  bool SetNeedDecodePasswordCallBack(int r, PlayDecodePasswordCallback callback,
                                     void *user) override;

  static void DisplayCallBack(LONG port, const char *data, LONG size, LONG width, LONG height,
                              LONG stamp, LONG type, void *user);
  static void FileRefDoneCallBack(DWORD port, void *user);
  // Player decode thread: hands one picture to every pane of the channel.
  void DisplayFrame(const char *data, int size, int width, int height,
                    const PictureColour &colour = PictureColour());

 private:
  CPlaySdkInterface *Sdk() const;
  int PlayerIdFor(int fac) const;

  CSdkManager *m_sdk;
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_fileOpen{false};
};
