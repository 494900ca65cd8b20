#pragma once
// Notice pop-up that rises out of the bottom right corner of the screen,
// stays six seconds (longer while the operator rests the pointer on it) and
// deletes itself. A click into its text opens the folder the text names, which it
// shows without a line break inside a name.
#include <QRect>
#include <QTimer>

#include "ctitledialog.h"

class QTextEdit;

class CTipMessageWidget : public CTitleDialog {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 100;
  static constexpr int kRiseSteps = 20;
  static constexpr int kCloseStep = 61;

  explicit CTipMessageWidget(QWidget *parent = nullptr);
  void setText(const QString &text);
  const QString &text() const { return m_text; }
  // Shown as new after its text changed: in front, whole on the screen's
  // bottom edge at its new size, and its stay counted again from now.
  void ShowAgain();

  // The path a text names: its last line cut before its last "/" (the
  // whole line when it has none).
  static QString PathOfText(const QString &text);

 signals:
  void sig_TipMessageClose();

 public slots:
  void slot_TimerOut();
  void slot_OpenUrl();
  void slot_Closewindow() override;

 protected:
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // Moves the notice up from the screen's bottom edge until `shown`
  // pixels of it are on the screen.
  void Seat(int shown);

  QTimer m_timer;
  QRect m_screenRect;
  QRect m_ownRect;
  QWidget *m_content = nullptr;
  QTextEdit *textEdit = nullptr;
  QString m_text;  // as given: the shown one may hold line ends inside a path
  QPoint m_lastPointer;  // where the pointer was at the last step
  int m_step = 1;
  bool m_pointerInside = false;
};
