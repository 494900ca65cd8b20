// The exported PlayApi_ operations: each finds its port and asks it.
#include "playapi.h"

#include <QString>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "caudiocapture.h"
#include "cplayport.h"

using player::CPlayPort;

namespace {

// Stream ports 0-89 and the two talk ports; the others do not exist.
CPlayPort *portAt(LONG port) {
  // One table serves the whole process: the port objects are made on the first call and live until
  // the program ends.
  static std::array<std::unique_ptr<CPlayPort>, playapi::kPortSlots> ports;
  static std::once_flag once;
  // call_once makes threads that arrive together wait until the table is full. After that the code
  // only reads the table, so lookups need no lock. Slots between the stream range and the talk
  // ports stay null.
  std::call_once(once, [] {
    for (int i = 0; i < playapi::kPortSlots; ++i)
      if (i < playapi::kStreamPorts || i == playapi::kTalkPortA || i == playapi::kTalkPortB)
        ports[static_cast<size_t>(i)] = std::make_unique<CPlayPort>(i);
  });
  // The range is tested before the cast below, because a negative port turned into size_t would
  // index far outside the array.
  if (port < 0 || port >= playapi::kPortSlots) return nullptr;
  // An in-range number without a port yields null too, so callers need just one check for both
  // cases.
  return ports[static_cast<size_t>(port)].get();
}

// The microphone side has no port number: opening and closing the audio record both reach this
// single object, built on first use.
player::CAudioCapture &capture() {
  static player::CAudioCapture instance;
  return instance;
}

BOOL result(bool ok) { return ok ? TRUE : FALSE; }

}  // namespace

// ---- stream ports ----

PLAYAPI_EXPORT BOOL PlayApi_OpenStreamEx(LONG port, DWORD bufferBytes, LONG /*mode*/,
                                         PlayDisplayCallback display, LONG /*reserved*/,
                                         void *user) {
  // A missing port gives FALSE here through the short circuit, and the same pattern guards the
  // calls below. The mode and the reserved value are not looked at.
  CPlayPort *p = portAt(port);
  return result(p && p->openStream(bufferBytes, display, user));
}

PLAYAPI_EXPORT BOOL PlayApi_InputData(LONG port, const char *data, DWORD size, LONG /*type*/) {
  CPlayPort *p = portAt(port);
  // The cast changes only the pointer type; the bytes reach the port as they came, whatever the
  // type argument says.
  return result(p && p->inputData(reinterpret_cast<const uint8_t *>(data), size));
}

PLAYAPI_EXPORT BOOL PlayApi_StartPlay(LONG port, uintptr_t /*window*/) {
  CPlayPort *p = portAt(port);
  // The window handle is ignored, so a caller gets pictures through the display callback given
  // when the port was opened.
  return result(p && p->startPlay());
}

PLAYAPI_EXPORT BOOL PlayApi_StopPlay(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->stopPlay());
}

PLAYAPI_EXPORT BOOL PlayApi_CloseStream(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->close());
}

PLAYAPI_EXPORT BOOL PlayApi_ResetSourceBuffer(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->resetSourceBuffer());
}

PLAYAPI_EXPORT BOOL PlayApi_ResetBuffer(LONG port, DWORD /*kind*/) {
  CPlayPort *p = portAt(port);
  // The kind is not examined: any value empties the same source buffer as
  // PlayApi_ResetSourceBuffer.
  return result(p && p->resetSourceBuffer());
}

PLAYAPI_EXPORT BOOL PlayApi_RefreshPlay(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->refreshPlay());
}

PLAYAPI_EXPORT DWORD PlayApi_GetBufferValue(LONG port, DWORD /*kind*/) {
  CPlayPort *p = portAt(port);
  // The answer is the source buffer's remainder for any kind. Zero can mean an empty buffer or a
  // port that does not exist.
  return p ? static_cast<DWORD>(p->sourceBufferRemain()) : 0;
}

PLAYAPI_EXPORT DWORD PlayApi_GetSourceBufferRemain(LONG port) {
  CPlayPort *p = portAt(port);
  return p ? static_cast<DWORD>(p->sourceBufferRemain()) : 0;
}

