// Writes starting inputs for the fuzz targets: a short clip as length-
// prefixed units, as a framed stream and, when a third folder is given, as
// raw H.264 files with and without the "264DV" header.
#include <cstdio>
#include <string>
#include <vector>

#include "testmedia.h"
#include "zframe.h"

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: make_seeds DECODER_DIR STREAM_DIR [MEDIA_DIR]\n");
    return 2;
  }
  testmedia::ClipParams clip;
  clip.width = 176;
  clip.height = 144;
  clip.frames = 6;
  clip.gop = 3;
  const auto packets = testmedia::encodeClip(clip);
  std::vector<uint8_t> units, stream, raw;
  uint32_t sequence = 0;
  for (const auto &p : packets) {
    units.push_back(uint8_t(p.data.size() & 0xFF));
    units.push_back(uint8_t(p.data.size() >> 8));
    units.insert(units.end(), p.data.begin(), p.data.end());
    raw.insert(raw.end(), p.data.begin(), p.data.end());
    zframe::Header h =
        zframe::makeHeader(zframe::KindVideo, zframe::CodecH264, uint32_t(p.data.size()));
    h.width = 176;
    h.height = 144;
    h.sequence = sequence++;
    zframe::append(stream, h, p.data.data());
  }
  auto write = [](const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0;
  };
  if (argc == 4) {
    std::vector<uint8_t> headed = {'2', '6', '4', 'D', 'V'};
    headed.insert(headed.end(), raw.begin(), raw.end());
    if (!write(std::string(argv[3]) + "/clip.264", raw) ||
        !write(std::string(argv[3]) + "/headed.264", headed))
      return 1;
  }
  return write(std::string(argv[1]) + "/clip", units) &&
                 write(std::string(argv[2]) + "/clip", stream)
             ? 0
             : 1;
}
