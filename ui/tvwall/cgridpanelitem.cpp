/*
 * Builds one monitor as a framed widget with a title bar over a two by two grid of label cells,
 * and turns mouse, key and drop input on it into signals. m_movable, set by setEditMode, decides
 * what a press means: dragging and deleting while laying out, picking a cell otherwise. The item
 * does not move or remove itself; it asks through needMoveTo and itemRemoved and leaves the
 * decision to the receiver. A drop runs through dropNodes, which announces the new decoder with
 * decoderSeted before taking its id and then applies the decoder's screen division.
 */
#include "cgridpanelitem.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cgridpanel.h"
#include "cinitlanguage.h"
#include "cmylabel.h"
#include "ctvwall.h"
#include "devicetitle.h"
#include "tipsdlg.h"
#include "treenodemime.h"
#include "wallgrips.h"

namespace {

constexpr int kDecoderType = 4;
constexpr int kButtonPx = 21;
const char kCellStyle[] = "QLabel{border:1px solid gray;color:#555555;}";

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// The device type of a known device, -1 for an unknown one.
int KnownType(int id, QString *title = nullptr) {
  // The record obtained here has to be given back with ReleaseDevice, so the type and the title
  // are taken out of it first.
  DEVICE_INFO *device = CDataManager::instance()->getDevice(id);
  if (!device) return -1;
  const int type = device->DevType;
  if (title) *title = DeviceTitle(device);
  ReleaseDevice(device);
  return type;
}

// Null when the item does not sit on a CGridPanel or the panel's owner is no CTVWall; both callers
// check for that.
CTVWall *WallOf(QWidget *item) {
  auto *canvas = qobject_cast<CGridPanel *>(item->parentWidget());
  return canvas ? qobject_cast<CTVWall *>(canvas->owner()) : nullptr;
}

}  // namespace

CGridPanelItem::CGridPanelItem(QWidget *canvas) : FormResizer(canvas) {
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  auto *frame = new QFrame;
  frame->setObjectName(QStringLiteral("CWallMonitorItem"));
  frame->setStyleSheet(
      QStringLiteral("QFrame#CWallMonitorItem{border: 1px solid #cccccc;border-radius:6px;"
                     "background:rgba(241, 242, 243, 255);}"));
  auto *vbox = new QVBoxLayout(frame);
  vbox->setContentsMargins(0, 0, 0, 0);
  vbox->setSpacing(0);
  vbox->setAlignment(Qt::AlignTop);

  m_titleBar = new QFrame;
  m_titleBar->setObjectName(QStringLiteral("titlebar"));
  m_titleBar->setFixedHeight(23);
  m_titleBar->setStyleSheet(QStringLiteral(
      "QFrame#titlebar{border: 0px outset gray;border-bottom: 1px solid #cccccc;"
      "border-top-left-radius:6px;border-top-right-radius:6px;"
      "background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
      "stop:0 rgba(249, 249, 249, 255),stop:1 rgba(221, 218, 217, 255));}"
      "QToolButton{border:0px;border-radius:3px;}QToolButton:hover{border:1px solid #cccccc;}"));
  auto *hbox = new QHBoxLayout(m_titleBar);
  hbox->setSpacing(0);
  hbox->setContentsMargins(6, 1, 1, 2);
  hbox->setAlignment(Qt::AlignLeft);
  m_title = new CMyLabel;
  m_title->setText(QStringLiteral("Monitor"));
  m_title->setStyleSheet(QStringLiteral("QLabel{color:#333333}"));
  m_splitBtn = new QToolButton;
  m_splitBtn->setFixedSize(kButtonPx, kButtonPx);
  m_splitBtn->setCheckable(true);
  m_deleteBtn = new QToolButton;
  m_deleteBtn->setFixedSize(kButtonPx, kButtonPx);
  m_deleteBtn->setIcon(QIcon(CAppContext::instance()->iconSetting(QStringLiteral("close_gray"),
                                                                  QStringLiteral("MainWnd"))));
  hbox->addWidget(m_title, 1);
  hbox->addWidget(m_splitBtn);
  hbox->addWidget(m_deleteBtn);
  vbox->addWidget(m_titleBar);

  m_screenLayout = new QGridLayout;
  m_screenLayout->setContentsMargins(1, 1, 1, 1);
  m_screenLayout->setSpacing(1);
  // Cell i sits in row i / 2 and column i % 2, so cells 0 and 1 form the upper row and cell 3
  // lands at row 1, column 1. The index stored in the cell is the screen number that
  // channelFocused reports.
  for (int i = 0; i < 4; ++i) {
    auto *cell = new CMyLabel;
    cell->setIndex(i);
    cell->setAlignment(Qt::AlignCenter);
    cell->setWordWrap(true);
    cell->setStyleSheet(QLatin1String(kCellStyle));
    cell->setText(Tr("TVWall.NO Message"));
    cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The cells are children that receive their own mouse presses; the filter lets this item see
    // them first.
    cell->installEventFilter(this);
    m_cells[i] = cell;
    m_screenLayout->addWidget(cell, i / 2, i % 2);
  }
  vbox->addLayout(m_screenLayout, 1);
  setFormWindow(frame);
  m_deleteBtn->installEventFilter(this);

  applyScreenDivision(0);
  // For a checkable button clicked carries the new checked state, so a click on an unsplit monitor
  // arrives as true and shows four cells.
  connect(m_splitBtn, &QToolButton::clicked, this,
          qOverload<bool>(&CGridPanelItem::changeScreenNum));
  connect(this, &FormResizer::formWindowSizeChanged, this,
          qOverload<const QRect &, const QRect &>(&CGridPanelItem::itemSizeChanged));
  setState(0);
  setFocus();
}

