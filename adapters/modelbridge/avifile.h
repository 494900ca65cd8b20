#pragma once
// The AVI file calls the recorder makes, written through libavformat's AVI
// muxer. Streams may be added until the first packets are out: packets are
// held back until every stream the file will have is known (a video and an
// audio stream, a queue of kAviHoldPackets, or the file's release).
#include <cstdint>

namespace modelbridge {

#pragma pack(push, 1)
struct AVISTREAMINFOW {
  uint32_t fccType;
  uint32_t fccHandler;
  uint32_t dwFlags;
  uint32_t dwCaps;
  uint16_t wPriority;
  uint16_t wLanguage;
  uint32_t dwScale;
  uint32_t dwRate;
  uint32_t dwStart;
  uint32_t dwLength;
  uint32_t dwInitialFrames;
  uint32_t dwSuggestedBufferSize;
  uint32_t dwQuality;
  uint32_t dwSampleSize;
  int32_t rcFrame[4];  // left, top, right, bottom
  uint32_t dwEditCount;
  uint32_t dwFormatChangeCount;
  char16_t szName[64];
};
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
struct WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(AVISTREAMINFOW) == 204, "stream information");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "bitmap header");
static_assert(sizeof(WAVEFORMATEX) == 18, "wave format");

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t streamtypeVIDEO = FourCC('v', 'i', 'd', 's');
constexpr uint32_t streamtypeAUDIO = FourCC('a', 'u', 'd', 's');
constexpr uint32_t kAviCreateWrite = 4097;  // OF_CREATE | OF_WRITE
constexpr uint32_t AVIIF_KEYFRAME = 0x10;
constexpr int kAviHoldPackets = 64;
constexpr int32_t AVIERR_OK = 0;
constexpr int32_t AVIERR_FILEOPEN = static_cast<int32_t>(0x80044074);
constexpr int32_t AVIERR_BADFORMAT = static_cast<int32_t>(0x80044066);
constexpr int32_t AVIERR_FILEWRITE = static_cast<int32_t>(0x80044073);

struct AviFile;
struct AviStream;
typedef AviFile *PAVIFILE;
typedef AviStream *PAVISTREAM;

void AVIFileInit();
void AVIFileExit();
int32_t AVIFileOpenW(PAVIFILE *file, const char16_t *path, uint32_t mode, const void *handler);
int32_t AVIFileCreateStreamW(PAVIFILE file, PAVISTREAM *stream, const AVISTREAMINFOW *info);
int32_t AVIStreamSetFormat(PAVISTREAM stream, int32_t position, const void *format,
                           int32_t formatSize);
[[nodiscard]] int32_t AVIStreamWrite(PAVISTREAM stream, int32_t start, int32_t samples,
                                     const void *data, int32_t size, uint32_t flags,
                                     int32_t *samplesWritten, int32_t *bytesWritten);
uint32_t AVIStreamRelease(PAVISTREAM stream);
// Writes out what is held, the trailer, and closes the file: 0 when all of
// it reached the file, else AVIERR_FILEWRITE.
[[nodiscard]] uint32_t AVIFileRelease(PAVIFILE file);

// COM has no counterpart here.
inline int32_t CoInitialize(void *) { return 0; }
inline void CoUninitialize() {}

}  // namespace modelbridge
