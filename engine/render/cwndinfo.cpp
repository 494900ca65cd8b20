/*
 * Keeps one pane's picture state and draws it: InputData takes a decoded picture, stores a copy
 * while paused and hands it to RenderFrame, which splits it into planes for the renderer.
 * StartRender creates that renderer and tries again on a timer after a failure, while a second
 * timer repeats the last picture of a paused pane. Size, state, zoom and the renderer pointer are
 * shared between threads under m_lock. RenderFrame and ResizeLocked expect it held and do not take
 * it again, as the mutex is not recursive.
 */
#include "cwndinfo.h"

#include <QtCore/QTime>
#include <QtCore/QTimerEvent>
#include <algorithm>
#include <cstring>

#include "cddrawrander.h"
#include "cdisplaytarget.h"
#include "cqimagerender.h"
#include "i420layout.h"
#include "renderlog.h"
#include "zsync.h"

namespace {
// For the initial 352 x 288 this is 101376 luma bytes plus 2 * 25344 chroma bytes, 152064 in all;
// a zero or negative side gives 0.
int FrameBytes(int width, int height) { return int(I420Layout{width, height}.totalBytes()); }
}  // namespace

CWndInfo::CWndInfo(CDisplayTarget *key, QObject *parent)
    : QObject(parent), m_key(key), m_frameSize(FrameBytes(m_width, m_height)) {
  // Both are automatic connections: a signal emitted on another thread is queued to the thread
  // this object lives in, the only one where Qt lets its timers be started or killed.
  connect(this, &CWndInfo::sig_StartTimer, this, &CWndInfo::Slot_StartTimer);
  connect(this, &CWndInfo::sig_StopTimer, this, &CWndInfo::Slot_StopTimer);
}

CWndInfo::~CWndInfo() {
  // Waits for a draw still in progress before the renderer goes away. The locker ends with this
  // body, before the mutex itself is destroyed.
  ZMutexLocker lock(&m_lock);
  m_lastFrame.clear();
  if (m_videoRender) {
    qCDebug(lcRender, "delete m_videoRender");
    delete m_videoRender;
    m_videoRender = nullptr;
  }
}

int CWndInfo::State() const {
  ZMutexLocker lock(&m_lock);
  return m_state;
}

void CWndInfo::SetState(int state) {
  ZMutexLocker lock(&m_lock);
  // A stopped window's pane keeps no picture: the last one, drawn after the
  // page had already reset the pane (a device lost), would hide its message.
  if (state == kStopped && m_state != kStopped && m_videoRender) m_videoRender->ClearShown();
  m_state = state;
  // The copy serves only a paused window's redraw.
  if (state != kPaused) {
    // Swapping with an empty vector gives the memory back, which clear() alone would not do.
    std::vector<char>().swap(m_lastFrame);
    m_lastValid = false;
  }
}

int CWndInfo::Width() const {
  ZMutexLocker lock(&m_lock);
  return m_width;
}

int CWndInfo::Height() const {
  ZMutexLocker lock(&m_lock);
  return m_height;
}

int CWndInfo::FrameSize() const {
  ZMutexLocker lock(&m_lock);
  return m_frameSize;
}

ZRECT CWndInfo::ZoomRect() const {
  ZMutexLocker lock(&m_lock);
  return m_zoom;
}

bool CWndInfo::ZoomInForce() const {
  ZMutexLocker lock(&m_lock);
  // A right or bottom of 0 stands for no zoom; RenderFrame and SetZoomRect make the same test.
  return m_zoom.right != 0 && m_zoom.bottom != 0;
}

bool CWndInfo::HasRenderer() const {
  ZMutexLocker lock(&m_lock);
  return m_videoRender != nullptr;
}

void CWndInfo::InputData(const char *frame, int len, const PictureColour &colour) {
  ZMutexLocker lock(&m_lock);
  m_colour = colour;
  if (m_state == kPaused && frame && len > 0) {
    // A longer picture is cut to the frame size. A shorter one is copied as far as it goes but
    // marked invalid, so the redraw falls back to RenderLast instead of showing a mixed picture.
    const int copy = std::min(len, m_frameSize);
    m_lastFrame.resize(size_t(m_frameSize));
    std::memcpy(m_lastFrame.data(), frame, size_t(copy));
    m_lastValid = copy == m_frameSize;
  }
  RenderFrame(frame, len);
}

// False means only that there is no renderer yet. A skipped picture (stopped window, no data, too
// few bytes) still returns true, so true is no proof of a draw.
bool CWndInfo::RenderFrame(const char *frame, int len) {
  if (!m_videoRender) return false;
  if (m_state == kStopped || !frame || len < 1) return true;
  // A picture smaller than the window's size (one that reached a window
  // whose size does not follow the pictures) is never read past.
  if (len < m_frameSize) return true;
  const I420Layout layout{m_width, m_height};
  // Render takes a non-const pointer; the local copy keeps it from changing m_zoom.
  ZRECT zoom = m_zoom;
  const bool zoomed = zoom.right != 0 && zoom.bottom != 0;
  const auto *y = reinterpret_cast<const uchar *>(frame);
  m_videoRender->SetPictureColour(m_colour);
  m_videoRender->Render(y, y + layout.uOffset(), y + layout.vOffset(), m_width, m_height,
                        zoomed ? &zoom : nullptr);
  return true;
}

