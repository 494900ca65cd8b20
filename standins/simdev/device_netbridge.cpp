// Configuration blocks a Netbridge device builds from its definition, in the
// layouts vendril.h gives them (the device keeps its other blocks opaque).
#include <algorithm>
#include <cstring>

#include "device.h"
#include "vendril.h"

namespace simdev {

namespace {

void putText(std::vector<uint8_t> *block, size_t at, const std::string &text) {
  const size_t n = std::min(text.size(), size_t(VENDRIL_SERVICE_TEXT_BYTES) - 1);
  std::memcpy(block->data() + at, text.data(), n);
}

}  // namespace

bool Device::netbridgeConfigBlock(int command, std::vector<uint8_t> *block) const {
  if (command == VENDRIL_CMD_FEATURES) {
    VendrilFeatures f;
    std::memset(&f, 0, sizeof f);
    f.ptz = 1;
    f.talk = m_def.audioChannels > 0 ? 1 : 0;
    f.p2p = m_def.p2pId.empty() ? 0 : 1;
    block->assign(reinterpret_cast<const uint8_t *>(&f),
                  reinterpret_cast<const uint8_t *>(&f) + sizeof f);
    return true;
  }
  if (command == VENDRIL_CMD_SYSTEM) {
    block->assign(VENDRIL_SYSTEM_BYTES, 0);
    const std::string texts[VENDRIL_SYSTEM_TEXTS] = {m_def.name, std::string(), std::string(),
                                                     m_def.model, m_def.serial};
    for (int i = 0; i < VENDRIL_SYSTEM_TEXTS; ++i)
      putText(block, size_t(i) * VENDRIL_SERVICE_TEXT_BYTES, texts[i]);
    return true;
  }
  return false;
}

}  // namespace simdev
