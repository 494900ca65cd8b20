// What the handle does on the windows' own decode channels: local record
// files, sound, volume, snapshots, clips and the draw and zoom rectangles.
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "cappcontext.h"
#include "cdecodechannelpool.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "crecordindextypes.h"
#include "ctokenregistry.h"
#include "handleutil.h"
#include "localfilefault.h"

namespace {

constexpr int kRemote = 2;
constexpr int kLocal = 3;
constexpr int kVolumeStep = 6553;  // one of the ten volume steps
constexpr int kMaxVolume = 10;
// How often the clips being cut are asked whether their files still take writes.
constexpr int kClipWatchMs = 1000;

void FileEndReceiver(LONG port, void *user) {
  static_cast<CPlaybackHandle *>(user)->OnFileEnd(int(port));
}

bool Playing(const CPlayWndInfo *wnd) {
  if (!wnd) return false;
  CPlayWndInfo::Guard guard(wnd);
  return wnd->nState == kRemote || wnd->nState == kLocal;
}

// A window in use and the pane it draws into, read as one.
bool InUse(const CPlayWndInfo *wnd, QWidget **owner) {
  CPlayWndInfo::Guard guard(wnd);
  *owner = wnd->pOwner;
  return wnd->nState != 0;
}

}  // namespace

bool CPlaybackHandle::PlayLocalFile(Series_Play_Info_t session, bool isNew) {
  CPlayWndInfo *wnd = Window(session.nWndIndex);
  if (!wnd || session.nCurIndex < 0 || size_t(session.nCurIndex) >= session.fileList.size())
    return false;
  CPlaybackStore *store = CPlaybackStore::instance();
  if (isNew) {
    session.nReqId = CAppContext::instance()->newRequestId();
    store->putFileSession(session.nReqId, &session);
  }
  StopWindow(session.nWndIndex);
  // A file that does not play is told, and the list goes on with the next
  // one: only its end or the operator ends it.
  bool started = false;
  while (!(started = PlayLocalEntry(session))) {
    ++session.nCurIndex;
    store->setFileSessionIndex(session.nReqId, session.nCurIndex);
    if (size_t(session.nCurIndex) >= session.fileList.size()) break;
  }
  if (started)
    emit sig_localFileOpening(session.nWndIndex);
  else
    // Nothing of the file that played before is left on the pane.
    emit sig_resetWndBtnStatus(session.nWndIndex);
  EmitActiveIf(session.nWndIndex);
  return started;
}

bool CPlaybackHandle::PlayLocalEntry(const Series_Play_Info_t &session) {
  const size_t index = size_t(session.nCurIndex);
  CPlayWndInfo *wnd = Window(session.nWndIndex);
  CDecodeChannel *channel = DecodeChannel(session.nWndIndex);
  if (!wnd || !channel) return false;
  const QByteArray path = recordindex::WholeEntryPath(session.fileList[index]);
  if (!channel->OpenFile(0, 0, path.constData())) {
    RefuseLocalFile(session.nWndIndex, path, channel);
    return false;
  }
  CPlaybackStore::instance()->setFileSessionPort(session.nReqId, channel->PlayerId());
  CTokenRegistry *tokens = CTokenRegistry::instance();
  QWidget *widget = tokens->ResolveAs<QWidget>(session.widgetToken, TOKEN_WIDGET);
  void *native = tokens->Resolve(session.hWndToken, TOKEN_WINDOW_HANDLE);
  channel->AddDisplay(widget, native);
  if (!channel->StartPlay(native)) {
    // The pane stays free: nothing of the file is left open on it.
    channel->StopPlay(0, 0);
    channel->CloseFile(0);
    RefuseLocalFile(session.nWndIndex, path, nullptr);
    return false;
  }
  qCInfo(lcHandles).noquote() << "local file" << index + 1 << "of" << session.fileList.size()
                              << "plays in window" << session.nWndIndex << ":"
                              << QString::fromUtf8(path);
  channel->SetFileEndCallBack(0, &FileEndReceiver, this);
  CPlayWndInfo::Guard guard(wnd);
  wnd->bSound = true;
  wnd->nState = kLocal;
  wnd->nPlayID = session.nReqId;
  wnd->nPlayStatus = 1;
  wnd->bHasAudio = true;
  return true;
}

