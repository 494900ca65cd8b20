/*
 * Shows the organisation groups as a tree and lets the operator add, rename and delete them from
 * one menu, opened by the button or a right click. The tree is read from the data manager in the
 * constructor and not rebuilt here; later the action slots change just the items they concern. An
 * item carries a heap-allocated Tree_Item_Node whose ID leads back to the stored group, so items
 * have to be removed through removeItem, which frees both. For add and rename, the typed name goes
 * through a callback that runs PutGroupName and then the relay while the dialog is still open.
 */
#include "cgroupmanagerwidget.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>
#include <functional>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cgroupadddialog.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "devicetexts.h"
#include "groupnames.h"
#include "livelog.h"
#include "qmytreewidget.h"
#include "tipsdlg.h"

namespace {
constexpr int kIconGroup = 0;
QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }
}  // namespace

CGroupManagerWidget::CGroupManagerWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CGroupManagerWidget"));
  resize(235, 623);
  verticalLayout_2 = new QVBoxLayout(this);
  verticalLayout_2->setSpacing(6);
  verticalLayout_2->setContentsMargins(1, 1, 1, 1);
  m_backWidget = new QWidget(this);
  m_backWidget->setObjectName(QStringLiteral("m_backWidget"));
  verticalLayout_2->addWidget(m_backWidget);
  verticalLayout = new QVBoxLayout(m_backWidget);
  verticalLayout->setSpacing(6);
  verticalLayout->setContentsMargins(1, 1, 1, 1);
  m_groupTree = new QMyTreeWidget(m_backWidget);
  m_groupTree->setObjectName(QStringLiteral("m_groupTree"));
  m_groupTree->setColumnCount(1);
  m_groupTree->setHeaderHidden(true);
  verticalLayout->addWidget(m_groupTree);
  horizontalLayout = new QHBoxLayout;
  horizontalLayout->setSpacing(6);
  m_btnAdd = new CPictureButton(m_backWidget);
  m_btnAdd->setObjectName(QStringLiteral("m_btnAdd"));
  m_btnAdd->setFixedSize(100, 24);
  m_btnAdd->setText(Tr("Dev.Modify"));
  horizontalLayout->addWidget(m_btnAdd);
  verticalLayout->addLayout(horizontalLayout);
  CAppContext *context = CAppContext::instance();
  context->setButtonSkin(m_btnAdd, QStringLiteral("UIInside_Operate_Chk"),
                         QStringLiteral("PicSetting.Conf"));

  connect(m_btnAdd, &QToolButton::clicked, this, &CGroupManagerWidget::slot_EditBtn);
  connect(m_groupTree, &QTreeWidget::itemPressed, this, &CGroupManagerWidget::slot_TreeItemChanged);
  connect(m_groupTree, &QMyTreeWidget::RclickDeviceTree, this,
          &CGroupManagerWidget::slot_rclickTree);
  buildTree();
  // The selector works by object name, so it must match the name given to m_backWidget above;
  // other child widgets keep their own borders.
  setStyleSheet(QStringLiteral("QWidget#m_backWidget{%1}").arg(context->sideBorderStyle(1)));
}

// Frees the nodes while the tree still exists: Qt deletes child widgets only after this body has
// run. Deleting an item takes it out of the tree, so asking for index 0 again reaches the next
// one.
CGroupManagerWidget::~CGroupManagerWidget() {
  while (m_groupTree->topLevelItemCount() > 0) removeItem(m_groupTree->topLevelItem(0), true);
}

// ---- The tree -----------------------------------------------------------------

QTreeWidgetItem *CGroupManagerWidget::newGroupItem(const GROUP_INFO &group) {
  auto *item = new QTreeWidgetItem;
  item->setText(0, GroupText(group));
  // From here on the node belongs to the item and removeItem deletes it. The slots look the group
  // up by this ID, so group.ID must be set before an item is made.
  Tree_Item_Node *node = new Tree_Item_Node;
  node->NodeType = NODE_GROUP;
  node->ID = group.ID;
  item->setData(0, kTreeNodeRole, TreeNodeData(node));
  if (const QIcon *icon = CAppContext::instance()->stateIcon(kIconGroup, 0))
    item->setIcon(0, *icon);
  item->setData(0, kStateIconRole, 0);
  return item;
}

// Without a first group the tree stays empty. The root's id is in placed before the walk starts,
// so a child list that names the root cannot add it a second time.
void CGroupManagerWidget::buildTree() {
  GROUP_INFO root;
  if (CDataManager::instance()->firstGroup(root) != 0) return;
  QTreeWidgetItem *rootItem = newGroupItem(root);
  m_groupTree->addTopLevelItem(rootItem);
  QSet<int> placed{root.ID};
  addChildren(rootItem, root, placed);
  rootItem->setExpanded(true);
}

