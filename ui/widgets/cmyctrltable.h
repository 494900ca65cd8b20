#pragma once
// A table of framed card rows under a header of resizable columns whose
// widths every row copies. The table owns its rows; ids are given in order
// and reused only after clear().
#include <QFrame>
#include <QList>
#include <QMap>
#include <QStringList>

class CMyTableItem;
class CSplitter;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class CMyCtrlTable : public QFrame {
  Q_OBJECT
 public:
  explicit CMyCtrlTable(QWidget *parent = nullptr);

  void setColumns(const QStringList &columns);
  int addItem(CMyTableItem *item);
  // The row must exist; an unknown id is ignored.
  void setItemVisible(int id, bool visible);
  void setItemsState(bool card);
  void clear();
  const QMap<int, CMyTableItem *> &items() const { return m_items; }
  QStringList mimeTypes() const;
  CSplitter *header() const { return m_header; }

  // The rows' column widths for the header's: the first and last column 3
  // pixels narrower (the rows sit inside a frame and margins).
  static QList<int> rowColumnWidths(QList<int> headerSizes);

 signals:
  void splitterMoved(QList<int> &sizes);

 public slots:
  void moveSplitter(QList<int> &sizes);
  void moveSplitter(int pos, int index);
  // False (and ok false) for an id outside 0..counter; true otherwise, and
  // the row is removed and deleted when it still exists.
  bool remove(int id, bool &ok);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  CSplitter *m_header = nullptr;
  QList<QLabel *> m_headerLabels;
  QScrollArea *m_scrollArea = nullptr;
  QWidget *m_center = nullptr;
  QMap<int, CMyTableItem *> m_items;
  QVBoxLayout *m_mainLayout = nullptr;
  QVBoxLayout *m_rowsLayout = nullptr;
  int m_idCounter = 0;
  QWidget *m_parent = nullptr;
};
