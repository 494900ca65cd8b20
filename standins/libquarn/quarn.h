#pragma once
// libquarn: the device library under the Modelbridge adapter, here a client of
// the simulated devices (standins/simdev). Handles are ints, 0 = failure;
// other results are non-zero on success. Times are six ints in local time.
// Every operation is exported under the plain name of quarn_ordinals.h.
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QUARN_API __attribute__((visibility("default")))
#else
#define QUARN_API
#endif

#pragma pack(push, 1)

typedef struct QuarnTime {
  int32_t year, month, day, hour, minute, second;
} QuarnTime;

// Login reply. Device types: 100 recorder, 101 camera, 103 hybrid recorder
// with IP channels (command 41 tells their count), 104 and 105 other recorders.
typedef struct QuarnDeviceInfo {
  char serial[48];
  uint8_t alarmInputs;   // 48
  uint8_t alarmOutputs;  // 49
  uint8_t diskCount;     // 50
  uint8_t deviceType;    // 51
  uint8_t channels;      // 52, analog
  uint8_t reserved53[11];
} QuarnDeviceInfo;

typedef struct QuarnSettings {
  int32_t values[13];  // connect wait, retry wait, retries, -, receive wait, spare
} QuarnSettings;

// Recording entry of a file search; also names the file to play or fetch.
typedef struct QuarnFileRecord {
  int32_t index;
  char fileName[128];
  int32_t sizeKb;
  QuarnTime start;
  QuarnTime end;
  int32_t value1;
  int32_t value2;
  uint8_t recordType;
  uint8_t reserved193[3];
  int32_t value3;
  int32_t value4;
} QuarnFileRecord;

// Condition of the picture search (read command kQuarnPictureFind).
typedef struct QuarnPictureCond {
  uint8_t enabled;  // 1
  uint8_t recordType;
  uint8_t channel;
  uint8_t reserved3;
  int32_t startYear, startMonth, startDay, startSpare, startHour, startMinute, startSecond;
  int32_t startSpare2;
  int32_t endYear, endMonth, endDay, endSpare, endHour, endMinute, endSecond;
  int32_t endSpare2;
  uint8_t reserved68[96];
} QuarnPictureCond;

// One found picture.
typedef struct QuarnPictureRecord {
  int32_t channel;
  int32_t recordType;
  int32_t sizeBytes;
  uint8_t reserved12[24];
  QuarnTime time;  // 36
  uint8_t reserved60[8];
  char name[96];  // 68: channel_start_end_v1_v3_v2_v4_x_type_size
} QuarnPictureRecord;

// Preset record of the preset configuration writes (QUARN_CFG_*_PRESET).
typedef struct QuarnPresetRecord {
  uint8_t channel;
  uint8_t reserved1;
  uint8_t number;  // 1-based
  uint8_t value1;
  uint8_t value2;
  char name[31];  // UTF-8; zero-terminated when shorter
} QuarnPresetRecord;

typedef struct QuarnTalkParam {
  int32_t format;
  int32_t sampleRate;
  int32_t bits;
  uint8_t reserved12[64];
} QuarnTalkParam;

// LAN search answer.
typedef struct QuarnSearchEntry {
  char address[16];
  int32_t port;
  char name[32];
  char serial[40];   // 52
  char typeText[8];  // 92, decimal: 0 camera, 1 recorder, 2 hybrid recorder
  uint8_t reserved100[56];
} QuarnSearchEntry;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(QuarnDeviceInfo) == 64, "device info");
static_assert(offsetof(QuarnDeviceInfo, deviceType) == 51, "device info");
static_assert(offsetof(QuarnDeviceInfo, channels) == 52, "device info");
static_assert(sizeof(QuarnSettings) == 52, "settings");
static_assert(sizeof(QuarnFileRecord) == 204, "file record");
static_assert(offsetof(QuarnFileRecord, sizeKb) == 132, "file record");
static_assert(offsetof(QuarnFileRecord, start) == 136, "file record");
static_assert(offsetof(QuarnFileRecord, end) == 160, "file record");
static_assert(offsetof(QuarnFileRecord, value1) == 184, "file record");
static_assert(offsetof(QuarnFileRecord, recordType) == 192, "file record");
static_assert(offsetof(QuarnFileRecord, value3) == 196, "file record");
static_assert(sizeof(QuarnPictureCond) == 164, "picture condition");
static_assert(offsetof(QuarnPictureCond, startYear) == 4, "picture condition");
static_assert(offsetof(QuarnPictureCond, endYear) == 36, "picture condition");
static_assert(sizeof(QuarnPictureRecord) == 164, "picture record");
static_assert(offsetof(QuarnPictureRecord, time) == 36, "picture record");
static_assert(offsetof(QuarnPictureRecord, name) == 68, "picture record");
static_assert(sizeof(QuarnPresetRecord) == 36, "preset record");
static_assert(offsetof(QuarnPresetRecord, number) == 2, "preset record");
static_assert(offsetof(QuarnPresetRecord, name) == 5, "preset record");
static_assert(sizeof(QuarnTalkParam) == 76, "talk parameters");
static_assert(sizeof(QuarnSearchEntry) == 156, "search entry");
static_assert(offsetof(QuarnSearchEntry, serial) == 52, "search entry");
static_assert(offsetof(QuarnSearchEntry, typeText) == 92, "search entry");
#endif

