#pragma once
// The card table's column header: reports its column widths after every
// show and resize.
#include <QList>
#include <QSplitter>

class CSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit CSplitter(QWidget *parent = nullptr);

 signals:
  void splitterMoved(QList<int> &sizes);

 protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
};