CGridPanelItem::~CGridPanelItem() {
  // The wall's table holds plain pointers to its monitors, so the entry has to go together with
  // the item.
  if (CTVWall *wall = WallOf(this)) wall->forgetMonitor(this);
}

QString CGridPanelItem::title() const { return m_title->text(); }

CMyLabel *CGridPanelItem::screenCell(int index) const {
  return index >= 0 && index < 4 ? m_cells[index] : nullptr;
}

void CGridPanelItem::setEditMode(bool edit) {
  m_movable = edit;
  setState(0);
  // While laying out, a click on a cell must not give it the focus; outside layout editing that
  // focus marks the picked output.
  for (CMyLabel *cell : m_cells) cell->setCellFocusPolicy(edit ? Qt::NoFocus : Qt::ClickFocus);
}

// Sets the title and the id and nothing else: no signal goes out, the split stays as it was, and
// the wall's device table is left to the caller.
void CGridPanelItem::setDevice(unsigned long deviceId) {
  QString title;
  const int type = deviceId == 0 ? -1 : KnownType(int(deviceId), &title);
  if (type < 0) {
    m_title->setText(Tr("TVWall.No Device"));
    m_deviceId = 0;
    return;
  }
  m_title->setText(title);
  m_deviceId = deviceId;
}

// The division comes from outside, so it must not be sent back as if the operator had chosen it:
// notify is false, and setChecked does not emit clicked, so the slot behind the button does not
// run either.
void CGridPanelItem::applyScreenDivision(int division) {
  m_splitBtn->setEnabled(division == 1 || division == 4);
  m_splitBtn->setChecked(division == 4);
  changeScreenNum(division == 4, false);
}

void CGridPanelItem::setScreenText(const QString &text, int screen) {
  if (screen >= 0 && screen < 4) m_cells[screen]->setText(text);
}

void CGridPanelItem::setSplitIcon(bool four) {
  m_splitBtn->setIcon(QIcon(CAppContext::instance()->iconSetting(
      four ? QStringLiteral("div4") : QStringLiteral("div1"), QStringLiteral("MainWnd"))));
}

void CGridPanelItem::changeScreenNum(bool four, bool notify) {
  // The loop starts at 1 because cell 0 is shown in both divisions.
  for (int i = 1; i < 4; ++i) m_cells[i]->setVisible(four);
  m_screenCount = four ? 4 : 1;
  setSplitIcon(four);
  // Without a decoder the cells still change, but there is no device whose setting could follow.
  if (notify && m_deviceId != 0) emit screenNumChanged(m_deviceId, m_screenCount);
}

// The target of the button's clicked signal; a change made here is the operator's and is
// announced.
void CGridPanelItem::changeScreenNum(bool four) { changeScreenNum(four, true); }

// The resizer's own rectangles are ignored. Listeners get the item's current geometry, in its
// parent's coordinates, as both before and after.
void CGridPanelItem::itemSizeChanged(const QRect &, const QRect &) {
  const QRect now = geometry();
  emit itemSizeChanged(this, now, now);
}

void CGridPanelItem::deleteSelfClicked() { emit itemRemoved(this); }

