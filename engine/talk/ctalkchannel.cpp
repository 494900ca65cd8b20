/*
 * Runs one talk in both directions. Start opens the capture, the talk port and the device's talk
 * in that order and publishes the talk handle last; Stop takes the handle back and closes all
 * three. Captured buffers become frames in BuildFrame and go to the adapter, while the device's
 * audio goes to the player pool. The atomic handle gates both callback paths: while it is 0, their
 * data is dropped.
 */
#include "ctalkchannel.h"

#include <cstring>

#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "g711.h"
#include "loginstates.h"

namespace {
constexpr uint8_t kCodecPcm8 = 7, kCodecPcm16 = 12, kCodecALaw = 14, kCodecMuLaw = 10;
}  // namespace

CTalkChannel::CTalkChannel(int talkFormat, int device, const MediaServices &services)
    : m_talkFormat(talkFormat), m_device(device), m_services(services.Resolved()) {}

CTalkChannel::~CTalkChannel() { Stop(); }

CNetSdkInterface *CTalkChannel::Adapter() const {
  return m_services.sdkManager->GetNetSdk(m_record.DevFac);
}

// Format 2 takes 960 bytes, that is 480 samples of 16 bits, which become 480 A-law bytes and a
// frame of 488. Format 4 takes 320 bytes, which become 160 mu-law bytes and a frame of 168.
int CTalkChannel::CaptureBytes(int talkFormat) {
  switch (talkFormat) {
    case 2:
      return 960;
    case 3:
    case 4:
      return 320;
    default:
      return 1024;
  }
}

int CTalkChannel::TalkPort(int talkFormat) { return talkFormat == 0 ? 100 : 99; }

bool CTalkChannel::Start() {
  DEVICE_INFO *record = m_services.dataManager->getDevice(m_device);
  if (!record) return false;
  // Copied because DevFac and LoginHandle are still needed after the record is released: by the
  // steps below, the callbacks and Stop.
  m_record = *record;
  ReleaseDevice(record);
  if (m_services.dataManager->getLoginState(m_device) != kLoggedIn || !Adapter()) return false;

  TalkAudioFormat entry{};
  if (m_services.dataManager->findChannelEntry(m_device, m_talkFormat, entry) != 0) return false;
  m_talkPort = TalkPort(m_talkFormat);
  m_bitsPerSample = entry.captureArg2;
  m_samplingRate = entry.captureArg3;

  const int fac = m_record.DevFac;
  CDecodeChannelPool *pool = m_services.pool;
  // From here on a failing step must close what the earlier ones opened: the handle is still 0,
  // and with that Stop closes nothing.
  if (!pool->OpenTalkCapture(&CaptureCallback, m_bitsPerSample, m_samplingRate,
                             CaptureBytes(m_talkFormat), 0, this, fac))
    return false;
  if (!pool->OpenTalkAudio(m_talkPort, fac)) {
    pool->CloseTalkCapture(fac);
    return false;
  }
  const int handle = Adapter()->StartTalk(m_record.LoginHandle, &entry, &TalkDataCallback, this);
  if (handle == 0) {
    pool->CloseTalkAudio(m_talkPort, fac);
    pool->CloseTalkCapture(fac);
    return false;
  }
  // Stored last, so audio that arrives during the set-up finds 0 and is dropped.
  m_talkHandle.store(handle);
  return true;
}

bool CTalkChannel::Stop() {
  const int fac = m_record.DevFac;
  // The exchange lets only one call see the handle. A second Stop, such as the destructor's after
  // an explicit one, gets 0 and skips the closing.
  const int handle = m_talkHandle.exchange(0);
  // Capture and talk port first, so no callback reaches a stopped talk.
  if (handle != 0) {
    m_services.pool->CloseTalkCapture(fac);
    m_services.pool->CloseTalkAudio(m_talkPort, fac);
    if (CNetSdkInterface *adapter = Adapter()) adapter->StopTalk(handle, 0);
  }
  // Cleared only after the closing, because Adapter() finds the adapter through DevFac of this
  // record.
  m_record = DEVICE_INFO();
  return true;
}

void CTalkChannel::CaptureCallback(const char *buffer, DWORD length, void *user) {
  if (user) static_cast<CTalkChannel *>(user)->OnCaptured(buffer, int(length));
}

void CTalkChannel::TalkDataCallback(int32_t talkHandle, int32_t dataType, const char *buffer,
                                    int32_t size, void *user) {
  if (user) static_cast<CTalkChannel *>(user)->OnTalkData(talkHandle, buffer, size, dataType);
}

// The payload is written behind the space of the 8-byte head, and the head goes in last, when
// codec and payload length are known. The result counts both; an unlisted format gives 0, and
// OnCaptured then sends nothing.
int CTalkChannel::BuildFrame(int talkFormat, int bitsPerSample, const char *captured, int length,
                             uint8_t *frame) {
  // Capture buffers are at most 1024 bytes; anything longer is cut to what
  // a frame holds.
  const int room = kFrameBufferBytes - int(sizeof(TalkFrameHead));
  std::memset(frame, 0, kFrameBufferBytes);
  int payload = 0;
  uint8_t codec = 0;
  switch (talkFormat) {
    case 0:
    case 1:
      payload = length < room ? length : room;
      // Lowered in the frame: the player's buffer stays as it was.
      for (int i = 0; i < payload; ++i)
        frame[sizeof(TalkFrameHead) + size_t(i)] = uint8_t(uint8_t(captured[i]) - 128);
      codec = bitsPerSample == 16 ? kCodecPcm16 : kCodecPcm8;
      break;
    case 2:
    case 4: {
      // Two captured bytes make one code byte, so twice the room can be read: 4096 - 8 = 4088
      // payload bytes allow 8176 captured ones.
      const int bytes = length < 2 * room ? length : 2 * room;
      const auto *samples = reinterpret_cast<const short *>(captured);
      if (talkFormat == 2) {
        EncodeALaw(samples, frame + sizeof(TalkFrameHead), bytes, &payload);
        codec = kCodecALaw;
      } else {
        EncodeMuLaw(samples, frame + sizeof(TalkFrameHead), bytes, &payload);
        codec = kCodecMuLaw;
      }
      break;
    }
    default:
      return 0;
  }
  // The length goes low byte first: a payload of 480 (0x01E0) is stored as E0 01.
  const TalkFrameHead head{
      {0x00, 0x00, 0x01, 0xF0}, codec, 2, {uint8_t(payload & 0xFF), uint8_t(payload >> 8)}};
  std::memcpy(frame, &head, sizeof head);
  return payload + int(sizeof head);
}

void CTalkChannel::OnCaptured(const char *buffer, int length) {
  const int handle = m_talkHandle.load();
  if (handle == 0 || !buffer || length <= 0) return;
  // Allocated at the first captured buffer and reused for the later ones; BuildFrame clears it
  // each time.
  if (!m_frame) m_frame.reset(new uint8_t[kFrameBufferBytes]);
  const int size = BuildFrame(m_talkFormat, m_bitsPerSample, buffer, length, m_frame.get());
  if (size == 0) return;
  if (CNetSdkInterface *adapter = Adapter())
    adapter->SendTalkData(handle, reinterpret_cast<const char *>(m_frame.get()), size);
}

void CTalkChannel::OnTalkData(int talkHandle, const char *buffer, int size, int dataType) {
  // Also drops audio that carries another talk's handle, or that comes before Start has stored
  // this one.
  if (talkHandle == 0 || talkHandle != m_talkHandle.load()) return;
  if (m_services.pool->InputTalkAudio(m_talkPort, m_record.DevFac, buffer, size, dataType))
    m_played += size;
}
