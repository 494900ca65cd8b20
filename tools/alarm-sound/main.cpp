// Writes the alarm sound: 16-bit mono PCM at 22050 Hz, three rising and
// falling two-tone beeps, each faded in and out so that it does not click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Synthesises the samples in memory, puts a WAV header and the samples into one byte buffer, and
// writes that to the path given as the single argument. The samples come first because the header
// holds sizes taken from their count.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Low byte first, as WAV wants on any host: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t> &out, uint16_t v) {
  out.push_back(uint8_t(v & 0xff));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
  put16(out, uint16_t(v & 0xffff));
  put16(out, uint16_t(v >> 16));
}

void tone(std::vector<int16_t> &samples, double hz, double seconds) {
  // 0.18 s gives 3969 samples.
  const int n = int(seconds * kRate);
  const int fade = kRate / 100;  // 10 ms
  for (int i = 0; i < n; ++i) {
    double gain = 0.45;
    if (i < fade) gain *= double(i) / fade;
    if (n - i < fade) gain *= double(n - i) / fade;
    // The 0.45 gain keeps peaks near 14745, well inside 16 bits.
    samples.push_back(int16_t(32767 * gain * std::sin(2 * kPi * hz * i / kRate)));
  }
}

void silence(std::vector<int16_t> &samples, double seconds) {
  samples.insert(samples.end(), size_t(seconds * kRate), 0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: alarm-sound OUTPUT.wav\n");
    return 2;
  }
  std::vector<int16_t> samples;
  for (int beep = 0; beep < 3; ++beep) {
    tone(samples, 880, 0.18);
    tone(samples, 1320, 0.18);
    silence(samples, 0.12);
  }
  // 3 * (3969 + 3969 + 2646) = 31752 samples, so 63504 bytes.
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> file;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data header.
  put32(file, 36 + dataBytes);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(file, 16);
  put16(file, 1);  // PCM
  put16(file, 1);  // mono
  put32(file, kRate);
  put32(file, kRate * 2);
  put16(file, 2);
  put16(file, 16);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  put32(file, dataBytes);
  for (int16_t s : samples) put16(file, uint16_t(s));
  FILE *out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose runs first, so a failed flush also counts.
  return std::fclose(out) == 0 && written ? 0 : 1;
}
