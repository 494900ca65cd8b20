#pragma once
// The device tree view: a search field in the header filters the device
// rows by name (literally, ignoring case); left and right clicks are
// reported, and drops of tree rows become node-to-node signals.
#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

class CMyFilterProxyModel;
class QLineEdit;
class QToolButton;

class CMyFilterTreeView : public QTreeView {
  Q_OBJECT
 public:
  explicit CMyFilterTreeView(QWidget *parent = nullptr);

  // The model becomes the filter's source; the view keeps showing the filter.
  void setModel(QAbstractItemModel *model) override;
  void setExpandOnDoubleClick(bool expand) { m_expandOnDoubleClick = expand; }
  CMyFilterProxyModel *proxy() const { return m_proxy; }
  QLineEdit *searchField() const { return m_searchEdit; }

 signals:
  void leftClicked(const QModelIndex &index, QMouseEvent *event);
  void rightClicked(const QModelIndex &index);
  void sig_NodeDrag(void *dragged, void *target);

 public slots:
  void patternChanged(const QString &text);
  void searchActived(const QString &text);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  // Rows carry record addresses, so only drags started in this process (they
  // have a source object) may hand them over.
  virtual bool isDropFromThisProcess(const QDropEvent *event) const;

 private:
  QLineEdit *m_searchEdit = nullptr;
  QToolButton *m_searchBtn = nullptr;
  CMyFilterProxyModel *m_proxy = nullptr;
  QPoint m_pressPos;
  bool m_expandOnDoubleClick = true;
};
