/*
 * Maps display targets to window records and routes requests to them. Add, remove, play and pause
 * go through Deliver, which emits a signal on the GUI thread and so runs the matching slot there;
 * stop, resize, pictures and rectangles look the record up and act on the caller's thread. The map
 * and the set of pending adds share m_mapLock, which FindWindow releases before the record is
 * used. A play has an effect only once the slot of the add has run.
 */
#include "newplayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QThread>

#include "cdisplaytarget.h"
#include "cwndinfo.h"
#include "renderlog.h"
#include "zsync.h"

namespace {
// One frame-player request from a thread other than the GUI thread.
struct PlayerRequest : QEvent {
  // The static is initialised once even with several threads calling, and registerEventType gives
  // a number that no other registered event type in the process has.
  static QEvent::Type Kind() {
    static const QEvent::Type kind = QEvent::Type(QEvent::registerEventType());
    return kind;
  }
  PlayerRequest(void (NewPlayer::*sig)(void *), CDisplayTarget *target)
      : QEvent(Kind()), signal(sig), key(target) {}
  void (NewPlayer::*signal)(void *);
  CDisplayTarget *key;
};
}  // namespace

NewPlayer *NewPlayer::GetInstance() {
  static NewPlayer *instance = new NewPlayer;
  return instance;
}

NewPlayer::NewPlayer() {
  PlayerRequest::Kind();  // registered once, on the GUI thread
  connect(this, &NewPlayer::sig_addWindow, this, &NewPlayer::slot_AddWindow);
  connect(this, &NewPlayer::sig_RemovWindow, this, &NewPlayer::slot_RemWindow);
  connect(this, &NewPlayer::sig_PlayWnd, this, &NewPlayer::slot_PlayWnd);
  connect(this, &NewPlayer::sig_PauseWnd, this, &NewPlayer::slot_PauseWnd);
}

void NewPlayer::Deliver(void (NewPlayer::*signal)(void *), CDisplayTarget *key) {
  if (QThread::currentThread() == thread()) {
    (this->*signal)(key);
    return;
  }
  // postEvent takes ownership and Qt deletes the event after delivery, so it must come from new
  // and not be touched once posted.
  auto *request = new PlayerRequest(signal, key);
  m_posted.fetch_add(1, std::memory_order_release);
  QCoreApplication::postEvent(this, request);
}

bool NewPlayer::event(QEvent *event) {
  // Other events, Qt's own queued slot calls among them, must reach QObject::event or they would
  // be lost.
  if (event->type() != PlayerRequest::Kind()) return QObject::event(event);
  m_posted.load(std::memory_order_acquire);
  const auto *request = static_cast<PlayerRequest *>(event);
  (this->*request->signal)(request->key);
  return true;
}

CWndInfo *NewPlayer::FindWindow(CDisplayTarget *key) const {
  ZMutexLocker lock(&m_mapLock);
  auto it = m_windows.find(key);
  return it == m_windows.end() ? nullptr : it->second;
}

int NewPlayer::WindowCount() const {
  ZMutexLocker lock(&m_mapLock);
  return int(m_windows.size());
}

int NewPlayer::AddWindow(CDisplayTarget *key) {
  // This reference belongs to the request and slot_AddWindow gives it back. It is taken before
  // Deliver because the slot may already have run when Deliver returns.
  key->AddRef();
  {
    // Entered before the request is sent; otherwise the slot could run first and take the add for
    // a cancelled one.
    ZMutexLocker lock(&m_mapLock);
    m_pendingAdds.insert(key);
  }
  Deliver(&NewPlayer::sig_addWindow, key);
  return 0;
}

int NewPlayer::RemoveWindow(CDisplayTarget *key) {
  key->AddRef();
  {
    // Cancels an add whose slot has not run yet; slot_RemWindow then finds no record and just
    // releases its reference.
    ZMutexLocker lock(&m_mapLock);
    m_pendingAdds.erase(key);
  }
  Deliver(&NewPlayer::sig_RemovWindow, key);
  return 0;
}

int NewPlayer::PlayWindow(CDisplayTarget *key) {
  key->AddRef();
  Deliver(&NewPlayer::sig_PlayWnd, key);
  return 0;
}

