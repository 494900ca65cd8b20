/*
 * Keeps one window's channel rows in step with the task being edited. Rows come either from the
 * task, through refresh and loadWindow, or from a tree drop, through dropData and dropChannels;
 * both ways end in addChannelRow. Drops and removals emit sig_itemChanged, on which the editor
 * writes its tables back, and m_bEditable blocks both while the task runs.
 */
#include "cmonitorplantable.h"

#include <QDropEvent>
#include <QMimeData>

#include "cdatamanager.h"
#include "cmonitorplanwidget.h"
#include "cmytableitem.h"
#include "planlog.h"
#include "plantexts.h"
#include "runtimetables.h"
#include "treenodemime.h"
#include "xmlmonitorscheme.h"

CMonitorPlanTable::CMonitorPlanTable(QWidget *parent) : CMyCtrlTable(parent) {
  setAcceptDrops(true);
}

// The table moves between its overview row and the editor's centre, so its direct parent varies
// and the editor is searched for up the parent chain.
CMonitorPlanWidget *CMonitorPlanTable::editor() const {
  for (QObject *p = parent(); p; p = p->parent())
    if (auto *w = qobject_cast<CMonitorPlanWidget *>(p)) return w;
  return nullptr;
}

// Emits no sig_itemChanged itself: during loadWindow a write-back would clear the very channels
// being walked through. The row shows the channel counted from 1, so channel 0 appears as "1".
bool CMonitorPlanTable::addChannelRow(int deviceId, int channel, const QString &stay,
                                      const QString &stream) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(deviceId);
  if (!device) return false;
  auto *row = new CMyTableItem(this);
  addItem(row);
  // The base table's removal does not know the running task.
  disconnect(row, &CMyTableItem::released, this, &CMyCtrlTable::remove);
  connect(row, &CMyTableItem::released, this, &CMonitorPlanTable::remove);
  row->setLabels({QString::number(uint(device->ID)), DeviceLabel(*device),
                  QString::number(channel + 1), stay, stream});
  DEVICE_TYPE_INFO type{};
  const QString model =
      dm->getDeviceType(device->DevFac, type) == 0 ? PlanText(type.Text) : QString();
  row->setTexts({model, QString::fromUtf8(device->Adress), QString::number(device->Port)});
  // Pairs with getDevice and comes last, after the name, address and port have been read.
  ReleaseDevice(device);
  return true;
}

void CMonitorPlanTable::refresh(XMLTask *task) {
  clear();
  // Window numbers start at 1 and the task's index at 0; a table still numbered 0 just ends up
  // empty.
  if (task && m_nWndNo >= 1) loadWindow(task->GetWindow(m_nWndNo - 1));
}

void CMonitorPlanTable::loadWindow(XMLWindow *window) {
  if (!window) return;
  for (XMLChannel *c = window->FirstChannel(); c; c = window->NextChannel())
    addChannelRow(c->GetId(), c->GetNo(), QString::number(c->GetTimeSpan()),
                  QString::number(c->GetSubStream()));
}

// Takes the drag whatever it carries; dropData decides, so that a running task can still answer
// the drop with its tip.
void CMonitorPlanTable::dragEnterEvent(QDragEnterEvent *event) {
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CMonitorPlanTable::dragMoveEvent(QDragMoveEvent *event) {
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CMonitorPlanTable::dropEvent(QDropEvent *event) {
  // Tree rows travel by value, and only between views of this process.
  if (!dropData(event->mimeData(), event->source() != nullptr)) return;
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// A drop on a running task returns true although nothing is added: the tip has dealt with it.
bool CMonitorPlanTable::dropData(const QMimeData *data, bool fromThisProcess) {
  if (!data) return false;
  if (!m_bEditable) {
    qCInfo(lcPlans) << "drop refused: the task runs";
    ShowPlanTip("Tip.Please first stop the task!");
    return true;
  }
  if (!fromThisProcess || !data->hasFormat(QLatin1String(kTreeNodeMimeType))) return false;
  const int added = dropChannels(DecodeTreeNodes(data));
  qCInfo(lcPlans) << "channels dropped into window" << m_nWndNo << ":" << added;
  return true;
}

int CMonitorPlanTable::dropChannels(const QList<Tree_Item_Node> &nodes) {
  CMonitorPlanWidget *owner = editor();
  const QString stay = owner ? owner->stayTimeText() : QString::number(10);
  const QString stream = QString::number(owner ? owner->streamType() : 1);
  int added = 0;
  for (const Tree_Item_Node &node : nodes) {
    if (node.NodeType != NODE_CHANNEL) continue;
    if (!addChannelRow(node.ID, node.Channel, stay, stream)) continue;
    ++added;
    emit sig_itemChanged();
  }
  return added;
}

void CMonitorPlanTable::showEvent(QShowEvent *event) {
  emit sig_show(this);
  CMyCtrlTable::showEvent(event);
}

void CMonitorPlanTable::remove(int id, bool &ok) {
  if (!m_bEditable) {
    ShowPlanTip("Tip.Please first stop the task!");
    return;
  }
  CMyCtrlTable::remove(id, ok);
  emit sig_itemChanged();
}