// Walks depth first, with one placed set shared by the whole recursion. Example: root 1 lists 2
// and 3, and group 2 lists 1 and 3. Below 2, id 1 is skipped as already placed and 3 is added;
// back at the root, 3 is then skipped, so it stands under 2 only.
void CGroupManagerWidget::addChildren(QTreeWidgetItem *parentItem, const GROUP_INFO &group,
                                      QSet<int> &placed) {
  CDataManager *dm = CDataManager::instance();
  for (int childId : group.ChildIDs) {
    // Each group once: a child list that repeats an id or leads back up
    // is not followed again.
    if (placed.contains(childId)) {
      qCWarning(lcLiveTree) << "group" << childId << "listed twice below group" << group.ID;
      continue;
    }
    GROUP_INFO child;
    // A child that cannot be read or is not an organisation group is passed over, and its own
    // children are not visited from here. Its id is not recorded, so another list naming it tests
    // it afresh.
    if (dm->getGroup(childId, child) != 0 || child.OrgType != kOrganisationGroup) continue;
    placed.insert(childId);
    QTreeWidgetItem *item = newGroupItem(child);
    parentItem->addChild(item);
    addChildren(item, child, placed);
  }
}

// Works bottom up: the children go first, then the item itself if withItself is set. With false
// the item stays, childless but with its node.
void CGroupManagerWidget::removeItem(QTreeWidgetItem *item, bool withItself) {
  while (item->childCount() > 0) removeItem(item->child(0), true);
  if (!withItself) return;
  // The node has to be fetched before the item that holds its pointer is deleted. The item's
  // destructor then detaches it from its parent, which is what lets the loop above end.
  delete TreeNodeFrom(item->data(0, kTreeNodeRole));
  delete item;
}

QString CGroupManagerWidget::dump() const {
  QString out;
  // A std::function, because the lambda has to call itself by name. A parent's line comes before
  // its children's, and top-level items have depth 0.
  std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item,
                                                               int depth) {
    out += DumpLine(item->text(0), TreeNodeFrom(item->data(0, kTreeNodeRole)),
                    item->data(0, kStateIconRole).toInt(), depth);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < m_groupTree->topLevelItemCount(); ++i) walk(m_groupTree->topLevelItem(i), 0);
  return out;
}

// ---- Menu and actions -------------------------------------------------------------

int CGroupManagerWidget::tips(const char *textKey, const char *titleKey, bool withCancel) {
  TipsDlg dialog(this);
  // The flag is passed on negated. slot_DelGroup goes ahead only on a result of 1.
  return dialog.ShowTips(Tr(textKey), Tr(titleKey), !withCancel, 0);
}

void CGroupManagerWidget::tellRefusal(int result, const char *otherKey, int fitting) {
  TipsDlg dialog(this);
  dialog.ShowTips(GroupRefusalText(result, otherKey, fitting), Tr("Dev.Dev manage"), true, 0);
}

// An asker set through setNameAsker takes precedence over the dialog. The takers passed in capture
// the caller's locals by reference, so an asker must not call take after it has returned. The
// callers ignore the result and go by the flag their taker sets.
bool CGroupManagerWidget::askName(QString *name, const GroupNameTaker &take) {
  return m_askName ? m_askName(name, take) : CGroupAddDialog::AskName(this, name, take);
}

void CGroupManagerWidget::slot_EditBtn() { runMenu(); }

void CGroupManagerWidget::slot_rclickTree(QTreeWidgetItem *, int) { runMenu(); }

// exec() blocks and the triggered signal arrives within it, so the chosen slot and its dialogs
// finish before the menu on the stack is destroyed.
void CGroupManagerWidget::runMenu() {
  QMenu menu;
  const struct {
    int value;
    const char *key;
  } entries[] = {{kMenuAddGroup, "Dev.Add Group"},
                 {kMenuDelGroup, "Dev.Del Group"},
                 {kMenuEditGroup, "Dev.Edit Group"}};
  // The value travels as action data, so the dispatch does not depend on the translated text.
  for (const auto &entry : entries) menu.addAction(Tr(entry.key))->setData(entry.value);
  connect(&menu, &QMenu::triggered, this, &CGroupManagerWidget::slot_Onmenutriggered);
  menu.exec(QCursor::pos());
}

