#pragma once
// HCNetSDK stand-in: the device-access functions the Hcbridge adapter calls,
// served by the simulated devices over the simulator's wire protocol. Only
// the values the adapter relies on are fixed; every other layout here is our
// own. Records keep fixed widths so that their offsets do not depend on the
// compiler.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define HCNET_API __attribute__((visibility("default")))
#else
#define HCNET_API
#endif

// Handles answer -1 on failure; boolean functions answer 0 on failure.
constexpr int32_t HCNET_ERR_OK = 0;
constexpr int32_t HCNET_ERR_PASSWORD = 1;
constexpr int32_t HCNET_ERR_NOT_INITIALISED = 3;
constexpr int32_t HCNET_ERR_CHANNEL = 4;
constexpr int32_t HCNET_ERR_CONNECT = 7;
constexpr int32_t HCNET_ERR_SEND = 8;
constexpr int32_t HCNET_ERR_RECEIVE = 9;
constexpr int32_t HCNET_ERR_TIMEOUT = 10;
constexpr int32_t HCNET_ERR_ORDER = 12;
constexpr int32_t HCNET_ERR_PARAMETER = 17;
constexpr int32_t HCNET_ERR_UNSUPPORTED = 23;
constexpr int32_t HCNET_ERR_WRITE_FILE = 34;
constexpr int32_t HCNET_ERR_OPEN_FILE = 35;
constexpr int32_t HCNET_ERR_HANDLE = 47;

// Commands of the message callback.
constexpr int32_t HCNET_COMM_ALARM = 0x1100;      // HcAlarmInfo
constexpr int32_t HCNET_COMM_ALARM_V30 = 0x4000;  // HcAlarmInfoV30

// Exceptions, reported apart from the alarm messages so that clearing the
// message callback never silences them.
// A live stream that stayed silent for the connection time (handle: the
// live handle).
constexpr uint32_t HCNET_EXCEPTION_STREAM_STALLED = 0x8000;
// A login's session ended without a logout: the device closed it, or it
// stayed unusable (handle: 0).
constexpr uint32_t HCNET_EXCEPTION_SESSION_LOST = 0x8001;

// Alarm types of both alarm records.
constexpr int32_t HCNET_ALARM_INPUT = 0;
constexpr int32_t HCNET_ALARM_DISK_FULL = 1;
constexpr int32_t HCNET_ALARM_VIDEO_LOSS = 2;
constexpr int32_t HCNET_ALARM_MOTION = 3;
constexpr int32_t HCNET_ALARM_DISK_ERROR = 4;
constexpr int32_t HCNET_ALARM_TAMPERING = 6;

// Data types of live and playback callbacks.
constexpr uint32_t HCNET_DATA_STREAM = 2;  // one framed unit (standins/framing)

// Link-mode bit of HcClientInfo asking for the sub stream.
constexpr uint32_t HCNET_LINK_SUB_STREAM = 0x80000000u;

// Results of NET_DVR_FindNextFile_V30.
constexpr int32_t HCNET_FILE_SUCCESS = 1000;
constexpr int32_t HCNET_FILE_NOFIND = 1001;
constexpr int32_t HCNET_ISFINDING = 1002;
constexpr int32_t HCNET_NOMOREFILE = 1003;
constexpr int32_t HCNET_FILE_EXCEPTION = 1004;

// File types of record searches; 0xFF asks for every type.
constexpr uint32_t HCNET_FILE_ALARM = 0;
constexpr uint32_t HCNET_FILE_MANUAL = 1;
constexpr uint32_t HCNET_FILE_NORMAL = 3;
constexpr uint32_t HCNET_FILE_MOTION = 6;
constexpr uint32_t HCNET_FILE_ALL = 0xFF;

// Playback control codes.
constexpr uint32_t HCNET_PLAY_START = 1;
constexpr uint32_t HCNET_PLAY_PAUSE = 3;
constexpr uint32_t HCNET_PLAY_RESUME = 4;
constexpr uint32_t HCNET_PLAY_FAST = 5;
constexpr uint32_t HCNET_PLAY_SLOW = 6;
constexpr uint32_t HCNET_PLAY_SET_POS = 12;  // value: percent of the range, 0 to 100

// NET_DVR_GetDownloadPos beyond 100: the transfer broke off (the last error
// HCNET_ERR_RECEIVE) or its file could not be written (HCNET_ERR_WRITE_FILE).
constexpr int32_t HCNET_DOWNLOAD_FAILED = 200;

// Configuration command setting the device clock (HcTime).
constexpr uint32_t HCNET_SET_TIME = 119;

