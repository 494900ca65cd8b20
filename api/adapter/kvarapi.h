#pragma once
// The adapter plug-in interface: the records, callbacks, enumerations and
// exports that every device adapter library shares with the engine. The
// engine binds each export by its plain name at the moment of the call, so
// names, argument lists and record layouts here are a binary contract between
// separately built libraries: every record keeps its byte offsets, which the
// static_asserts below pin down.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define KVAR_API __attribute__((visibility("default")))
#else
#define KVAR_API
#endif

// ---------------------------------------------------------------------------
// Enumerations (carried in 32-bit ints)

enum DeviceKind : int32_t {
  DEVICE_KIND_DVR = 1,
  DEVICE_KIND_IPC = 2,
  DEVICE_KIND_ZT = 3,  // model text contains "ZT"
  DEVICE_KIND_ZUD = 4,
  DEVICE_KIND_HVR = 5,
  DEVICE_KIND_IVR = 7,
  DEVICE_KIND_MVR = 8,
};

enum RecordKind : int32_t {
  RECORD_KIND_ALL = 0,
  RECORD_KIND_NORMAL = 1,
  RECORD_KIND_MANUAL = 2,
  RECORD_KIND_ALARM = 3,
  RECORD_KIND_MOTION = 4,
  RECORD_KIND_PICTURE = 9,
};

enum AlarmKind : int32_t {
  ALARM_KIND_INPUT = 0,
  ALARM_KIND_MOTION = 1,
  ALARM_KIND_TAMPERING = 2,
  ALARM_KIND_VIDEO_LOSS = 3,
  ALARM_KIND_DISK_FULL = 4,
  ALARM_KIND_DISK_ERROR = 5,
  ALARM_KIND_NETBRIDGE_OTHER = 8,
};

enum LoginKind : int32_t {
  LOGIN_KIND_DIRECT = 0,
  LOGIN_KIND_P2P_ID = 1,
  LOGIN_KIND_DIRECT_MODE4 = 2,
  LOGIN_KIND_RVP2P = 3,
  LOGIN_KIND_TUTK_A = 5,
  LOGIN_KIND_TUTK_B = 6,
};
// Bit that may accompany LOGIN_KIND_P2P_ID.
constexpr int32_t kLoginKindP2PExtraBit = 0x10000;
constexpr int32_t kLoginKindMask = 0xF;

enum StreamType : int32_t {
  STREAM_TYPE_MAIN = 0,
  STREAM_TYPE_MAIN_ALT = 1,
  STREAM_TYPE_SUB = 2,
  STREAM_TYPE_SUB_2 = 3,
  STREAM_TYPE_SUB_3 = 4,
};

enum PtzCommand : int32_t {
  PTZ_TILT_UP = 0,
  PTZ_TILT_DOWN = 1,
  PTZ_PAN_LEFT = 2,
  PTZ_PAN_RIGHT = 3,
  PTZ_ZOOM_IN = 4,
  PTZ_ZOOM_OUT = 5,
  PTZ_FOCUS_NEAR = 6,
  PTZ_FOCUS_FAR = 7,
  PTZ_IRIS_OPEN = 8,
  PTZ_IRIS_CLOSE = 9,
  PTZ_READ_PRESETS = 10,
  PTZ_GOTO_PRESET = 11,
  PTZ_SET_PRESET = 12,
  PTZ_CLEAR_PRESET = 13,
  PTZ_RUN_CRUISE = 14,
  PTZ_UP_LEFT = 32,
  PTZ_UP_RIGHT = 33,
  PTZ_DOWN_LEFT = 34,
  PTZ_DOWN_RIGHT = 35,
  PTZ_READ_CRUISE = 36,
  PTZ_ADD_CRUISE_POINT = 37,
  PTZ_DEL_CRUISE_POINT = 38,
  PTZ_CLEAR_CRUISE = 39,
  PTZ_AUTO_PAN_START = 40,
  PTZ_AUTO_PAN_STOP = 41,
  PTZ_VENDOR_42 = 42,
  PTZ_VENDOR_43 = 43,
  PTZ_VENDOR_44 = 44,
  PTZ_VENDOR_45 = 45,
  PTZ_TRACK_RECORD_START = 46,
  PTZ_TRACK_RECORD_STOP = 47,
  PTZ_TRACK_RUN = 48,
  PTZ_TRACK_STOP = 49,
  PTZ_AUX_ON = 53,
  PTZ_AUX_OFF = 54,
};

