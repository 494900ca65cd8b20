#pragma once
// A column of tool-box title items, each followed by its page; only the
// page of the current item is shown.
#include <QFrame>
#include <QList>

class CToolBoxItem;
class QVBoxLayout;

class CMyToolBox : public QFrame {
  Q_OBJECT
 public:
  explicit CMyToolBox(QWidget *parent = nullptr);

  void addItem(const QString &title, QWidget *page, int type);
  int currentIndex() const;
  QWidget *currentPage();
  int count() const { return m_items.size(); }
  CToolBoxItem *item(int index) const;

 signals:
  void currentItemChanging(QWidget *page);
  void currentItemChanging(int index);
  void currentItemChanged(QWidget *page);
  void currentItemChanged(int index);

 public slots:
  void setCurrentItem(QWidget *item);
  // A negative index hides the current page and emits nothing; an index
  // past the last item is refused.
  void setCurrentItem(int index);

 private:
  QVBoxLayout *m_layout = nullptr;
  QList<CToolBoxItem *> m_items;
  QList<QWidget *> m_pages;
  CToolBoxItem *m_currentItem = nullptr;
  QWidget *m_currentPage = nullptr;
};