void CPlaybackHandle::RefuseLocalFile(int window, const QByteArray &path,
                                      CDecodeChannel *channel) {
  const QString name = QString::fromUtf8(path);
  const playapi::FileFault kept = FileFaultOf(channel);
  int error = 0;
  const LocalFileFault fault = localFileFaultFrom(&kept, name, &error);
  qCWarning(lcHandles).noquote() << "local file refused in window" << window << "(cause"
                                 << int(fault) << "errno" << error << "):" << name;
  emit sig_localFileRefused(window, name, int(fault), error);
}

playapi::FileFault CPlaybackHandle::FileFaultOf(CDecodeChannel *channel) {
  playapi::FileFault fault{playapi::kFileSound, 0};
  int size = 0;
  if (!channel ||
      !channel->QueryInfo(0, playapi::kInfoFileFault, reinterpret_cast<char *>(&fault),
                          sizeof fault, &size) ||
      size != int(sizeof fault))
    return playapi::FileFault{playapi::kFileSound, 0};
  return fault;
}

void CPlaybackHandle::OnFileEnd(int port) {
  const int window = port - kFirstDecodeChannel;
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return;
  int playId = 0;
  CPlayWndInfo *linked = nullptr;
  {
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nState == 0) return;
    playId = wnd->nPlayID;
    linked = wnd->pPartner;
  }
  // A copy: the stop below may end the stored session.
  Series_Play_Info_t session;
  CPlaybackStore *store = CPlaybackStore::instance();
  if (!store->copyFileSession(playId, &session)) return;
  // Read before the stop closes the file: an end the player made because
  // the file could not be read any more is told; a file's true end (one
  // cut short included) is not.
  const playapi::FileFault fault = FileFaultOf(DecodeChannel(window));
  if (fault.cause == playapi::kFileUnreadable && session.nCurIndex >= 0 &&
      size_t(session.nCurIndex) < session.fileList.size()) {
    const QString name =
        QString::fromUtf8(recordindex::WholeEntryPath(session.fileList[size_t(session.nCurIndex)]));
    qCWarning(lcHandles).noquote() << "local file stopped in window" << window << "(errno"
                                   << fault.error << "):" << name;
    emit sig_localFileStopped(window, name, fault.error);
  }
  ++session.nCurIndex;
  store->setFileSessionIndex(playId, session.nCurIndex);
  const int linkedNumber = linked ? linked->nWndNo : -1;
  // What the pane's stops stand at after this one: any later stop (the
  // operator's, a new playback's, the window's close) cancels the next file.
  const unsigned stops = m_stops[window].load() + 1;
  StopWindow(window);
  if (linked) linked->resetIfPlaying(playId);
  emit sig_resetWndBtnStatus(window);
  if (linkedNumber >= 0) emit sig_resetWndBtnStatus(linkedNumber);
  if (session.nCurIndex < 0 || size_t(session.nCurIndex) >= session.fileList.size()) return;
  // The player's own thread cannot open the port it runs: the next file is
  // opened on the handle's thread, unless the pane has been stopped or given
  // another playback by then.
  QMetaObject::invokeMethod(
      this,
      [this, session, window, stops] {
        if (m_stops[window].load() != stops) return;
        CPlayWndInfo *pane = Window(window);
        {
          CPlayWndInfo::Guard guard(pane);
          if (pane->nState != 0) return;
        }
        PlayLocalFile(session, false);
      },
      Qt::QueuedConnection);
}

bool CPlaybackHandle::SetWindowSound(int window, bool on) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return false;
  CDecodeChannelPool *pool = m_pool ? m_pool : CDecodeChannelPool::GetInstance();
  int state = 0;
  {
    CPlayWndInfo::Guard guard(wnd);
    state = wnd->nState;
  }
  if (state == 0 && !on) {
    if (pool) pool->StopAllSound();
    return false;
  }
  CDecodeChannel *channel = DecodeChannel(window);
  if (!Playing(wnd) || !channel) return false;
  if (!on) {
    if (pool) pool->StopAllSound();
    CPlayWndInfo::Guard guard(wnd);
    wnd->bSound = false;
    return true;
  }
  // The talk owns the sound while it runs.
  if (CAppContext::instance()->m_talkDevice != 0) return false;
  if (pool) pool->StopAllSound();
  {
    CPlayWndInfo::Guard guard(wnd);
    wnd->bSound = true;
  }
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

