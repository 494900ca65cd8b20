#pragma once
// The processor-load gauge at the bottom right of the main window: reads
// /proc/stat once a second and draws the busy share as a bar and a number.
#include <QTimer>
#include <QWidget>

#include "ccpuload.h"

class Loadgauge : public QWidget {
  Q_OBJECT
 public:
  explicit Loadgauge(QWidget *parent = nullptr);

  // Stops the sampling (first step of the shutdown).
  void StopGetInfo();
  int load() const { return m_load; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private slots:
  void sample();

 private:
  static constexpr int kSamplePeriodMs = 1000;
  QTimer m_timer;
  CpuTimes m_last;
  int m_load = 0;
};
