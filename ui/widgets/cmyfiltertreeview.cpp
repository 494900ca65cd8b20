/*
 * Shows a tree through a filtering proxy, with a search field laid into the header. Typed text
 * goes to the proxy as its filter, after which the top-level rows are expanded. Presses and drops
 * are turned into signals: a drop is decoded into dragged and target nodes, and the tree itself is
 * not changed by it. Indexes in the signals belong to the proxy, not to the source model.
 */
#include "cmyfiltertreeview.h"

#include <QDataStream>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

#include "cappcontext.h"
#include "cmyfilterproxymodel.h"
#include "tree_item_node.h"

namespace {
const QString kItemListFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");
}

CMyFilterTreeView::CMyFilterTreeView(QWidget *parent) : QTreeView(parent) {
  m_searchEdit = new QLineEdit(this);
  m_searchBtn = new QToolButton(this);
  m_proxy = new CMyFilterProxyModel(this);
  auto *layout = new QHBoxLayout(header());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_searchEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  layout->addWidget(m_searchEdit);
  layout->addWidget(m_searchBtn);
  // Qualified on purpose: this class's setModel sets the proxy's source, so a plain call would
  // make the proxy its own source.
  QTreeView::setModel(m_proxy);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

  m_searchBtn->setStyleSheet(
      QStringLiteral("QToolButton{border:1px solid #CCCCCC; border-left:0px;background-image:url("
                     "%1);} QToolButton:pressed{border-style:inset;}")
          .arg(CAppContext::instance()->iconSetting(QStringLiteral("search"),
                                                    QStringLiteral("MainWnd"))));
  m_searchEdit->setStyleSheet(QStringLiteral(
      "QLineEdit{border:1px solid #CCCCCC;border-right:0px;border-top-right-radius:0px;border-"
      "bottom-right-radius:0px;background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0 rgba(254, 254, 254, 255), stop:0.339795 rgba(237, 237, 237, 255), stop:1 rgba(255, "
      "255, 255, 255));}"));
  connect(m_searchEdit, &QLineEdit::textChanged, this, &CMyFilterTreeView::searchActived);
}

void CMyFilterTreeView::setModel(QAbstractItemModel *model) { m_proxy->setSourceModel(model); }

void CMyFilterTreeView::patternChanged(const QString &text) {
  // The typed text is matched as it stands: "." or "(" are characters.
  m_proxy->setFilterFixedString(text);
}

void CMyFilterTreeView::searchActived(const QString &text) {
  patternChanged(text);
  // Only top-level rows are opened; deeper ones keep their state.
  for (int row = 0; row < m_proxy->rowCount(); ++row) {
    const QModelIndex index = m_proxy->index(row, 0);
    if (!isExpanded(index)) expand(index);
  }
}

void CMyFilterTreeView::mousePressEvent(QMouseEvent *event) {
  // buttons() holds all pressed buttons, so this matches only when the right one is down alone.
  if (event->buttons() == Qt::RightButton) {
    // The base class goes first because it makes the pressed row current, and the current row is
    // what gets reported.
    QTreeView::mousePressEvent(event);
    if (currentIndex().isValid()) emit rightClicked(currentIndex());
    return;
  }
  if (event->buttons() == Qt::LeftButton) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
      m_pressPos = event->pos();
      // Emitted before the base class handles the press, so listeners still find the previous
      // selection.
      emit leftClicked(index, event);
    }
  }
  QTreeView::mousePressEvent(event);
}

void CMyFilterTreeView::mouseDoubleClickEvent(QMouseEvent *event) {
  if (m_expandOnDoubleClick) {
    QTreeView::mouseDoubleClickEvent(event);
    return;
  }
  // Without expansion the base handler is skipped, so the signal it would send is emitted here.
  emit doubleClicked(currentIndex());
}

void CMyFilterTreeView::mouseMoveEvent(QMouseEvent *event) { QTreeView::mouseMoveEvent(event); }

bool CMyFilterTreeView::isDropFromThisProcess(const QDropEvent *event) const {
  // Qt gives a null source for a drag begun in another application.
  return event->source() != nullptr;
}

void CMyFilterTreeView::dropEvent(QDropEvent *event) {
  const QMimeData *data = event->mimeData();
  if (!data) {
    event->ignore();
    return;
  }
  // The data carries node pointers, which mean something only inside the process that wrote them.
  if (!isDropFromThisProcess(event) || !data->hasFormat(kItemListFormat)) return;
  QByteArray encoded = data->data(kItemListFormat);
  QDataStream stream(&encoded, QIODevice::ReadOnly);
  const QModelIndex targetIndex = indexAt(event->pos());
  // A drop on empty space is reported with a null target.
  void *target = targetIndex.isValid() ? TreeNodeOf(targetIndex) : nullptr;
  while (!stream.atEnd()) {
    int row = 0, column = 0;
    QMap<int, QVariant> roles;
    // One entry per dragged item: its row, its column and a map of its role values.
    stream >> row >> column >> roles;
    if (stream.status() != QDataStream::Ok) break;
    void *dragged = TreeNodeFrom(roles.value(kTreeNodeRole));
    // An entry without a node ends the loop; nodes already reported stay reported and the drop is
    // still accepted.
    if (!dragged) break;
    emit sig_NodeDrag(dragged, target);
  }
  // After a move action the source view would remove the dragged rows; a copy leaves them in
  // place.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
