#pragma once
// The payload of a drag between device trees of this process: one value
// taken from the dragged item (null after construction).
#include <QMimeData>

class MyMimeData : public QMimeData {
  Q_OBJECT
 public:
  MyMimeData() = default;

  void setItem(void *item) { m_item = item; }
  void *item() const { return m_item; }

  QStringList formats() const override { return QStringList() << QStringLiteral("mydata"); }

 private:
  void *m_item = nullptr;
};
