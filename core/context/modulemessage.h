#pragma once
// The fixed-size record that every module thread, the router and the user
// interface exchange: a 572-byte body (what the user interface stores and
// copies) followed by the source and destination modules. It is copied by
// value at every hop, so its layout is pinned: plain 32-bit ints at fixed
// byte offsets.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Module numbers carried in the source and destination words.
enum ModuleId : int32_t {
  MODULE_LOGIC = 0,      // router CLogicMdl
  MODULE_REALPLAY = 1,   // live video CRealPlayMdl
  MODULE_TALK = 2,       // two-way talk CDevTalkMdl
  MODULE_PLAYBACK = 3,   // playback and download CPlayBackMdl
  MODULE_CONFIGURE = 4,  // configuration and PTZ CConfigureMdl
  MODULE_UNUSED = 5,     // handled by the router as if addressed to 0
  MODULE_UI = 6,         // the user interface (UI callback of the router)
  MODULE_LOGIN = 7,      // device login and device messages CLoginDeviceMdl
};

enum MessageKind : int32_t {
  MESSAGE_REQUEST = 0,
  MESSAGE_REPLY = 1,
  MESSAGE_NOTICE = 2,
};

// Codes that travel on the bus between the user interface and the modules.
enum BusCode : int32_t {
  BUS_DEVICE_LOST = 101,  // notice to the router; becomes 172 and 354
  BUS_LIVE_CLOSE_WINDOW = 152,
  BUS_LIVE_CLOSE_CAMERA = 153,
  BUS_LIVE_CLOSE_DEVICE = 154,
  BUS_LIVE_SWAP_WINDOWS = 156,
  BUS_LIVE_START_RECORD = 157,
  BUS_LIVE_STOP_RECORD = 158,
  BUS_LIVE_DISPLAY_MODE = 159,
  BUS_LIVE_SWITCH_STREAM = 160,
  BUS_LIVE_OPEN = 161,
  BUS_LIVE_SNAPSHOT = 163,
  BUS_LIVE_SOUND_ON = 164,
  BUS_LIVE_SOUND_OFF = 165,
  BUS_LIVE_SET_COLOR = 166,
  BUS_LIVE_GET_COLOR = 167,
  BUS_LIVE_SET_VOLUME = 168,
  BUS_LIVE_GET_VOLUME = 169,
  BUS_LIVE_DRAW_RECT = 170,
  BUS_LIVE_ZOOM_RECT = 171,
  BUS_LIVE_DEVICE_LOST = 172,
  BUS_LOGIN_DEVICE = 202,
  BUS_CONFIG_FIRST = 252,
  BUS_CONFIG_LAST = 278,
  BUS_TALK_START = 352,
  BUS_TALK_STOP = 353,
  BUS_TALK_DEVICE_LOST = 354,
  BUS_PLAYBACK_FIRST = 402,
  BUS_PLAYBACK_QUERY = 402,
  BUS_PLAYBACK_START = 403,
  BUS_PLAYBACK_STOP = 404,
  BUS_PLAYBACK_PAUSE = 405,
  BUS_PLAYBACK_SEEK = 406,
  BUS_PLAYBACK_SPEED = 407,
  BUS_PLAYBACK_DISPLAY_MODE = 408,
  BUS_PLAYBACK_LAST = 408,
};

// Notices for the user interface (kind 2, destination 6).
enum UiNoticeCode : int32_t {
  UI_DEVICE_STATE = 1,
  UI_ALARM = 2,
  UI_OPEN_RESULT = 3,
  UI_ALARM_LINKAGE = 4,
  UI_INFO_NOTICE = 5,
  UI_STREAM_EVENT = 6,
  UI_PLAYBACK_EVENT = 7,
  UI_DEVICE_INFO = 8,
  UI_SEARCH_RESULT = 9,
  UI_RECORD_CLOSED = 10,
  UI_RECORD_DISK_FULL = 11,
  UI_VOLUME = 12,
  UI_DECODE_PASSWORD = 13,
  UI_SNAPSHOT = 14,
  UI_COLOR = 15,
};

