/*
 * Turns channel operations into calls on one player SDK port, whose number is the channel index.
 * OpenStream or OpenFile sets the player id, and later calls look the SDK up by it. Decoded
 * pictures return through DisplayCallBack, which passes them to DisplayFrame and on to each pane's
 * window in the frame player. The order is open, StartPlay, data, StopPlay, close; StopPlay also
 * drops the panes, so they must be added again before another start. Both streams and files set
 * m_streamOpen, and m_fileOpen tells them apart.
 */
#include "cdecodesoftchannel.h"

#include <QtCore/QString>
#include <cstring>

#include "csdkmanager.h"
#include "i420layout.h"
#include "newplayer.h"
#include "recordfilekind.h"
#include "renderlog.h"

// Looks the channel's player SDK up or returns `missing`.
#define CHANNEL_SDK(missing)      \
  CPlaySdkInterface *sdk = Sdk(); \
  if (!sdk) return missing

CDecodeSoftChannel::~CDecodeSoftChannel() { RemoveAllDisplays(); }

CPlaySdkInterface *CDecodeSoftChannel::Sdk() const {
  return m_sdk ? m_sdk->GetPlaySdk(m_playerId) : nullptr;
}

// Translates a manufacturer code into a player id; a code without a mapping (-1) is itself used as
// the id.
int CDecodeSoftChannel::PlayerIdFor(int fac) const {
  const int decode = m_sdk ? m_sdk->GetDecodeId(fac) : -1;
  return decode == -1 ? fac : decode;
}

void CDecodeSoftChannel::Shutdown() {
  // m_streamOpen covers files too, so this one test finds either kind; m_fileOpen then picks the
  // matching close.
  if (!m_streamOpen) return;
  StopPlay(0, 0);
  if (m_fileOpen)
    CloseFile(0);
  else
    CloseStream(0);
}

bool CDecodeSoftChannel::OpenStream(int, int fac, bool live) {
  m_playerId = PlayerIdFor(fac);
  if (m_streamOpen) return true;
  CHANNEL_SDK(false);
  const bool ok =
      sdk->OpenStreamEx(m_index, kStreamBufferBytes, live ? 0 : 1, &DisplayCallBack, 1, this);
  if (ok) {
    m_streamOpen = true;
    m_fileOpen = false;
  }
  return ok;
}

// Closing a closed port succeeds without a call. When the SDK refuses, the channel stays marked
// open so that a later close tries again.
bool CDecodeSoftChannel::CloseStream(int) {
  if (!m_streamOpen) return true;
  CHANNEL_SDK(false);
  const bool ok = sdk->CloseStream(m_index);
  if (ok) m_streamOpen = false;
  return ok;
}

bool CDecodeSoftChannel::OpenFile(int, int, const char *path) {
  // The path is handed on whole, however long: the file system judges it.
  if (!path) return false;
  const QString name = QString::fromUtf8(path);
  int playerId = PlayerIdFor(RecordFileCode(name));
  // A file this system recorded plays on player 0 whatever code its name carries. The id is tested
  // first, so the file header is read only when it could change the choice.
  if (playerId != 0 && IsLocalRecordFile(name)) playerId = 0;
  m_playerId = playerId;
  // Players 3 and 11 get no picture callback, so DisplayFrame does not run for their files and the
  // picture count does not grow.
  CHANNEL_SDK(false);
  const PlayDisplayCallback display =
      (playerId == 3 || playerId == 11) ? nullptr : &DisplayCallBack;
  const bool ok = sdk->OpenFileEx(m_index, path, &FileRefDoneCallBack, display, this);
  m_streamOpen = ok;
  m_fileOpen = ok;
  return ok;
}

// Unlike CloseStream, this clears both flags even when the SDK reports a failure, so Shutdown will
// not try the file again.
bool CDecodeSoftChannel::CloseFile(int) {
  CHANNEL_SDK(false);
  const bool ok = sdk->CloseFile(m_index);
  m_streamOpen = false;
  m_fileOpen = false;
  return ok;
}

