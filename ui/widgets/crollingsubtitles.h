#pragma once
// A one-line marquee: a label that slides from the right edge to beyond the
// left edge, pass after pass, with a short pause between passes.
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

class CRollingSubtitles : public QWidget {
  Q_OBJECT
 public:
  explicit CRollingSubtitles(QWidget *parent = nullptr);
  ~CRollingSubtitles() override;

  void start();
  void stop();
  bool isRunning() const;

  // The moving text; the user sets its text and size directly, and the next
  // pass rolls it at that size.
  QLabel *m_label = nullptr;

 signals:
  void sig_nextItem();
  void sig_mousePress();

 public slots:
  virtual void slot_nextItem();

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  void nextPass();
  void setGeometryOfPass();

  QPropertyAnimation *m_animation = nullptr;
  int m_distance = 0;
  QTimer *m_timer = nullptr;
};
