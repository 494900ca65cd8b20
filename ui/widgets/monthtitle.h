#pragma once
// The month title of the calendars: the month's name and nothing beside it.
class QCalendarWidget;

// The title is a button that drops the menu of months. Its menu arrow, a
// few pixels high after the name, reads as a stray accent on the month, so
// the arrow is not drawn; the button still drops the menu, as the year
// beside it is edited with no mark.
void ShowMonthNameAlone(QCalendarWidget *calendar);
