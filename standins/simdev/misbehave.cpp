/*
 * Turns a control-port word into a mode and sends replies that are spoiled accordingly. One table
 * ties modes to words and serves parsing, naming and the usage list alike. sendReply first builds
 * the complete reply through encoded, then picks by mode whether those bytes go out whole, slowly,
 * behind others, replaced or not at all.
 */
#include "misbehave.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace simdev {

namespace {

struct Name {
  Misbehaviour mode;
  const char *text;
};
// The order of the rows is the order of the words in the usage texts: none|trickle|flood and so
// on.
constexpr Name kNames[] = {
    {Misbehaviour::None, "none"},          {Misbehaviour::Trickle, "trickle"},
    {Misbehaviour::Flood, "flood"},        {Misbehaviour::Garbage, "garbage"},
    {Misbehaviour::Stall, "stall"},        {Misbehaviour::StalePages, "stale"},
    {Misbehaviour::Hangup, "hangup"},      {Misbehaviour::CountOnly, "countonly"},
    {Misbehaviour::Astray, "astray"},      {Misbehaviour::ShortBlock, "shortblock"},
    {Misbehaviour::LongBlock, "longblock"}};

constexpr auto kTrickleGap = std::chrono::milliseconds(200);
constexpr int kFloodReplies = 500;
// Sequences no client hands out: far above any request count of a test.
constexpr uint32_t kFloodSequenceBase = 0x7F000000;

// The header goes out as it lies in memory, and its length counts the body alone.
std::string encoded(uint16_t type, uint32_t sequence, const simwire::Fields &fields) {
  const std::string body = fields.encode();
  simwire::MsgHeader h;
  std::memcpy(h.magic, simwire::kMagic, sizeof simwire::kMagic);
  h.type = type;
  h.flags = 0;
  h.sequence = sequence;
  h.length = static_cast<uint32_t>(body.size());
  return std::string(reinterpret_cast<const char *>(&h), sizeof h) + body;
}

}  // namespace

// The mode is written only on a match, so an unknown word leaves the caller's value as it was.
bool parseMisbehaviour(const std::string &name, Misbehaviour *mode) {
  for (const Name &n : kNames)
    if (name == n.text) {
      *mode = n.mode;
      return true;
    }
  return false;
}

const char *misbehaviourName(Misbehaviour mode) {
  for (const Name &n : kNames)
    if (n.mode == mode) return n.text;
  return "none";
}

std::string misbehaviourNames() {
  std::string names;
  for (const Name &n : kNames) names += std::string(names.empty() ? "" : "|") + n.text;
  return names;
}

void sendReply(int fd, Misbehaviour mode, const simwire::Message &request, int status,
               const std::string &error, simwire::Fields fields, const std::atomic<bool> &running) {
  fields.set("status", status);
  if (!error.empty()) fields.set("error", error);
  const uint16_t type = request.type | simwire::kReplyBit;
  const std::string out = encoded(type, request.sequence, fields);
  switch (mode) {
    case Misbehaviour::Trickle:
      // At 200 ms a byte, a reply of 100 bytes takes about 20 seconds. The flag is read before
      // each byte, so a stop is noticed within one gap.
      for (char c : out) {
        if (!running || !simwire::sendAll(fd, &c, 1)) return;
        std::this_thread::sleep_for(kTrickleGap);
      }
      return;
    case Misbehaviour::Flood: {
      std::string flood;
      simwire::Fields stray;
      stray.set("status", 0);
      // The strays carry sequences 0x7F000000 to 0x7F0001F3; the real reply follows them under the
      // request's own sequence.
      for (int i = 0; i < kFloodReplies; ++i)
        flood += encoded(type, kFloodSequenceBase + static_cast<uint32_t>(i), stray);
      if (!simwire::sendAll(fd, flood.data(), flood.size())) return;
      simwire::sendAll(fd, out.data(), out.size());
      return;
    }
    case Misbehaviour::Garbage: {
      // As many bytes as the real reply has, but without its header.
      const std::string junk(out.size(), '\x5A');
      simwire::sendAll(fd, junk.data(), junk.size());
      return;
    }
    case Misbehaviour::Stall:
      return;
    // These modes leave the bytes of a reply alone, so here they act like None.
    case Misbehaviour::None:
    case Misbehaviour::StalePages:
    case Misbehaviour::Hangup:
    case Misbehaviour::CountOnly:
    case Misbehaviour::Astray:
    case Misbehaviour::ShortBlock:
    case Misbehaviour::LongBlock:
      simwire::sendAll(fd, out.data(), out.size());
      return;
  }
}

}  // namespace simdev
