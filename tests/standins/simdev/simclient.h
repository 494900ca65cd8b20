#pragma once
// Small helpers of the simulator tests: a test world on ephemeral ports and
// a raw protocol client.
#include <string>

#include "simulator.h"
#include "simwire.h"

namespace simtest {

// Two Netbridge devices and one of each other family, small pictures so that
// encoding the loops costs milliseconds.
inline std::string testWorldText() {
  return "[world]\n"
         "relay-user = relay\n"
         "relay-password = relay-secret\n"
         "main-size = 320x180\n"
         "sub-size = 160x96\n"
         "fps = 25\n"
         "gop = 50\n"
         "[device dvr]\n"
         "family = Netbridge\n"
         "address = 127.0.1.41\n"
         "user = admin\n"
         "password = dvr-pass\n"
         "type = DVR\n"
         "model = NB-ZT8\n"
         "channels = 4\n"
         "alarm-inputs = 4\n"
         "alarm-outputs = 1\n"
         "audio-channels = 4\n"
         "talk-channels = 1\n"
         "build-date = 2016-12-21\n"
         "p2p-id = P2P-DVR-1\n"
         "tutk-id = TUTK-DVR-1\n"
         "[device nvr]\n"
         "family = Netbridge\n"
         "address = 127.0.1.42\n"
         "password = nvr-pass\n"
         "type = IVR\n"
         "channels = 0\n"
         "ip-channels = 2\n"
         "[device hc]\n"
         "family = Hcbridge\n"
         "address = 127.0.1.43\n"
         "password = hc-pass\n"
         "serial = HC-0043\n"
         "[device mb]\n"
         "family = Modelbridge\n"
         "password = mb-pass\n";
}

inline int connectTo(const simdev::Device *d) {
  return simwire::tcpConnect(d->boundAddress(), d->boundPort(), 3000);
}

inline bool roundTrip(int fd, uint16_t type, const simwire::Fields &f, simwire::Message *reply) {
  return simwire::sendMessage(fd, type, 7, f) && simwire::readMessage(fd, reply, 5000);
}

}  // namespace simtest