enum DevConfigCode : int32_t {
  DEV_CONFIG_CHANNEL_NAMES = 1,
  DEV_CONFIG_TALK_FORMAT = 2,
  DEV_CONFIG_DECODER_DIVISION = 5,
  DEV_CONFIG_DEVICE_BLOCK = 7,
  DEV_CONFIG_NETWORK = 41,
  DEV_CONFIG_DECODER_TOUR = 49,
  DEV_CONFIG_DEVICE_PAGE = 51,
};

// Message callback kinds of Kvar_SetMessageCallback.
enum MessageCallbackKind : int32_t {
  MESSAGE_CALLBACK_ALARM = 0,
  MESSAGE_CALLBACK_CONNECTION = 3,
};

// ---------------------------------------------------------------------------
// Records

#pragma pack(push, 1)

struct LoginDeviceInfo {
  int32_t channelCount;  // analog plus IP channels
  int32_t alarmInCount;
  int32_t alarmOutCount;
  int32_t audioCount;  // Netbridge: the IP channel count for NVRs
  int32_t ipChannelCount;
  int32_t deviceValue20;
  int32_t reserved24;
  int32_t deviceKind;  // DeviceKind
  uint8_t capabilityFlag;
  uint8_t reserved33[3];
  int32_t deviceValue36;
  int32_t deviceValue40;
};

struct SearchDeviceInfo {
  char displayText[64];
  char address[32];
  char user[64];
  char password[64];
  int32_t port;
  char serial[40];
  int32_t deviceKind;  // DeviceKind
  int32_t sdkId;
  uint8_t vendor[144];
};
constexpr int kMaxSearchDevices = 100;

struct RecordQueryCond {
  uint8_t pictureFlag;
  uint8_t deviceFlag;
  uint8_t reserved2[2];
  int32_t queryId;
  int32_t loginHandle;
  int32_t deviceId;
  int32_t channel;     // 0-based
  int32_t startTime;   // time_t
  int32_t endTime;     // time_t
  int32_t recordKind;  // RecordKind
  int32_t maxEntries;
  int32_t localFlag;
  char address[256];
  int32_t vendorValue;
};

struct RecordFileInfo {
  int32_t deviceId;
  uint8_t localFlag;
  uint8_t pictureFlag;
  uint8_t recordType;
  uint8_t channel;  // 0-based channel the entry was found on; pages group by it
  // An adapter's own number of the file, for playing or downloading by file.
  // No page reads it.
  int32_t vendorFileIndex;
  int32_t startTime;   // time_t
  int32_t endTime;     // time_t
  char fileName[108];  // local index entries: 256-byte path from byte 20
  uint8_t reserved128[148];
  // In the unit of the adapter that found the entry: bytes for Netbridge and
  // Hcbridge, KB for Modelbridge. A seek by file gives a position in the
  // same unit.
  int32_t fileSize;
  char address[64];
  uint8_t reserved344[208];
};

struct PtzParam {
  int32_t route;  // cruise or route number
  int32_t speed;  // speed or preset number
  int32_t dwellTime;
  int32_t cruiseSpeed;
  int32_t pointIndex;  // 0-based
  uint8_t stop;        // 1 = stop the running action
  uint8_t reserved21[3];
};

// The blocks of the PTZ reads (commands 10 and 36): the engine hands a
// zeroed block, the adapter fills it, the engine's PTZ cache reads it.

// One preset or cruise point.
struct PTZ_POINT {
  uint8_t byChannel;
  uint8_t byReserved;  // a cruise point's index in its cruise (0-based)
  uint8_t byPresetNo;  // 1-based; the identity of a preset
  uint8_t byParam1;    // cruise point: speed
  uint8_t byParam2;    // cruise point: dwell time
  char szName[32];
};

constexpr int kMaxPresets = 256;
constexpr int kMaxCruisePoints = 64;
constexpr int kMaxCruises = 32;

// Command 10: the preset list of a channel.
struct PTZ_PRESET_LIST {
  int32_t nReserved;
  int32_t nCount;
  PTZ_POINT points[kMaxPresets];
};

// One cruise of a channel, a record of the command-36 block.
struct PTZ_CRUISE {
  uint8_t byCruiseNo;
  uint8_t byReserved1;
  uint8_t byPointCount;
  uint8_t byReserved2;
  PTZ_POINT points[kMaxCruisePoints];
};