// PTZ commands (NET_DVR_PTZControl*, NET_DVR_PTZTrack, NET_DVR_PTZPreset,
// NET_DVR_PTZCruise).
enum HcPtzCommand : uint32_t {
  HCNET_LIGHT = 2,
  HCNET_WIPER = 3,
  HCNET_SET_PRESET = 8,
  HCNET_CLEAR_PRESET = 9,
  HCNET_ZOOM_IN = 11,
  HCNET_ZOOM_OUT = 12,
  HCNET_FOCUS_NEAR = 13,
  HCNET_FOCUS_FAR = 14,
  HCNET_IRIS_OPEN = 15,
  HCNET_IRIS_CLOSE = 16,
  HCNET_TILT_UP = 21,
  HCNET_TILT_DOWN = 22,
  HCNET_PAN_LEFT = 23,
  HCNET_PAN_RIGHT = 24,
  HCNET_UP_LEFT = 25,
  HCNET_UP_RIGHT = 26,
  HCNET_DOWN_LEFT = 27,
  HCNET_DOWN_RIGHT = 28,
  HCNET_PAN_AUTO = 29,
  HCNET_FILL_PRE_SEQ = 30,
  HCNET_SET_SEQ_DWELL = 31,
  HCNET_SET_SEQ_SPEED = 32,
  HCNET_CLE_PRE_SEQ = 33,
  HCNET_STA_MEM_CRUISE = 34,
  HCNET_STO_MEM_CRUISE = 35,
  HCNET_RUN_CRUISE = 36,
  HCNET_RUN_SEQ = 37,
  HCNET_STOP_SEQ = 38,
  HCNET_GOTO_PRESET = 39,
};

#pragma pack(push, 1)

// Reply of NET_DVR_Login_V30 (80 bytes).
struct HcLoginReply {
  char serial[48];
  uint8_t alarmInputs;    // 48
  uint8_t alarmOutputs;   // 49
  uint8_t disks;          // 50
  uint8_t deviceType;     // 51
  uint8_t analogCount;    // 52
  uint8_t firstAnalog;    // 53
  uint8_t audioChannels;  // 54
  uint8_t ipCount;        // 55
  uint8_t reserved56[10];
  uint8_t firstIp;  // 66
  uint8_t reserved67[13];
};

// Client side of NET_DVR_RealPlay_V30 (20 bytes); the window and multicast
// slots are 32-bit tokens, 0 = none.
struct HcClientInfo {
  int32_t channel;
  uint32_t linkMode;  // 0 TCP main stream; HCNET_LINK_SUB_STREAM for the sub stream
  uint32_t window;
  uint32_t multicast;
  int32_t reserved;
};

// Date and time in local time (24 bytes).
struct HcTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
};

// One file of a record search.
struct HcFindData {
  char fileName[100];
  HcTime start;
  HcTime stop;
  uint32_t fileSize;
  uint8_t fileType;  // HCNET_FILE_*
  uint8_t locked;
  uint8_t reserved[2];
};

// Alarm of command HCNET_COMM_ALARM: up to 16 channels, one int each.
struct HcAlarmInfo {
  int32_t alarmType;
  int32_t alarmInput;
  uint8_t reserved8[80];
  int32_t channel[16];  // 88: 1 = the channel is in alarm
  int32_t disk[16];
};

// Alarm of command HCNET_COMM_ALARM_V30: up to 64 channels, one byte each.
struct HcAlarmInfoV30 {
  int32_t alarmType;
  int32_t alarmInput;
  uint8_t reserved8[160];
  uint8_t channel[64];  // 168
  uint8_t disk[33];
  uint8_t reserved[3];
};

// One point of a cruise route.
struct HcCruisePoint {
  uint8_t preset;  // 0 = unused
  uint8_t dwell;
  uint8_t speed;
  uint8_t reserved;
};
struct HcCruiseRoute {
  HcCruisePoint points[32];
};

#pragma pack(pop)

static_assert(sizeof(HcLoginReply) == 80, "login reply");
static_assert(offsetof(HcLoginReply, alarmInputs) == 48, "login reply");
static_assert(offsetof(HcLoginReply, deviceType) == 51, "login reply");
static_assert(offsetof(HcLoginReply, ipCount) == 55, "login reply");
static_assert(offsetof(HcLoginReply, firstIp) == 66, "login reply");
static_assert(sizeof(HcClientInfo) == 20, "client info");
static_assert(sizeof(HcTime) == 24, "time record");
static_assert(offsetof(HcAlarmInfo, channel) == 88, "alarm record");
static_assert(offsetof(HcAlarmInfoV30, channel) == 168, "alarm record");
static_assert(sizeof(HcCruiseRoute) == 128, "cruise route");

