#pragma once
// A card-table row with two looks: one line of column texts under the
// table's columns, or a card with a title and content. A delete button at
// the top right asks the table to remove the row.
#include <QFrame>
#include <QList>
#include <QStringList>

class CMyHeaderLabel;
class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;

class CMyTableItem : public QFrame {
  Q_OBJECT
 public:
  // A row with the default content (device model, IP and port).
  explicit CMyTableItem(QWidget *parent = nullptr);
  // A row whose card shows `content`.
  CMyTableItem(QWidget *content, QWidget *parent);

  void setLabels(const QStringList &labels);
  // At least three entries: the values of the default content.
  void setTexts(const QStringList &texts);
  QStringList texts() const;
  // True shows the card, false the one-line look.
  void setItemState(bool card);
  bool isCardShown() const;
  void setDeleteBtnVisible(bool visible);
  int id() const { return m_id; }
  void setId(int id) { m_id = id; }
  // Replaces the column texts with `count` empty ones (the table's columns).
  void buildColumns(int count);
  QSplitter *rowHeader() const { return m_rowHeader; }
  QString cardTitle() const;

 signals:
  void released(int id, bool &removed);

 public slots:
  void setSizes(QList<int> &sizes);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  virtual void createContent();

 private:
  void buildRow();

  QSplitter *m_rowHeader = nullptr;
  QList<CMyHeaderLabel *> m_columns;
  QWidget *m_card = nullptr;
  QLabel *m_cardTitle = nullptr;
  QLabel *m_captions[3] = {nullptr, nullptr, nullptr};
  QLabel *m_values[3] = {nullptr, nullptr, nullptr};
  QWidget *m_content = nullptr;
  QVBoxLayout *m_mainLayout = nullptr;
  QVBoxLayout *m_cardLayout = nullptr;
  QToolButton *m_deleteBtn = nullptr;
  int m_id = -1;
};
