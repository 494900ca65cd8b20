/*
 * Forwards each method to the export of the same name, prefixed Kvar_ or KVAR_, in a loaded SDK
 * module. NETSDK_BIND looks the export up at every call and leaves the method early with a neutral
 * value (0, false or nothing) when the module or the export is missing. Arguments go through
 * unchecked and unchanged, and numeric results pass through Printed on their way back. The
 * constructor initialises the SDK first and then gives it the relay server settings.
 */
#include "cnetsdkinterface.h"

#include "enginelog.h"
#include "sdkexport.h"

namespace {

// The adapter calls that answer a number leave a trace of it.
int32_t Printed(int32_t result) {
  // Returns its argument unchanged, so it can wrap a call in a return statement. The line shows
  // just the number, not which method it came from; an early exit of NETSDK_BIND leaves no line at
  // all, which tells its 0 from one the SDK answered.
  qCDebug(lcEngine, "--------%d", result);
  return result;
}

}  // namespace

// Binds the export `name` or returns `missing` from the calling method.
#define NETSDK_BIND(name, missing)                         \
  if (!m_module) return missing;                           \
  auto fn = BindSdkExport<KvarFn_##name>(m_module, #name); \
  if (!fn) return missing

CNetSdkInterface::CNetSdkInterface(int fac, void *module, const RelayServerSettings &relay)
    : m_module(module), m_fac(fac) {
  // m_module is already set by the initialiser list, which NETSDK_BIND relies on here.
  InitSDK(fac);
  m_initialised = 1;
  // The pointers lead into relay's own byte arrays and hold only while relay is alive and
  // unchanged.
  InitP2PServerAddress(relay.address.constData(), relay.port, relay.loginName.constData(),
                       relay.password.constData(), relay.type);
}

bool CNetSdkInterface::InitSDK(int32_t sdkId) {
  // The macro expands to several statements and declares fn in the method's scope, so it stands on
  // its own, once per method, and cannot be the body of an if.
  NETSDK_BIND(Kvar_InitSDK, false);
  return fn(sdkId);
}

void CNetSdkInterface::UnInitSDK() {
  // The empty second argument makes the early exit a plain return, as a void method needs.
  NETSDK_BIND(Kvar_UnInitSDK, );
  fn();
}

int32_t CNetSdkInterface::LoginDevice(const char *address, int32_t port, const char *user,
                                      const char *password, LoginDeviceInfo *info, int32_t *error,
                                      int32_t loginKind) {
  // On the early exit neither info nor error is written, so a caller that reads them after a 0
  // should have set them beforehand.
  NETSDK_BIND(Kvar_LoginDevice, 0);
  return Printed(fn(address, port, user, password, info, error, loginKind));
}

void CNetSdkInterface::Logout(int32_t login) {
  NETSDK_BIND(Kvar_Logout, );
  fn(login);
}

// callback and user are passed on as they are and nothing here keeps them alive; user must stay
// valid for as long as the SDK may call back.
int32_t CNetSdkInterface::StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                                        int32_t reserved, StreamDataCallback callback, void *user,
                                        int32_t *error) {
  NETSDK_BIND(Kvar_StartRealPlay, 0);
  return Printed(fn(login, channel, streamType, reserved, callback, user, error));
}

// The live handle comes first here, while StartRealPlay begins with the login. All three are
// int32_t, so swapped arguments would still compile.
int32_t CNetSdkInterface::StopRealPlay(int32_t liveHandle, int32_t login, int32_t channel) {
  NETSDK_BIND(Kvar_StopRealPlay, 0);
  return Printed(fn(liveHandle, login, channel));
}

int32_t CNetSdkInterface::StartTalk(int32_t login, TalkAudioFormat *format,
                                    TalkDataCallback callback, void *user) {
  NETSDK_BIND(Kvar_StartTalk, 0);
  return Printed(fn(login, format, callback, user));
}

