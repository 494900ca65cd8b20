#pragma once
// Vendril: the network SDK of Netbridge devices. This build is a thin client
// of the device simulator (standins/simdev); the operations and records below
// are what the Netbridge adapter relies on. Every operation is exported under
// a plain C name; vendril_ordinals.h maps the SDK's ordinals to those names.
//
// Handles are 32-bit integers, 0 = none. Records keep their byte layout.
// P2P and TUTK ids, LAN searches and network set-ups go to the simulator's
// directory, 127.0.1.254:8888 unless the environment variable
// ZORV_SIMDEV_DIRECTORY ("address:port") names another (tests use it).
// Callbacks arrive on the library's own threads. Once Vendril_ClearStreamCallback,
// a stop call or Vendril_Cleanup has returned, the callbacks it concerns are not
// called again.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VENDRIL_API __attribute__((visibility("default")))

// ---- Records -------------------------------------------------------------

#pragma pack(push, 1)

// Long date-time: year, month, day, unused, hour, minute, second, unused.
typedef struct VendrilLongTime {
  int32_t year, month, day, reserved1, hour, minute, second, reserved2;
} VendrilLongTime;

// Short date-time: year, month, day, hour, minute, second.
typedef struct VendrilShortTime {
  int32_t year, month, day, hour, minute, second;
} VendrilShortTime;

// Filled by Vendril_Login (404 bytes). Counts of 255 mean "unknown".
typedef struct VendrilDeviceInfo {
  char firmwareVersion[64];   // 0
  char reserved64[128];       // 64
  VendrilLongTime buildTime;  // 192: firmware build date-time
  char deviceName[64];        // 224
  int32_t analogChannels;     // 288
  int32_t reserved292;        // 292
  int32_t alarmInputs;        // 296
  int32_t alarmOutputs;       // 300
  int32_t value304;           // 304
  int32_t reserved308;        // 308
  int32_t deviceType;         // 312: 0 DVR, 1 ZUD, 2 IPC, 3 HVR, 4 IVR, 5 MVR
  int32_t audioChannels;      // 316
  int32_t reserved320;        // 320
  int32_t ipChannels;         // 324
  int32_t reserved328;        // 328
  char model[64];             // 332
  int32_t value396;           // 396
  int32_t value400;           // 400
} VendrilDeviceInfo;

// Live request (16 bytes).
typedef struct VendrilClientInfo {
  int32_t channel;  // 0-based
  int32_t stream;   // 0 main, 1 sub
  int32_t reserved[2];
} VendrilClientInfo;

// Alarm report handed to the alarm callback.
typedef struct VendrilAlarmRecord {
  int32_t channel;  // 0-based
  int32_t type;     // vendor alarm type (VENDRIL_ALARM_*)
  int32_t state;    // 0 = active, 1 = cleared
} VendrilAlarmRecord;

// Record-file entry (184 bytes).
typedef struct VendrilRecordEntry {
  int32_t index;          // 0
  int32_t size;           // 4
  int32_t recordType;     // 8: as a search condition names it, 0 when the device says none
  char name[108];         // 12
  VendrilLongTime start;  // 120
  VendrilLongTime end;    // 152
} VendrilRecordEntry;

// Time condition of record searches and time-based playback (92 bytes).
typedef struct VendrilTimeCond {
  int32_t channel;         // 0
  int32_t recordType;      // 4
  int32_t value;           // 8
  VendrilShortTime start;  // 12
  VendrilShortTime end;    // 36
  uint8_t reserved60[32];  // 60
} VendrilTimeCond;

// LAN search answer (312 bytes).
typedef struct VendrilSearchRecord {
  char deviceName[64];       // 0
  uint32_t address;          // 64: IPv4, network byte order
  uint8_t netmask[4];        // 68: subnet mask, first octet first
  uint8_t gateway[4];        // 72: gateway, first octet first
  uint8_t reserved76[4];     // 76
  int32_t port;              // 80
  uint8_t reserved84[25];    // 84
  char serial[32];           // 109: MAC or serial text
  uint8_t reserved141[163];  // 141
  int32_t deviceType;        // 304
  int32_t reserved308;       // 308
} VendrilSearchRecord;

