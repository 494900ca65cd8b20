#pragma once
// One camera row of the storage plan's camera list: an icon, the camera's
// name and a close button that takes the row off the list.
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CCameraItem : public QWidget {
  Q_OBJECT
 public:
  CCameraItem(QListWidget *list, QListWidgetItem *item, QWidget *parent = nullptr);

  void setText(const QString &text);
  QString text() const;
  QListWidgetItem *listItem() const { return m_item; }

 signals:
  void removeItem(QListWidgetItem *item);
  void removeItem(CCameraItem *item);

 public slots:
  void on_closeBtn_clicked();

 private:
  QListWidget *m_list;
  QListWidgetItem *m_item;
  QLabel *m_label = nullptr;
  QLabel *m_name = nullptr;
  QPushButton *m_closeBtn = nullptr;
};