// Command 36: the head of the cruise block; nCount PTZ_CRUISE records follow
// it, one per cruise that has points.
struct PTZ_CRUISE_LIST_HEAD {
  int32_t nReserved;
  uint32_t nCount;
};
constexpr int kCruiseBlockBytes = 75912;  // the head and room for kMaxCruises records

struct TalkAudioFormat {
  int32_t format;
  int32_t captureArg2;
  int32_t captureArg3;
  int32_t sampleRate;
};

struct ClickPoint {
  int32_t action;  // 1, 2, 4 or 5
  int16_t field4;
  int16_t x;
  int16_t y;
  int16_t field10;
};

constexpr int kAlarmStateChannels = 32;
typedef uint8_t AlarmStateBuffer[kAlarmStateChannels];

struct QD_CHANNELNAME_ENTRY {
  int32_t channel;
  char name[128];  // UTF-8
};
struct QD_CHANNELNAME_CFG {
  QD_CHANNELNAME_ENTRY entries[32];
};

struct DigiChRemoteChannel {
  int32_t used;
  char name[32];
  char address[512];
  int32_t port;
  char user[32];
  char password[32];
  int32_t deviceType;
  int32_t remoteChannel;
  int32_t stream;  // 0 main, 1 sub
  int32_t preset;
  int32_t presetEnable;  // 0/1
  int32_t transport;     // 0 TCP, 1 UDP
  int32_t value640;
  uint8_t reserved644[16];
};
struct DigiChTour {
  int32_t value0;  // enable
  int32_t reserved4;
  int32_t value8;    // link mode: 0 one remote channel, 1 several in turn
  int32_t stayTime;  // seconds, several in turn
  int32_t value16;   // remote slot shown with one remote channel
  int32_t value20;
  int32_t decodePolicy;  // -2 to 2
  int32_t audioVideo;    // 0 video, 1 audio, 2 both
  uint8_t reserved32[20];
  int32_t remoteCount;  // entries of `remote` in use
  DigiChRemoteChannel remote[32];
  uint8_t buildTime[32];
};
struct DigiChTourCfg {
  int32_t size;
  DigiChTour tours[32];
};

struct QD_NET_CONFIGURE {
  char address[20];
  char mask[20];
  char gateway[20];
  char mac[32];
  int32_t port;
  int32_t value96;
  int32_t value100;
  int32_t value104;
  uint8_t flags[4];
};

#pragma pack(pop)

static_assert(sizeof(LoginDeviceInfo) == 44, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, ipChannelCount) == 16, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, deviceValue20) == 20, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, deviceKind) == 28, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, capabilityFlag) == 32, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, deviceValue36) == 36, "LoginDeviceInfo layout");
static_assert(offsetof(LoginDeviceInfo, deviceValue40) == 40, "LoginDeviceInfo layout");

static_assert(sizeof(SearchDeviceInfo) == 420, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, address) == 64, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, user) == 96, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, password) == 160, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, port) == 224, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, serial) == 228, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, deviceKind) == 268, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, sdkId) == 272, "SearchDeviceInfo layout");
static_assert(offsetof(SearchDeviceInfo, vendor) == 276, "SearchDeviceInfo layout");

static_assert(sizeof(RecordQueryCond) == 300, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, queryId) == 4, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, loginHandle) == 8, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, channel) == 16, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, startTime) == 20, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, recordKind) == 28, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, maxEntries) == 32, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, address) == 40, "RecordQueryCond layout");
static_assert(offsetof(RecordQueryCond, vendorValue) == 296, "RecordQueryCond layout");

static_assert(sizeof(RecordFileInfo) == 552, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, localFlag) == 4, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, recordType) == 6, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, channel) == 7, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, vendorFileIndex) == 8, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, startTime) == 12, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, endTime) == 16, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, fileName) == 20, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, fileSize) == 276, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, address) == 280, "RecordFileInfo layout");
static_assert(offsetof(RecordFileInfo, reserved344) == 344, "RecordFileInfo layout");

static_assert(sizeof(PtzParam) == 24, "PtzParam layout");
static_assert(offsetof(PtzParam, speed) == 4, "PtzParam layout");
static_assert(offsetof(PtzParam, dwellTime) == 8, "PtzParam layout");
static_assert(offsetof(PtzParam, pointIndex) == 16, "PtzParam layout");
static_assert(offsetof(PtzParam, stop) == 20, "PtzParam layout");