// Click on the video (12 bytes), in the device's video coordinates.
typedef struct VendrilClickPoint {
  int32_t action;
  uint16_t field0;
  uint16_t x;
  uint16_t y;
  uint16_t field1;
} VendrilClickPoint;

// ---- Configuration blocks of our own layout ------------------------------
// The device keeps configuration blocks by command number; most are opaque
// to the library and to the device. These are laid out here, and the
// simulated devices fill the first two from their definition. Texts are in
// the device's code page (GBK) and NUL-terminated within their field.

// Command 1, the system block (466708 bytes): five 64-byte texts (device
// name, location, contact, model, serial) at 0, 64, 128, 192 and 256, then
// settings of no fixed layout.
#define VENDRIL_CMD_SYSTEM 1
#define VENDRIL_SYSTEM_BYTES 466708
#define VENDRIL_SYSTEM_TEXTS 5

// Commands 2 to 7, the service blocks (mail, FTP, DDNS, PPPoE, NTP and
// platform): each begins with its texts, 64 bytes apiece (account, password,
// server and the like), then values of no fixed layout.
//   command 2: 4240 bytes, 3 texts    command 5: 4164 bytes, 2 texts
//   command 3: 4272 bytes, 4 texts    command 6: 4196 bytes, 3 texts
//   command 4: 4240 bytes, 3 texts    command 7: 4164 bytes, 2 texts
#define VENDRIL_SERVICE_TEXT_BYTES 64

// Command 9, the feature block (252 bytes). A switch is non-zero when the
// device has the feature; bytes 64 to 191 are a slice of other settings.
#define VENDRIL_CMD_FEATURES 9
typedef struct VendrilFeatures {
  int32_t reserved0;
  int32_t netExtra;  // 4: the extra network entries of command 37
  int32_t ptz;       // 8
  int32_t talk;      // 12
  int32_t decoder;   // 16: decoder tours (commands 79 and 106)
  int32_t p2p;       // 20
  int32_t wireless;  // 24
  uint8_t reserved28[224];
} VendrilFeatures;

// Command 37: four extra network entries (144 bytes), each led by its
// "set" flag.
#define VENDRIL_CMD_NET_EXTRA 37
typedef struct VendrilNetExtraEntry {
  int32_t set;
  uint8_t reserved4[32];
} VendrilNetExtraEntry;
typedef struct VendrilNetExtra {
  VendrilNetExtraEntry entries[4];
} VendrilNetExtra;

// Commands 111 and 112, the remote-device list: the first 1464 bytes of a
// list under 111 (whose first 288 bytes are its summary) and the next 1464
// under 112.
#define VENDRIL_CMD_LIST 111
#define VENDRIL_CMD_LIST_MORE 112
#define VENDRIL_LIST_PAGE_BYTES 1464

