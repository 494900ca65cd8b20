/*
 * Runs one live picture of a device channel by joining a network adapter's stream to a decode
 * channel from the pool. Open borrows a free decode index, starts the player and then the adapter,
 * whose data comes back through StreamDataCallback into the decoder. Several panes can share the
 * stream, and Close ends it when the last one leaves. The decode index links the two sides: -1
 * means no decoder, and most operations then do nothing or report failure. Reopen switches the
 * stream type while keeping the same decoder and panes.
 */
#include "crealplaychannel.h"

#include <QLoggingCategory>
#include <QPoint>
#include <cstring>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdecodechannel.h"
#include "cdecodechannelpool.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "deviceinfo.h"

Q_LOGGING_CATEGORY(lcLiveChannel, "zorv.engine.live.channel", QtInfoMsg)

namespace {
constexpr int kDisplayModeParam = 10;
constexpr int kDisplayTextParam = 11;
constexpr int kDisplayTextBytes = 256;
constexpr int kDisplayTextBlockBytes = 1032;
constexpr int kVolumeStep = 6553;
}  // namespace

CRealPlayChannel::CRealPlayChannel(int device, int channel, const MediaServices &services)
    : m_device(device), m_channel(channel), m_services(services.Resolved()) {}

CRealPlayChannel::~CRealPlayChannel() {
  // A null widget closes the whole stream, however many panes still show it.
  if (m_liveHandle != 0) Close(nullptr, nullptr);
}

CDecodeChannel *CRealPlayChannel::Decoder() const {
  const int index = m_decodeIndex.load();
  return index < 0 ? nullptr : m_services.pool->GetChannel(index);
}

// Stricter than Decoder: the port must also be open. Calls that need a running picture use this
// one.
CDecodeChannel *CRealPlayChannel::OpenDecoder() const {
  CDecodeChannel *decoder = Decoder();
  return decoder && decoder->IsStreamOpen() ? decoder : nullptr;
}

CNetSdkInterface *CRealPlayChannel::Adapter() const {
  return m_services.sdkManager->GetNetSdk(m_fac);
}

// Returns 0 on failure. `error` then holds the adapter's reason, or 0 when there is no adapter.
// The adapter keeps `this` for its callback, so the stream must be stopped before this object
// goes.
int CRealPlayChannel::StartAdapterStream(int *error) {
  CNetSdkInterface *adapter = Adapter();
  *error = 0;
  if (!adapter) return 0;
  const int handle = adapter->StartRealPlay(m_loginHandle, m_channel, m_streamType, 0,
                                            &StreamDataCallback, this, error);
  if (handle != 0)
    qCDebug(lcLiveChannel, "OpenVideo+++++++++++++++++++++++++++++++++++++++++++++++++ %d", handle);
  return handle;
}

void CRealPlayChannel::ReleaseDecoder(CDecodeChannel *decoder, bool markFree) {
  if (decoder) {
    decoder->StopPlay(0, 0);
    decoder->CloseStream(0);
    decoder->RemoveAllDisplays();
  }
  // The index is taken out in one step, so a repeated release finds -1 and cannot free a port that
  // another channel has since been given. A failed Open passes markFree as false because it never
  // marked the index used.
  const int index = m_decodeIndex.exchange(-1);
  if (markFree && index >= 0) m_services.pool->SetUsed(index, true);
}

// Returns 0 when the stream runs, kNoDecodeChannel when no decoder, device, adapter or player
// start could be had, and otherwise the adapter's error, or -1 if it gave none.
int CRealPlayChannel::Open(QWidget *widget, void *nativeHandle, int /*windowIndex*/) {
  int index = -1;
  if (m_services.pool->TakeFreeIndex(&index) != 0) return kNoDecodeChannel;

  DEVICE_INFO *record = m_services.dataManager->getDevice(m_device);
  if (!record) return kNoDecodeChannel;
  // Copied out because the record must be handed back with ReleaseDevice; later calls work from
  // these copies.
  m_fac = record->DevFac;
  m_loginHandle = record->LoginHandle;
  ReleaseDevice(record);

  CDecodeChannel *decoder = m_services.pool->GetChannel(index);
  if (!Adapter() || !decoder) return kNoDecodeChannel;
  // The index only counts as ours once the stream runs; until then a failed
  // open must leave nothing behind that could reach another channel's port.
  m_decodeIndex.store(index);
  // The index is stored and the player started before the adapter, because data may arrive as soon
  // as the adapter stream starts and OnStreamData finds the decoder by that index.
  decoder->AddDisplay(widget, nativeHandle);

  int result = kNoDecodeChannel;
  if (decoder->OpenStream(0, m_fac, true) && decoder->StartPlay(nativeHandle)) {
    int error = 0;
    const int handle = StartAdapterStream(&error);
    if (handle != 0) {
      m_liveHandle = handle;
      // False marks the index as taken, which happens only now that the stream runs.
      m_services.pool->SetUsed(index, false);
      return 0;
    }
    result = error != 0 ? error : -1;
  }
  ReleaseDecoder(decoder, false);
  return result;
}

