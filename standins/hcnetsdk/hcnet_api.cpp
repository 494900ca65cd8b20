// Exports of the HCNetSDK stand-in (libhcnetsdk.so beside libHcbridge.so).
#include <algorithm>
#include <cstring>
#include <ctime>

#include "hcnet_client.h"
#include "vendortime.h"

using hcnet::Client;
using simwire::Fields;
using simwire::Message;

namespace {

// Searches and playbacks by time both convert here, so the same HcTime pair names the same range
// in either request.
long long fromHcTime(const HcTime &t) {
  return adaptercommon::ShortDateTimeToTime(
      adaptercommon::VendorShortDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// This SDK's file types as the simulator's record types (0 = all).
int simRecordType(uint32_t fileType) {
  switch (fileType) {
    case HCNET_FILE_NORMAL:
      return 1;
    case HCNET_FILE_MANUAL:
      return 2;
    case HCNET_FILE_ALARM:
      return 3;
    case HCNET_FILE_MOTION:
      return 4;
    // An unlisted file type is not an error: it widens the search to all records.
    default:
      return 0;
  }
}

// The device's PTZ command for a movement, lens or auxiliary command; -1
// when this SDK has none.
int simPtzCommand(uint32_t command) {
  switch (command) {
    case HCNET_TILT_UP:
      return 0;
    case HCNET_TILT_DOWN:
      return 1;
    case HCNET_PAN_LEFT:
      return 2;
    case HCNET_PAN_RIGHT:
      return 3;
    case HCNET_UP_LEFT:
      return 4;
    case HCNET_DOWN_LEFT:
      return 5;
    case HCNET_UP_RIGHT:
      return 6;
    case HCNET_DOWN_RIGHT:
      return 7;
    case HCNET_ZOOM_OUT:
      return 8;
    case HCNET_ZOOM_IN:
      return 9;
    case HCNET_FOCUS_FAR:
      return 10;
    case HCNET_FOCUS_NEAR:
      return 11;
    case HCNET_IRIS_OPEN:
      return 12;
    case HCNET_IRIS_CLOSE:
      return 13;
    case HCNET_PAN_AUTO:
      return 20;
    case HCNET_LIGHT:
      return 21;
    case HCNET_WIPER:
      return 22;
    // Preset, cruise and track commands are not mapped here. They have entry points of their own,
    // which choose their device codes themselves.
    default:
      return -1;
  }
}

// One request on the login of a live handle, for that stream's channel.
int32_t liveCall(int32_t liveHandle, uint16_t type, Fields f, Message *reply = nullptr) {
  int32_t login = 0;
  int channel = -1;
  if (!Client::instance().liveTarget(liveHandle, &login, &channel)) {
    hcnet::setLastError(HCNET_ERR_HANDLE);
    return 0;
  }
  f.set("channel", channel);
  // Stands in for the reply when the caller has no use for it, so call() gets a message to fill
  // either way.
  Message local;
  return Client::instance().call(login, type, f, reply ? reply : &local) ? 1 : 0;
}

// The meaning of value1 depends on the command: a speed for movements, a preset number for
// presets, a zero-based route for cruises. Any nonzero stop is sent as 1.
int32_t ptz(int32_t liveHandle, int command, uint32_t stop, uint32_t value) {
  Fields f;
  f.set("command", command);
  f.set("value1", value);
  f.set("stop", stop ? 1 : 0);
  return liveCall(liveHandle, simwire::MsgPtz, f);
}

}  // namespace

extern "C" {

HCNET_API int32_t NET_DVR_Init() { return Client::instance().init(); }
HCNET_API int32_t NET_DVR_Cleanup() { return Client::instance().cleanup(); }

HCNET_API int32_t NET_DVR_SetConnectTime(uint32_t waitMs, uint32_t /*tries*/) {
  // The cap keeps the value well inside int before the cast. A wait of 0 is turned into 5000 ms by
  // setConnectTime(). The same time also decides when a silent live stream is reported as stalled,
  // so changing it affects more than connecting.
  Client::instance().setConnectTime(static_cast<int>(std::min<uint32_t>(waitMs, 60000)));
  return 1;
}

// Sessions end with the connection; there is nothing to reconnect.
HCNET_API int32_t NET_DVR_SetReconnect(uint32_t, int32_t) { return 1; }

// Gives the reason after a control call returned 0 or an open call returned -1. Read it before the
// next SDK call, which may set another code.
HCNET_API uint32_t NET_DVR_GetLastError() { return hcnet::lastError(); }

HCNET_API int32_t NET_DVR_Login_V30(const char *address, uint16_t port, const char *user,
                                    const char *password, HcLoginReply *reply) {
  return Client::instance().login(address, port, user, password, reply);
}

HCNET_API int32_t NET_DVR_Logout(int32_t login) { return Client::instance().logout(login); }

HCNET_API int32_t NET_DVR_SetDVRMessageCallBack(HcMessageCallback callback, void *user) {
  Client::instance().setMessageCallback(callback, user);
  return 1;
}

HCNET_API int32_t NET_DVR_SetExceptionCallBack(HcExceptionCallback callback, void *user) {
  Client::instance().setExceptionCallback(callback, user);
  return 1;
}

HCNET_API int32_t NET_DVR_SetupAlarmChan(int32_t login) {
  return Client::instance().setupAlarm(login);
}

HCNET_API int32_t NET_DVR_CloseAlarmChan(int32_t alarmHandle) {
  return Client::instance().closeAlarm(alarmHandle);
}

HCNET_API int32_t NET_DVR_SetDVRConfig(int32_t login, uint32_t command, int32_t channel,
                                       const void *buffer, uint32_t size) {
  // The size is checked before the buffer is read and turned into hex text. A time setting must
  // also hold at least one whole HcTime; a larger buffer is accepted and sent in full.
  if (!buffer || size == 0 || size > simwire::kMaxBlockBytes ||
      (command == HCNET_SET_TIME && size < sizeof(HcTime))) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  Fields f;
  f.set("command", command);
  // Sent as the caller gave it, without the simChannel() mapping that streams and searches use.
  f.set("channel", channel);
  f.set("data", simwire::toHex(buffer, size));
  Message reply;
  return Client::instance().call(login, simwire::MsgConfigSet, f, &reply) ? 1 : 0;
}

HCNET_API int32_t NET_DVR_RealPlay_V30(int32_t login, const HcClientInfo *client,
                                       HcDataCallback callback, void *user, int32_t /*blocked*/) {
  if (!client) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return -1;
  }
  const int channel = Client::instance().simChannel(login, client->channel);
  if (channel < 0) {
    hcnet::setLastError(HCNET_ERR_CHANNEL);
    return -1;
  }
  Fields f;
  // openMedia() also reads this field back and keeps it with the handle; liveTarget() returns it
  // later, so PTZ calls on the handle reach the streamed channel.
  f.set("channel", channel);
  // Only the sub-stream bit of linkMode is looked at: 0 asks for the main stream, 1 for the sub
  // stream. keyFrame() uses the same numbers.
  f.set("stream", (client->linkMode & HCNET_LINK_SUB_STREAM) ? 1 : 0);
  f.set("audio", 1);
  const int32_t handle =
      Client::instance().openMedia(login, Client::Live, simwire::MsgStreamOpen, f, nullptr);
  // openMedia() has already set the last error, so the failure is passed on as it is.
  if (handle < 0) return handle;
  // The callback is in place before the first unit is read: the stream's
  // first key frame reaches it.
  if (callback) Client::instance().setDataCallback(handle, Client::Live, callback, user);
  Client::instance().startMedia(handle, Client::Live);
  return handle;
}

HCNET_API int32_t NET_DVR_StopRealPlay(int32_t liveHandle) {
  return Client::instance().stopMedia(liveHandle, Client::Live);
}

// Needs a login and a vendor channel rather than a live handle, so a key frame can be requested
// without a stream opened through this client.
static int32_t keyFrame(int32_t login, int32_t channel, int stream) {
  const int ch = Client::instance().simChannel(login, channel);
  if (ch < 0) {
    hcnet::setLastError(HCNET_ERR_CHANNEL);
    return 0;
  }
  Fields f;
  f.set("channel", ch);
  f.set("stream", stream);
  Message reply;
  return Client::instance().call(login, simwire::MsgKeyFrame, f, &reply) ? 1 : 0;
}

HCNET_API int32_t NET_DVR_MakeKeyFrame(int32_t login, int32_t channel) {
  return keyFrame(login, channel, 0);
}

HCNET_API int32_t NET_DVR_MakeKeyFrameSub(int32_t login, int32_t channel) {
  return keyFrame(login, channel, 1);
}

HCNET_API int32_t NET_DVR_StartVoiceCom(int32_t login, HcVoiceCallback callback, void *user) {
  const int32_t handle =
      Client::instance().openMedia(login, Client::Talk, simwire::MsgTalkOpen, Fields(), nullptr);
  if (handle < 0) return handle;
  // As with live video, the callback is set before startMedia() begins reading, so the first audio
  // unit reaches it.
  if (callback) Client::instance().setVoiceCallback(handle, callback, user);
  Client::instance().startMedia(handle, Client::Talk);
  return handle;
}

HCNET_API int32_t NET_DVR_StopVoiceCom(int32_t talkHandle) {
  return Client::instance().stopMedia(talkHandle, Client::Talk);
}

// sendTalk() refuses a null or empty buffer and blocks above 64 KiB, so longer audio has to be
// sent in pieces.
HCNET_API int32_t NET_DVR_VoiceComSendData(int32_t talkHandle, const char *buffer, uint32_t size) {
  return Client::instance().sendTalk(talkHandle, buffer, size);
}

HCNET_API int32_t NET_DVR_PTZControl(int32_t liveHandle, uint32_t command, uint32_t stop) {
  // Speed 4 is the middle of the accepted range 1 to 7.
  return NET_DVR_PTZControlWithSpeed(liveHandle, command, stop, 4);
}

HCNET_API int32_t NET_DVR_PTZControlWithSpeed(int32_t liveHandle, uint32_t command, uint32_t stop,
                                              uint32_t speed) {
  const int sim = simPtzCommand(command);
  if (sim < 0 || speed < 1 || speed > 7) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  return ptz(liveHandle, sim, stop, speed);
}

HCNET_API int32_t NET_DVR_PTZTrack(int32_t liveHandle, uint32_t command) {
  // The range check comes before the unsigned subtraction below, which would wrap to a huge action
  // for a smaller command. HCNET_STA_MEM_CRUISE itself becomes action 0.
  if (command < HCNET_STA_MEM_CRUISE || command > HCNET_RUN_CRUISE) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  Fields f;
  f.set("action", command - HCNET_STA_MEM_CRUISE);
  return liveCall(liveHandle, simwire::MsgHcTrack, f);
}

HCNET_API int32_t NET_DVR_PTZPreset(int32_t liveHandle, uint32_t command, uint32_t preset) {
  // Stays -1 for a command that is none of the three, so one test below refuses both unknown
  // commands and bad preset numbers. Presets go out with the caller's numbering from 1, unlike
  // cruise routes.
  int sim = -1;
  if (command == HCNET_SET_PRESET) sim = 17;
  if (command == HCNET_CLEAR_PRESET) sim = 18;
  if (command == HCNET_GOTO_PRESET) sim = 19;
  if (sim < 0 || preset < 1 || preset > 255) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  return ptz(liveHandle, sim, 0, preset);
}

HCNET_API int32_t NET_DVR_PTZCruise(int32_t liveHandle, uint32_t command, uint8_t route,
                                    uint8_t point, uint16_t value) {
  if (route < 1 || route > 32) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  // Running and stopping concern the whole route, so they are handled before point is checked, and
  // point and value are ignored. Routes count from 1 here and from 0 on the device: route 1 is
  // sent as 0, route 32 as 31.
  if (command == HCNET_RUN_SEQ || command == HCNET_STOP_SEQ)
    return ptz(liveHandle, command == HCNET_RUN_SEQ ? 28 : 29, 0, route - 1);
  // Indexed by the distance from HCNET_FILL_PRE_SEQ, so the order must follow the command codes up
  // to HCNET_CLE_PRE_SEQ. A new command in that range needs its entry here.
  static const char *kFields[] = {"preset", "dwell", "speed", "delete"};
  if (command < HCNET_FILL_PRE_SEQ || command > HCNET_CLE_PRE_SEQ || point < 1 || point > 32) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  Fields f;
  f.set("route", route - 1);
  f.set("point", point - 1);
  f.set("field", kFields[command - HCNET_FILL_PRE_SEQ]);
  f.set("value", value);
  return liveCall(liveHandle, simwire::MsgHcCruiseSet, f);
}

HCNET_API int32_t NET_DVR_GetPTZCruise(int32_t liveHandle, int32_t /*channel*/, int32_t route,
                                       HcCruiseRoute *result) {
  if (!result || route < 1 || route > 32) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return 0;
  }
  Fields f;
  f.set("route", route - 1);
  Message reply;
  if (!liveCall(liveHandle, simwire::MsgHcCruiseGet, f, &reply)) return 0;
  // Cleared only after the device answered: a failed call leaves the caller's record untouched,
  // and points beyond count read as zero after a successful one.
  std::memset(result, 0, sizeof *result);
  // The bounds 0 to 32 limit how many points a reply can make the loop write; those of 0 to 255
  // below fit each value into its byte.
  const int count = static_cast<int>(reply.fields.number("count", 0, 0, 32));
  for (int i = 0; i < count; ++i) {
    const std::string k = std::to_string(i);
    result->points[i].preset = static_cast<uint8_t>(reply.fields.number("preset" + k, 0, 0, 255));
    result->points[i].dwell = static_cast<uint8_t>(reply.fields.number("dwell" + k, 0, 0, 255));
    result->points[i].speed = static_cast<uint8_t>(reply.fields.number("speed" + k, 0, 0, 255));
  }
  return 1;
}

HCNET_API int32_t NET_DVR_FindFile(int32_t login, int32_t channel, uint32_t fileType,
                                   const HcTime *start, const HcTime *end) {
  const int ch = Client::instance().simChannel(login, channel);
  if (!start || !end || ch < 0) {
    // A bad channel takes precedence when a time is missing as well. Both are settled before the
    // times are dereferenced below.
    hcnet::setLastError(ch < 0 ? HCNET_ERR_CHANNEL : HCNET_ERR_PARAMETER);
    return -1;
  }
  return Client::instance().findFile(login, ch, simRecordType(fileType), fromHcTime(*start),
                                     fromHcTime(*end));
}

HCNET_API int32_t NET_DVR_FindNextFile_V30(int32_t findHandle, HcFindData *data) {
  return Client::instance().findNext(findHandle, data);
}

HCNET_API int32_t NET_DVR_FindClose_V30(int32_t findHandle) {
  return Client::instance().findClose(findHandle);
}

HCNET_API int32_t NET_DVR_PlayBackByName(int32_t login, const char *fileName, uint32_t /*window*/) {
  if (!fileName) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return -1;
  }
  Fields f;
  // Reads at most 100 bytes, so a name that fills a fixed-size field without a terminator is still
  // taken correctly.
  f.set("file", std::string(fileName, strnlen(fileName, 100)));
  // The playback is only opened here. Nothing is read until HCNET_PLAY_START arrives through a
  // control call, which leaves time to set the data callback first.
  return Client::instance().openMedia(login, Client::Playback, simwire::MsgPlaybackOpen, f,
                                      nullptr);
}

