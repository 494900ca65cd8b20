// Fixture plug-in that writes down every call it receives, with its
// arguments in order, so that the binding's argument order can be checked.
// Pointers are written as their address, texts quoted.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "kvarapi.h"
#include "playapi.h"

namespace {
// Holds the latest call only, from either interface: each Record replaces it, so a test must read
// it before making the next call.
std::string g_last;

void Put(std::string &out, int32_t v) { out += std::to_string(v); }
void Put(std::string &out, uint32_t v) { out += std::to_string(v); }
void Put(std::string &out, uint16_t v) { out += std::to_string(v); }
void Put(std::string &out, uint64_t v) { out += std::to_string(v); }
// Without its own overload a bool would be promoted to int and print as 1 or 0, hard to tell from
// a neighbouring number.
void Put(std::string &out, bool v) { out += v ? "true" : "false"; }
// A null text prints as null without quotes, which keeps it apart from the text "null".
void Put(std::string &out, const char *v) { out += v ? "\"" + std::string(v) + "\"" : "null"; }
// Takes the pointers that are not const char *, a plain char * among them, and prints the address
// in hex without reading what it points to. A null pointer prints as "@0".
template <typename T>
void Put(std::string &out, T *v) {
  char text[32];
  std::snprintf(text, sizeof text, "@%" PRIxPTR, reinterpret_cast<uintptr_t>(v));
  out += text;
}
// Being more specialised than the template above, this one is chosen for callbacks; it turns them
// into void * and so prints them in the same "@" form.
template <typename R, typename... A>
void Put(std::string &out, R (*v)(A...)) {
  Put(out, reinterpret_cast<void *>(v));
}

// Builds one line from the name and the arguments in the order given: Record("StopRealPlay", 5, 2,
// 0) leaves "StopRealPlay(5,2,0)". The callers pass the name without its Kvar_, KVAR_ or PlayApi_
// prefix.
template <typename... Args>
void Record(const char *name, Args... args) {
  std::string line = name;
  line += '(';
  // The fold below runs from left to right, and this flag keeps a comma from being put before the
  // first argument.
  bool first = true;
  ((line += first ? "" : ",", first = false, Put(line, args)), ...);
  line += ')';
  g_last = line;
}
}  // namespace

// The text belongs to g_last, so the pointer is good only until the next recorded call.
extern "C" KVAR_API const char *recorder_last() { return g_last.c_str(); }

extern "C" {

// Here as in the other functions below, output pointers are recorded by address and never written,
// so info and error keep what the caller had in them.
int32_t Kvar_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                         LoginDeviceInfo *info, int32_t *error, int32_t loginKind) {
  Record("LoginDevice", address, port, user, password, info, error, loginKind);
  return 1;
}

int32_t Kvar_StartRealPlay(int32_t login, int32_t channel, int32_t streamType, int32_t reserved,
                           StreamDataCallback callback, void *user, int32_t *error) {
  Record("StartRealPlay", login, channel, streamType, reserved, callback, user, error);
  return 1;
}

int32_t Kvar_StopRealPlay(int32_t liveHandle, int32_t login, int32_t channel) {
  Record("StopRealPlay", liveHandle, login, channel);
  return 1;
}

bool Kvar_GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size, void *buffer,
                       int32_t waitMs, int32_t value, bool raw) {
  // The size comes before the buffer here, while SetDevConfig below has the buffer first.
  Record("GetDevConfig", login, code, channel, size, buffer, waitMs, value, raw);
  return true;
}

bool Kvar_SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                       int32_t sizeOrFlag, bool raw) {
  Record("SetDevConfig", login, code, channel, buffer, sizeOrFlag, raw);
  return true;
}

bool Kvar_SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                      void *result, int32_t flag, int32_t reserved) {
  Record("SendPtzCtrl", login, channel, command, param, result, flag, reserved);
  return true;
}

int32_t Kvar_PlaybackByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                            DownloadPosCallback posCallback, StreamDataCallback dataCallback,
                            void *user, int32_t value, int32_t reserved) {
  Record("PlaybackByTime", login, channel, startTime, endTime, posCallback, dataCallback, user,
         value, reserved);
  return 1;
}

