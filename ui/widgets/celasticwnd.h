#pragma once
// One accordion section: a title widget above a content widget that opens
// and closes when the title is clicked, unless the section is pinned open.
#include <QWidget>

class QVBoxLayout;

class CElasticWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CElasticWnd(QWidget *parent = nullptr);

  // The section owns both widgets; a new one deletes the previous one.
  void setTitleWidget(QWidget *widget, bool isEladticTitle);
  void setContentWidget(QWidget *widget);
  void setExpanded(bool expanded);
  // True pins the section open; false only clears the pin.
  void setOpened(bool opened);
  void setSpacing(int spacing);
  void setMargin(int margin);

  bool isExpanded() const { return m_expanded; }
  QWidget *titleWidget() const { return m_title; }
  QWidget *contentWidget() const { return m_content; }

 signals:
  void sig_activeWidget();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QVBoxLayout *m_layout = nullptr;
  QWidget *m_title = nullptr;
  QWidget *m_content = nullptr;
  bool m_expanded = false;
  bool m_opened = false;
  bool m_titleIsEladtic = false;
};
