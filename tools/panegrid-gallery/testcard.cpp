/*
 * Paints a colour-bar picture of the requested size: seven vertical bars over the top two thirds
 * and a black-to-white ramp below. A disc with the one-based pane number and a caption strip are
 * then painted on top. Each measure is derived from the size, with lower limits on the badge and
 * font sizes.
 */
#include "testcard.h"

#include <QLinearGradient>
#include <QPainter>

QImage DrawTestCard(const QSize &size, int pane, const QString &caption) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  static const QColor bars[] = {QColor(192, 192, 192), QColor(192, 192, 0), QColor(0, 192, 192),
                                QColor(0, 192, 0),     QColor(192, 0, 192), QColor(192, 0, 0),
                                QColor(0, 0, 192)};
  const int n = 7;
  // Rotate the bars per pane so neighbouring panes are told apart at a glance.
  for (int i = 0; i < n; ++i) {
    // Both edges use the same truncating formula, so the bars meet without gaps and the last one
    // ends at the full width: at width 100 the edges are 0, 14, 28, 42, 57, 71, 85 and 100.
    const int x0 = size.width() * i / n;
    const int x1 = size.width() * (i + 1) / n;
    p.fillRect(QRect(x0, 0, x1 - x0, size.height() * 2 / 3), bars[(i + pane) % n]);
  }
  QLinearGradient ramp(0, 0, size.width(), 0);
  ramp.setColorAt(0, Qt::black);
  ramp.setColorAt(1, Qt::white);
  // The image starts uninitialised, so bars and ramp must cover it between them; height 100 splits
  // into 66 and 34 rows.
  p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() - size.height() * 2 / 3),
             ramp);
  p.setRenderHint(QPainter::Antialiasing);
  const int badge = qMax(12, qMin(size.width(), size.height()) / 3);
  const QRect circle(size.width() / 2 - badge / 2, size.height() / 3 - badge / 2, badge, badge);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 170));
  p.drawEllipse(circle);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(qMax(8, badge / 2));
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(circle, Qt::AlignCenter, QString::number(pane + 1));
  font.setPixelSize(qMax(8, size.height() / 14));
  font.setBold(false);
  p.setFont(font);
  const QRect band(0, size.height() * 2 / 3, size.width(), size.height() - size.height() * 2 / 3);
  p.setPen(QColor(255, 255, 255));
  p.fillRect(band.adjusted(0, 0, 0, -band.height() / 2), QColor(0, 0, 0, 140));
  p.drawText(band.adjusted(6, 0, -6, -band.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
             caption);
  return image;
}