// Commands 106 (firmware built on or after 2016-12-21) and 79 (older), the
// decoder tours: per decoder output a head, then 4 remote entries of 732
// bytes (106) or 8 of 284 bytes (79); the all-channels form holds 32 outputs.
// A remote entry is a camera the output pulls its video from.
#define VENDRIL_CMD_TOUR 106
#define VENDRIL_CMD_TOUR_OLD 79
typedef struct VendrilTourHead {
  int32_t enable;
  int32_t linkMode;  // 0 one remote entry, 1 several in turn
  // Stay time in seconds (24 bits, several in turn), then one byte with the
  // decode policy (low four bits, signed, -2 to 2) and audio/video (high
  // four bits: 0 video, 1 audio, 2 both).
  uint8_t stayTime[3];
  uint8_t policyAndMedia;
  int32_t entryShown;  // the entry used with one remote entry, 0-based
  int32_t value16;
  int32_t entryCount;
} VendrilTourHead;
typedef struct VendrilTourRemote {
  uint8_t used;
  char user[32];
  uint8_t reserved33[32];
  char password[32];
  uint8_t reserved97[32];
  char address[64];
  uint8_t reserved193[439];
  int32_t preset;
  int32_t presetEnable;
  int32_t transport;  // 0 TCP, 1 UDP
  int32_t value644;
  int32_t port;
  int32_t remoteChannel;  // 0-based
  uint8_t reserved656[4];
  char name[32];
  uint8_t reserved692[32];
  int32_t deviceType;  // 0 camera, 1 recorder, 2 hybrid recorder
  int32_t stream;      // 0 main, 1 sub
} VendrilTourRemote;
typedef struct VendrilTourRemoteOld {
  uint8_t used;
  char user[32];
  char password[32];
  char address[64];
  char name[32];
  uint8_t reserved161[3];
  int32_t value644;
  int32_t port;
  int32_t remoteChannel;
  int32_t deviceType;
  int32_t stream;
  int32_t preset;
  int32_t presetEnable;
  int32_t transport;
  uint8_t reserved196[88];
} VendrilTourRemoteOld;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(VendrilTourHead) == 24, "tour head is 24 bytes");
static_assert(offsetof(VendrilTourHead, stayTime) == 8, "stay time at 8");
static_assert(sizeof(VendrilTourRemote) == 732, "tour entry is 732 bytes");
static_assert(offsetof(VendrilTourRemote, address) == 129, "address at 129");
static_assert(offsetof(VendrilTourRemote, preset) == 632, "preset at 632");
static_assert(offsetof(VendrilTourRemote, port) == 648, "port at 648");
static_assert(offsetof(VendrilTourRemote, name) == 660, "name at 660");
static_assert(offsetof(VendrilTourRemote, stream) == 728, "stream at 728");
static_assert(sizeof(VendrilTourRemoteOld) == 284, "older tour entry is 284 bytes");
static_assert(offsetof(VendrilTourRemoteOld, preset) == 184, "older preset at 184");
static_assert(offsetof(VendrilTourRemoteOld, transport) == 192, "older transport at 192");
static_assert(sizeof(VendrilFeatures) == 252, "feature block is 252 bytes");
static_assert(offsetof(VendrilFeatures, wireless) == 24, "wireless switch at 24");
static_assert(sizeof(VendrilNetExtra) == 144, "extra network block is 144 bytes");
static_assert(sizeof(VendrilLongTime) == 32, "long date-time is 32 bytes");
static_assert(sizeof(VendrilShortTime) == 24, "short date-time is 24 bytes");
static_assert(sizeof(VendrilDeviceInfo) == 404, "device information is 404 bytes");
static_assert(offsetof(VendrilDeviceInfo, buildTime) == 192, "build time at 192");
static_assert(offsetof(VendrilDeviceInfo, deviceName) == 224, "device text at 224");
static_assert(offsetof(VendrilDeviceInfo, analogChannels) == 288, "analog count at 288");
static_assert(offsetof(VendrilDeviceInfo, alarmInputs) == 296, "alarm inputs at 296");
static_assert(offsetof(VendrilDeviceInfo, alarmOutputs) == 300, "alarm outputs at 300");
static_assert(offsetof(VendrilDeviceInfo, value304) == 304, "value at 304");
static_assert(offsetof(VendrilDeviceInfo, deviceType) == 312, "device type at 312");
static_assert(offsetof(VendrilDeviceInfo, audioChannels) == 316, "audio count at 316");
static_assert(offsetof(VendrilDeviceInfo, ipChannels) == 324, "IP count at 324");
static_assert(offsetof(VendrilDeviceInfo, model) == 332, "model at 332");
static_assert(offsetof(VendrilDeviceInfo, value396) == 396, "value at 396");
static_assert(offsetof(VendrilDeviceInfo, value400) == 400, "value at 400");
static_assert(sizeof(VendrilClientInfo) == 16, "client record is 16 bytes");
static_assert(sizeof(VendrilAlarmRecord) == 12, "alarm record is 12 bytes");
static_assert(sizeof(VendrilRecordEntry) == 184, "record entry is 184 bytes");
static_assert(offsetof(VendrilRecordEntry, recordType) == 8, "record type at 8");
static_assert(offsetof(VendrilRecordEntry, name) == 12, "file name at 12");
static_assert(offsetof(VendrilRecordEntry, start) == 120, "start at 120");
static_assert(offsetof(VendrilRecordEntry, end) == 152, "end at 152");
static_assert(sizeof(VendrilTimeCond) == 92, "time condition is 92 bytes");
static_assert(offsetof(VendrilTimeCond, start) == 12, "start at 12");
static_assert(offsetof(VendrilTimeCond, end) == 36, "end at 36");
static_assert(sizeof(VendrilSearchRecord) == 312, "search record is 312 bytes");
static_assert(offsetof(VendrilSearchRecord, address) == 64, "address at 64");
static_assert(offsetof(VendrilSearchRecord, netmask) == 68, "subnet mask at 68");
static_assert(offsetof(VendrilSearchRecord, gateway) == 72, "gateway at 72");
static_assert(offsetof(VendrilSearchRecord, port) == 80, "port at 80");
static_assert(offsetof(VendrilSearchRecord, serial) == 109, "serial at 109");
static_assert(offsetof(VendrilSearchRecord, deviceType) == 304, "device type at 304");
static_assert(sizeof(VendrilClickPoint) == 12, "click point is 12 bytes");
#endif

