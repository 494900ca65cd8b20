#pragma once
// A scrolling column of rows with at most one current (checked) row. The
// list owns its rows and deletes them on removal.
#include <QList>
#include <QScrollArea>

class CMyListItem;
class QButtonGroup;
class QVBoxLayout;

class CMyCtrlList : public QScrollArea {
  Q_OBJECT
 public:
  explicit CMyCtrlList(QWidget *parent = nullptr);

  CMyListItem *addItem(const QString &text);
  int addItem(CMyListItem *item);
  // Removes and deletes row i and makes the row that took its place current.
  // An index outside the rows is refused.
  virtual void removeAt(int index);
  // Takes row pos out without deleting it (the caller takes it over); returns
  // the position of the row that followed it.
  int takeItem(int pos);
  void clear();

  // Clamps the index into the rows; with no rows reports (null, -1).
  void setCurrentIndex(int index);
  void setCurrentItem(CMyListItem *item, bool emitSignals);
  CMyListItem *currentItem() const;
  int currentIndex() const;
  int checkedIndex() const { return currentIndex(); }
  CMyListItem *item(int index) const;
  int indexOf(CMyListItem *item) const;
  int count() const { return m_items.size(); }

 signals:
  void itemClicked(CMyListItem *item);
  void itemClicked(int index);
  void currentItemChanged(CMyListItem *item);
  void currentItemChanged(int index);
  void itemRemoved(int index);

 public slots:
  void removeItem(CMyListItem *item);
  void buttonClicked(int id);

 protected:
  QVBoxLayout *m_layout = nullptr;
  QList<CMyListItem *> m_items;

 private:
  // Takes the row out of the layout, the group and the rows.
  void detach(CMyListItem *item);

  QButtonGroup *m_group = nullptr;
  int m_currentIndex = -1;
};