bool CDecodeSoftChannel::StartPlay(void *nativeHandle) {
  CHANNEL_SDK(false);
  // A port that did not open has nothing to start: report it, not a start.
  if (!m_streamOpen) return false;
  // Only players that draw by themselves get the window handle. The others get 0, and their
  // pictures arrive through DisplayCallBack.
  const uintptr_t handle = DrawsItself(m_playerId) ? reinterpret_cast<uintptr_t>(nativeHandle) : 0;
  if (!sdk->StartPlay(m_index, handle)) return false;
  ForEachTarget([](CDisplayTarget *target) { NewPlayer::GetInstance()->PlayWindow(target); });
  return true;
}

// Does not return early without a player SDK: the panes and the pause flag are cleared in any
// case. The player is stopped before its panes go.
bool CDecodeSoftChannel::StopPlay(int, int) {
  CPlaySdkInterface *sdk = Sdk();
  const bool ok = sdk && sdk->StopPlay(m_index);
  RemoveAllDisplays();
  m_paused = false;
  return ok;
}

bool CDecodeSoftChannel::InputData(int, const char *data, int size, int type) {
  CHANNEL_SDK(false);
  if (!data || size <= 0) return false;
  return sdk->InputData(m_index, data, DWORD(size), type);
}

bool CDecodeSoftChannel::PlaySound(int) {
  CHANNEL_SDK(false);
  return sdk->PlaySound(m_index);
}

bool CDecodeSoftChannel::StopSoundShare(int) {
  CHANNEL_SDK(false);
  return sdk->StopSoundShare(m_index);
}

bool CDecodeSoftChannel::CatchPic(int, const char *path, int type) {
  CHANNEL_SDK(false);
  return sdk->CatchPic(m_index, path, type);
}

bool CDecodeSoftChannel::SetColor(int, int brightness, int contrast, int saturation, int hue) {
  CHANNEL_SDK(false);
  return sdk->SetColor(m_index, 0, brightness, contrast, saturation, hue);
}

// Without a player SDK the outputs stay untouched. When the SDK call fails they are still written,
// with 0 for a value the SDK did not set. Null outputs are skipped.
bool CDecodeSoftChannel::GetColor(int, int *brightness, int *contrast, int *saturation, int *hue) {
  CHANNEL_SDK(false);
  LONG b = 0, c = 0, s = 0, h = 0;
  const bool ok = sdk->GetColor(m_index, 0, &b, &c, &s, &h);
  if (brightness) *brightness = b;
  if (contrast) *contrast = c;
  if (saturation) *saturation = s;
  if (hue) *hue = h;
  return ok;
}

bool CDecodeSoftChannel::PlayFast(int) {
  CHANNEL_SDK(false);
  return sdk->PlayFast(m_index);
}

bool CDecodeSoftChannel::PlaySlow(int) {
  CHANNEL_SDK(false);
  return sdk->PlaySlow(m_index);
}

bool CDecodeSoftChannel::PlayPause(int, bool pause) {
  CHANNEL_SDK(false);
  // The pause flag and the panes change only after the player accepts, so they keep matching it
  // when it refuses.
  if (!sdk->PlayPause(m_index, pause ? 1 : 0)) return false;
  m_paused = pause;
  const bool toggle = !DrawsItself(m_playerId);
  ForEachTarget(
      [toggle](CDisplayTarget *target) { NewPlayer::GetInstance()->PauseWindow(target, toggle); });
  qCDebug(lcDecode) << "PlayApi_PlayPause---the param--" << pause;
  return true;
}

bool CDecodeSoftChannel::SetPlayPos(int, float position) {
  CHANNEL_SDK(false);
  return sdk->SetPlayPos(m_index, position);
}

float CDecodeSoftChannel::GetPlayPos(int) {
  CHANNEL_SDK(0.0f);
  return sdk->GetPlayPos(m_index);
}

bool CDecodeSoftChannel::PlayOneByOneForhead(int) {
  CHANNEL_SDK(false);
  return sdk->PlayOneByOneForhead(m_index);
}

bool CDecodeSoftChannel::PlayOneByOneBack(int) {
  CHANNEL_SDK(false);
  return sdk->PlayOneByOneBack(m_index);
}

int CDecodeSoftChannel::GetBufferValue(int, int kind) {
  CHANNEL_SDK(0);
  return int(sdk->GetBufferValue(m_index, DWORD(kind)));
}

int CDecodeSoftChannel::GetSourceBufferRemain(int) {
  CHANNEL_SDK(0);
  return int(sdk->GetSourceBufferRemain(m_index));
}