static_assert(sizeof(PTZ_POINT) == 37, "PTZ_POINT layout");
static_assert(offsetof(PTZ_POINT, byReserved) == 1, "PTZ_POINT layout");
static_assert(offsetof(PTZ_POINT, byPresetNo) == 2, "PTZ_POINT layout");
static_assert(offsetof(PTZ_POINT, byParam1) == 3, "PTZ_POINT layout");
static_assert(offsetof(PTZ_POINT, byParam2) == 4, "PTZ_POINT layout");
static_assert(offsetof(PTZ_POINT, szName) == 5, "PTZ_POINT layout");
static_assert(sizeof(PTZ_PRESET_LIST) == 9480, "PTZ_PRESET_LIST layout");
static_assert(offsetof(PTZ_PRESET_LIST, nCount) == 4, "PTZ_PRESET_LIST layout");
static_assert(offsetof(PTZ_PRESET_LIST, points) == 8, "PTZ_PRESET_LIST layout");
static_assert(sizeof(PTZ_CRUISE) == 2372, "PTZ_CRUISE layout");
static_assert(offsetof(PTZ_CRUISE, byPointCount) == 2, "PTZ_CRUISE layout");
static_assert(offsetof(PTZ_CRUISE, points) == 4, "PTZ_CRUISE layout");
static_assert(sizeof(PTZ_CRUISE_LIST_HEAD) == 8, "PTZ_CRUISE_LIST_HEAD layout");
static_assert(offsetof(PTZ_CRUISE_LIST_HEAD, nCount) == 4, "PTZ_CRUISE_LIST_HEAD layout");
static_assert(kCruiseBlockBytes ==
                  int(sizeof(PTZ_CRUISE_LIST_HEAD) + kMaxCruises * sizeof(PTZ_CRUISE)),
              "cruise block size");

static_assert(sizeof(TalkAudioFormat) == 16, "TalkAudioFormat layout");
static_assert(offsetof(TalkAudioFormat, sampleRate) == 12, "TalkAudioFormat layout");

static_assert(sizeof(ClickPoint) == 12, "ClickPoint layout");
static_assert(offsetof(ClickPoint, x) == 6, "ClickPoint layout");
static_assert(offsetof(ClickPoint, y) == 8, "ClickPoint layout");

static_assert(sizeof(AlarmStateBuffer) == 32, "alarm state buffer");

static_assert(sizeof(QD_CHANNELNAME_ENTRY) == 132, "QD_CHANNELNAME_CFG layout");
static_assert(sizeof(QD_CHANNELNAME_CFG) == 4224, "QD_CHANNELNAME_CFG layout");

static_assert(sizeof(DigiChRemoteChannel) == 660, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, name) == 4, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, address) == 36, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, port) == 548, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, user) == 552, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, password) == 584, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, deviceType) == 616, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, remoteChannel) == 620, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, stream) == 624, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, transport) == 636, "DigiChRemoteChannel layout");
static_assert(offsetof(DigiChRemoteChannel, value640) == 640, "DigiChRemoteChannel layout");
static_assert(sizeof(DigiChTour) == 21208, "DigiChTour layout");
static_assert(offsetof(DigiChTour, value8) == 8, "DigiChTour layout");
static_assert(offsetof(DigiChTour, value16) == 16, "DigiChTour layout");
static_assert(offsetof(DigiChTour, value20) == 20, "DigiChTour layout");
static_assert(offsetof(DigiChTour, stayTime) == 12, "DigiChTour layout");
static_assert(offsetof(DigiChTour, decodePolicy) == 24, "DigiChTour layout");
static_assert(offsetof(DigiChTour, audioVideo) == 28, "DigiChTour layout");
static_assert(offsetof(DigiChTour, remoteCount) == 52, "DigiChTour layout");
static_assert(offsetof(DigiChTour, remote) == 56, "DigiChTour layout");
static_assert(offsetof(DigiChTour, buildTime) == 21208 - 32, "DigiChTour layout");
static_assert(sizeof(DigiChTourCfg) == 678660, "DigiChTourCfg layout");
static_assert(offsetof(DigiChTourCfg, tours) == 4, "DigiChTourCfg layout");

