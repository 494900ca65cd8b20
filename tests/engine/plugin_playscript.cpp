// Fixture player SDK for the decode channels: it logs the calls it gets,
// fails the ones a test names, and hands pictures to the display callback of
// a port when the test asks. Each staged copy is a separate player.
#include <map>
#include <set>
#include <string>

#include "playapi.h"

namespace {
// Each callback has its own user pointer because the two are registered by separate calls.
struct Port {
  PlayDisplayCallback display = nullptr;
  void *user = nullptr;
  PlayDecodePasswordCallback password = nullptr;
  void *passwordUser = nullptr;
};

// The log grows until script_clear() empties it.
std::string g_log;
std::set<std::string> g_failing;
// Entries are made on first use by operator[], with null callbacks.
std::map<LONG, Port> g_ports;

// The call is logged before the failure check, so a call made to fail still shows in the log. Port
// 2 with extra "0" under the name StartPlay adds "StartPlay(2,0);"; an empty extra drops the comma
// as well.
BOOL Call(const std::string &name, LONG port, const std::string &extra = std::string()) {
  g_log += name + "(" + std::to_string(port) + (extra.empty() ? "" : "," + extra) + ");";
  return g_failing.count(name) ? FALSE : TRUE;
}
}  // namespace

// The pointer leads into g_log, so the next logged call or a clear may invalidate it; a caller
// that needs the text longer must copy it.
PLAYAPI_EXPORT const char *script_log() { return g_log.c_str(); }
// Callbacks in g_ports survive a clear; only the log and the list of failing names go.
PLAYAPI_EXPORT void script_clear() {
  g_log.clear();
  g_failing.clear();
}
// The name must be spelled as it is given to Call, without the PlayApi_ prefix, and it keeps
// failing until script_clear().
PLAYAPI_EXPORT void script_fail(const char *name) { g_failing.insert(name); }
PLAYAPI_EXPORT void script_deliver(LONG port, const char *data, LONG size, LONG width,
                                   LONG height) {
  // A port never opened gets an empty entry here, so nothing is delivered.
  const Port &p = g_ports[port];
  if (p.display) p.display(port, data, size, width, height, 0, kPlayPictureI420, p.user);
}
PLAYAPI_EXPORT void script_password(LONG port, LONG code) {
  const Port &p = g_ports[port];
  if (p.password) p.password(port, code, p.passwordUser);
}

PLAYAPI_EXPORT BOOL PlayApi_OpenStreamEx(LONG port, DWORD bufferSize, LONG mode,
                                         PlayDisplayCallback display, LONG, void *user) {
  const BOOL ok =
      Call("OpenStreamEx", port, std::to_string(bufferSize) + "," + std::to_string(mode));
  // An open that was made to fail leaves the port's earlier callback in place.
  if (ok) {
    g_ports[port].display = display;
    g_ports[port].user = user;
  }
  return ok;
}
PLAYAPI_EXPORT BOOL PlayApi_OpenFileEx(LONG port, const char *path, PlayFileRefCallback,
                                       PlayDisplayCallback display, void *user) {
  // The log tells only whether a display callback was given, not which one; the path must not be
  // null.
  const BOOL ok = Call("OpenFileEx", port, std::string(path) + (display ? ",display" : ",none"));
  if (ok) {
    g_ports[port].display = display;
    g_ports[port].user = user;
  }
  return ok;
}
PLAYAPI_EXPORT BOOL PlayApi_SetNeedDecodePasswordCallbackFun(LONG port,
                                                             PlayDecodePasswordCallback callback,
                                                             void *user) {
  // This bypasses Call, so it is neither logged nor able to fail by name.
  g_ports[port].password = callback;
  g_ports[port].passwordUser = user;
  return TRUE;
}
PLAYAPI_EXPORT BOOL PlayApi_CloseStream(LONG port) {
  // Cleared before the call is judged, so pictures stop even when the close is made to fail. The
  // password callback stays registered.
  g_ports[port].display = nullptr;
  return Call("CloseStream", port);
}
PLAYAPI_EXPORT BOOL PlayApi_CloseFile(LONG port) {
  g_ports[port].display = nullptr;
  return Call("CloseFile", port);
}
PLAYAPI_EXPORT BOOL PlayApi_StartPlay(LONG port, uintptr_t window) {
  return Call("StartPlay", port, std::to_string(window));
}
PLAYAPI_EXPORT BOOL PlayApi_StopPlay(LONG port) { return Call("StopPlay", port); }
PLAYAPI_EXPORT BOOL PlayApi_PlayPause(LONG port, DWORD pause) {
  return Call("PlayPause", port, std::to_string(pause));
}
PLAYAPI_EXPORT BOOL PlayApi_ResetBuffer(LONG port, DWORD kind) {
  // The kind joins the name, so kind 1 logs as "ResetBuffer1(port);" and a test can fail one kind
  // and let the others pass.
  return Call("ResetBuffer" + std::to_string(kind), port);
}
PLAYAPI_EXPORT BOOL PlayApi_InputData(LONG port, const char *, DWORD size, LONG type) {
  return Call("InputData", port, std::to_string(size) + "," + std::to_string(type));
}
// There is no port to log, so -1 stands in its place.
PLAYAPI_EXPORT BOOL PlayApi_StopSound() { return Call("StopSound", -1); }
PLAYAPI_EXPORT BOOL PlayApi_OpenStream(LONG port, const char *, DWORD, DWORD bufferSize) {
  return Call("OpenStream", port, std::to_string(bufferSize));
}
PLAYAPI_EXPORT BOOL PlayApi_SetStreamOpenMode(LONG port, DWORD mode) {
  return Call("SetStreamOpenMode", port, std::to_string(mode));
}
PLAYAPI_EXPORT BOOL PlayApi_SetDisplayBuf(LONG port, DWORD frames) {
  return Call("SetDisplayBuf", port, std::to_string(frames));
}
PLAYAPI_EXPORT BOOL PlayApi_PlaySound(LONG port) { return Call("PlaySound", port); }