// One unit of stream data handed to a stream callback: the buffer holds one
// framed unit (standins/framing/zframe.h: 32-byte header, then the payload).
typedef struct VendrilFrame {
  int32_t dataType;  // VENDRIL_DATA_*
  const char *data;
  int32_t size;
} VendrilFrame;

enum {
  VENDRIL_DATA_VIDEO = 1,  // H.264 Annex-B access unit
  VENDRIL_DATA_AUDIO = 2,  // G.711 A-law block
};

// Vendor alarm types reported in VendrilAlarmRecord::type.
enum {
  VENDRIL_ALARM_INPUT = 1,
  VENDRIL_ALARM_INPUT_EXT = 2,
  VENDRIL_ALARM_NOTICE = 3,
  VENDRIL_ALARM_MOTION = 4,
  VENDRIL_ALARM_VIDEO_LOSS = 5,
  VENDRIL_ALARM_TAMPER = 6,
  VENDRIL_ALARM_DISK_ERROR = 11,
  VENDRIL_ALARM_DISK_FULL = 12,
  VENDRIL_ALARM_DISK_LOST = 15,
  VENDRIL_ALARM_DISK_FAULT = 16,
  VENDRIL_ALARM_OTHER = 25,
};

// Login flags and the connection-state events.
enum {
  VENDRIL_LOGIN_P2P = 0x100,        // address is a P2P id
  VENDRIL_LOGIN_P2P_ALT = 0x10100,  // P2P id, second relay family
  VENDRIL_LOGIN_TUTK = 0x200,       // address is a TUTK id
  VENDRIL_LOGIN_TUTK_ALT = 0x400,
};
// A stalled live stream: no frame for the connection wait; the value is the
// live handle.
enum { VENDRIL_EVENT_DISCONNECTED = 1, VENDRIL_EVENT_STREAM_STALLED = 2 };

// Error codes (Vendril_GetLastError, login error out-value).
enum {
  VENDRIL_OK = 0,
  VENDRIL_ERR_NOT_INITIALISED = 1,
  VENDRIL_ERR_CONNECT = 2,
  VENDRIL_ERR_PASSWORD = 3,
  VENDRIL_ERR_USER_LOCKED = 4,
  VENDRIL_ERR_TIMEOUT = 5,
  VENDRIL_ERR_BAD_HANDLE = 6,
  VENDRIL_ERR_NO_CHANNEL = 7,
  VENDRIL_ERR_PROTOCOL = 8,
  VENDRIL_ERR_UNSUPPORTED = 9,
  VENDRIL_ERR_P2P_UNKNOWN = 10,
  VENDRIL_ERR_ARGUMENT = 11,
  VENDRIL_ERR_BUSY = 12,
};