// The delete button acts on release and just in layout editing; returning true ends the event
// there, before the button handles it. A press on a cell is reported but not consumed, so the
// label still gets it and can take the focus.
bool CGridPanelItem::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_deleteBtn && event->type() == QEvent::MouseButtonRelease && m_movable) {
    deleteSelfClicked();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && !m_movable) {
    auto *cell = qobject_cast<CMyLabel *>(watched);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (cell && mouse->button() == Qt::LeftButton)
      emit channelFocused(int(m_deviceId), cell->index());
  }
  return FormResizer::eventFilter(watched, event);
}

void CGridPanelItem::mousePressEvent(QMouseEvent *event) {
  // A press on a monitor never reaches the canvas (no new rectangle there).
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // Both points are kept in the parent's coordinates, because the item's own coordinates shift
  // along with it during the drag.
  m_pressPos = pos();
  m_pressPoint = mapToParent(event->pos());
  m_dragging = m_movable;
  if (m_movable) SetWallGrips(this, 2);
}

void CGridPanelItem::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  if (!m_dragging) return;
  // The offset is measured from the press, not from the last move, so a refused move leaves no
  // error behind. An item pressed at position (100,50) with the pointer at (120,60) wants (130,45)
  // once the pointer is at (150,55).
  QRect wanted(m_pressPos + (mapToParent(event->pos()) - m_pressPoint), size());
  // The rectangle goes out by non-const reference, so it must be a local variable; what the
  // receiver writes into it is not used here.
  emit needMoveTo(this, wanted);
}

void CGridPanelItem::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() == Qt::LeftButton) m_dragging = false;
}

void CGridPanelItem::keyReleaseEvent(QKeyEvent *event) {
  // A held key produces auto-repeated releases as well; skipping them leaves the real release as
  // the one that counts.
  if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
    deleteSelfClicked();
    return;
  }
  FormResizer::keyReleaseEvent(event);
}

void CGridPanelItem::focusOutEvent(QFocusEvent *event) {
  setState(0);
  FormResizer::focusOutEvent(event);
}

bool CGridPanelItem::acceptsNodes(const QList<Tree_Item_Node> &nodes) {
  // Only decoders; a device the data manager does not know passes here and
  // is ignored at the drop.
  if (nodes.isEmpty()) return false;
  // One unsuitable row refuses the whole drag. An unknown id gives type -1, which passes as long
  // as the node is a device node.
  for (const Tree_Item_Node &node : nodes) {
    const int type = KnownType(node.ID);
    if (node.NodeType != NODE_DEVICE || (type >= 0 && type != kDecoderType)) return false;
  }
  return true;
}

// Applies the rows in order, so the last applied decoder stays. With decoder 3 shown and 7 and 9
// dropped, decoderSeted goes out as (7, 3) and then (9, 7), and the monitor ends up with 9. An
// unknown device is skipped, while a device of another type ends the loop.
void CGridPanelItem::dropNodes(const QList<Tree_Item_Node> &nodes) {
  CTVWall *wall = WallOf(this);
  for (const Tree_Item_Node &node : nodes) {
    const ulong id = ulong(node.ID);
    QString title;
    const int type = KnownType(node.ID, &title);
    if (type < 0) continue;  // no name, address or type to apply
    if (type != kDecoderType) break;
    // A decoder dropped again on the monitor that shows it stays there.
    CGridPanelItem *holder = wall ? wall->monitorOf(id) : nullptr;
    if (holder && holder != this) {
      TipsDlg tips(this);
      // Any answer but 1 ends the drop; rows applied before it keep their effect.
      if (tips.ShowTips(Tr("TVWall.This device has been occupied by other window!"), Tr("Prompt"),
                        false, 0) != 1)
        break;
    }
    m_title->setText(title);
    const int division = CDataManager::instance()->getOnlineDeviceValue(node.ID);
    // The old id travels with the signal so that the receiver can free its entry; m_deviceId takes
    // the new one after that.
    const ulong previous = m_deviceId;
    emit decoderSeted(id, previous, this);
    m_deviceId = id;
    applyScreenDivision(division);
  }
}

void CGridPanelItem::dragEnterEvent(QDragEnterEvent *event) {
  // source() is null for a drag that comes from another application.
  if (!event->source() || !acceptsNodes(DecodeTreeNodes(event->mimeData()))) return event->ignore();
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// No second check of the rows: Qt sends move events here after the enter event was accepted.
void CGridPanelItem::dragMoveEvent(QDragMoveEvent *event) {
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CGridPanelItem::dropEvent(QDropEvent *event) {
  if (!event->source()) return event->ignore();
  dropNodes(DecodeTreeNodes(event->mimeData()));
  event->setDropAction(Qt::MoveAction);
  event->accept();
}
