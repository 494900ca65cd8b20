#include "zheappolicy.h"

#include <malloc.h>

namespace zplatform {

bool TuneHeapForManyThreads() {
  // A fixed threshold also stops glibc from raising it after the first
  // large free, which would send every later picture back into the arenas.
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kHeapMapThreshold) == 1;
  const bool arenas = mallopt(M_ARENA_MAX, kHeapArenas) == 1;
  return mapped && arenas;
}

}  // namespace zplatform
