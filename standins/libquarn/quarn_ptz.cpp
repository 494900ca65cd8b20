// PTZ codes of this library (the adapter interface's command numbers) and
// its preset configuration writes as the simulated device's PTZ commands.
#include <cstring>

#include "quarn_client.h"
#include "simrequests.h"

namespace quarn {

namespace {

// Cruise runs when the dwell byte of code 14 reads 76 and stops at 96.
constexpr uint8_t kCruiseRun = 76;
constexpr uint8_t kCruiseStop = 96;
// Cruises are numbered from 1 here and from 0 on the device.
constexpr uint8_t kCruises = 32;

bool routeOf(uint8_t cruise, int *route) {
  if (cruise < 1 || cruise > kCruises) return false;
  *route = cruise - 1;
  return true;
}

struct Move {
  int32_t code;
  int device;
};

// Movements and lens controls: the speed byte is their step.
constexpr Move kMoves[] = {
    {0, 0},    // tilt up
    {1, 1},    // tilt down
    {2, 2},    // pan left
    {3, 3},    // pan right
    {4, 9},    // zoom in
    {5, 8},    // zoom out
    {6, 11},   // focus near
    {7, 10},   // focus far
    {8, 12},   // iris open
    {9, 13},   // iris close
    {32, 4},   // up-left
    {33, 6},   // up-right
    {34, 5},   // down-left
    {35, 7},   // down-right
    {53, 20},  // auxiliary on
    {54, 21},  // auxiliary off
};

}  // namespace

bool ptzOfCode(int32_t code, uint8_t route, uint8_t speed, uint8_t dwell, uint8_t stop,
               PtzRequest *out) {
  *out = PtzRequest{};
  for (const Move &m : kMoves)
    if (m.code == code) {
      out->command = m.device;
      out->value1 = speed;
      out->stop = stop != 0;
      return true;
    }
  switch (code) {
    case 11:  // go to preset
      *out = PtzRequest{19, speed, 0, 0, false};
      return true;
    case 12:  // set preset
      *out = PtzRequest{17, speed, 0, 0, false};
      return true;
    case 13:  // clear preset
      *out = PtzRequest{18, speed, 0, 0, false};
      return true;
    default:
      break;
  }
  int r = 0;
  if (!routeOf(route, &r)) return false;
  switch (code) {
    case 14:  // run or stop cruise
      if (dwell != kCruiseRun && dwell != kCruiseStop) return false;
      *out = PtzRequest{dwell == kCruiseStop ? 29 : 28, r, 0, 0, false};
      return true;
    case 37:  // add a cruise point: preset and dwell
      *out = PtzRequest{26, r, speed, dwell, false};
      return true;
    case 38:  // delete a cruise point by its preset; the dwell byte is its place (from 1, 0 none)
      *out = PtzRequest{27, r, speed, dwell, false};
      return true;
    case 39:  // clear a cruise
      *out = PtzRequest{30, r, 0, 0, false};
      return true;
    default:
      return false;
  }
}

ConfigWrite ptzOfConfig(int32_t command, const void *buffer, int32_t size, PtzRequest *out,
                        std::string *name) {
  int device;
  switch (command) {
    case QUARN_CFG_GOTO_PRESET:
      device = 19;
      break;
    case QUARN_CFG_SET_PRESET:
      device = 17;
      break;
    case QUARN_CFG_CLEAR_PRESET:
      device = 18;
      break;
    default:
      return ConfigWrite::Block;
  }
  QuarnPresetRecord record;
  if (!buffer || size < static_cast<int32_t>(sizeof record)) return ConfigWrite::BadRecord;
  std::memcpy(&record, buffer, sizeof record);
  if (record.number == 0) return ConfigWrite::BadRecord;
  *out = PtzRequest{device, record.number, 0, 0, false};
  name->clear();
  if (command == QUARN_CFG_SET_PRESET)
    *name = simclient::fieldText(record.name, sizeof record.name);
  return ConfigWrite::Ptz;
}

}  // namespace quarn
