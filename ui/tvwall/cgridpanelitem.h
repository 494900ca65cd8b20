#pragma once
// One monitor of the TV wall: a decoder output split into one or four
// screens, drawn, moved, resized and deleted on the canvas in layout mode;
// a decoder is dropped on it from the option panel's tree.
#include <QPoint>

#include "formresizer.h"
#include "tree_item_node.h"

class CMyLabel;
class QFrame;
class QGridLayout;
class QToolButton;

class CGridPanelItem : public FormResizer {
  Q_OBJECT
 public:
  explicit CGridPanelItem(QWidget *canvas);
  ~CGridPanelItem() override;

  void setEditMode(bool edit);
  // An id the data manager does not know (0 included) leaves the monitor
  // without decoder, titled "TVWall.No Device".
  void setDevice(unsigned long deviceId);
  // 1 or 4 screens with the split button enabled; any other value one
  // screen with the button disabled. Emits nothing.
  void applyScreenDivision(int division);
  void setScreenText(const QString &text, int screen);

  unsigned long deviceId() const { return m_deviceId; }
  int screenCount() const { return m_screenCount; }
  QString title() const;
  CMyLabel *screenCell(int index) const;
  // What a drop of device-tree rows does (the events take only drags of
  // this process): whether the rows may be dropped here, and the drop.
  static bool acceptsNodes(const QList<Tree_Item_Node> &nodes);
  void dropNodes(const QList<Tree_Item_Node> &nodes);
  QToolButton *splitButton() const { return m_splitBtn; }
  QToolButton *deleteButton() const { return m_deleteBtn; }

 public slots:
  void changeScreenNum(bool four, bool notify);
  void changeScreenNum(bool four);
  void itemSizeChanged(const QRect &before, const QRect &after);
  void deleteSelfClicked();

 signals:
  void needMoveTo(QWidget *item, QRect &rect);
  void itemSizeChanged(QWidget *item, QRect before, QRect after);
  void itemRemoved(CGridPanelItem *item);
  void channelFocused(int device, int screen);
  void decoderSeted(ulong device, ulong previous, CGridPanelItem *item);
  void screenNumChanged(ulong device, int screens);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

 private:
  void setSplitIcon(bool four);

  QFrame *m_titleBar = nullptr;
  CMyLabel *m_title = nullptr;
  QToolButton *m_splitBtn = nullptr;
  QToolButton *m_deleteBtn = nullptr;
  int m_screenCount = 1;
  unsigned long m_deviceId = 0;
  QGridLayout *m_screenLayout = nullptr;
  CMyLabel *m_cells[4] = {};
  QPoint m_pressPos;
  QPoint m_pressPoint;
  bool m_dragging = false;
  bool m_movable = true;
};
