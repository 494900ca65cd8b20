#pragma once
// Records of the run-time device tables: the talk-format block, device
// types of the SDK catalogue and the channel record. Talk formats and channel
// names are the adapter interface's own records.
#include <cstdint>

#include "kvarapi.h"

#pragma pack(push, 1)
constexpr int kMaxTalkFormats = 68;

struct TALK_FORMAT_BLOCK {
  int32_t Count;  // entries used; never trusted beyond kMaxTalkFormats
  TalkAudioFormat Formats[kMaxTalkFormats];
};

constexpr int kChannelNameEntries =
    int(sizeof(QD_CHANNELNAME_CFG::entries) / sizeof(QD_CHANNELNAME_ENTRY));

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

static_assert(sizeof(TALK_FORMAT_BLOCK) == 4 + 68 * 16, "count and 68 entries");
static_assert(kChannelNameEntries == 32, "32 channel names");
static_assert(sizeof(CHANNEL_RECORD) == 69 * 4, "69 words");

// The live-video module's status of one channel.
struct ChannelStateValues {
  int32_t Values[6] = {};
};

// What a channel without a state reads as: no stream, its last open
// answered and a stream switch allowed, so that it can be opened again.
inline ChannelStateValues FreshChannelStateValues() {
  ChannelStateValues v;
  v.Values[3] = 1;
  v.Values[5] = 1;
  return v;
}