// Kind 1: the device time of the picture on screen, as six ints {year,
// month, day, hour, minute, second} of local time. Kinds 2 and 3: the errno
// that ended the port's clip or its last picture (0: none). Kind 4: why the
// port's last file was refused or ended early (playapi::FileFault). No other
// kind.
PLAYAPI_EXPORT BOOL PlayApi_QueryInfo(LONG port, LONG kind, char *buffer, LONG size,
                                      LONG *outSize) {
  // Cleared before any check, so each FALSE return leaves a length of 0 and not an old value.
  if (outSize) *outSize = 0;
  CPlayPort *p = portAt(port);
  // The cast to LONG keeps the comparison signed. Against a plain sizeof a negative size would
  // convert to a huge unsigned number and pass.
  if (p && kind == playapi::kInfoFileFault && buffer && size >= LONG(sizeof(playapi::FileFault))) {
    const playapi::FileFault fault = p->fileFault();
    // Copied with memcpy because a char buffer from the caller need not be aligned for the value's
    // type.
    memcpy(buffer, &fault, sizeof fault);
    if (outSize) *outSize = sizeof fault;
    return TRUE;
  }
  // Both errno kinds share one layout, a single int32_t, and differ only in which of the port's
  // faults is read.
  if (p && (kind == playapi::kInfoRecordFault || kind == playapi::kInfoPictureFault) && buffer &&
      size >= LONG(sizeof(int32_t))) {
    const int32_t fault =
        kind == playapi::kInfoRecordFault ? p->recordFault() : p->pictureFault();
    memcpy(buffer, &fault, sizeof fault);
    if (outSize) *outSize = sizeof fault;
    return TRUE;
  }
  int64_t ms = 0;
  // frameTime() stands last, so the port is asked only when the kind and buffer fit, and ms is
  // used only after it succeeded.
  if (!p || kind != playapi::kInfoFrameTime || !buffer ||
      size < static_cast<LONG>(sizeof(playapi::FrameTime)) || !p->frameTime(&ms))
    return FALSE;
  // The milliseconds are cut off, not rounded: 5999 ms becomes second 5.
  const time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm local {};
  // localtime_r fills this call's own struct; plain localtime would share one static result
  // between threads querying different ports.
  if (!localtime_r(&seconds, &local)) return FALSE;
  // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is reported
  // as 2024 and 1.
  const playapi::FrameTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour,        local.tm_min,     local.tm_sec};
  memcpy(buffer, &time, sizeof(time));
  if (outSize) *outSize = sizeof(time);
  return TRUE;
}

// Display mode and block parameters are taken and have no effect here.
PLAYAPI_EXPORT BOOL PlayApi_SetParam(LONG port, LONG /*key*/, void * /*value*/) {
  CPlayPort *p = portAt(port);
  // The result tells only whether the port is open; an unknown key is accepted like any other.
  return result(p && p->isOpen());
}

// Streams of this player are never enciphered, so the callback never fires.
PLAYAPI_EXPORT BOOL PlayApi_SetNeedDecodePasswordCallbackFun(LONG port, PlayDecodePasswordCallback,
                                                             void * /*user*/) {
  // The port only has to exist, not to be open, so this may be called before opening.
  return result(portAt(port) != nullptr);
}

// ---- local files ----

PLAYAPI_EXPORT BOOL PlayApi_OpenFileEx(LONG port, const char *path, PlayFileRefCallback fileRef,
                                       PlayDisplayCallback display, void *user) {
  CPlayPort *p = portAt(port);
  // The path is read as UTF-8, and a null path is refused before the conversion.
  return result(p && path && p->openFile(QString::fromUtf8(path), fileRef, display, user));
}

PLAYAPI_EXPORT BOOL PlayApi_CloseFile(LONG port) {
  CPlayPort *p = portAt(port);
  // Ends in the same close() as PlayApi_CloseStream; the port is not told which of the two was
  // called.
  return result(p && p->close());
}

PLAYAPI_EXPORT BOOL PlayApi_SetFileEndCallBack(LONG port, PlayFileEndCallback callback,
                                               void *user) {
  CPlayPort *p = portAt(port);
  return result(p && p->setFileEndCallback(callback, user));
}

PLAYAPI_EXPORT BOOL PlayApi_PlayFast(LONG port) {
  CPlayPort *p = portAt(port);
  // The argument is a direction, not a rate: 1 asks for one step faster, and PlayApi_PlaySlow
  // passes -1 for one step slower.
  return result(p && p->changeSpeed(1));
}

PLAYAPI_EXPORT BOOL PlayApi_PlaySlow(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->changeSpeed(-1));
}

PLAYAPI_EXPORT BOOL PlayApi_PlayPause(LONG port, DWORD pause) {
  CPlayPort *p = portAt(port);
  // Any nonzero value pauses, and 0 passes false to resume.
  return result(p && p->pause(pause != 0));
}

PLAYAPI_EXPORT BOOL PlayApi_PlayOneByOneForhead(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->stepForward());
}

PLAYAPI_EXPORT BOOL PlayApi_PlayOneByOneBack(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->stepBack());
}

PLAYAPI_EXPORT float PlayApi_GetPlayPos(LONG port) {
  CPlayPort *p = portAt(port);
  // 0.0 is also the answer for a missing port, so it does not prove that a file stands at its
  // start.
  return p ? p->playPosition() : 0.0f;
}

PLAYAPI_EXPORT BOOL PlayApi_SetPlayPos(LONG port, float position) {
  CPlayPort *p = portAt(port);
  return result(p && p->setPlayPosition(position));
}

// ---- sound ----

PLAYAPI_EXPORT BOOL PlayApi_PlaySound(LONG port) {
  CPlayPort *p = portAt(port);
  // Only this port is switched on here; the others are not silenced first.
  return result(p && p->playSound(true));
}

PLAYAPI_EXPORT BOOL PlayApi_StopSoundShare(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->playSound(false));
}

