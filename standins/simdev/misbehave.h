#pragma once
// The ways a simulated device (or the directory) can be told to misbehave on
// the control port, so that clients are tested against hostile peers: how a
// reply is spoiled on its way out.
#include <atomic>
#include <cstdint>
#include <string>

#include "simwire.h"

namespace simdev {

enum class Misbehaviour {
  None,
  Trickle,     // every reply goes out one byte at a time
  Flood,       // unsolicited replies with unknown sequences precede every reply
  Garbage,     // bytes that are no message instead of a reply
  Stall,       // replies are held back for ever; the connection stays open
  StalePages,  // record searches answer full pages of records older than asked
  Hangup,      // a login is answered, then its session closed at once
  CountOnly,   // record searches answer a full page's count and no entries
  Astray,      // record searches answer, besides the recordings, some of other days
  ShortBlock,  // configuration reads answer 3 bytes whatever size is asked
  LongBlock,   // configuration reads answer the largest block a message carries
};

bool parseMisbehaviour(const std::string &name, Misbehaviour *mode);
const char *misbehaviourName(Misbehaviour mode);
// Every mode's name, joined by '|' (for the control port's usage texts).
std::string misbehaviourNames();

// Sends the reply to `request` (status, error and fields) spoiled as `mode`
// says; gives up as soon as `running` turns false or the peer is gone.
void sendReply(int fd, Misbehaviour mode, const simwire::Message &request, int status,
               const std::string &error, simwire::Fields fields, const std::atomic<bool> &running);

}  // namespace simdev
