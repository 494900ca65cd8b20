// Requests of Hcbridge-family devices beyond the common set: cruise points
// edited by index (preset, dwell time and speed each on their own), cruise
// routes read back, and PTZ tracks (record, then run).
#include <algorithm>

#include "device.h"

namespace simdev {

using simwire::Fields;
using simwire::Message;

namespace {
// Valid route numbers are 0 to 31, and so are valid point indexes.
constexpr int kRoutes = 32;
constexpr int kPoints = 32;
}  // namespace

// False means only that the message type is not one of the three served here. Once the type
// matches, the result is true even for a refused request, and the refusal travels in status and
// error.
bool Device::handleHcbridgeRequest(const Message &m, int *status, std::string *error, Fields *out) {
  const Fields &in = m.fields;
  if (m.type != simwire::MsgHcCruiseSet && m.type != simwire::MsgHcCruiseGet &&
      m.type != simwire::MsgHcTrack)
    return false;
  const long long ch = in.number("channel", -1);
  if (ch < 0 || ch >= m_def.totalChannels()) {
    *status = simwire::StatusNoChannel;
    *error = "no channel " + in.text("channel").substr(0, 12);
    return true;
  }
  // Held to the end of the method, because p, points and speeds below are references into m_ptz.
  std::lock_guard<std::mutex> lock(m_mutex);
  PtzState &p = m_ptz[static_cast<int>(ch)];
  if (m.type == simwire::MsgHcTrack) {
    const long long action = in.number("action", -1, 0, 2);
    if (action == 0) p.track = 1;
    if (action == 1) p.track = p.track == 1 ? 2 : p.track;
    // A pattern runs only once recorded (2) or when already running (3). The state is set after
    // startProgram, which ends whatever program was running, possibly this same pattern.
    if (action == 2 && p.track >= 2) p.startProgram(PtzState::Program::Pattern), p.track = 3;
    if (action < 0 || (action == 2 && p.track != 3)) {
      *status = action < 0 ? simwire::StatusMalformed : simwire::StatusUnsupported;
      *error = action < 0 ? "bad track action" : "no track recorded";
    }
    // Actions 0, 1 and 2 are remembered as commands 40, 41 and 42.
    p.lastCommand = 40 + static_cast<int>(std::max(0LL, action));
    ++p.commands;
    return true;
  }
  const long long route = in.number("route", -1, 0, kRoutes - 1);
  if (route < 0) {
    *status = simwire::StatusMalformed;
    *error = "bad route";
    return true;
  }
  auto &points = p.cruises[static_cast<int>(route)];
  auto &speeds = p.cruiseSpeeds[static_cast<int>(route)];
  if (m.type == simwire::MsgHcCruiseGet) {
    const int count = static_cast<int>(std::min<size_t>(points.size(), kPoints));
    for (int i = 0; i < count; ++i) {
      const std::string k = std::to_string(i);
      out->set("preset" + k, points[i].first);
      out->set("dwell" + k, points[i].second);
      // The count test keeps a read from inserting a speed for a point that has none; such a point
      // reports 0.
      out->set("speed" + k, speeds.count(i) ? speeds[i] : 0);
    }
    out->set("count", count);
    return true;
  }
  const long long point = in.number("point", -1, 0, kPoints - 1);
  const std::string field = in.text("field");
  const int value = static_cast<int>(in.number("value", 0, 0, 255));
  if (point < 0) {
    *status = simwire::StatusMalformed;
    *error = "bad point";
    return true;
  }
  const size_t i = static_cast<size_t>(point);
  if (field == "delete") {
    // Deleting past the last point changes nothing and is not reported as an error.
    if (i < points.size()) {
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
      std::map<int, int> shifted;
      // Speeds are keyed by point index, so those behind the deleted point move down with it:
      // deleting point 1 turns speeds {0:5, 1:6, 2:7} into {0:5, 1:7}.
      for (auto &s : speeds)
        if (s.first != static_cast<int>(i))
          shifted[s.first > static_cast<int>(i) ? s.first - 1 : s.first] = s.second;
      speeds.swap(shifted);
    }
    return true;
  }
  // Checked before the resize below, so an unknown field cannot lengthen the route.
  if (field != "preset" && field != "dwell" && field != "speed") {
    *status = simwire::StatusMalformed;
    *error = "bad field";
    return true;
  }
  // Setting point i fills the points before it with empty ones.
  if (points.size() <= i) points.resize(i + 1, {0, 0});
  if (field == "preset") points[i].first = value;
  if (field == "dwell") points[i].second = value;
  if (field == "speed") speeds[static_cast<int>(i)] = value;
  return true;
}

}  // namespace simdev