// Picture search: a configuration read with a QuarnPictureCond condition,
// answered with up to 16 QuarnPictureRecord.
#define QUARN_PICTURE_FIND 0x10003D
#define QUARN_PICTURE_PAGE 16
// File type of picture entries; their file record names no file.
#define QUARN_FILE_PICTURE 9

// Configuration writes that are preset operations, each with a
// QuarnPresetRecord (the clear's record may be longer): the camera goes to,
// keeps or forgets the preset of the record's number. They change no block.
#define QUARN_CFG_GOTO_PRESET 92
#define QUARN_CFG_SET_PRESET 93
#define QUARN_CFG_CLEAR_PRESET 94

// Data types of the data function.
#define QUARN_DATA_VIDEO 1
#define QUARN_DATA_AUDIO 2

// Device messages of the message function: the buffer holds one byte per
// channel (32), 1 where that alarm is active.
#define QUARN_MSG_ALARM_INPUT 0x2101
#define QUARN_MSG_MOTION 0x2102
#define QUARN_MSG_VIDEO_LOSS 0x2103
#define QUARN_MSG_TAMPERING 0x2104
#define QUARN_MSG_DISK_FULL 0x2106
#define QUARN_MSG_DISK_ERROR 0x2107
#define QUARN_ALARM_CHANNELS 32

// Events of the state function: the connection of the login was lost; a
// live stream (parameter: its handle) delivered nothing for the receive wait.
#define QUARN_STATE_DISCONNECTED 1
#define QUARN_STATE_STREAM_STALLED 2

// Errors of Quarn_GetLastError.
#define QUARN_ERR_NONE 0
#define QUARN_ERR_CONNECT 1
#define QUARN_ERR_PASSWORD 2
#define QUARN_ERR_NOT_LOGGED_IN 3
#define QUARN_ERR_CHANNEL 4
#define QUARN_ERR_ARGUMENT 5
#define QUARN_ERR_DEVICE 6

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*QuarnStateCallback)(int32_t login, int32_t event, int32_t parameter, void *user);
typedef int32_t (*QuarnMessageCallback)(int32_t type, int32_t login, const char *buffer,
                                        int32_t length, int32_t value1, int32_t value2, void *user);
// Each call carries one framed unit (zframe.h): header and payload.
typedef void (*QuarnDataCallback)(int32_t handle, int32_t dataType, const char *buffer,
                                  int32_t size, void *user);
// Called once when a playback reaches its end: (handle, 1, frames sent, user).
typedef void (*QuarnEndCallback)(int32_t handle, int32_t reason, int32_t value, void *user);
// A download's progress: done out of total; done -1 when it ended without
// its file, QUARN_POS_WRITE_FAILED when the file could not be written.
typedef void (*QuarnPosCallback)(int32_t handle, int32_t total, int32_t done, void *user);
#define QUARN_POS_WRITE_FAILED (-2)
typedef void (*QuarnTalkCallback)(int32_t handle, int32_t dataType, const char *buffer,
                                  int32_t size, void *user);

QUARN_API int32_t Quarn_Cleanup(void);
QUARN_API int32_t Quarn_SetStateCallback(QuarnStateCallback callback, void *user);
QUARN_API int32_t Quarn_SetMessageCallback(QuarnMessageCallback callback, void *user);
QUARN_API int32_t Quarn_SetSettings(const QuarnSettings *settings);
QUARN_API int32_t Quarn_Login(const char *address, uint16_t port, const char *user,
                              const char *password, QuarnDeviceInfo *info, int32_t *error,
                              int32_t reserved1, int32_t reserved2);
