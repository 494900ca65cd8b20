#pragma once
// Helpers of the widget-kit tests: solid test pictures and mouse events
// with consistent global positions.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace widgettest {

inline QString solidPicture(const QString &folder, const QString &name, const QColor &colour) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(colour);
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  image.save(path);
  return path;
}

inline QColor centrePixel(QWidget *widget) {
  const QImage image = widget->grab().toImage();
  return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// A mouse event at `pos` of `widget`, sent directly.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace widgettest