bool CNetSdkInterface::StopTalk(int32_t talkHandle, int32_t reserved) {
  NETSDK_BIND(Kvar_StopTalk, false);
  // Like the other bool results, this one leaves no trace line.
  return fn(talkHandle, reserved);
}

int32_t CNetSdkInterface::SendTalkData(int32_t talkHandle, const char *buffer, int32_t size) {
  NETSDK_BIND(Kvar_SendTalkData, 0);
  // With debug output enabled, each buffer sent adds a trace line.
  return Printed(fn(talkHandle, buffer, size));
}

// Here size comes before buffer; SetDevConfig takes buffer first and its number after it. On the
// early exit buffer stays unwritten.
bool CNetSdkInterface::GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size,
                                    void *buffer, int32_t waitMs, int32_t value, bool raw) {
  NETSDK_BIND(Kvar_GetDevConfig, false);
  return fn(login, code, channel, size, buffer, waitMs, value, raw);
}

bool CNetSdkInterface::SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                                    int32_t sizeOrFlag, bool raw) {
  // The last number is named for two uses, a size or a flag; it is forwarded without telling them
  // apart.
  NETSDK_BIND(Kvar_SetDevConfig, false);
  return fn(login, code, channel, buffer, sizeOrFlag, raw);
}

bool CNetSdkInterface::MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType) {
  NETSDK_BIND(Kvar_MakeKeyFrame, false);
  return fn(login, channel, streamType);
}

bool CNetSdkInterface::SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                                   void *result, int32_t flag, int32_t reserved) {
  NETSDK_BIND(Kvar_SendPtzCtrl, false);
  // result stays untouched when the false comes from a missing export.
  return fn(login, channel, command, param, result, flag, reserved);
}

int32_t CNetSdkInterface::QueryRecrodFile(RecordQueryCond *cond, RecordQueryCallback callback,
                                          void *user) {
  // The macro argument is also the string looked up in the module, so its spelling, Recrod
  // included, has to match the export; changing it here alone would make the look-up fail.
  NETSDK_BIND(Kvar_QueryRecrodFile, 0);
  return Printed(fn(cond, callback, user));
}

// The position callback comes before the data callback, and both get the same user pointer.
int32_t CNetSdkInterface::PlaybackByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                                               DownloadPosCallback posCallback,
                                               StreamDataCallback dataCallback, void *user) {
  NETSDK_BIND(Kvar_PlaybackByRecordFile, 0);
  return Printed(fn(login, channel, file, posCallback, dataCallback, user));
}

int32_t CNetSdkInterface::DownLoadByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                                               const char *targetFile,
                                               DownloadPosCallback posCallback, void *user) {
  NETSDK_BIND(Kvar_DownLoadByRecordFile, 0);
  return Printed(fn(login, channel, file, targetFile, posCallback, user));
}

// The times are plain 32-bit numbers forwarded without conversion, so the caller must supply them
// in the form the SDK expects.
int32_t CNetSdkInterface::PlaybackByTime(int32_t login, int32_t channel, int32_t startTime,
                                         int32_t endTime, DownloadPosCallback posCallback,
                                         StreamDataCallback dataCallback, void *user, int32_t value,
                                         int32_t reserved) {
  NETSDK_BIND(Kvar_PlaybackByTime, 0);
  return Printed(
      fn(login, channel, startTime, endTime, posCallback, dataCallback, user, value, reserved));
}

// All five parameters are int32_t, so the compiler does not notice a wrong order.
bool CNetSdkInterface::PlaybackControl(int32_t playHandle, int32_t mode, int32_t level,
                                       int32_t reserved1, int32_t reserved2) {
  NETSDK_BIND(Kvar_PlaybackControl, false);
  return fn(playHandle, mode, level, reserved1, reserved2);
}

