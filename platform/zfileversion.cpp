/*
 * Finds the version record by walking the ELF section table: ReadFileVersion checks the header,
 * loads the section that holds the names, then compares each section's name until one matches.
 * Reads go through ReadAt, which checks the range against the file size first. The output array is
 * written only on success.
 */
#include "zfileversion.h"

#include <elf.h>

#include <QFile>
#include <cstring>

namespace zplatform {

namespace {

constexpr quint64 kMostSections = 4096;
constexpr quint64 kLongestSectionName = 64;

// Reads `size` bytes at `offset`; false when the file is shorter.
bool ReadAt(QFile &file, quint64 offset, void *out, quint64 size) {
  // Subtracting from the file size, once the offset is known to fit, avoids the wrap-around that
  // offset + size could suffer.
  if (offset > quint64(file.size()) || size > quint64(file.size()) - offset) return false;
  return file.seek(qint64(offset)) &&
         file.read(static_cast<char *>(out), qint64(size)) == qint64(size);
}

}  // namespace

bool ReadFileVersion(const QString &path, uint32_t numbers[4]) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  Elf64_Ehdr header;
  if (!ReadAt(file, 0, &header, sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB)
    return false;
  // The entry size must equal Elf64_Shdr because the lambda below steps through the table by that
  // size.
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shnum > kMostSections || header.e_shstrndx >= header.e_shnum)
    return false;
  auto section = [&](quint64 index, Elf64_Shdr *out) {
    return ReadAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), out, sizeof *out);
  };
  Elf64_Shdr names;
  if (!section(header.e_shstrndx, &names)) return false;
  const quint64 wanted = sizeof kFileVersionSection;  // with its terminating zero
  for (quint64 i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr candidate;
    if (!section(i, &candidate) || candidate.sh_name >= names.sh_size) continue;
    char name[kLongestSectionName] = {};
    // A name starting 5 bytes before the end of the name table gives room 5 and cannot match the
    // 14 bytes wanted. Comparing the terminating zero too rejects longer names that merely begin
    // the same.
    const quint64 room = qMin<quint64>(wanted, names.sh_size - candidate.sh_name);
    if (!ReadAt(file, names.sh_offset + candidate.sh_name, name, room)) continue;
    if (room != wanted || std::memcmp(name, kFileVersionSection, wanted) != 0) continue;
    FileVersionNote note;
    if (candidate.sh_size < sizeof note || !ReadAt(file, candidate.sh_offset, &note, sizeof note))
      return false;
    if (std::memcmp(note.magic, kFileVersionMagic, sizeof note.magic) != 0) return false;
    for (int k = 0; k < 4; ++k) numbers[k] = note.numbers[k];
    return true;
  }
  return false;
}

}  // namespace zplatform
