#pragma once
// The editor's picture list: one entry per map picture, dragged onto the
// shown map to place a link to that picture's map. The drag carries the
// picture's id, never an address.
#include <QListWidget>
#include <QListWidgetItem>
#include <QPoint>

class TiXmlElement;

class CMyListWidgetItem : public QListWidgetItem {
 public:
  CMyListWidgetItem(const QIcon &icon, const QString &text, QListWidget *list = nullptr)
      : QListWidgetItem(icon, text, list) {}
  ~CMyListWidgetItem() override = default;

  TiXmlElement *element() const { return m_element; }
  void setElement(TiXmlElement *element) { m_element = element; }

 private:
  TiXmlElement *m_element = nullptr;
};

class CListWidgetWithDrag : public QListWidget {
  Q_OBJECT
 public:
  explicit CListWidgetWithDrag(QWidget *parent = nullptr);
  ~CListWidgetWithDrag() override;

  // The drag payload of an entry (tests build drops from it).
  static class QMimeData *pictureMimeData(CMyListWidgetItem *item);

 signals:
  void itemRclicked(CMyListWidgetItem *item);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  QPoint m_pressPos;
};