extern "C" {

typedef int32_t (*HcMessageCallback)(int32_t command, const char *address, const char *buffer,
                                     uint32_t length, void *user);
typedef void (*HcExceptionCallback)(uint32_t type, int32_t login, int32_t handle, void *user);
typedef void (*HcDataCallback)(int32_t handle, uint32_t dataType, const uint8_t *buffer,
                               uint32_t size, void *user);
// Talk audio from the device: framed G.711 units.
typedef void (*HcVoiceCallback)(int32_t handle, int32_t dataType, const char *buffer, int32_t size,
                                void *user);

HCNET_API int32_t NET_DVR_Init();
HCNET_API int32_t NET_DVR_Cleanup();
HCNET_API int32_t NET_DVR_SetConnectTime(uint32_t waitMs, uint32_t tries);
HCNET_API int32_t NET_DVR_SetReconnect(uint32_t intervalMs, int32_t enable);
HCNET_API uint32_t NET_DVR_GetLastError();

HCNET_API int32_t NET_DVR_Login_V30(const char *address, uint16_t port, const char *user,
                                    const char *password, HcLoginReply *reply);
HCNET_API int32_t NET_DVR_Logout(int32_t login);
HCNET_API int32_t NET_DVR_SetDVRMessageCallBack(HcMessageCallback callback, void *user);
// Where HCNET_EXCEPTION_* go (null: nowhere); on the library's threads.
HCNET_API int32_t NET_DVR_SetExceptionCallBack(HcExceptionCallback callback, void *user);
HCNET_API int32_t NET_DVR_SetupAlarmChan(int32_t login);
HCNET_API int32_t NET_DVR_CloseAlarmChan(int32_t alarmHandle);
HCNET_API int32_t NET_DVR_SetDVRConfig(int32_t login, uint32_t command, int32_t channel,
                                       const void *buffer, uint32_t size);

HCNET_API int32_t NET_DVR_RealPlay_V30(int32_t login, const HcClientInfo *client,
                                       HcDataCallback callback, void *user, int32_t blocked);
HCNET_API int32_t NET_DVR_StopRealPlay(int32_t liveHandle);
HCNET_API int32_t NET_DVR_MakeKeyFrame(int32_t login, int32_t channel);
HCNET_API int32_t NET_DVR_MakeKeyFrameSub(int32_t login, int32_t channel);

HCNET_API int32_t NET_DVR_StartVoiceCom(int32_t login, HcVoiceCallback callback, void *user);
HCNET_API int32_t NET_DVR_StopVoiceCom(int32_t talkHandle);
HCNET_API int32_t NET_DVR_VoiceComSendData(int32_t talkHandle, const char *buffer, uint32_t size);

// PTZ through a live handle: the channel of that stream.
HCNET_API int32_t NET_DVR_PTZControl(int32_t liveHandle, uint32_t command, uint32_t stop);
HCNET_API int32_t NET_DVR_PTZControlWithSpeed(int32_t liveHandle, uint32_t command, uint32_t stop,
                                              uint32_t speed);
HCNET_API int32_t NET_DVR_PTZTrack(int32_t liveHandle, uint32_t command);
HCNET_API int32_t NET_DVR_PTZPreset(int32_t liveHandle, uint32_t command, uint32_t preset);
HCNET_API int32_t NET_DVR_PTZCruise(int32_t liveHandle, uint32_t command, uint8_t route,
                                    uint8_t point, uint16_t value);
HCNET_API int32_t NET_DVR_GetPTZCruise(int32_t liveHandle, int32_t channel, int32_t route,
                                       HcCruiseRoute *result);

HCNET_API int32_t NET_DVR_FindFile(int32_t login, int32_t channel, uint32_t fileType,
                                   const HcTime *start, const HcTime *end);
HCNET_API int32_t NET_DVR_FindNextFile_V30(int32_t findHandle, HcFindData *data);
HCNET_API int32_t NET_DVR_FindClose_V30(int32_t findHandle);

HCNET_API int32_t NET_DVR_PlayBackByName(int32_t login, const char *fileName, uint32_t window);
HCNET_API int32_t NET_DVR_PlayBackByTime(int32_t login, int32_t channel, const HcTime *start,
                                         const HcTime *end, uint32_t window);
HCNET_API int32_t NET_DVR_SetPlayDataCallBack_V40(int32_t playHandle, HcDataCallback callback,
                                                  void *user);
HCNET_API int32_t NET_DVR_PlayBackControl(int32_t playHandle, uint32_t code, uint32_t value,
                                          uint32_t *out);
HCNET_API int32_t NET_DVR_PlayBackControl_V40(int32_t playHandle, uint32_t code, const void *in,
                                              uint32_t inSize, void *out, uint32_t *outSize);
HCNET_API int32_t NET_DVR_StopPlayBack(int32_t playHandle);
// Downloads write the recording's H.264 elementary stream (Annex-B).
HCNET_API int32_t NET_DVR_GetFileByName(int32_t login, const char *fileName, const char *target);
HCNET_API int32_t NET_DVR_GetDownloadPos(int32_t downloadHandle);
HCNET_API int32_t NET_DVR_StopGetFile(int32_t downloadHandle);

}  // extern "C"
