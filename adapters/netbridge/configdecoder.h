#pragma once
// Decoder tours (configuration code 49) between the engine's DigiChTourCfg
// and Vendril's two firmware layouts.
#include <cstdint>

#include "kvarapi.h"

namespace netbridge {

struct TourLayout {
  int32_t command;
  int32_t channelBytes;  // head plus entries
  int32_t entryBytes;
  int32_t entries;
};

// The newer layout serves devices built on or after 2016-12-21.
TourLayout DecoderTourLayout(bool newer);
bool IsNewerTourFirmware(int32_t year, int32_t month, int32_t day);

// One decoder channel's vendor block into the engine's tour; `buildTime` is
// the 32-byte build date-time of the device information.
void TourFromVendor(const TourLayout &layout, const uint8_t *vendor, const uint8_t *buildTime,
                    DigiChTour *tour);
// The reverse, into a vendor block read from the device beforehand.
void TourToVendor(const TourLayout &layout, const DigiChTour &tour, uint8_t *vendor);

}  // namespace netbridge
