// Configuration reads and writes of the Modelbridge adapter: each code is one
// library command; some records pass through unchanged, others are
// translated between the library's layout and the engine's.
#include <cstring>
#include <vector>

#include "fixedtext.h"
#include "modelbridgemaps.h"
#include "quarn.h"
#include "quarnconfigcodes.h"
#include "sdklibquarnconnect.h"
#include "textconv.h"

namespace modelbridge {

namespace {

constexpr int kChannels = 32;
constexpr int32_t kDefaultWaitMs = 2000;

template <typename T>
T Get(const uint8_t *p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

template <typename T>
void Put(uint8_t *p, size_t offset, T v) {
  std::memcpy(p + offset, &v, sizeof v);
}

// Library commands and sizes.
constexpr int32_t kNameSourceCommand = 53, kNamesCommand = 103, kChannelBlockCommand = 3;
constexpr int32_t kNamesSize = 1156, kChannelBlockSize = 11904, kChannelBlockStride = 372;
constexpr int32_t kTalkCommand = 9, kTalkSize = 4932, kTalkRecordSize = 1092, kTalkStride = 76;
constexpr int32_t kNetworkCommand = 81, kNetworkSize = 232;
constexpr int32_t kEncodeCommand = 87, kEncodeSize = 18364;
constexpr int32_t kScheduleCommand = 54, kScheduleSize = 134640, kScheduleStride = 764;
constexpr size_t kScheduleAt = 4;
constexpr int32_t kTourCommand = 105, kTourSize = 214660;

// Engine records.
constexpr size_t kEncodeRecordSize = 5384, kEncodeEntry = 168;
constexpr size_t kStreamRecordSize = 11268, kStreamEntry = 176;

struct PassThrough {
  int32_t code, command, channel, size, writeWaitMs;
};
// Records handed through unchanged (channel -2: the caller's channel).
constexpr PassThrough kPassThrough[] = {
    {3, 90, -2, 9224, 0},    {4, 91, -2, 552, 0},
    {5, 43, -1, 2624, 1000}, {6, 112, -1, 224, 1000},
    {11, 92, -2, 36, 0},     {12, 93, -2, 36, 0},
    {13, 94, -2, 40, 0},     {14, 95, -2, 40, 0},
    {15, 96, -2, 4, 0},      {51, static_cast<int32_t>(0x8000019B), -2, 52, 1000},
};

const PassThrough *FindPassThrough(int32_t code) {
  for (const PassThrough &p : kPassThrough)
    if (p.code == code) return &p;
  return nullptr;
}

struct NetField {
  size_t engine, library, size;
};
constexpr NetField kNetFields[] = {
    {0, 152, 20}, {20, 172, 20}, {40, 192, 20}, {60, 120, 32}, {92, 72, 4}, {100, 80, 4},
};

// Code-42 rate fields: entry offset, library offset for channel 0.
constexpr std::pair<size_t, size_t> kRates[] = {
    {132, 8972}, {136, 8976}, {140, 8980}, {144, 8984},
    {148, 7948}, {152, 7952}, {156, 7956}, {160, 7960},
};

// Code-50 block ints: entry offset, block offset.
constexpr std::pair<size_t, size_t> kStreamInts[] = {
    {0, 0}, {8, 4}, {20, 16}, {24, 20}, {28, 24}, {32, 40}, {36, 44},
};

bool ChannelSelected(int32_t channel, int i) { return channel < 0 || channel == i; }

void NameToUtf8(const uint8_t *ansi, char *out, size_t outSize) {
  char converted[128];
  adaptercommon::Ansi2Utf8(reinterpret_cast<const char *>(ansi), 32, converted, sizeof converted);
  adaptercommon::CopyText(out, outSize, converted);
}

void EncodeToEngine(const uint8_t *lib, uint8_t *entry, int i) {
  std::memset(entry, 0, kEncodeEntry);
  Put<int32_t>(entry, 0, i);
  NameToUtf8(lib + 4 + 32 * i, reinterpret_cast<char *>(entry + 4), 128);
  for (const auto &r : kRates)
    Put<int32_t>(entry, r.first, RateFromLibrary(Get<int32_t>(lib, r.second + 32 * i)));
  entry[164] = Get<int32_t>(lib, 8992 + 32 * i) != 0 ? 1 : 0;
  entry[165] = Get<int32_t>(lib, 7968 + 32 * i) != 0 ? 1 : 0;
}

void EncodeToLibrary(const uint8_t *entry, uint8_t *lib, int i) {
  char ansi[64];
  adaptercommon::Utf82Ansi(reinterpret_cast<const char *>(entry + 4), -1, ansi, sizeof ansi);
  adaptercommon::CopyText(reinterpret_cast<char *>(lib + 4 + 32 * i), 32, ansi);
  for (const auto &r : kRates)
    Put<int32_t>(lib, r.second + 32 * i, RateToLibrary(Get<int32_t>(entry, r.first)));
  Put<int32_t>(lib, 8992 + 32 * i, entry[164]);
  Put<int32_t>(lib, 7968 + 32 * i, entry[165]);
}

void StreamBlocks(const uint8_t *lib, uint8_t *record, int i, bool toEngine, uint8_t *libOut) {
  const size_t blocks[2] = {1032, 2696};
  for (int t = 0; t < 2; ++t) {
    const size_t entry = 4 + (t * kChannels + i) * kStreamEntry;
    const size_t block = blocks[t] + 52 * i;
    if (toEngine) std::memset(record + entry, 0, kStreamEntry);
    for (const auto &f : kStreamInts) {
      if (toEngine)
        Put<int32_t>(record, entry + f.first, Get<int32_t>(lib, block + f.second));
      else
        Put<int32_t>(libOut, block + f.second, Get<int32_t>(record, entry + f.first));
    }
  }
}

}  // namespace

// A caller's buffer is never written past its size, and a block of the wrong
// length is refused before the device is asked.
bool SDKLibquarnConnect::GetDevConfig(int32_t login, int32_t code, int32_t channel, int32_t size,
                                      void *buffer, int32_t waitMs) {
  if (!buffer || !ConfigSizeFits(code, channel, size, false)) return false;
  return ReadConfig(login, code, channel, buffer, waitMs);
}

bool SDKLibquarnConnect::SetDevConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                                      int32_t sizeOrFlag) {
  if (!buffer || !ConfigSizeFits(code, channel, sizeOrFlag, true)) return false;
  return WriteConfig(login, code, channel, buffer);
}

bool SDKLibquarnConnect::ReadConfig(int32_t login, int32_t code, int32_t channel, void *buffer,
                                    int32_t waitMs) {
  const int32_t wait = waitMs > 0 ? waitMs : kDefaultWaitMs;
  auto *out = static_cast<uint8_t *>(buffer);
  // Every block must come whole before anything reaches the caller's record.
  if (const PassThrough *p = FindPassThrough(code)) {
    if (code >= 11 && code <= 15) return false;  // written only
    std::vector<uint8_t> lib(static_cast<size_t>(p->size), 0);
    if (!ReadBlock(login, p->command, p->channel == -2 ? channel : p->channel, &lib, wait))
      return false;
    std::memcpy(out, lib.data(), lib.size());
    return true;
  }
  switch (code) {
    case DEV_CONFIG_CHANNEL_NAMES: {
      std::vector<uint8_t> source(1, 0);
      ReadBlockNoChannel(login, kNameSourceCommand, &source, 1000);
      auto *cfg = static_cast<QD_CHANNELNAME_CFG *>(buffer);
      if (source[0]) {
        std::vector<uint8_t> lib(kNamesSize, 0);
        if (!ReadBlock(login, kNamesCommand, -1, &lib, wait)) return false;
        std::memset(cfg, 0, sizeof *cfg);
        for (int i = 0; i < kChannels; ++i) {
          cfg->entries[i].channel = Get<int32_t>(lib.data(), 4 + 36 * i);
          NameToUtf8(lib.data() + 8 + 36 * i, cfg->entries[i].name, sizeof cfg->entries[i].name);
        }
        return true;
      }
      std::vector<uint8_t> lib(kChannelBlockSize, 0);
      if (!ReadBlock(login, kChannelBlockCommand, -1, &lib, wait)) return false;
      std::memset(cfg, 0, sizeof *cfg);
      for (int i = 0; i < kChannels; ++i) {
        cfg->entries[i].channel = i;
        NameToUtf8(lib.data() + kChannelBlockStride * i, cfg->entries[i].name,
                   sizeof cfg->entries[i].name);
      }
      return true;
    }
    case DEV_CONFIG_TALK_FORMAT: {
      std::vector<uint8_t> lib(kTalkSize, 0);
      int32_t returned = 0;
      const int32_t r =
          Quarn_GetConfig9(login, kTalkCommand, lib.data(), kTalkSize, &returned, wait);
      if (!WholeBlock(r, returned, lib.size())) return false;
      std::memset(out, 0, kTalkRecordSize);
      const int32_t count = Get<int32_t>(lib.data(), 0);
      const int32_t room =
          std::min<int32_t>((kTalkSize - 4) / kTalkStride, (kTalkRecordSize - 4) / 16);
      Put<int32_t>(out, 0, count);
      for (int32_t i = 0; i < count && i < room; ++i) {
        const uint8_t *e = lib.data() + 4 + kTalkStride * i;
        Put<int32_t>(out, 4 + 16 * i, Get<int32_t>(e, 0));
        Put<int32_t>(out, 4 + 16 * i + 8, Get<int32_t>(e, 8));
        Put<int32_t>(out, 4 + 16 * i + 12, Get<int32_t>(e, 4));
      }
      return true;
    }
    case DEV_CONFIG_NETWORK: {
      std::vector<uint8_t> lib(kNetworkSize, 0);
      if (!ReadBlock(login, kNetworkCommand, -1, &lib, wait)) return false;
      std::memset(out, 0, sizeof(QD_NET_CONFIGURE));
      for (const NetField &f : kNetFields)
        std::memcpy(out + f.engine, lib.data() + f.library, f.size);
      Put<int32_t>(out, 104, lib[214]);
      return true;
    }
    case 42: {
      std::vector<uint8_t> lib(kEncodeSize, 0);
      if (!ReadBlock(login, kEncodeCommand, -1, &lib, wait)) return false;
      std::memset(out, 0, kEncodeRecordSize);
      Put<int32_t>(out, 0, kChannels);
      Put<int32_t>(out, 4, channel < 0 ? -1 : channel);
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i)) EncodeToEngine(lib.data(), out + 8 + kEncodeEntry * i, i);
      return true;
    }
    case DEV_CONFIG_DECODER_TOUR: {
      std::vector<uint8_t> lib(kTourSize, 0);
      // The whole record: the write sends all of it back, so a read that
      // filled less would wipe the rest of the device's tours.
      if (!ReadBlock(login, kTourCommand, -1, &lib, wait)) return false;
      std::memcpy(out, lib.data(), kTourSize);
      return true;
    }
    case 50: {
      std::vector<uint8_t> lib(kEncodeSize, 0);
      if (!ReadBlock(login, kEncodeCommand, -1, &lib, wait)) return false;
      std::memset(out, 0, kStreamRecordSize);
      Put<int32_t>(out, 0, channel < 0 ? -1 : channel);
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i)) StreamBlocks(lib.data(), out, i, true, nullptr);
      return true;
    }
    case 61: {
      std::vector<uint8_t> lib(kScheduleSize, 0);
      if (!ReadBlock(login, kScheduleCommand, -1, &lib, wait)) return false;
      std::memset(out, 0, adaptercommon::kScheduleRecordBytes);
      Put<int32_t>(out, 0, channel < 0 ? -1 : channel);
      Put<int32_t>(out, 4, kChannels);
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i))
          adaptercommon::ScheduleToEngine(kMotionLayout,
                                          lib.data() + kScheduleAt + kScheduleStride * i,
                                          out + 8 + adaptercommon::kScheduleEntryBytes * i, i);
      return true;
    }
    case 10:
      return ReadTimeZone(login, buffer, wait);
    case 31:
      return ReadDeviceTexts(login, buffer, wait);
    case 62:
      return ReadAlarmSchedule(login, channel, buffer, wait);
    case 110:
      return ReadCapabilities(login, channel, buffer, wait);
    default:
      return false;
  }
}

