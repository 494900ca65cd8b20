#include "monthtitle.h"

#include <QCalendarWidget>
#include <QToolButton>

void ShowMonthNameAlone(QCalendarWidget *calendar) {
  if (!calendar) return;
  // Of the navigation bar's buttons, only the month's has a menu.
  for (QToolButton *button : calendar->findChildren<QToolButton *>())
    if (button->menu())
      button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
}