bool CNetSdkInterface::PausePlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2,
                                     bool pause) {
  // The pause flag goes last, behind the two reserved numbers; one export serves both of its
  // values.
  NETSDK_BIND(Kvar_PausePlayback, false);
  return fn(playHandle, reserved1, reserved2, pause);
}

bool CNetSdkInterface::StopPlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2) {
  NETSDK_BIND(Kvar_StopPlayback, false);
  return fn(playHandle, reserved1, reserved2);
}

// Takes the same parameter types as StopPlayback but calls a different export, so the compiler
// cannot tell a download handle from a playback handle.
bool CNetSdkInterface::StopDownLoad(int32_t downloadHandle, int32_t reserved1, int32_t reserved2) {
  NETSDK_BIND(Kvar_StopDownLoad, false);
  return fn(downloadHandle, reserved1, reserved2);
}

bool CNetSdkInterface::SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition,
                                    int32_t reserved1, int32_t reserved2) {
  // Both positions are always forwarded; which one counts is left to the SDK.
  NETSDK_BIND(Kvar_SeekPlayBack, false);
  return fn(playHandle, timePosition, filePosition, reserved1, reserved2);
}

bool CNetSdkInterface::SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs) {
  // On the early exit count keeps the caller's value, so it must not be read as a number of
  // devices found.
  NETSDK_BIND(Kvar_SearchDevice, false);
  return fn(devices, count, listenMs);
}

// callback is untyped, so the compiler cannot check its signature; it has to be the one the SDK
// uses for this kind.
void CNetSdkInterface::SetMessageCallback(int32_t kind, void *callback, void *user) {
  NETSDK_BIND(Kvar_SetMessageCallback, );
  fn(kind, callback, user);
}

// Returns nothing, so a caller cannot tell whether the export was there.
void CNetSdkInterface::SynDeviceTime(int32_t login) {
  NETSDK_BIND(Kvar_SynDeviceTime, );
  fn(login);
}

bool CNetSdkInterface::IoControl(int32_t login, int32_t alarmOutput, int32_t *value, int32_t size) {
  NETSDK_BIND(Kvar_IoControl, false);
  return fn(login, alarmOutput, value, size);
}

bool CNetSdkInterface::InitP2PServerAddress(const char *address, int32_t port,
                                            const char *loginName, const char *password,
                                            int32_t kind) {
  // This export and those bound below carry the prefix KVAR_ in capitals. The look-up uses the
  // name as written, so the two forms are not interchangeable.
  NETSDK_BIND(KVAR_InitP2PServerAddress, false);
  return fn(address, port, loginName, password, kind);
}

// Takes no login, unlike GetDevConfig and SetDevConfig: the first number is the kind.
int32_t CNetSdkInterface::SetConfigOverNet(int32_t kind, int32_t channel, void *buffer,
                                           int32_t size, int32_t waitMs) {
  NETSDK_BIND(KVAR_SetConfigOverNet, 0);
  return Printed(fn(kind, channel, buffer, size, waitMs));
}

bool CNetSdkInterface::AudioEnableSend(int32_t liveHandle, bool enable) {
  NETSDK_BIND(KVAR_AudioEnableSend, false);
  return fn(liveHandle, enable);
}

// Unlike PlaybackByTime, a reserved number, the file name and a flag stand between the end time
// and the position callback, and there is no data callback.
int32_t CNetSdkInterface::DownLoadByTime(int32_t login, int32_t channel, int32_t startTime,
                                         int32_t endTime, int32_t reserved1, const char *targetFile,
                                         bool flag, DownloadPosCallback posCallback, void *user,
                                         int32_t reserved2) {
  NETSDK_BIND(KVAR_DownLoadByTime, 0);
  return Printed(fn(login, channel, startTime, endTime, reserved1, targetFile, flag, posCallback,
                    user, reserved2));
}

bool CNetSdkInterface::MouseClick(int32_t login, ClickPoint *point) {
  NETSDK_BIND(KVAR_MouseClick, false);
  return fn(login, point);
}