void CGroupManagerWidget::slot_Onmenutriggered(QAction *action) {
  if (!action) return;
  switch (action->data().toInt()) {
    case kMenuAddGroup:
      slot_AddGroup();
      break;
    case kMenuDelGroup:
      slot_DelGroup();
      break;
    case kMenuEditGroup:
      slot_EditGroup();
      break;
    default:
      break;
  }
}

// Connected to itemPressed, so pressing the item that is already current emits again. Without an
// item or a node nothing is emitted.
void CGroupManagerWidget::slot_TreeItemChanged(QTreeWidgetItem *item, int) {
  if (const Tree_Item_Node *node = item ? TreeNodeFrom(item->data(0, kTreeNodeRole)) : nullptr)
    emit sig_selOrg(ulong(node->ID));
}

const Tree_Item_Node *CGroupManagerWidget::selectedGroup(QTreeWidgetItem **selected) {
  *selected = m_groupTree->currentItem();
  if (!*selected) {
    tips("Tip.Please select the father group!", "Prompt", false);
    return nullptr;
  }
  return TreeNodeFrom((*selected)->data(0, kTreeNodeRole));
}

void CGroupManagerWidget::slot_AddGroup() {
  QTreeWidgetItem *selected = nullptr;
  const Tree_Item_Node *parent = selectedGroup(&selected);
  if (!parent) return;
  const int parentId = parent->ID;
  GROUP_INFO group;
  bool added = false;
  // The name is checked where the group is stored; the dialog stays open
  // on a refused name.
  QString name;
  askName(&name, [&](const QString &typed) {
    // Each attempt starts from an empty group, so nothing of a refused one is carried into the
    // next.
    group = GROUP_INFO();
    group.OrgID = parentId;
    group.OrgType = kOrganisationGroup;
    int fitting = 0;
    int result = PutGroupName(&group, typed, &fitting);
    // The relay is reached only with a name that PutGroupName accepted; an unset relay counts as
    // kGroupRefused.
    if (result == kGroupChanged) result = m_relays.add ? m_relays.add(&group) : kGroupRefused;
    added = result == kGroupChanged;
    if (!added) tellRefusal(result, "Tip.Add Group error!", fitting);
    // False keeps the dialog open and is given only when the name was the reason. Any other
    // failure has been told by now and closes the dialog, with added still false.
    return !IsGroupNameRefusal(result);
  });
  if (!added) return;
  // The relay has filled in the new id by now, so the item's node can be used at once to rename
  // the group or add below it.
  selected->addChild(newGroupItem(group));
  selected->setExpanded(true);
}

void CGroupManagerWidget::slot_EditGroup() {
  QTreeWidgetItem *selected = nullptr;
  const Tree_Item_Node *node = selectedGroup(&selected);
  if (!node) return;
  const int id = node->ID;
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO group;
  QString name;
  // If the group cannot be read, the dialog starts with an empty name.
  if (dm->getGroup(id, group) == 0) name = GroupText(group);
  bool renamed = false;
  askName(&name, [&](const QString &typed) {
    // Read again: the group may have gone while the dialog ran.
    if (dm->getGroup(id, group) != 0) return true;
    int fitting = 0;
    int result = PutGroupName(&group, typed, &fitting);
    if (result == kGroupChanged) result = m_relays.edit ? m_relays.edit(group) : kGroupRefused;
    if (!IsGroupNameRefusal(result)) {
      renamed = result == kGroupChanged;
      return true;
    }
    tellRefusal(result, nullptr, fitting);
    return false;
  });
  // The item shows the name as stored (one line).
  if (renamed && dm->getGroup(id, group) == 0) selected->setText(0, GroupText(group));
}

void CGroupManagerWidget::slot_DelGroup() {
  QTreeWidgetItem *selected = m_groupTree->currentItem();
  if (!selected) {
    tips("Tip.Please select the group to delete!", "Prompt", false);
    return;
  }
  if (tips("Tip.The Operation will delete all the sub group and device,make sure you want't to "
           "delete!",
           "Prompt", true) != 1)
    return;
  const Tree_Item_Node *node = TreeNodeFrom(selected->data(0, kTreeNodeRole));
  GROUP_INFO group;
  // These checks come before the tree is touched. group is a local copy, so it and the id remain
  // usable after removeItem has freed the node.
  if (!node || !m_relays.del || CDataManager::instance()->getGroup(node->ID, group) != 0) return;
  const int id = group.ID;
  // The root has no parent item: it loses its subtree but keeps its own item, so there is still
  // something to add groups under.
  removeItem(selected, selected->parent() != nullptr);
  if (m_relays.del) m_relays.del(group);
  emit sig_selOrg(ulong(id));
}
