// Fixture library exporting no adapter function under its plain name: one
// is exported with a C++-decorated name only, which must not bind.
#include <cstdint>

namespace fixture {
__attribute__((visibility("default"))) bool Kvar_SearchDevice(void *, int32_t *count, int32_t) {
  *count = 99;
  return true;
}
}  // namespace fixture

extern "C" __attribute__((visibility("default"))) int fixture_bare_marker() { return 1; }