int NewPlayer::PauseWindow(CDisplayTarget *key, bool toggle) {
  if (toggle) Deliver(&NewPlayer::sig_PauseWnd, key);
  return 0;
}

void NewPlayer::slot_AddWindow(void *raw) {
  auto *key = static_cast<CDisplayTarget *>(raw);
  {
    ZMutexLocker lock(&m_mapLock);
    // Nothing erased means that a removal cancelled the add or an earlier slot already served it.
    // After two adds in a row the set holds the key once, so the second slot creates nothing.
    const bool wanted = m_pendingAdds.erase(key) > 0;
    if (wanted && m_windows.find(key) == m_windows.end()) m_windows[key] = new CWndInfo(key, this);
  }
  key->Release();
}

void NewPlayer::slot_RemWindow(void *raw) {
  auto *key = static_cast<CDisplayTarget *>(raw);
  // The record leaves the map under the lock but is deleted after it, since its destructor may
  // have to wait for the record's own lock. Without a record the pointer stays null and delete
  // does nothing.
  CWndInfo *window = nullptr;
  {
    ZMutexLocker lock(&m_mapLock);
    auto it = m_windows.find(key);
    if (it != m_windows.end()) {
      window = it->second;
      m_windows.erase(it);
    }
  }
  // No decode thread reaches it any more: its target left the channel first.
  delete window;
  key->Release();
}

void NewPlayer::slot_PlayWnd(void *raw) {
  auto *key = static_cast<CDisplayTarget *>(raw);
  if (CWndInfo *window = FindWindow(key)) {
    if (window->State() != CWndInfo::kPlaying) window->StartRender();
  }
  // Released on each path, also when the target has no record, to balance the AddRef in
  // PlayWindow.
  key->Release();
}

void NewPlayer::slot_PauseWnd(void *raw) {
  CWndInfo *window = FindWindow(static_cast<CDisplayTarget *>(raw));
  if (!window) return;
  // Switches between playing and paused; a stopped window is left as it is. Leaving the pause
  // through SetState also frees the kept picture.
  const int state = window->State();
  if (state == CWndInfo::kPlaying) {
    window->SetState(CWndInfo::kPaused);
    emit window->sig_StartTimer();
  } else if (state == CWndInfo::kPaused) {
    emit window->sig_StopTimer();
    window->SetState(CWndInfo::kPlaying);
  }
}

// The record keeps its renderer, so a later play only has to set the state again. Returns -1 when
// the target has no record.
int NewPlayer::StopWindow(CDisplayTarget *key) {
  CDisplayTargetRef hold(key);
  CWndInfo *window = FindWindow(key);
  if (!window) return -1;
  emit window->sig_StopTimer();
  window->SetState(CWndInfo::kStopped);
  return 0;
}

void NewPlayer::Resize(CDisplayTarget *key, int width, int height) {
  CDisplayTargetRef hold(key);
  if (CWndInfo *window = FindWindow(key)) window->AdoptSize(width, height);
}

void NewPlayer::InputData(CDisplayTarget *key, const char *frame, int len,
                          const PictureColour &colour) {
  CDisplayTargetRef hold(key);
  CWndInfo *window = FindWindow(key);
  if (window && frame) window->InputData(frame, len, colour);
}

void NewPlayer::SetDrawRect(CDisplayTarget *key, QPoint from, QPoint to) {
  CDisplayTargetRef hold(key);
  CWndInfo *window = FindWindow(key);
  if (!window || !window->IsShowing()) return;
  // Equal points, as from a click without a drag, turn the outline off.
  const bool draw = from != to;
  qCDebug(lcRender, "1bDraw: %d", draw);
  window->SetDrawRect(draw, from, to);
}

void NewPlayer::SetZoomRect(CDisplayTarget *key, QPoint from, QPoint to, bool on) {
  CDisplayTargetRef hold(key);
  CWndInfo *window = FindWindow(key);
  if (!window || !window->IsShowing()) return;
  // A drag that ends beyond the left or top edge gives a negative coordinate, clamped to 0: to.x()
  // = -5 becomes right = 0, which the record reads as no zoom.
  if (on)
    window->SetZoomRect(from.x(), from.y(), qMax(0, to.x()), qMax(0, to.y()));
  else
    window->ClearZoomRect();
}
