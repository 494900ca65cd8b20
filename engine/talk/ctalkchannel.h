#pragma once
// The one talk of the system: the device's player SDK captures the
// microphone and plays the device's audio on the talk port; the device's
// adapter opens the device's talk, takes the captured audio as talk frames
// and hands back the device's audio. Created, stopped and deleted on the
// talk module's thread; the callbacks run on the capture and adapter
// threads and take no lock.
#include <atomic>
#include <cstdint>
#include <memory>

#include "deviceinfo.h"
#include "kvarapi.h"
#include "mediaservices.h"
#include "playapi.h"

class CNetSdkInterface;

// The unit handed to the adapter: a fixed head and the payload.
struct TalkFrameHead {
  uint8_t magic[4];   // 00 00 01 F0
  uint8_t codec;      // 7 PCM 8-bit, 12 PCM 16-bit, 14 A-law, 10 mu-law
  uint8_t two;        // always 2
  uint8_t length[2];  // payload bytes, little-endian
};
static_assert(sizeof(TalkFrameHead) == 8, "talk frame head is 8 bytes");

class CTalkChannel {
 public:
  static constexpr int kFrameBufferBytes = 4096;
  static constexpr int kDefaultFormat = 2;

  CTalkChannel(int talkFormat, int device, const MediaServices &services);
  ~CTalkChannel();
  CTalkChannel(const CTalkChannel &) = delete;
  CTalkChannel &operator=(const CTalkChannel &) = delete;

  bool Start();
  bool Stop();

  static void CaptureCallback(const char *buffer, DWORD length, void *user);
  static void TalkDataCallback(int32_t talkHandle, int32_t dataType, const char *buffer,
                               int32_t size, void *user);
  void OnCaptured(const char *buffer, int length);
  void OnTalkData(int talkHandle, const char *buffer, int size, int dataType);

  // Builds the frame of one captured buffer into `frame` (kFrameBufferBytes);
  // its length, 0 when the format sends nothing.
  static int BuildFrame(int talkFormat, int bitsPerSample, const char *captured, int length,
                        uint8_t *frame);
  // Capture buffer bytes and talk port of a format.
  static int CaptureBytes(int talkFormat);
  static int TalkPort(int talkFormat);

  int Device() const { return m_device; }
  int TalkHandle() const { return m_talkHandle.load(); }
  int Fac() const { return m_record.DevFac; }
  // Bytes of the device's audio the player took on the talk port.
  long long PlayedBytes() const { return m_played.load(); }

 private:
  CNetSdkInterface *Adapter() const;

  int m_talkFormat;
  int m_device;
  std::atomic<int> m_talkHandle{0};
  int m_talkPort = 100;
  DEVICE_INFO m_record{};
  std::unique_ptr<uint8_t[]> m_frame;
  int m_samplingRate = 0;
  int m_bitsPerSample = 0;
  std::atomic<long long> m_played{0};
  MediaServices m_services;
};
