#pragma once
// The picture area of a pane: holds the render label, draws the selection
// frame and turns the mouse into activation, PTZ commands, wheel zoom,
// region selection and double clicks, by the pane's mouse mode.
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <functional>

class QMyLabel;

// Zone codes of the PTZ signals and cursors.
enum PtzZone {
  kZoneCentre = 0,
  kZoneUp = 1,
  kZoneDown = 2,
  kZoneLeft = 3,
  kZoneRight = 4,
  kZoneLeftUp = 5,
  kZoneLeftDown = 6,
  kZoneRightUp = 7,
  kZoneRightDown = 8,
  kZoneZoomIn = 9,
  kZoneZoomOut = 10,
  kZoneDrag = 11,
  kZoneNormal = 12,
};

// Direction zone (1-8) of an offset from the centre, y growing downwards.
int PtzDirectionZone(int dx, int dy);

class QSubWidget : public QFrame {
  Q_OBJECT
 public:
  QSubWidget(QWidget *parent, int index);

  void SetMouseMode(int mode);
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  void SetMessage(const QString &message);
  void Clear();
  void SetZoneCursor(int code);

  QMyLabel *RenderLabel() const { return m_label; }
  int Index() const { return m_index; }
  bool IsPtzMode() const { return m_ptzMode; }
  bool IsRegionMode() const { return m_regionMode; }
  int CurrentZone() const { return m_curZone; }
  QPoint Centre() const { return QPoint(m_cx, m_cy); }
  QPoint DeadZone() const { return QPoint(m_ex, m_ey); }
  QPoint RegionEnd() const { return m_regionEnd; }
  bool IsStopTimerRunning() const { return m_stopTimer != 0; }

  // Clock in milliseconds since the epoch; tests inject their own.
  void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
  // The two timer ticks, also reached directly by tests.
  void OnRegionTick();
  void OnStopTick();

 signals:
  void action(QSubWidget *);
  void sig_rightBtnClick();
  void DoubleClickVideoWidget(int, int);
  void ExchangeDisplay(int, int);
  void sig_sendPtzCommand(int nCommand, int nType);
  void sig_RectanglePoint(int, QPoint start, QPoint cur);
  void sig_selectRegion(int, QPoint start, QPoint end);
  void sig_mouseRelease();
  void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);

 public slots:
  void slot_BufferChange(ulong dwBuffer, int nWidth, int nHeight);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void timerEvent(QTimerEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void updateCentre();
  void onPress(QMouseEvent *event);
  void onRelease(QMouseEvent *event);
  void onMove(QMouseEvent *event);
  void onWheel(QWheelEvent *event);

  int m_index;
  QMyLabel *m_label;
  QImage m_picture;
  bool m_active = false;
  bool m_ptzMode = false;
  bool m_regionMode = false;
  bool m_leftHeld = false;
  int m_cx = 0, m_cy = 0, m_ex = 0, m_ey = 0;
  int m_curZone = 0;
  int m_sentZone = 0;
  int m_cursorCode = -2;  // the code whose cursor the label shows now
  QPoint m_regionStart;
  QPoint m_regionEnd;
  int m_regionTimer = 0;
  int m_stopTimer = 0;
  qint64 m_lastWheelMs = 0;
  int m_lastZoom = 0;
  std::function<qint64()> m_clock;
};
