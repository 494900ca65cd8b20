#pragma once
// The engine's handle on one loaded adapter plug-in: one method per export,
// each looking its export up by plain name at the moment of the call. A
// missing export (or no library) makes the method return 0, false or
// nothing. Created once per adapter by the SDK manager and never deleted;
// the library is never unloaded.
#include <QByteArray>

#include "kvarapi.h"

// The P2P relay server values handed to every adapter after its start; the
// settings own them (group "Quvio").
struct RelayServerSettings {
  QByteArray address;
  int32_t port = 8000;
  QByteArray loginName;
  QByteArray password;
  int32_t type = 3;
};

class CNetSdkInterface {
 public:
  // Starts the adapter (Kvar_InitSDK with `fac`), then hands it the relay
  // server values; neither result is looked at.
  CNetSdkInterface(int fac, void *module, const RelayServerSettings &relay = {});

  void *Module() const { return m_module; }
  int Fac() const { return m_fac; }
  bool IsInitialised() const { return m_initialised != 0; }

  bool InitSDK(int32_t sdkId);
  void UnInitSDK();
  int32_t LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                      LoginDeviceInfo *info, int32_t *error, int32_t loginKind);
  void Logout(int32_t login);
  int32_t StartRealPlay(int32_t login, int32_t channel, int32_t streamType, int32_t reserved,
                        StreamDataCallback callback, void *user, int32_t *error);
  int32_t StopRealPlay(int32_t liveHandle, int32_t login, int32_t channel);
  int32_t StartTalk(int32_t login, TalkAudioFormat *format, TalkDataCallback callback, void *user);
  bool StopTalk(int32_t talkHandle, int32_t reserved);
  int32_t SendTalkData(int32_t talkHandle, const char *buffer, int32_t size);
  bool GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                    int32_t waitMs, int32_t value, bool raw);
  bool SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer, int32_t sizeOrFlag,
                    bool raw);
  bool MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType);
  bool SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param, void *result,
                   int32_t flag, int32_t reserved);
  int32_t QueryRecrodFile(RecordQueryCond *cond, RecordQueryCallback callback, void *user);
  int32_t PlaybackByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                               DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                               void *user);
  int32_t DownLoadByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                               const char *targetFile, DownloadPosCallback posCallback, void *user);
  int32_t PlaybackByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                         DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                         void *user, int32_t value, int32_t reserved);
  bool PlaybackControl(int32_t playHandle, int32_t mode, int32_t level, int32_t reserved1,
                       int32_t reserved2);
  bool PausePlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2, bool pause);
  bool StopPlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2);
  bool StopDownLoad(int32_t downloadHandle, int32_t reserved1, int32_t reserved2);
  bool SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition,
                    int32_t reserved1, int32_t reserved2);
  bool SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs);
  void SetMessageCallback(int32_t kind, void *callback, void *user);
  void SynDeviceTime(int32_t login);
  bool IoControl(int32_t login, int32_t alarmOutput, int32_t *value, int32_t size);
  bool InitP2PServerAddress(const char *address, int32_t port, const char *loginName,
                            const char *password, int32_t kind);
  int32_t SetConfigOverNet(int32_t kind, int32_t channel, void *buffer, int32_t size,
                           int32_t waitMs);
  bool AudioEnableSend(int32_t liveHandle, bool enable);
  int32_t DownLoadByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                         int32_t reserved1, const char *targetFile, bool flag,
                         DownloadPosCallback posCallback, void *user, int32_t reserved2);
  bool MouseClick(int32_t login, ClickPoint *point);

 private:
  void *m_module;
  int m_fac;
  int m_initialised = 0;
};
