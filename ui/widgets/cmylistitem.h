#pragma once
// A list row: a checkable row button with a close box at its right end and
// user data by role.
#include <QMap>
#include <QRect>
#include <QVariant>

#include "cmytoolbutton.h"

class CMyListItem : public CMyToolButton {
  Q_OBJECT
 public:
  explicit CMyListItem(QWidget *widget);
  // A plain list row with the skin's row picture.
  CMyListItem(const QString &text, QWidget *widget);

  virtual void setItemData(int role, const QVariant &value);
  // Invalid when nothing was stored under the role.
  QVariant itemData(int role) const;

 signals:
  void close(CMyListItem *item);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void placeCloseBox();

  QRect m_closeRect;
  bool m_closeHovered = false;
  bool m_closePressed = false;
  QMap<int, QVariant> m_data;
};
