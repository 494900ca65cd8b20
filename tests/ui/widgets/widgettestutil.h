#pragma once
// Helpers of the widget-kit tests: solid test pictures, mouse events with
// consistent global positions, and what a calendar draws beside its month.
#include <QApplication>
#include <QCalendarWidget>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QString>
#include <QToolButton>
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

// The calendar's month title: the button of the navigation bar that drops
// the menu of months. Null when there is none.
inline QToolButton *monthTitle(QCalendarWidget *calendar) {
  for (QToolButton *button : calendar->findChildren<QToolButton *>())
    if (button->menu()) return button;
  return nullptr;
}

// The pixels of `widget` as its window shows them (a flat button draws no
// background of its own) that differ clearly from their most common colour.
inline int inkPixels(QWidget *widget) {
  QWidget *window = widget->window();
  const QImage image =
      window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int apart = qMax(qAbs(qRed(p) - qRed(background)),
                             qMax(qAbs(qGreen(p) - qGreen(background)),
                                  qAbs(qBlue(p) - qBlue(background))));
      if (apart > 64) ++ink;
    }
  return ink;
}

// What the month title draws besides the month's name: its ink with the
// name taken away for a moment. 0 when the title is the name alone.
inline int monthTitleMarks(QToolButton *title) {
  const QString name = title->text();
  title->setText(QString());
  const int marks = inkPixels(title);
  title->setText(name);
  return marks;
}

// Turns the shown `calendar` to `month` in `locale` and says what is wrong
// with its title: a text other than the month's name, or marks beside it.
// Empty when the title is the month's name alone.
inline QString monthTitleFault(QCalendarWidget *calendar, const QLocale &locale, int month) {
  calendar->setLocale(locale);
  calendar->setCurrentPage(2026, month);
  QCoreApplication::processEvents();
  QToolButton *title = monthTitle(calendar);
  if (!title) return QStringLiteral("no month title");
  const QString name = locale.standaloneMonthName(month);
  if (title->text() != name)
    return QStringLiteral("the title reads \"%1\", not \"%2\"").arg(title->text(), name);
  const int marks = monthTitleMarks(title);
  if (marks > 0) return QStringLiteral("%1 pixels drawn beside \"%2\"").arg(marks).arg(name);
  return QString();
}

}  // namespace widgettest