static_assert(sizeof(QD_NET_CONFIGURE) == 112, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, mask) == 20, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, gateway) == 40, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, mac) == 60, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, port) == 92, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, value104) == 104, "QD_NET_CONFIGURE layout");
static_assert(offsetof(QD_NET_CONFIGURE, flags) == 108, "QD_NET_CONFIGURE layout");

// ---------------------------------------------------------------------------
// Callbacks supplied by the engine. Buffers are valid only during the call.

// Values of a DownloadPosCallback's `done` that are no count. The end: the
// whole download is in its file. A write failure: the adapter (or its
// vendor library) could not write, flush or close the target file; the
// download is over, its file holds what was written before it, and nothing
// more is reported.
constexpr int32_t kDownloadEndMarker = -1;
constexpr int32_t kDownloadWriteFailedMarker = -2;

extern "C" {

typedef void (*StreamDataCallback)(int32_t handle, int32_t dataType, const char *buffer,
                                   int32_t size, void *user);
typedef void (*DownloadPosCallback)(int32_t handle, int32_t total, int32_t done, void *user);
typedef void (*TalkDataCallback)(int32_t talkHandle, int32_t dataType, const char *buffer,
                                 int32_t size, void *user);
// buffer is the 32-byte alarm state buffer of `alarmKind`; length is 32.
typedef void (*MessageCallback)(int32_t login, int32_t alarmKind, const char *buffer,
                                int32_t length, void *user);
// Every call means the device of `login` was disconnected.
typedef void (*ConnectionStateCallback)(int32_t login, int32_t event, int32_t value, void *user);
// Called once per started query: count 0 = nothing found, below 0 = failed.
typedef void (*RecordQueryCallback)(RecordFileInfo *entries, int32_t count, void *user);

// ---------------------------------------------------------------------------
// Exports, in the Netbridge adapter's order.

KVAR_API bool Kvar_InitSDK(int32_t sdkId);
KVAR_API void Kvar_UnInitSDK();
KVAR_API int32_t Kvar_LoginDevice(const char *address, int32_t port, const char *user,
                                  const char *password, LoginDeviceInfo *info, int32_t *error,
                                  int32_t loginKind);
KVAR_API int32_t Kvar_Logout(int32_t login);
KVAR_API int32_t Kvar_StartRealPlay(int32_t login, int32_t channel, int32_t streamType,
                                    int32_t reserved, StreamDataCallback callback, void *user,
                                    int32_t *error);
KVAR_API int32_t Kvar_StopRealPlay(int32_t liveHandle, int32_t login, int32_t channel);
KVAR_API int32_t Kvar_StartTalk(int32_t login, TalkAudioFormat *format, TalkDataCallback callback,
                                void *user);
KVAR_API bool Kvar_StopTalk(int32_t talkHandle, int32_t reserved);
KVAR_API int32_t Kvar_SendTalkData(int32_t talkHandle, const char *buffer, int32_t size);
KVAR_API bool Kvar_GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size,
                                void *buffer, int32_t waitMs, int32_t value, bool raw);
KVAR_API bool Kvar_SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                                int32_t sizeOrFlag, bool raw);
KVAR_API bool Kvar_MakeKeyFrame(int32_t login, int32_t channel, int32_t streamType);
KVAR_API bool Kvar_SendPtzCtrl(int32_t login, int32_t channel, int32_t command, PtzParam *param,
                               void *result, int32_t flag, int32_t reserved);
KVAR_API int32_t Kvar_QueryRecrodFile(RecordQueryCond *cond, RecordQueryCallback callback,
                                      void *user);
KVAR_API int32_t Kvar_PlaybackByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                                           DownloadPosCallback posCallback,
                                           StreamDataCallback dataCallback, void *user);
KVAR_API int32_t Kvar_DownLoadByRecordFile(int32_t login, int32_t channel, RecordFileInfo *file,
                                           const char *targetFile, DownloadPosCallback posCallback,
                                           void *user);
KVAR_API int32_t Kvar_PlaybackByTime(int32_t login, int32_t channel, int32_t startTime,
                                     int32_t endTime, DownloadPosCallback posCallback,
                                     StreamDataCallback dataCallback, void *user, int32_t value,
                                     int32_t reserved);
KVAR_API bool Kvar_PlaybackControl(int32_t playHandle, int32_t mode, int32_t level,
                                   int32_t reserved1, int32_t reserved2);