QUARN_API int32_t Quarn_GetLastError(void);
QUARN_API int32_t Quarn_SetupLogin(int32_t login);
QUARN_API int32_t Quarn_TeardownLogin(int32_t login);
QUARN_API int32_t Quarn_Logout(int32_t login);
QUARN_API int32_t Quarn_GetConfigNoChannel(int32_t login, int32_t command, void *buffer,
                                           int32_t size, int32_t *returned, int32_t waitMs);
QUARN_API int32_t Quarn_GetConfig(int32_t login, int32_t command, int32_t channel, void *buffer,
                                  int32_t size, int32_t *returned, int32_t waitMs,
                                  const void *condition, int32_t conditionSize);
QUARN_API int32_t Quarn_GetConfig9(int32_t login, int32_t command, void *buffer, int32_t size,
                                   int32_t *returned, int32_t waitMs);
QUARN_API int32_t Quarn_SetConfig(int32_t login, int32_t command, int32_t channel,
                                  const void *buffer, int32_t size, int32_t waitMs);
QUARN_API int32_t Quarn_StartLive(int32_t login, int32_t channel, int32_t reserved1,
                                  int32_t streamCode, int32_t reserved2);
QUARN_API int32_t Quarn_SetDataCallback(int32_t handle, QuarnDataCallback callback, void *user);
QUARN_API int32_t Quarn_StopLive(int32_t handle);
QUARN_API int32_t Quarn_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream);
QUARN_API int32_t Quarn_PtzControl(int32_t login, int32_t channel, int32_t command, uint8_t v1,
                                   uint8_t v2, uint8_t v3, uint8_t v4);
QUARN_API int32_t Quarn_SetTalkParam(int32_t login, int32_t kind, const QuarnTalkParam *param);
QUARN_API int32_t Quarn_StartTalk(int32_t login, QuarnTalkCallback callback, void *user);
QUARN_API int32_t Quarn_StopTalk(int32_t handle);
QUARN_API int32_t Quarn_SendTalk(int32_t handle, const char *buffer, int32_t size);
QUARN_API int32_t Quarn_FindFile(int32_t login, int32_t channel, int32_t fileType,
                                 int32_t reserved1, const QuarnTime *start, const QuarnTime *end,
                                 int32_t reserved2, int32_t waitMs);
QUARN_API int32_t Quarn_FindNextFile(int32_t find, QuarnFileRecord *record);
QUARN_API int32_t Quarn_FindClose(int32_t find);
QUARN_API int32_t Quarn_PlayByFile(int32_t login, const QuarnFileRecord *record, int32_t reserved,
                                   QuarnEndCallback end, void *endUser, QuarnDataCallback data,
                                   void *dataUser);
QUARN_API int32_t Quarn_PlayByTime(int32_t login, int32_t channel, const QuarnTime *start,
                                   const QuarnTime *end, int32_t reserved1, QuarnEndCallback end_,
                                   void *endUser, QuarnDataCallback data, void *dataUser,
                                   int32_t reserved2);
QUARN_API int32_t Quarn_DownloadByFile(int32_t login, const QuarnFileRecord *record,
                                       const char *targetPath, QuarnPosCallback pos, void *user);
QUARN_API int32_t Quarn_PlayFast(int32_t handle);
QUARN_API int32_t Quarn_PlaySlow(int32_t handle);
QUARN_API int32_t Quarn_PlayPause(int32_t handle, uint8_t pause);
// A playback by time is sought to the time `timePosition` (seconds since
// 1970, within its range); a
// playback by file (timePosition below 0) to `filePosition` KB into the file,
// the unit of the file record's size.
QUARN_API int32_t Quarn_PlaySeek(int32_t handle, int32_t timePosition, int32_t filePosition);
QUARN_API int32_t Quarn_StopPlayback(int32_t handle);
QUARN_API int32_t Quarn_StopDownload(int32_t handle);
QUARN_API int32_t _SDK_SearchDevices(void *buffer, int32_t size, int32_t *returned, int32_t waitMs);

#ifdef __cplusplus
}
#endif
