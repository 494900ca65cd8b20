#pragma once
// The record of the version our binaries carry in an ELF section of their
// own (put in by the build, zorv_file_version in cmake/; read back by
// zplatform::ReadFileVersion). No Qt: plug-ins without Qt carry it too.
#include <cstdint>

namespace zplatform {

// A magic text, then the four version numbers, little-endian.
struct FileVersionNote {
  char magic[8];
  uint32_t numbers[4];
};
static_assert(sizeof(FileVersionNote) == 24, "8 bytes of magic and four numbers");

constexpr const char kFileVersionSection[] = ".zorv_version";
constexpr const char kFileVersionMagic[8] = {'Z', 'O', 'R', 'V', 'V', 'E', 'R', '\0'};

}  // namespace zplatform