// The result of request 157 and of notice 14 when the recording or the
// snapshot could not create its file (a folder that cannot be written: a
// read-only or missing disk, a path through a plain file). The path the
// file would have had travels at byte 56, so the operator can be told the
// folder.
constexpr int32_t kResultFileNotCreated = -102;
// As above, when the disk holding the folder is full: the file could not be
// made, or stopped taking writes (it keeps what it holds).
constexpr int32_t kResultDiskFull = -103;
// As above, when the disk met an error writing it (EIO and its like): the
// folder is there and writable, the write still failed.
constexpr int32_t kResultWriteError = -104;

constexpr int kModuleBodySize = 572;    // what the user interface handles
constexpr int kModuleRecordSize = 580;  // body + source + destination
constexpr int kParamOffset = 16;        // first parameter byte
constexpr int kDeviceIdOffset = 40;     // most codes carry the device here
constexpr int kParkNumberOffset = 568;  // last body word: park number

struct ModuleMessage {
  int32_t code;
  int32_t kind;    // MessageKind
  int32_t id;      // request id; a reply carries its request's id
  int32_t result;  // reply result; some notices carry an outcome here
  uint8_t params[kModuleBodySize - kParamOffset];
  int32_t source;       // ModuleId
  int32_t destination;  // ModuleId

  // The int32 at an absolute byte offset of the parameters (16 or more);
  // offsets outside the body read 0 and are never written.
  int32_t intAt(size_t offset) const {
    int32_t value = 0;
    if (offset >= kParamOffset && offset + sizeof value <= kModuleBodySize)
      std::memcpy(&value, params + (offset - kParamOffset), sizeof value);
    return value;
  }
  void setIntAt(size_t offset, int32_t value) {
    if (offset >= kParamOffset && offset + sizeof value <= kModuleBodySize)
      std::memcpy(params + (offset - kParamOffset), &value, sizeof value);
  }
};

static_assert(sizeof(ModuleMessage) == kModuleRecordSize, "ModuleMessage is 580 bytes");
static_assert(kModuleBodySize == 572, "the user interface copies 572-byte bodies");
static_assert(offsetof(ModuleMessage, kind) == 4, "ModuleMessage layout");
static_assert(offsetof(ModuleMessage, id) == 8, "ModuleMessage layout");
static_assert(offsetof(ModuleMessage, result) == 12, "ModuleMessage layout");
static_assert(offsetof(ModuleMessage, params) == kParamOffset, "ModuleMessage layout");
static_assert(offsetof(ModuleMessage, source) == kModuleBodySize, "ModuleMessage layout");
static_assert(offsetof(ModuleMessage, destination) == 576, "ModuleMessage layout");

// Byte-offset access to the int words of a message, as the codes define
// them. Offsets are those of the whole record; out-of-range words read 0 and
// are never written.
inline int32_t ModuleMessageInt(const ModuleMessage *message, int offset) {
  int32_t value = 0;
  if (message && offset >= 0 && offset + 4 <= kModuleRecordSize)
    std::memcpy(&value, reinterpret_cast<const uint8_t *>(message) + offset, sizeof value);
  return value;
}

inline void SetModuleMessageInt(ModuleMessage *message, int offset, int32_t value) {
  if (message && offset >= 0 && offset + 4 <= kModuleRecordSize)
    std::memcpy(reinterpret_cast<uint8_t *>(message) + offset, &value, sizeof value);
}

// Copies `text` into the body at `offset`, cut to `width` bytes terminator
// included; the field is zero-filled behind the text.
inline void SetModuleMessageText(ModuleMessage *message, int offset, int width, const char *text) {
  if (!message || offset < kParamOffset || width <= 0 || offset + width > kModuleBodySize) return;
  char *field = reinterpret_cast<char *>(message) + offset;
  std::memset(field, 0, static_cast<size_t>(width));
  if (text) std::strncpy(field, text, static_cast<size_t>(width - 1));
}

// Byte offset of the error value of notices 3 and 6.
constexpr size_t kModuleMessageErrorOffset = 20;

inline void ClearModuleMessage(ModuleMessage *message) { std::memset(message, 0, sizeof *message); }