void CWndInfo::Resize(int width, int height) {
  ZMutexLocker lock(&m_lock);
  ResizeLocked(width, height);
}

// A kept copy has the old size's plane layout, so it is dropped together with that size.
void CWndInfo::ResizeLocked(int width, int height) {
  m_width = width;
  m_height = height;
  m_frameSize = FrameBytes(width, height);
  m_lastFrame.clear();
  m_lastValid = false;
}

void CWndInfo::AdoptSize(int width, int height) {
  ZMutexLocker lock(&m_lock);
  if (m_state == kPlaying && (width != m_width || height != m_height)) ResizeLocked(width, height);
}

bool CWndInfo::IsShowing() const {
  ZMutexLocker lock(&m_lock);
  return m_state == kPlaying || m_state == kPaused;
}

// Works as a toggle: with a zoom in force the call drops it and ignores the new corners. Otherwise
// pane coordinates are scaled to picture pixels in integers: x = 100 in a pane 704 wide with a
// picture 352 wide gives 100 * 352 / 704 = 50.
void CWndInfo::SetZoomRect(int x1, int y1, int x2, int y2) {
  ZMutexLocker lock(&m_lock);
  if (!m_videoRender) return;
  m_videoRender->UpdateWindowRect();
  int paneW = 0, paneH = 0;
  m_videoRender->GetSize(&paneW, &paneH);
  // Keeps the divisions below from dividing by zero.
  if (paneW <= 0 || paneH <= 0) return;
  if (m_zoom.right != 0 && m_zoom.bottom != 0) {
    m_zoom = ZRECT{0, 0, 0, 0};
    return;
  }
  m_zoom.left = x1 * m_width / paneW;
  m_zoom.right = x2 * m_width / paneW;
  m_zoom.top = y1 * m_height / paneH;
  m_zoom.bottom = y2 * m_height / paneH;
}

void CWndInfo::ClearZoomRect() {
  ZMutexLocker lock(&m_lock);
  m_zoom = ZRECT{0, 0, 0, 0};
}

void CWndInfo::SetDrawRect(bool on, const QPoint &from, const QPoint &to) {
  ZMutexLocker lock(&m_lock);
  if (!m_videoRender) return;
  qCDebug(lcRender, "2bDraw: %d", on);
  m_videoRender->SetDrawRect(on, from.x(), from.y(), to.x(), to.y());
}

// The renderer is set up without the lock and published under it only after Init returned 0, so a
// decode thread never meets one that is half ready.
bool CWndInfo::TryCreateRenderer() {
  VideoRender *render = nullptr;
  int result;
  if (m_renderKind == kRenderSoftware) {
    auto *software = new QImageRender(this);
    result = software->Init(0, m_key->RenderTarget(), m_width, m_height, true);
    render = software;
  } else {
    auto *surface = new DDrawRander(this);
    result = surface->Init(0, m_key->RenderTarget(), m_width, m_height, true);
    render = surface;
  }
  const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
  if (result != 0) {
    qCWarning(lcRender) << now << "renderer set-up failed" << result << "1";
    delete render;
    return false;
  }
  qCDebug(lcRender) << now << "renderer ready";
  ZMutexLocker lock(&m_lock);
  m_videoRender = render;
  m_renderKind = kRenderDirectDraw;
  m_state = kPlaying;
  return true;
}

void CWndInfo::StartRender() {
  {
    // An existing renderer is reused and only the state changes. The inner block ends the lock
    // before TryCreateRenderer, which takes it itself and would deadlock otherwise.
    ZMutexLocker lock(&m_lock);
    if (m_videoRender) {
      m_state = kPlaying;
      return;
    }
  }
  // One retry schedule per window: a second play request waits for it.
  if (m_retryTimerId != 0) return;
  if (!TryCreateRenderer()) m_retryTimerId = startTimer(kRetryPeriodMs);
}

void CWndInfo::OnRetryTick() {
  // A Qt timer repeats, so it is killed first and started anew only if this attempt fails too.
  if (m_retryTimerId != 0) {
    killTimer(m_retryTimerId);
    m_retryTimerId = 0;
  }
  if (HasRenderer()) return;
  if (!TryCreateRenderer()) m_retryTimerId = startTimer(kRetryPeriodMs);
}

void CWndInfo::Slot_StartTimer() {
  if (m_timerId == 0) m_timerId = startTimer(kRedrawPeriodMs);
}

void CWndInfo::Slot_StopTimer() {
  ZMutexLocker lock(&m_lock);
  if (m_timerId != 0) killTimer(m_timerId);
  m_timerId = 0;
}

void CWndInfo::OnRedrawTick() {
  ZMutexLocker lock(&m_lock);
  // A tick can still arrive after a stop whose timer signal is waiting in the queue; the state
  // check keeps it from bringing the picture back.
  if (!m_videoRender || m_state == kStopped) return;
  if (m_lastValid)
    RenderFrame(m_lastFrame.data(), int(m_lastFrame.size()));
  else
    m_videoRender->RenderLast();
}

void CWndInfo::timerEvent(QTimerEvent *event) {
  if (event->timerId() == m_timerId && m_timerId != 0) {
    OnRedrawTick();
  } else if (event->timerId() == m_retryTimerId && m_retryTimerId != 0) {
    OnRetryTick();
  }
  QObject::timerEvent(event);
}