// P2P preparation result that asks the caller to release the id first.
#define VENDRIL_P2P_RELEASE_FIRST (-10000)

// ---- Callbacks -----------------------------------------------------------

typedef void (*VendrilConnStateCallback)(int32_t login, int32_t event, int32_t value, void *user);
typedef void (*VendrilAlarmCallback)(int32_t login, const VendrilAlarmRecord *record, int32_t size,
                                     void *user);
// Answers 1 when the frame was taken.
typedef int32_t (*VendrilStreamCallback)(int32_t handle, const VendrilFrame *frame, void *user);
// The adapter interface's own callbacks, which Vendril calls directly.
typedef void (*VendrilDataCallback)(int32_t handle, int32_t dataType, const char *buffer,
                                    int32_t size, void *user);
// Progress: done out of total (100 for a download, told once its file is
// closed); VENDRIL_POS_WRITE_FAILED when a download's file could not be
// written, after which nothing more is told.
typedef void (*VendrilPosCallback)(int32_t handle, int32_t total, int32_t done, void *user);
#define VENDRIL_POS_WRITE_FAILED (-2)
typedef void (*VendrilTalkCallback)(int32_t handle, int32_t dataType, const char *buffer,
                                    int32_t size, void *user);

// ---- Operations (ordinal in brackets) -------------------------------------

VENDRIL_API int32_t Vendril_Init(VendrilConnStateCallback callback, void *user);  // 1
VENDRIL_API void Vendril_Cleanup(void);                                           // 2
VENDRIL_API int32_t Vendril_GetLastError(void);                                   // 3
VENDRIL_API int32_t Vendril_SetConnectTime(int32_t waitMs, int32_t tries);        // 4
VENDRIL_API int32_t Vendril_Login(const char *address, uint16_t port, const char *user,
                                  const char *password, VendrilDeviceInfo *info, int32_t flags,
                                  int32_t *error, int32_t waitMs, int32_t mode);          // 5
VENDRIL_API int32_t Vendril_Logout(int32_t login);                                        // 6
VENDRIL_API int32_t Vendril_SetAlarmCallback(VendrilAlarmCallback callback, void *user);  // 7
VENDRIL_API int32_t Vendril_OpenAlarmChan(int32_t login);                                 // 8
VENDRIL_API int32_t Vendril_CloseAlarmChan(int32_t login);                                // 9
VENDRIL_API int32_t Vendril_GetConfig(int32_t login, int32_t command, int32_t channel, void *buffer,
                                      int32_t size, int32_t *returned,
                                      int32_t waitMs);  // 10
VENDRIL_API int32_t Vendril_SetConfig(int32_t login, int32_t command, int32_t channel,
                                      const void *buffer, int32_t size, int32_t waitMs);  // 11
VENDRIL_API int32_t Vendril_SetConfigOverNet(int32_t command, int32_t channel, const void *buffer,
                                             int32_t size, int32_t waitMs);  // 12
VENDRIL_API int32_t Vendril_GetRemoteList(int32_t login, void *buffer, int32_t size,
                                          int32_t *returned, int32_t waitMs);  // 13
VENDRIL_API int32_t Vendril_StartLive(int32_t login, const VendrilClientInfo *client,
                                      int32_t waitMs);  // 14
VENDRIL_API int32_t Vendril_StopLive(int32_t handle);   // 15
VENDRIL_API int32_t Vendril_SetStreamCallback(int32_t handle, VendrilStreamCallback callback,
                                              void *user);  // 19
VENDRIL_API int32_t Vendril_ClearStreamCallback(int32_t handle, VendrilStreamCallback callback,
                                                void *user);  // 20
