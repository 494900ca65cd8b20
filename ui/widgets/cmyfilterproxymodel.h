#pragma once
// The device-tree filter: only device rows are filtered, by name; groups,
// channels and other rows always stay.
#include <QSortFilterProxyModel>

class CMyFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit CMyFilterProxyModel(QObject *parent = nullptr);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
