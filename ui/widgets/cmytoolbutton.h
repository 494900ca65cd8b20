#pragma once
// A checkable row button that draws its own title and shows or hides an
// associated widget through its setChecked(bool) slot.
#include <QRgb>
#include <QToolButton>

class CMyToolButton : public QToolButton {
  Q_OBJECT
 public:
  explicit CMyToolButton(const QString &title = QString(), QWidget *widget = nullptr);

  void setTitle(const QString &title);
  QString title() const { return m_title; }

 public slots:
  // Shows (true) or hides the associated widget, bold font while checked.
  void setChecked(bool checked);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;

  // The title's colour: the selected colour while checked or hovered, else
  // the style sheet's text colour.
  QColor titleColor() const;

  static constexpr int kTitleX = 10;

 private:
  QString m_title;
  QWidget *m_widget = nullptr;
  QRgb m_textColor = 0;
  QRgb m_selTextColor = 0;
  bool m_hovered = false;
};

// Bold or normal font on a widget.
void SetFontBold(QWidget *widget, bool bold);
