/*
 * Copies search answers one at a time into a zeroed record and hands each to the callback; a count
 * of zero or less stores nothing.
 */
#include "searchcopy.h"

#include <cstring>

namespace {
constexpr size_t kFirstAddressBytes = 32;

// Up to and including the terminating zero, never past the field.
void CopyTerminated(char *to, const char *from, size_t width) {
  // "abc" copies 4 bytes, its zero included; a text that fills the field copies exactly `width`
  // bytes.
  const size_t n = strnlen(from, width);
  std::memcpy(to, from, n < width ? n + 1 : width);
}
}  // namespace

void CopySearchResults(const SearchDeviceInfo *found, int count,
                       const std::function<void(const SearchDeviceInfo &)> &store) {
  for (int i = 0; i < count && i < kMaxSearchDevices; ++i) {
    const SearchDeviceInfo &in = found[i];
    SearchDeviceInfo out;
    // Clearing first leaves zeros behind the end of user and password, where CopyTerminated does
    // not write.
    std::memset(&out, 0, sizeof out);
    std::memcpy(out.displayText, in.displayText, kFirstAddressBytes);
    std::memcpy(out.address, in.address, sizeof out.address);
    CopyTerminated(out.user, in.user, sizeof out.user);
    CopyTerminated(out.password, in.password, sizeof out.password);
    out.port = in.port;
    std::memcpy(out.serial, in.serial, sizeof out.serial);
    out.deviceKind = in.deviceKind;
    out.sdkId = in.sdkId;
    std::memcpy(out.vendor, in.vendor, sizeof out.vendor);
    store(out);
  }
}