bool CDecodeSoftChannel::ResetSourceBuffer(int) {
  CHANNEL_SDK(false);
  return sdk->ResetSourceBuffer(m_index);
}

bool CDecodeSoftChannel::ResetBuffer(int) {
  CHANNEL_SDK(false);
  // Buffer kind 3 is reset before kind 1, and a failure of the first skips the second.
  return sdk->ResetBuffer(m_index, 3) && sdk->ResetBuffer(m_index, 1);
}

bool CDecodeSoftChannel::RefreshPlay(int) {
  CHANNEL_SDK(false);
  return sdk->RefreshPlay(m_index);
}

bool CDecodeSoftChannel::QueryInfo(int, int kind, char *buffer, int size, int *outSize) {
  CHANNEL_SDK(false);
  LONG out = 0;
  const bool ok = sdk->QueryInfo(m_index, kind, buffer, size, &out);
  // The size is passed on even when the query fails, so callers must check the result as well.
  if (outSize) *outSize = out;
  return ok;
}

bool CDecodeSoftChannel::StartDataRecord(int, const char *path, int fileType) {
  CHANNEL_SDK(false);
  return sdk->StartDataRecord(m_index, path, fileType);
}

bool CDecodeSoftChannel::StopDataRecord(int) {
  CHANNEL_SDK(false);
  return sdk->StopDataRecord(m_index);
}

bool CDecodeSoftChannel::SetVolume(int, int volume) {
  CHANNEL_SDK(false);
  // Clamped before the cast to 16 bits, where -1 would otherwise become 65535, full volume.
  return sdk->SetVolume(m_index, WORD(qBound(0, volume, int(playapi::kVolumeMax))));
}

int CDecodeSoftChannel::GetVolume(int) {
  CHANNEL_SDK(0);
  return sdk->GetVolume(m_index);
}

bool CDecodeSoftChannel::SetParam(int, int key, void *value) {
  CHANNEL_SDK(false);
  return sdk->SetParam(m_index, key, value);
}

bool CDecodeSoftChannel::SetFileEndCallBack(int, PlayFileEndCallback callback, void *user) {
  CHANNEL_SDK(false);
  return sdk->SetFileEndCallBack(m_index, callback, user);
}

bool CDecodeSoftChannel::SetNeedDecodePasswordCallBack(int, PlayDecodePasswordCallback callback,
                                                       void *user) {
  CHANNEL_SDK(false);
  return sdk->SetNeedDecodePasswordCallbackFun(m_index, callback, user);
}

// `user` is the channel given as `this` when the port was opened, so the channel must outlive the
// open port. The colour flags are single bits of `type`.
void CDecodeSoftChannel::DisplayCallBack(LONG, const char *data, LONG size, LONG width, LONG height,
                                         LONG, LONG type, void *user) {
  PictureColour colour;
  colour.fullRange = (type & kPlayPictureFullRange) != 0;
  colour.bt709 = (type & kPlayPictureBt709) != 0;
  if (user)
    static_cast<CDecodeSoftChannel *>(user)->DisplayFrame(data, size, width, height, colour);
}

void CDecodeSoftChannel::FileRefDoneCallBack(DWORD, void *) {
  qCDebug(lcDecode, "---------------------------------FileRefDone--");
}

void CDecodeSoftChannel::DisplayFrame(const char *data, int size, int width, int height,
                                      const PictureColour &colour) {
  const size_t needed = I420Layout{width, height}.totalBytes();
  // A picture shorter than its size says is dropped, never read past.
  if (!data || needed == 0 || size < 0 || size_t(size) < needed) {
    qCDebug(lcDecode) << "short picture dropped" << size << width << height;
    return;
  }
  // Only the bytes the picture size calls for are passed on; extra bytes at the end of the buffer
  // are left out. The picture is counted even when no pane shows it.
  const int len = int(needed);
  ++m_pictures;
  // Runs under the channel lock, so nothing called here may add or remove a display of this
  // channel. Resize comes first so that the window has the picture's size before the data arrives.
  ForEachTarget([&](CDisplayTarget *target) {
    NewPlayer *player = NewPlayer::GetInstance();
    player->Resize(target, width, height);
    player->InputData(target, data, len, colour);
  });
}
