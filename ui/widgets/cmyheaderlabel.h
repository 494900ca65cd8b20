#pragma once
// A column text of a card-table row, drawn 3 pixels in from the left.
#include <QFrame>

class CMyHeaderLabel : public QFrame {
  Q_OBJECT
 public:
  explicit CMyHeaderLabel(const QString &text = QString(), QWidget *parent = nullptr);

  void setText(const QString &text);
  QString text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString m_text;
};