HCNET_API int32_t NET_DVR_PlayBackByTime(int32_t login, int32_t channel, const HcTime *start,
                                         const HcTime *end, uint32_t /*window*/) {
  const int ch = Client::instance().simChannel(login, channel);
  if (!start || !end || ch < 0) {
    hcnet::setLastError(ch < 0 ? HCNET_ERR_CHANNEL : HCNET_ERR_PARAMETER);
    return -1;
  }
  Fields f;
  f.set("channel", ch);
  f.set("start", fromHcTime(*start));
  f.set("end", fromHcTime(*end));
  return Client::instance().openMedia(login, Client::Playback, simwire::MsgPlaybackOpen, f,
                                      nullptr);
}

HCNET_API int32_t NET_DVR_SetPlayDataCallBack_V40(int32_t playHandle, HcDataCallback callback,
                                                  void *user) {
  return Client::instance().setDataCallback(playHandle, Client::Playback, callback, user);
}

HCNET_API int32_t NET_DVR_PlayBackControl(int32_t playHandle, uint32_t code, uint32_t value,
                                          uint32_t *out) {
  if (out) *out = 0;
  // The cap keeps the cast to a signed value from turning negative. It does not make a position
  // valid: 4000000000 becomes 1000, which playControl() refuses because positions end at 100.
  return Client::instance().playControl(playHandle, static_cast<int32_t>(code),
                                        static_cast<int32_t>(std::min<uint32_t>(value, 1000)));
}

