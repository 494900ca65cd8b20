#pragma once
// The 572-byte body of a module-bus message as the application core sees
// it: code, kind, id and result, then the parameters from byte 16.
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct ModuleMessage {
  int32_t code;
  int32_t kind;    // 0 request, 1 reply, 2 notice
  int32_t id;      // request id, given by the application context
  int32_t result;  // set in replies
  uint8_t param[556];

  // The int32 of the parameters at an absolute byte offset (16 or more).
  int32_t intAt(size_t offset) const {
    int32_t value = 0;
    if (offset >= 16 && offset + sizeof value <= sizeof(ModuleMessage))
      std::memcpy(&value, param + (offset - 16), sizeof value);
    return value;
  }
  void setIntAt(size_t offset, int32_t value) {
    if (offset >= 16 && offset + sizeof value <= sizeof(ModuleMessage))
      std::memcpy(param + (offset - 16), &value, sizeof value);
  }
};
#pragma pack(pop)

static_assert(sizeof(ModuleMessage) == 572, "module message body is 572 bytes");
static_assert(offsetof(ModuleMessage, result) == 12, "result at byte 12");
static_assert(offsetof(ModuleMessage, param) == 16, "parameters from byte 16");

// Byte offset of the error value of notices 3 and 6.
constexpr size_t kModuleMessageErrorOffset = 20;