VENDRIL_API int32_t Vendril_FindRecord(int32_t login, const VendrilTimeCond *condition,
                                       VendrilRecordEntry *page, int32_t pageSize, int32_t *count,
                                       int32_t waitMs);  // 21
VENDRIL_API int32_t Vendril_PlayByFile(int32_t login, const VendrilRecordEntry *entry,
                                       VendrilPosCallback posCallback,
                                       VendrilDataCallback dataCallback, void *user);  // 23
VENDRIL_API int32_t Vendril_PlayByTime(int32_t login, const VendrilTimeCond *condition,
                                       VendrilDataCallback dataCallback, void *dataUser,
                                       VendrilPosCallback posCallback, void *posUser);  // 25
VENDRIL_API int32_t Vendril_StopPlayback(int32_t handle);                               // 26
// Codes: 0 pause, 1 resume, 2 seek, 3 faster and 4 slower by 2^value. A seek
// of a playback by file takes a byte offset into the file (the entry's size
// is its whole length); a seek of a playback by time takes a time (seconds
// since 1970) within its range.
VENDRIL_API int32_t Vendril_PlayControl(int32_t handle, int32_t code, int32_t value);  // 27
VENDRIL_API int32_t Vendril_DownloadByFile(int32_t login, const VendrilRecordEntry *entry,
                                           const char *targetPath, VendrilPosCallback posCallback,
                                           void *user);    // 28
VENDRIL_API int32_t Vendril_StopDownload(int32_t handle);  // 30
VENDRIL_API int32_t Vendril_PtzControl(int32_t login, int32_t channel, int32_t command,
                                       int32_t value1, int32_t value2, int32_t value3,
                                       uint8_t stop);                                      // 35
VENDRIL_API int32_t Vendril_DeviceControl(int32_t login, int32_t action, int32_t waitMs);  // 36
VENDRIL_API int32_t Vendril_SearchDevice(void *buffer, int32_t size, int32_t *bytes,
                                         int32_t waitMs);  // 37
VENDRIL_API int32_t Vendril_StartTalk(int32_t login, VendrilTalkCallback callback,
                                      void *user);                                            // 38
VENDRIL_API int32_t Vendril_SendTalk(int32_t handle, const char *buffer, int32_t size);       // 39
VENDRIL_API int32_t Vendril_StopTalk(int32_t handle);                                         // 40
VENDRIL_API int32_t Vendril_MakeKeyFrame(int32_t login, int32_t channel, int32_t subStream);  // 56
VENDRIL_API int32_t Vendril_GetRemoteState(int32_t login, void *buffer, int32_t size,
                                           int32_t *returned, int32_t waitMs);  // 57
VENDRIL_API int32_t Vendril_DownloadByTime(int32_t login, const VendrilTimeCond *condition,
                                           const char *targetPath, int32_t flag,
                                           VendrilPosCallback posCallback, void *user,
                                           int32_t reserved);  // 58
VENDRIL_API int32_t Vendril_GetChannelBlock(int32_t login, int32_t channel, void *buffer,
                                            int32_t size, int32_t *returned,
                                            int32_t waitMs);              // 59
VENDRIL_API int32_t Vendril_P2PPrepare(const char *id);                   // 62
VENDRIL_API int32_t Vendril_P2PRelease(const char *id);                   // 63
VENDRIL_API int32_t Vendril_EnableAudio(int32_t handle, int32_t enable);  // 67

// Named exports.
VENDRIL_API int32_t NET_SDK_InitTUTK(void);
VENDRIL_API int32_t NET_SDK_InitPelk(void);
VENDRIL_API int32_t NET_SDK_ClickMouse(int32_t login, const VendrilClickPoint *point);
VENDRIL_API int32_t NET_SDK_GetDevConfigV2(int32_t login, int32_t command, int32_t channel,
                                           const void *input, int32_t inputSize, void *output,
                                           int32_t outputSize, int32_t *returned, int32_t waitMs);

#ifdef __cplusplus
}
#endif