HCNET_API int32_t NET_DVR_PlayBackControl_V40(int32_t playHandle, uint32_t code, const void *in,
                                              uint32_t inSize, void * /*out*/, uint32_t *outSize) {
  int32_t value = 0;
  // Copied bytewise because the untyped buffer need not be aligned for an int32_t. A missing or
  // short input counts as 0. For a position, 50 on a playback of 3000 frames at 25 fps is 120 s *
  // 50 / 100, so second 60.
  if (in && inSize >= sizeof value) std::memcpy(&value, in, sizeof value);
  if (outSize) *outSize = 0;
  return Client::instance().playControl(playHandle, static_cast<int32_t>(code), value);
}

HCNET_API int32_t NET_DVR_StopPlayBack(int32_t playHandle) {
  return Client::instance().stopMedia(playHandle, Client::Playback);
}

HCNET_API int32_t NET_DVR_GetFileByName(int32_t login, const char *fileName, const char *target) {
  if (!fileName || !target) {
    hcnet::setLastError(HCNET_ERR_PARAMETER);
    return -1;
  }
  Fields f;
  f.set("file", std::string(fileName, strnlen(fileName, 100)));
  f.set("fast", 1);
  // openMedia() opens the target for writing before it contacts the device, and an existing file
  // is emptied at that point. The transfer itself waits for HCNET_PLAY_START, as a playback does.
  return Client::instance().openMedia(login, Client::Download, simwire::MsgPlaybackOpen, f, target);
}

// While the transfer runs the result stays at 99 or below: 750 of 3000 frames give 25, and all
// 3000 still give 99. Only a finished transfer with every frame counted returns 100; a broken one
// returns HCNET_DOWNLOAD_FAILED, an unknown handle -1.
HCNET_API int32_t NET_DVR_GetDownloadPos(int32_t downloadHandle) {
  return Client::instance().downloadPos(downloadHandle);
}

HCNET_API int32_t NET_DVR_StopGetFile(int32_t downloadHandle) {
  // The kind is part of the lookup, so a playback or live handle passed here is refused and keeps
  // running.
  return Client::instance().stopMedia(downloadHandle, Client::Download);
}

}  // extern "C"
