#pragma once
// The frame player's record of one pane bound to one decode channel: the
// picture size, the renderer, the playing state, the zoom rectangle and the
// redraw timer of a paused pane. Lives on the GUI thread (created and deleted
// there by NewPlayer); decode threads draw through it under its lock.
//
// The last picture is copied only while the pane is paused, where the
// once-a-second redraw needs it; a playing pane draws each picture straight
// from the decoder's buffer, and a redraw before the first paused picture
// shows what the renderer drew last.
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <vector>

#include "videorender.h"
#include "zwintypes.h"

class CDisplayTarget;
class VideoRender;

class CWndInfo : public QObject {
  Q_OBJECT
 public:
  enum State { kStopped = 0, kPlaying = 1, kPaused = 2 };
  enum RenderKind { kRenderDirectDraw = 0, kRenderSoftware = 1 };
  static constexpr int kRedrawPeriodMs = 1000;
  static constexpr int kRetryPeriodMs = 5000;

  CWndInfo(CDisplayTarget *key, QObject *parent);
  ~CWndInfo() override;

  CDisplayTarget *Key() const { return m_key; }

  // Decode thread: keep (when paused) and draw one picture.
  void InputData(const char *frame, int len, const PictureColour &colour = PictureColour());
  // The caller holds the window's lock.
  bool RenderFrame(const char *frame, int len);
  void Resize(int width, int height);
  // A playing window adopts a new picture size; other states ignore it.
  void AdoptSize(int width, int height);
  void SetZoomRect(int x1, int y1, int x2, int y2);
  void ClearZoomRect();
  void SetDrawRect(bool on, const QPoint &from, const QPoint &to);
  // GUI thread: creates the renderer the first time and makes the window play.
  void StartRender();

  int State() const;
  // Playing or paused.
  bool IsShowing() const;
  void SetState(int state);
  int Width() const;
  int Height() const;
  int FrameSize() const;
  ZRECT ZoomRect() const;
  bool ZoomInForce() const;
  bool HasRenderer() const;
  bool IsRedrawTimerRunning() const { return m_timerId != 0; }
  bool IsRetryPending() const { return m_retryTimerId != 0; }

  // The two timer ticks, also reached directly by tests.
  void OnRedrawTick();
  void OnRetryTick();

 signals:
  void sig_StartTimer();
  void sig_StopTimer();

 public slots:
  void Slot_StartTimer();
  void Slot_StopTimer();

 protected:
  void timerEvent(QTimerEvent *event) override;

 private:
  bool TryCreateRenderer();
  void ResizeLocked(int width, int height);

  CDisplayTarget *m_key;
  mutable QMutex m_lock;  // third in the lock order of cdecodechannel.h
  int m_width = 352;
  int m_height = 288;
  int m_frameSize;
  std::vector<char> m_lastFrame;  // only while paused
  bool m_lastValid = false;
  int m_state = kStopped;
  VideoRender *m_videoRender = nullptr;
  PictureColour m_colour;  // of the pictures coming in, the kept one included
  int m_renderKind = kRenderDirectDraw;
  ZRECT m_zoom{0, 0, 0, 0};
  int m_timerId = 0;       // GUI thread only
  int m_retryTimerId = 0;  // GUI thread only
};
