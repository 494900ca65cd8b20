#pragma once
// A list that the user extends row by row: a "new item" button sits just
// below the last row (or at the bottom once the rows fill the list).
#include "cmyctrllist.h"

class CPushButton;

class CListManageBase : public CMyCtrlList {
  Q_OBJECT
 public:
  explicit CListManageBase(QWidget *parent = nullptr);

  // Appends a row and moves the new-item button down; subclasses make their own rows.
  virtual CMyListItem *createItem(const QString &text);
  void clear();
  CPushButton *newItemButton() const { return m_newBtn; }

 signals:
  void itemCreated();

 public slots:
  virtual void newItem();
  void listItemRemoved(int index);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  CPushButton *m_newBtn = nullptr;
  int m_rowsFit = 0;
  int m_btnX = 0;
  int m_btnWidth = 0;
};
