#pragma once
// Fixed-width stand-ins for the Windows scalar types used in records that
// cross threads and plug-ins. DWORD, LONG and BOOL stay 32-bit on x86-64.
#include <cstdint>

typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int32_t BOOL;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef uint32_t UINT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#pragma pack(push, 1)
struct ZRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct ZGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
#pragma pack(pop)
static_assert(sizeof(ZRECT) == 16, "RECT is four 32-bit values");
static_assert(sizeof(ZGUID) == 16, "GUID is 16 bytes");
