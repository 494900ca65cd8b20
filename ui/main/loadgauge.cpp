/*
 * Samples the system's CPU load on a timer and paints it as a label and a coloured bar. The
 * counters in /proc/stat add up from boot, so a load needs two samples and m_last keeps the
 * previous one.
 */
#include "loadgauge.h"

#include <QFile>
#include <QPainter>

Loadgauge::Loadgauge(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Loadgauge"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&m_timer, &QTimer::timeout, this, &Loadgauge::sample);
  // Taken at once as the baseline, so the first timer tick can already give a load.
  sample();
  m_timer.start(kSamplePeriodMs);
}

void Loadgauge::StopGetInfo() { m_timer.stop(); }

void Loadgauge::sample() {
  QFile stat(QStringLiteral("/proc/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return;
  const CpuTimes now = ParseCpuTimes(stat.readLine(512));
  if (m_last.valid) m_load = CpuLoadPercent(m_last, now);
  m_last = now;
  update();
}

void Loadgauge::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(QPalette::WindowText);
  const QString label = QStringLiteral("CPU %1%").arg(m_load);
  // Measured for the widest label, so the bar stays put as the digits change.
  const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("CPU 100%")) + 8;
  p.setPen(ink);
  p.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
  const QRectF bar(textWidth, height() / 2.0 - 5, width() - textWidth - 8, 10);
  if (bar.width() <= 4) return;
  p.setPen(QColor(183, 192, 204));
  p.setBrush(Qt::white);
  p.drawRoundedRect(bar, 3, 3);
  const QColor fill = m_load >= 85   ? QColor(214, 48, 49)
                      : m_load >= 60 ? QColor(230, 150, 30)
                                     : QColor(46, 160, 90);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  // A bar 102 wide at 60% gets a fill of (102 - 2) * 60 / 100 = 60.
  p.drawRoundedRect(
      QRectF(bar.left() + 1, bar.top() + 1, (bar.width() - 2) * m_load / 100.0, bar.height() - 2),
      2, 2);
}