QDateTime CPlaybackHandle::ShownFrameTime(int window) {
  CDecodeChannel *channel = DecodeChannel(window);
  playapi::FrameTime t{};
  int size = 0;
  if (!channel ||
      !channel->QueryInfo(0, playapi::kInfoFrameTime, reinterpret_cast<char *>(&t), sizeof t,
                          &size) ||
      size != int(sizeof t) || t.year <= 1970)
    return QDateTime();
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::LocalTime);
}

bool CPlaybackHandle::CaptureWindow(int window, const QString &path, int pictureType,
                                    zplatform::WriteFault *fault) {
  if (fault) *fault = zplatform::WriteFault::None;
  CDecodeChannel *channel = OwnerChannel(window);
  if (!channel) return false;
  if (channel->CatchPic(0, path.toLocal8Bit().constData(), pictureType)) return true;
  if (fault) *fault = channel->PictureWriteFault();
  return false;
}

bool CPlaybackHandle::RecordClip(int window, const QString &path, int fileType, bool on,
                                 zplatform::WriteFault *fault) {
  if (fault) *fault = zplatform::WriteFault::None;
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = OwnerChannel(window);
  if (!wnd || !channel) return false;
  if (!on) {
    EndClip(window);
    return true;
  }
  if (!channel->StartDataRecord(0, path.toLocal8Bit().constData(), fileType)) {
    if (fault) *fault = channel->RecordWriteFault();
    // A name taken for nothing is not left behind.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) QFile::remove(path);
    return false;
  }
  {
    CPlayWndInfo::Guard guard(wnd);
    wnd->bRecord = true;
  }
  {
    QMutexLocker lock(&m_clipLock);
    m_clipPaths[window] = path;
  }
  // A clip whose disk fills or turns read-only stops writing in the player
  // at once; it is ended and told within a second.
  if (!m_clipWatch) {
    m_clipWatch = new QTimer(this);
    m_clipWatch->setInterval(kClipWatchMs);
    connect(m_clipWatch, &QTimer::timeout, this, &CPlaybackHandle::EndFailedClips);
  }
  m_clipWatch->start();
  return true;
}

void CPlaybackHandle::EndFailedClips() {
  bool cutting = false;
  for (int window = 0; window < kWindows; ++window) {
    {
      QMutexLocker lock(&m_clipLock);
      if (m_clipPaths[window].isEmpty()) continue;
    }
    CDecodeChannel *channel = OwnerChannel(window);
    if (channel && channel->RecordWriteFault() != zplatform::WriteFault::None)
      EndClip(window);
    else
      cutting = true;
  }
  if (!cutting && m_clipWatch) m_clipWatch->stop();
}

void CPlaybackHandle::EndClip(int window) {
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return;
  QString path;
  {
    QMutexLocker lock(&m_clipLock);
    path.swap(m_clipPaths[window]);
  }
  bool recording = false;
  {
    CPlayWndInfo::Guard guard(wnd);
    recording = wnd->bRecord;
    wnd->bRecord = false;
  }
  if (!recording && path.isEmpty()) return;
  zplatform::WriteFault fault = zplatform::WriteFault::None;
  if (CDecodeChannel *channel = OwnerChannel(window)) {
    // The stop's flush and close are writes too.
    const bool whole = channel->StopDataRecord(0);
    fault = channel->RecordWriteFault();
    // The player names the cause of a clip that is not whole; a stop refused
    // with none (its port gone) has nothing more to tell.
    if (!whole && fault == zplatform::WriteFault::None)
      qCDebug(lcHandles) << "the player refused the stop of clip" << path;
  }
  if (!path.isEmpty()) emit sig_clipEnded(window, path, int(fault));
}

bool CPlaybackHandle::SetDrawRect(int window, int x1, int y1, int x2, int y2) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  QWidget *owner = nullptr;
  if (!wnd || !channel || !InUse(wnd, &owner) || !channel->IsStreamOpen()) return false;
  channel->SetDrawRect(owner, QPoint(x1, y1), QPoint(x2, y2));
  return true;
}

bool CPlaybackHandle::SetZoomRect(int window, int x1, int y1, int x2, int y2, bool on) {
  CPlayWndInfo *wnd = Window(window);
  CDecodeChannel *channel = DecodeChannel(window);
  QWidget *owner = nullptr;
  if (!wnd || !channel || !InUse(wnd, &owner) || !channel->IsStreamOpen()) return false;
  channel->SetZoomRect(owner, QPoint(x1, y1), QPoint(x2, y2), on);
  return true;
}
