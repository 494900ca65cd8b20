#pragma once
// Records of the run-time device tables: talk formats, channel names,
// device types of the SDK catalogue, and the channel record.
#include <cstdint>

#pragma pack(push, 1)
// One audio format a device offers for talk (16 bytes, format code first).
struct TalkAudioFormat {
  int32_t FormatCode;
  uint8_t Data[12];
};

constexpr int kMaxTalkFormats = 68;

struct TALK_FORMAT_BLOCK {
  int32_t Count;  // entries used; never trusted beyond kMaxTalkFormats
  TalkAudioFormat Formats[kMaxTalkFormats];
};

constexpr int kChannelNameEntries = 32;

struct QD_CHANNELNAME_ENTRY {
  int32_t ChannelIndex;
  char Name[128];  // UTF-8
};

struct QD_CHANNELNAME_CFG {
  QD_CHANNELNAME_ENTRY Channels[kChannelNameEntries];
};

// Device type found in the SDK catalogue.
struct DEVICE_TYPE_INFO {
  uint8_t Valid;  // always 1
  int32_t DevFac;
  char Text[256];  // the entry's Info attribute, a language key
};

struct CHANNEL_RECORD {
  int32_t Words[69];
};
#pragma pack(pop)

static_assert(sizeof(TalkAudioFormat) == 16, "talk format entry is 16 bytes");
static_assert(sizeof(TALK_FORMAT_BLOCK) == 4 + 68 * 16, "count and 68 entries");
static_assert(sizeof(QD_CHANNELNAME_CFG) == 32 * 132, "32 entries of an int and 128 bytes");
static_assert(sizeof(CHANNEL_RECORD) == 69 * 4, "69 words");

// The live-video module's status of one channel.
struct ChannelStateValues {
  int32_t Values[6] = {};
};