// Returns the number of panes still showing the stream. With two panes, closing the first returns
// 1 and leaves the stream running; closing the second returns 0 and ends it.
int CRealPlayChannel::Close(QWidget *widget, void *nativeHandle) {
  qCDebug(lcLiveChannel, "CloseVideo----------------------%d", m_liveHandle);
  CDecodeChannel *decoder = Decoder();
  if (widget) {
    if (!decoder) return 0;
    decoder->RemoveDisplay(widget, nativeHandle);
    const int left = decoder->DisplayCount();
    if (left > 0) return left;
  }
  // The adapter stops before the decoder is released, so data stops at its source first. Reset
  // must come last, since it clears the handles and the manufacturer code used here.
  if (CNetSdkInterface *adapter = Adapter(); adapter && m_liveHandle != 0)
    adapter->StopRealPlay(m_liveHandle, m_loginHandle, m_channel);
  ReleaseDecoder(decoder, true);
  Reset();
  return 0;
}

// Switches between stream types 1 and 2; the initial 0 becomes 1. On success the decoder and its
// panes stay as they are. On failure the old stream is already stopped, so everything is released.
int CRealPlayChannel::Reopen() {
  CNetSdkInterface *adapter = Adapter();
  if (!adapter) return 0;
  adapter->StopRealPlay(m_liveHandle, m_loginHandle, m_channel);
  m_liveHandle = 0;
  m_streamType = m_streamType == 1 ? 2 : 1;
  int error = 0;
  const int handle = StartAdapterStream(&error);
  if (handle != 0) {
    m_liveHandle = handle;
    return 0;
  }
  if (CDecodeChannel *decoder = Decoder()) {
    // The module tells the recording closed; a file its close left short is
    // traced, the stream being gone as well.
    if (m_recording && StopRecord() != zplatform::WriteFault::None)
      qCInfo(lcLiveChannel) << "recording" << m_recordFileName << "closed short on a failed reopen";
    // Comes after StopRecord, which needs the decoder's port still open.
    ReleaseDecoder(decoder, true);
  }
  Reset();
  return error != 0 ? error : -1;
}

void CRealPlayChannel::StreamDataCallback(int32_t, int32_t dataType, const char *buffer,
                                          int32_t size, void *user) {
  if (user) static_cast<CRealPlayChannel *>(user)->OnStreamData(buffer, size, dataType);
}

int CRealPlayChannel::OnStreamData(const char *buffer, int size, int dataType) {
  CDecodeChannel *decoder = Decoder();
  // Data that arrives without a decoder is dropped but reported as taken; 0 means that the decoder
  // refused it.
  if (!decoder) return 1;
  return decoder->InputData(0, buffer, size, dataType) ? 1 : 0;
}

void CRealPlayChannel::AddWindow(QWidget *widget, void *nativeHandle) {
  if (CDecodeChannel *decoder = OpenDecoder()) decoder->AddDisplay(widget, nativeHandle);
}

// Goes to the decoder directly and not through Close, so the stream keeps running even if the old
// pane was the only one.
void CRealPlayChannel::SwapWindow(QWidget *oldWidget, QWidget *newWidget) {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return;
  qCDebug(lcLiveChannel, "-----m_nport:%d--old:%p new:%p", m_decodeIndex.load(),
          static_cast<void *>(oldWidget), static_cast<void *>(newWidget));
  if (oldWidget) decoder->RemoveDisplay(oldWidget, nullptr);
  if (newWidget) decoder->AddDisplay(newWidget, nullptr);
}

int CRealPlayChannel::WindowCount() {
  CDecodeChannel *decoder = Decoder();
  return decoder ? decoder->DisplayCount() : 0;
}

bool CRealPlayChannel::HasWindow(QWidget *widget) {
  CDecodeChannel *decoder = Decoder();
  return decoder && decoder->HasDisplay(widget);
}

