#pragma once
// The file version our binaries carry (zfileversionnote.h), read back from
// the file itself.
#include <QString>
#include <cstdint>

#include "zfileversionnote.h"

namespace zplatform {

// Reads the version record of the ELF file at `path` into `numbers`; false
// for a file that is missing, not a 64-bit little-endian ELF file, or holds
// no such record. The file is untrusted: every offset is bounded.
bool ReadFileVersion(const QString &path, uint32_t numbers[4]);

}  // namespace zplatform