KVAR_API bool Kvar_PausePlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2,
                                 bool pause);
KVAR_API bool Kvar_StopPlayback(int32_t playHandle, int32_t reserved1, int32_t reserved2);
KVAR_API bool Kvar_StopDownLoad(int32_t downloadHandle, int32_t reserved1, int32_t reserved2);
// By time (filePosition -1): `timePosition` is a time (time_t) within the
// playback's range. By file (timePosition -1): `filePosition` is in the unit
// of the played entry's fileSize, so its share of that size is the share of
// the record.
KVAR_API bool Kvar_SeekPlayBack(int32_t playHandle, int32_t timePosition, int32_t filePosition,
                                int32_t reserved1, int32_t reserved2);
KVAR_API bool Kvar_SearchDevice(SearchDeviceInfo *devices, int32_t *count, int32_t listenMs);
// `callback` is a MessageCallback (kind 0) or a ConnectionStateCallback (kind 3).
KVAR_API int32_t Kvar_SetMessageCallback(int32_t kind, void *callback, void *user);
KVAR_API int32_t Kvar_SynDeviceTime(int32_t login);
KVAR_API bool Kvar_IoControl(int32_t login, int32_t alarmOutput, int32_t *value, int32_t size);
KVAR_API bool KVAR_InitP2PServerAddress(const char *address, int32_t port, const char *loginName,
                                        const char *password, int32_t kind);
KVAR_API bool KVAR_MouseClick(int32_t login, ClickPoint *point);
KVAR_API bool KVAR_AudioEnableSend(int32_t liveHandle, bool enable);
KVAR_API int32_t KVAR_DownLoadByTime(int32_t login, int32_t channel, int32_t startTime,
                                     int32_t endTime, int32_t reserved1, const char *targetFile,
                                     bool flag, DownloadPosCallback posCallback, void *user,
                                     int32_t reserved2);
KVAR_API int32_t KVAR_SetConfigOverNet(int32_t kind, int32_t channel, void *buffer, int32_t size,
                                       int32_t waitMs);

}  // extern "C"

// Every export name, in the order above; the engine resolves them one by one
// at the moment of each call. X(name) is expanded once per export.
#define KVAR_EXPORT_LIST(X)    \
  X(Kvar_InitSDK)              \
  X(Kvar_UnInitSDK)            \
  X(Kvar_LoginDevice)          \
  X(Kvar_Logout)               \
  X(Kvar_StartRealPlay)        \
  X(Kvar_StopRealPlay)         \
  X(Kvar_StartTalk)            \
  X(Kvar_StopTalk)             \
  X(Kvar_SendTalkData)         \
  X(Kvar_GetDevConfig)         \
  X(Kvar_SetDevConfig)         \
  X(Kvar_MakeKeyFrame)         \
  X(Kvar_SendPtzCtrl)          \
  X(Kvar_QueryRecrodFile)      \
  X(Kvar_PlaybackByRecordFile) \
  X(Kvar_DownLoadByRecordFile) \
  X(Kvar_PlaybackByTime)       \
  X(Kvar_PlaybackControl)      \
  X(Kvar_PausePlayback)        \
  X(Kvar_StopPlayback)         \
  X(Kvar_StopDownLoad)         \
  X(Kvar_SeekPlayBack)         \
  X(Kvar_SearchDevice)         \
  X(Kvar_SetMessageCallback)   \
  X(Kvar_SynDeviceTime)        \
  X(Kvar_IoControl)            \
  X(KVAR_InitP2PServerAddress) \
  X(KVAR_MouseClick)           \
  X(KVAR_AudioEnableSend)      \
  X(KVAR_DownLoadByTime)       \
  X(KVAR_SetConfigOverNet)

// Function-pointer types for binding by name: KvarFn_Kvar_InitSDK, ...
#define KVAR_DECLARE_FN_TYPE(name) typedef decltype(&name) KvarFn_##name;
KVAR_EXPORT_LIST(KVAR_DECLARE_FN_TYPE)
#undef KVAR_DECLARE_FN_TYPE

constexpr int kKvarExportCount = 31;
#define KVAR_NAME_ENTRY(name) #name,
inline constexpr const char *kKvarExportNames[kKvarExportCount] = {
    KVAR_EXPORT_LIST(KVAR_NAME_ENTRY)};
#undef KVAR_NAME_ENTRY