bool SDKLibquarnConnect::WriteConfig(int32_t login, int32_t code, int32_t channel, void *buffer) {
  auto *in = static_cast<uint8_t *>(buffer);
  if (const PassThrough *p = FindPassThrough(code))
    return Quarn_SetConfig(login, p->command, p->channel == -2 ? channel : p->channel, in, p->size,
                           p->writeWaitMs) != 0;
  switch (code) {
    case 10: {
      const uint8_t zeros[24] = {};
      return Quarn_SetConfig(login, 231, 0, zeros, sizeof zeros, 2000) != 0;
    }
    case DEV_CONFIG_NETWORK: {
      std::vector<uint8_t> lib(kNetworkSize, 0);
      if (!ReadBlock(login, kNetworkCommand, -1, &lib, 2000)) return false;
      for (const NetField &f : kNetFields)
        std::memcpy(lib.data() + f.library, in + f.engine, f.size);
      lib[214] = in[104];
      return Quarn_SetConfig(login, kNetworkCommand, -1, lib.data(), kNetworkSize, 1000) != 0;
    }
    case 42: {
      std::vector<uint8_t> lib(kEncodeSize, 0);
      if (!ReadBlock(login, kEncodeCommand, -1, &lib, 5000)) return false;
      Put<int32_t>(in, 0, kChannels);
      if (channel < 0) Put<int32_t>(in, 4, -1);
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i)) EncodeToLibrary(in + 8 + kEncodeEntry * i, lib.data(), i);
      return Quarn_SetConfig(login, kEncodeCommand, -1, lib.data(), kEncodeSize, 2000) != 0;
    }
    case DEV_CONFIG_DECODER_TOUR:
      return Quarn_SetConfig(login, kTourCommand, -1, in, kTourSize, 1000) != 0;
    case 50: {
      std::vector<uint8_t> lib(kEncodeSize, 0);
      if (!ReadBlock(login, kEncodeCommand, -1, &lib, 2000)) return false;
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i)) StreamBlocks(nullptr, in, i, false, lib.data());
      return Quarn_SetConfig(login, kEncodeCommand, -1, lib.data(), kEncodeSize, 1000) != 0;
    }
    case 61: {
      std::vector<uint8_t> lib(kScheduleSize, 0);
      if (!ReadBlock(login, kScheduleCommand, -1, &lib, 2000)) return false;
      for (int i = 0; i < kChannels; ++i)
        if (ChannelSelected(channel, i))
          adaptercommon::ScheduleToDevice(kMotionLayout,
                                          in + 8 + adaptercommon::kScheduleEntryBytes * i,
                                          lib.data() + kScheduleAt + kScheduleStride * i);
      return Quarn_SetConfig(login, kScheduleCommand, -1, lib.data(), kScheduleSize, 2000) != 0;
    }
    case 62:
      return WriteAlarmSchedule(login, channel, buffer);
    default:
      return false;
  }
}

}  // namespace modelbridge
