/*
 * Builds a row holding both a splitter of column labels and a card, and shows one of them at a
 * time. The row watches its own children through eventFilter(): a press on a column opens the
 * card, a press on the card's title closes it, and a release on the delete button asks the
 * listeners of released() whether the row goes. buildColumns() has to run before setLabels(), or
 * the column texts have no labels to go to.
 */
#include "cmytableitem.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

#include "cinitlanguage.h"
#include "cmyheaderlabel.h"

namespace {
constexpr int kRowHeaderHeight = 20;
constexpr int kDeleteSide = 15;
const char *const kCaptionKeys[3] = {"Monitor.Device Model:", "Monitor.IP:", "Monitor.Port:"};
const QString kGradient = QStringLiteral(
    "background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(249, 249, 249, "
    "255),stop:1 rgba(221, 218, 217, 255));");
}  // namespace

CMyTableItem::CMyTableItem(QWidget *parent) : QFrame(parent) {
  buildRow();
  // Needs the card layout from buildRow(). In a constructor the call runs this class's
  // createContent(), not a derived override.
  createContent();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CMyTableItem::CMyTableItem(QWidget *content, QWidget *parent) : QFrame(parent), m_content(content) {
  buildRow();
  // Adding it to the layout makes the content a child of the card. The default value labels stay
  // null here, which setTexts() and texts() check for.
  if (m_content) m_cardLayout->addWidget(m_content);
}

void CMyTableItem::buildRow() {
  setObjectName(QStringLiteral("item"));
  setStyleSheet(QStringLiteral("QFrame#item{border:1px solid #B0B0B0; border-radius:4px;}"));
  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setContentsMargins(1, 1, 1, 1);
  m_mainLayout->setSpacing(0);
  m_mainLayout->setSizeConstraint(QLayout::SetMaximumSize);

  m_rowHeader = new QSplitter(Qt::Horizontal, this);
  m_rowHeader->setFixedHeight(kRowHeaderHeight);
  m_rowHeader->setHandleWidth(1);
  m_rowHeader->setStyleSheet(
      QStringLiteral("QSplitter::handle{background-color:rgb(176, 176, 176);}QFrame#header{") +
      kGradient + QStringLiteral("}"));
  m_mainLayout->addWidget(m_rowHeader);

  m_deleteBtn = new QToolButton(this);
  m_deleteBtn->setText(QStringLiteral("X"));
  m_deleteBtn->setFixedSize(kDeleteSide, kDeleteSide);
  m_deleteBtn->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
  m_deleteBtn->installEventFilter(this);

  m_card = new QWidget(this);
  m_card->hide();
  m_card->setObjectName(QStringLiteral("center"));
  m_card->setStyleSheet(QStringLiteral("QWidget#center{") + kGradient + QStringLiteral("}"));
  m_cardTitle = new QLabel(QStringLiteral("header"), m_card);
  m_cardTitle->setMinimumHeight(kRowHeaderHeight);
  m_cardTitle->installEventFilter(this);
  m_cardLayout = new QVBoxLayout(m_card);
  m_cardLayout->setContentsMargins(6, 0, 6, 0);
  m_cardLayout->setAlignment(Qt::AlignTop);
  m_cardLayout->addWidget(m_cardTitle);
  m_mainLayout->addWidget(m_card);
}

void CMyTableItem::createContent() {
  auto *grid = new QGridLayout;
  grid->setContentsMargins(1, 1, 1, 1);
  m_cardLayout->addLayout(grid);
  for (int row = 0; row < 3; ++row) {
    const QString text = CInitLanguage::GetInstance()->GetString(QLatin1String(kCaptionKeys[row]));
    m_captions[row] = new QLabel(text, m_card);
    m_values[row] = new QLabel(text, m_card);
    m_values[row]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(m_captions[row], row, 0);
    grid->addWidget(m_values[row], row, 1);
  }
}

void CMyTableItem::buildColumns(int count) {
  qDeleteAll(m_columns);
  m_columns.clear();
  for (int i = 0; i < count; ++i) {
    auto *column = new CMyHeaderLabel(QString(), m_rowHeader);
    // The name serves twice: the splitter's style sheet paints the gradient by it, and
    // eventFilter() recognises a column by it.
    column->setObjectName(QStringLiteral("header"));
    column->setStyleSheet(QStringLiteral("QFrame#header{padding:3px;}"));
    column->installEventFilter(this);
    m_rowHeader->addWidget(column);
    m_columns.append(column);
    // The row's columns follow the table's header; they are not dragged here.
    if (QSplitterHandle *handle = m_rowHeader->handle(m_rowHeader->indexOf(column)))
      handle->setEnabled(false);
  }
}

void CMyTableItem::setLabels(const QStringList &labels) {
  for (int i = 0; i < m_columns.size() && i < labels.size(); ++i)
    m_columns.at(i)->setText(labels.at(i));
  // The second label is preferred as the title: "1", "Gate" gives "Gate". An empty list leaves the
  // title as it was.
  if (labels.size() >= 2)
    m_cardTitle->setText(labels.at(1));
  else if (labels.size() == 1)
    m_cardTitle->setText(labels.at(0));
}

void CMyTableItem::setTexts(const QStringList &texts) {
  for (int i = 0; i < 3 && i < texts.size(); ++i)
    if (m_values[i]) m_values[i]->setText(texts.at(i));
}

QStringList CMyTableItem::texts() const {
  // Column texts come first, then the default content's values: four columns and three values give
  // seven entries.
  QStringList out;
  for (const CMyHeaderLabel *column : m_columns) out << column->text();
  for (const QLabel *value : m_values)
    if (value) out << value->text();
  return out;
}

QString CMyTableItem::cardTitle() const { return m_cardTitle->text(); }

void CMyTableItem::setItemState(bool card) {
  m_card->setVisible(card);
  m_rowHeader->setVisible(!card);
}

// isHidden() reads the card's own flag; isVisible() would also be false while the row or a parent
// is not shown.
bool CMyTableItem::isCardShown() const { return !m_card->isHidden(); }

void CMyTableItem::setDeleteBtnVisible(bool visible) { m_deleteBtn->setVisible(visible); }

void CMyTableItem::setSizes(QList<int> &sizes) { m_rowHeader->setSizes(sizes); }

bool CMyTableItem::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // Qt sends the second press of a quick pair as a double click, so both types have to count.
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  if (press && watched == m_cardTitle) {
    setItemState(false);
  } else if (press && watched->objectName() == QLatin1String("header")) {
    setItemState(true);
  } else if (type == QEvent::MouseButtonRelease && watched == m_deleteBtn) {
    // The listener answers through the reference, so it has to be connected directly for the
    // answer to be there on return.
    bool removed = false;
    emit released(m_id, removed);
    if (removed) return true;
  }
  return QFrame::eventFilter(watched, event);
}

void CMyTableItem::showEvent(QShowEvent *event) {
  QFrame::showEvent(event);
  if (m_content) {
    m_content->show();
    // Taken out and added again, which also brings the content back should it have been given
    // another parent meanwhile.
    m_cardLayout->removeWidget(m_content);
    m_cardLayout->addWidget(m_content);
  }
}

void CMyTableItem::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  m_deleteBtn->move(width() - 20, 5);
  // The card was created after the button and would otherwise cover it.
  m_deleteBtn->raise();
}
