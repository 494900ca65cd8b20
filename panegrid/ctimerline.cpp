/*
 * Paints an array of colours as a bar, merging neighbours of one colour into runs scaled to the
 * widget's width. SetCount has to come before SetColors, as it allocates the array that SetColors
 * fills. Runs are computed afresh at each paint, so a resize needs no extra work.
 */
#include "ctimerline.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "panegridlog.h"

std::vector<TimerRun> TimerLineRuns(const QRgb *colours, int count, int width) {
  std::vector<TimerRun> runs;
  if (!colours || count <= 0 || width <= 0) return runs;
  // Unsigned products leave room for the scaling: with 86400 colours they fit up to a width of
  // 49710, where int would stop at 24855.
  const unsigned w = static_cast<unsigned>(width);
  const unsigned n = static_cast<unsigned>(count);
  // Alpha is dropped, so colours differing in alpha alone share a run; the run is made opaque when
  // stored.
  QRgb runColour = colours[0] & RGB_MASK;
  unsigned runStart = 0;
  int lastRight = 0;
  for (unsigned i = 0; i < n; ++i) {
    const QRgb c = colours[i] & RGB_MASK;
    if (c == runColour && i != n - 1) continue;
    const int x0 = static_cast<int>(w * runStart / n);
    const int x1 = static_cast<int>(w * (i + 1) / n);
    // Runs inside pixels already painted are skipped: at most one rectangle per column.
    if (runs.empty() || x1 > lastRight) {
      const int left = x0 > lastRight ? x0 : lastRight + 1;
      // A run of a single column is widened by one, and lastRight follows, so the next run starts
      // beyond it.
      const int right = x1 == left ? x1 + 1 : x1;
      runs.push_back({left, right, runColour | 0xff000000u});
      lastRight = right;
    }
    runColour = c;
    runStart = i + 1;
  }
  return runs;
}

CTimerLine::CTimerLine(QWidget *parent, int mode) : QFrame(parent), m_mode(mode) {
  // rgba: Qt rejects an alpha value inside rgb().
  setStyleSheet(QStringLiteral("background:rgba(255, 255, 255,255);border: 1px solid black;"));
}

CTimerLine::~CTimerLine() { delete[] m_colours; }

void CTimerLine::SetCount(int count) {
  delete[] m_colours;
  m_count = qMax(0, count);
  // Zeroed entries paint as black until SetColors is called.
  m_colours = new QRgb[m_count]();
}

void CTimerLine::SetColors(const QRgb *colours) {
  // The caller's array must hold m_count entries; they are copied, so it may be freed afterwards.
  if (!colours || !m_colours) return;
  std::copy(colours, colours + m_count, m_colours);
  update();
}

void CTimerLine::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setBackgroundMode(Qt::TransparentMode);
  for (const TimerRun &run : TimerLineRuns(m_colours, m_count, width())) {
    if (qRed(run.colour) == 255) qCDebug(lcPanegrid) << "red";
    painter.setBrush(QColor(run.colour));
    painter.drawRect(QRect(QPoint(run.left, 0), QPoint(run.right, height())));
  }
}

void CTimerLine::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton) {
    qCDebug(lcPanegrid) << "pt.x()" << event->pos().x();
    // The position is in the bar's own coordinates; the slider adds its origin.
    emit sig_mouseDbClick(event->pos().x());
  }
  QFrame::mouseDoubleClickEvent(event);
}
