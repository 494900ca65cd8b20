// What the handle does on the windows' own decode channels: local record
// files, sound, volume, snapshots, clips and the draw and zoom rectangles.
#include <QPoint>
#include <QWidget>

#include "cappcontext.h"
#include "cdecodechannelpool.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "handleutil.h"

namespace {

constexpr int kRemote = 2;
constexpr int kLocal = 3;
constexpr int kVolumeStep = 6553;  // one of the ten volume steps
constexpr int kMaxVolume = 10;

void FileEndReceiver(LONG port, void *user) {
  static_cast<CPlaybackHandle *>(user)->OnFileEnd(int(port));
}

bool Playing(const CPlayWndInfo *wnd) {
  return wnd && (wnd->nState == kRemote || wnd->nState == kLocal);
}

}  // namespace

bool CPlaybackHandle::PlayLocalFile(Series_Play_Info_t session, bool isNew) {
  CPlayWndInfo *wnd = Window(session.nWndIndex);
  const size_t index = size_t(session.nCurIndex);
  if (!wnd || session.nCurIndex < 0 || index >= session.fileList.size()) return false;
  CPlaybackStore *store = CPlaybackStore::instance();
  if (isNew) {
    session.nReqId = CAppContext::instance()->newRequestId();
    store->putFileSession(session.nReqId, &session);
  }
  StopWindow(session.nWndIndex);
  CDecodeChannel *channel = DecodeChannel(session.nWndIndex);
  if (!channel) return false;
  const RecordFileInfo &entry = session.fileList[index];
  const QByteArray path =
      QByteArray(entry.fileName, int(qstrnlen(entry.fileName, sizeof entry.fileName)));
  if (!channel->OpenFile(0, 0, path.constData())) return false;
  store->setFileSessionPort(session.nReqId, channel->PlayerId());
  void *native = reinterpret_cast<void *>(session.hWnd);
  channel->AddDisplay(static_cast<QWidget *>(session.pWndWidget), native);
  const bool started = channel->StartPlay(native);
  if (started) {
    channel->SetFileEndCallBack(0, &FileEndReceiver, this);
    CPlayWndInfo::Guard guard(wnd);
    wnd->bSound = true;
    wnd->nState = kLocal;
    wnd->nPlayID = session.nReqId;
    wnd->nPlayStatus = 1;
    wnd->bHasAudio = true;
  }
  EmitActiveIf(session.nWndIndex);
  return started;
}

void CPlaybackHandle::OnFileEnd(int port) {
  const int window = port - kFirstDecodeChannel;
  CPlayWndInfo *wnd = Window(window);
  if (!wnd || wnd->nState == 0) return;
  Series_Play_Info_t *stored = CPlaybackStore::instance()->getFileSession(wnd->nPlayID);
  if (!stored) return;
  ++stored->nCurIndex;
  // A copy: the stop below may end the stored session.
  const Series_Play_Info_t session = *stored;
  CPlayWndInfo *linked = wnd->pPartner;
  const int linkedNumber = linked ? linked->nWndNo : -1;
  StopWindow(window);
  if (linked) linked->reset();
  emit sig_resetWndBtnStatus(window);
  if (linkedNumber >= 0) emit sig_resetWndBtnStatus(linkedNumber);
  if (session.nCurIndex >= 0 && size_t(session.nCurIndex) < session.fileList.size())
    PlayLocalFile(session, false);
}

bool CPlaybackHandle::SetWindowSound(int window, bool on) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return false;
  CDecodeChannelPool *pool = m_pool ? m_pool : CDecodeChannelPool::GetInstance();
  if (wnd->nState == 0 && !on) {
    if (pool) pool->StopAllSound();
    return false;
  }
  CDecodeChannel *channel = DecodeChannel(window);
  if (!Playing(wnd) || !channel) return false;
  if (!on) {
    if (pool) pool->StopAllSound();
    wnd->bSound = false;
    return true;
  }
  // The talk owns the sound while it runs.
  if (CAppContext::instance()->m_talkDevice != 0) return false;
  if (pool) pool->StopAllSound();
  wnd->bSound = true;
  return channel->PlaySound(0);
}

bool CPlaybackHandle::SetWindowVolume(int window, int volume) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  if (!Playing(wnd) || !channel) return false;
  return channel->SetVolume(0, qBound(0, volume, kMaxVolume) * kVolumeStep);
}

int CPlaybackHandle::GetWindowVolume(int window) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  if (!Playing(wnd) || !channel) return 1;
  const unsigned v = unsigned(channel->GetVolume(0)) * 10u / 65535u;
  return v < unsigned(kMaxVolume) ? int(v) + 1 : kMaxVolume;
}

bool CPlaybackHandle::CaptureWindow(int window, const QString &path, int pictureType) {
  CDecodeChannel *channel = OwnerChannel(window);
  return channel && channel->CatchPic(0, path.toLocal8Bit().constData(), pictureType);
}

bool CPlaybackHandle::RecordClip(int window, const QString &path, int fileType, bool on) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = OwnerChannel(window);
  if (!wnd || !channel) return false;
  wnd->bRecord = on;
  return on ? channel->StartDataRecord(0, path.toLocal8Bit().constData(), fileType)
            : channel->StopDataRecord(0);
}

bool CPlaybackHandle::SetDrawRect(int window, int x1, int y1, int x2, int y2) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  if (!wnd || wnd->nState == 0 || !channel || !channel->IsStreamOpen()) return false;
  channel->SetDrawRect(wnd->pOwner, QPoint(x1, y1), QPoint(x2, y2));
  return true;
}

bool CPlaybackHandle::SetZoomRect(int window, int x1, int y1, int x2, int y2, bool on) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  if (!wnd || wnd->nState == 0 || !channel || !channel->IsStreamOpen()) return false;
  channel->SetZoomRect(wnd->pOwner, QPoint(x1, y1), QPoint(x2, y2), on);
  return true;
}
