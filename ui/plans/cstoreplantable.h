#pragma once
// The storage plan's week schedule drawn as a table: a row per day with the
// day's name, its time sections as bars on a 24-hour scale and a set-up
// button that opens the time-section dialog for that day. Owns the page's
// working copy of the schedule. Narrower than its full width, the table
// narrows its hour scale, so that the buttons stay in view. GUI thread only.
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include "timesecttable.h"

class CPictureButton;
class QPainter;

class CStorePlanTable : public QWidget {
  Q_OBJECT
 public:
  explicit CStorePlanTable(QWidget *parent = nullptr);

  // The table's own schedule, zeroed first when `clear` is set.
  TimeSectTable *timeSectTable(bool clear);
  // Runs the time-section dialog for day 0..6 and takes its result when
  // accepted.
  void editDay(int day);
  QRect barRect(int day, int section) const { return m_rects[day * kDaySections + section]; }
  CPictureButton *dayButton(int day) const { return m_dayButtons[day]; }
  // Pixels of the 24 hours at the table's present width.
  int hourSpan() const;
  QSize sizeHint() const override;

 public slots:
  void SetPaintRect();
  void slot_OnSunClicked() { editDay(0); }
  void slot_OnMonClicked() { editDay(1); }
  void slot_OnTusClicked() { editDay(2); }
  void slot_OnWedClicked() { editDay(3); }
  void slot_OnThusClicked() { editDay(4); }
  void slot_OnFriClicked() { editDay(5); }
  void slot_OnSatClicked() { editDay(6); }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void placeDayButtons();
  void drawBackground(QPainter &painter) const;

  QPixmap m_back;
  QPixmap m_bar;
  CPictureButton *m_dayButtons[kWeekDays] = {};
  TimeSectTable m_table{};
  QRect m_rects[kWeekDays * kDaySections];
};