PLAYAPI_EXPORT BOOL PlayApi_StopSound() {
  // Goes through all slots, skipping the numbers without a port. What each port answers is
  // dropped, so the call reports TRUE even if no sound was on.
  for (LONG port = 0; port < playapi::kPortSlots; ++port)
    if (CPlayPort *p = portAt(port)) p->playSound(false);
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_SetVolume(LONG port, WORD volume) {
  CPlayPort *p = portAt(port);
  return result(p && p->setVolume(volume));
}

PLAYAPI_EXPORT WORD PlayApi_GetVolume(LONG port) {
  CPlayPort *p = portAt(port);
  return p ? static_cast<WORD>(p->volume()) : 0;
}

// ---- pictures and recording ----

PLAYAPI_EXPORT BOOL PlayApi_CatchPic(LONG port, const char *path, LONG type) {
  CPlayPort *p = portAt(port);
  // Any type other than kPictureJpeg passes false, so an unknown number is not refused here.
  return result(p && path && p->catchPicture(path, type == playapi::kPictureJpeg));
}

PLAYAPI_EXPORT BOOL PlayApi_SetColor(LONG port, DWORD /*region*/, LONG brightness, LONG contrast,
                                     LONG saturation, LONG hue) {
  CPlayPort *p = portAt(port);
  return result(p && p->setColour(brightness, contrast, saturation, hue));
}

PLAYAPI_EXPORT BOOL PlayApi_GetColor(LONG port, DWORD /*region*/, LONG *brightness, LONG *contrast,
                                     LONG *saturation, LONG *hue) {
  CPlayPort *p = portAt(port);
  // All four pointers are required; with one of them null nothing is written through the others.
  if (!p || !brightness || !contrast || !saturation || !hue) return FALSE;
  // The port fills plain ints, which are then assigned to the caller's LONGs, so the two types
  // need not have the same width.
  int b, c, s, h;
  p->colour(&b, &c, &s, &h);
  *brightness = b;
  *contrast = c;
  *saturation = s;
  *hue = h;
  return TRUE;
}

PLAYAPI_EXPORT BOOL PlayApi_StartDataRecord(LONG port, const char *path, LONG fileType) {
  CPlayPort *p = portAt(port);
  // As with pictures, a file type other than kRecordAvi is not refused but passed on as false.
  return result(p && path && p->startRecord(path, fileType == playapi::kRecordAvi));
}

PLAYAPI_EXPORT BOOL PlayApi_StopDataRecord(LONG port) {
  CPlayPort *p = portAt(port);
  return result(p && p->stopRecord());
}

// ---- talk ----

PLAYAPI_EXPORT BOOL PlayApi_OpenStream(LONG port, const char * /*header*/, DWORD /*headerSize*/,
                                       DWORD bufferBytes) {
  CPlayPort *p = portAt(port);
  // Opens without a display callback, unlike PlayApi_OpenStreamEx; the header bytes are not read.
  return result(p && p->openStream(bufferBytes, nullptr, nullptr));
}

PLAYAPI_EXPORT BOOL PlayApi_SetStreamOpenMode(LONG port, DWORD /*mode*/) {
  CPlayPort *p = portAt(port);
  // The mode is not stored. Since the port must be open already, calling this before the open
  // gives FALSE.
  return result(p && p->isOpen());
}

PLAYAPI_EXPORT BOOL PlayApi_SetDisplayBuf(LONG port, DWORD /*count*/) {
  CPlayPort *p = portAt(port);
  return result(p && p->isOpen());
}

PLAYAPI_EXPORT BOOL PlayApi_OpenAudioRecord(PlayCaptureCallback callback, LONG bitsPerSample,
                                            LONG sampleRate, LONG frameBytes, LONG /*reserved*/,
                                            void *user) {
  // Needs no port: the captured sound goes to the callback, and a talk port is opened separately.
  return result(capture().start(callback, bitsPerSample, sampleRate, frameBytes, user));
}

PLAYAPI_EXPORT BOOL PlayApi_CloseAudioRecord() {
  // Read before stop(), so that the result can tell whether a recording was running.
  const bool was = capture().isRunning();
  capture().stop();
  return result(was);
}

// ---- bound by the engine but never called ----

PLAYAPI_EXPORT BOOL PlayApi_InitDDraw(uintptr_t /*window*/) { return TRUE; }
// The callback is not kept. A display callback takes effect only when passed to
// PlayApi_OpenStreamEx or PlayApi_OpenFileEx.
PLAYAPI_EXPORT BOOL PlayApi_SetDisplayCallBack(LONG /*port*/, PlayDisplayCallback) { return TRUE; }
// Refuses any file; PlayApi_OpenFileEx is the call that opens one.
PLAYAPI_EXPORT BOOL PlayApi_OpenFile(LONG /*port*/, const char * /*path*/) { return FALSE; }
PLAYAPI_EXPORT BOOL PlayApi_SetFileRefCallBack(LONG /*port*/, PlayFileRefCallback, void *) {
  return TRUE;
}