bool Kvar_SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition,
                       int32_t reserved1, int32_t reserved2) {
  // The order shows only if a test passes differing values: 7, 100, -1, 0, 0 gives
  // "SeekPlayBack(7,100,-1,0,0)", where a swap of the last two would go unseen.
  Record("SeekPlayBack", playHandle, timePosition, filePosition, reserved1, reserved2);
  return true;
}

bool Kvar_PausePlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2, bool pause) {
  // The flag comes last and prints as a word, as in "PausePlayback(7,0,0,true)".
  Record("PausePlayback", playHandle, reserved1, reserved2, pause);
  return true;
}

int32_t KVAR_DownLoadByTime(int32_t login, int32_t channel, int32_t startTime, int32_t endTime,
                            int32_t reserved1, const char *targetFile, bool flag,
                            DownloadPosCallback posCallback, void *user, int32_t reserved2) {
  // The target file prints in quotes between the reserved number and the flag, so those two cannot
  // be taken for each other.
  Record("DownLoadByTime", login, channel, startTime, endTime, reserved1, targetFile, flag,
         posCallback, user, reserved2);
  return 1;
}

int32_t KVAR_SetConfigOverNet(int32_t kind, int32_t channel, void *buffer, int32_t size,
                              int32_t waitMs) {
  Record("SetConfigOverNet", kind, channel, buffer, size, waitMs);
  return 1;
}

}  // extern "C"

PLAYAPI_EXPORT BOOL PlayApi_OpenStreamEx(LONG port, DWORD bufferSize, LONG mode,
                                         PlayDisplayCallback display, LONG flag, void *user) {
  Record("OpenStreamEx", port, bufferSize, mode, display, flag, user);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_InputData(LONG port, const char *buffer, DWORD size, LONG type) {
  // The cast sends the buffer to the address overload. As const char * it would be read as text up
  // to a zero byte, which stream data need not have.
  Record("InputData", port, static_cast<const void *>(buffer), size, type);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_StartPlay(LONG port, uintptr_t window) {
  // The window prints as a decimal number, not in the "@" form of pointers: 26 gives 26.
  Record("StartPlay", port, uint64_t(window));
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_SetColor(LONG port, DWORD region, LONG brightness, LONG contrast,
                                     LONG saturation, LONG hue) {
  Record("SetColor", port, region, brightness, contrast, saturation, hue);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_QueryInfo(LONG port, LONG kind, char *buffer, LONG size,
                                      LONG *outSize) {
  // The buffer is recorded by address and its contents are not looked at, so it may be
  // uninitialised.
  Record("QueryInfo", port, kind, static_cast<void *>(buffer), size, outSize);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_OpenFileEx(LONG port, const char *path, PlayFileRefCallback fileRef,
                                       PlayDisplayCallback display, void *user) {
  Record("OpenFileEx", port, path, fileRef, display, user);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_OpenStream(LONG port, const char *header, DWORD headerSize,
                                       DWORD bufferSize) {
  // The header is binary data with its own size, so it too is cast to print as an address.
  Record("OpenStream", port, static_cast<const void *>(header), headerSize, bufferSize);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_OpenAudioRecord(PlayCaptureCallback callback, LONG format1,
                                            LONG format2, LONG frameBytes, LONG reserved,
                                            void *user) {
  // This call has no port, so the callback is the first argument in the line.
  Record("OpenAudioRecord", callback, format1, format2, frameBytes, reserved, user);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_GetColor(LONG port, DWORD region, LONG *brightness, LONG *contrast,
                                     LONG *saturation, LONG *hue) {
  // The four outputs print as addresses; a test needs four different variables to see their order.
  Record("GetColor", port, region, brightness, contrast, saturation, hue);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_StartDataRecord(LONG port, const char *path, LONG fileType) {
  Record("StartDataRecord", port, path, fileType);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_SetVolume(LONG port, WORD volume) {
  Record("SetVolume", port, volume);
  return TRUE;
}