bool CRealPlayChannel::SetDisplayMode(int mode, const char *text, QWidget *widget,
                                      void *nativeHandle) {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return false;
  // Mode 2 is sent as 1, mode 3 as 2 and any other mode as 0.
  int32_t modeBlock[2] = {mode == 2 ? 1 : mode == 3 ? 2 : 0, 0};
  // A widget without a native handle is taken off the decoder, and one with a handle is added.
  if (widget && !nativeHandle)
    decoder->RemoveDisplay(widget, nullptr);
  else if (widget)
    decoder->AddDisplay(widget, nativeHandle);
  decoder->SetParam(0, kDisplayModeParam, modeBlock);
  char textBlock[kDisplayTextBlockBytes] = {};
  // Copies a fixed 256 bytes, so `text` must point to at least that many readable bytes, even for
  // a short string. The zeros after them end the text.
  if (text) std::memcpy(textBlock + 8, text, kDisplayTextBytes);
  decoder->SetParam(0, kDisplayTextParam, textBlock);
  return true;
}

bool CRealPlayChannel::OpenSound(int deviceAudioFlag) {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return false;
  bool ok = decoder->PlaySound(0);
  // Only the Netbridge family needs telling to send its audio.
  if (ok && deviceAudioFlag == 0 && m_fac == 0) {
    CNetSdkInterface *adapter = m_services.sdkManager->GetNetSdk(0);
    ok = adapter && adapter->AudioEnableSend(m_liveHandle, true);
  }
  return ok;
}

// Only tells the device to stop sending audio; the player's own sound is not touched. Other
// manufacturer codes return false.
bool CRealPlayChannel::CloseSound() {
  if (m_fac != 0) return false;
  CNetSdkInterface *adapter = m_services.sdkManager->GetNetSdk(0);
  return adapter && adapter->AudioEnableSend(m_liveHandle, false);
}

bool CRealPlayChannel::SetColor(int brightness, int contrast, int saturation, int hue) {
  CDecodeChannel *decoder = OpenDecoder();
  return decoder && decoder->SetColor(0, brightness, contrast, saturation, hue);
}

bool CRealPlayChannel::GetColor(int *brightness, int *contrast, int *saturation, int *hue) {
  CDecodeChannel *decoder = OpenDecoder();
  return decoder && decoder->GetColor(0, brightness, contrast, saturation, hue);
}

// Maps steps of 0 to 10 onto the player's 16-bit range: 10 becomes 65530.
bool CRealPlayChannel::SetVolume(int volume) {
  CDecodeChannel *decoder = Decoder();
  return decoder && decoder->SetVolume(0, volume * kVolumeStep);
}

bool CRealPlayChannel::GetVolume(int *volume) {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return false;
  const unsigned raw = uint16_t(decoder->GetVolume(0));
  int v = int(raw * 10 / 65535);
  // Makes up for the division rounding down: step 3 is set as 19659, which gives 2 here and is
  // raised to 3. Step 10 gives 9 and becomes 10.
  if (v < 10) ++v;
  if (volume) *volume = v;
  return true;
}

void CRealPlayChannel::SetDrawRect(QWidget *widget, int x1, int y1, int x2, int y2) {
  if (CDecodeChannel *decoder = OpenDecoder())
    decoder->SetDrawRect(widget, QPoint(x1, y1), QPoint(x2, y2));
}

void CRealPlayChannel::SetZoomRect(QWidget *widget, int x1, int y1, int x2, int y2, bool on) {
  if (CDecodeChannel *decoder = OpenDecoder())
    decoder->SetZoomRect(widget, QPoint(x1, y1), QPoint(x2, y2), on);
}

// `fault` stays None when there is no decoder or path, so only the return value tells whether the
// picture was taken.
bool CRealPlayChannel::Capture(const char *path, int pictureFormat,
                               zplatform::WriteFault *fault) {
  if (fault) *fault = zplatform::WriteFault::None;
  CDecodeChannel *decoder = Decoder();
  if (!decoder || !path) return false;
  if (decoder->CatchPic(0, path, pictureFormat)) return true;
  if (fault) *fault = decoder->PictureWriteFault();
  return false;
}

// Only forgets values and stops nothing: the stream and the decoder must be released before, or
// their handle and index are lost.
void CRealPlayChannel::Reset() {
  m_liveHandle = 0;
  m_streamType = 0;
  m_recording = false;
  m_decodeIndex.store(-1);
  m_fac = 0;
  m_loginHandle = 0;
}
