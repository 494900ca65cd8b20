#pragma once
// The organisation-group editor of the device page: the tree of
// organisation groups under the root group (video groups are left out),
// and a menu to add, rename and delete groups. Every change goes through
// the relays the page hands in (the main window's AddGroup, EditGroup and
// DelGroup), which update the data manager and tell the other pages.
#include <QWidget>
#include <functional>

#include "deviceinfo.h"
#include "groupnames.h"
#include "tree_item_node.h"

class CPictureButton;
class QAction;
class QMyTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QHBoxLayout;

// The main window's group relays; an unset relay refuses (non-zero).
struct CGroupRelays {
  std::function<int(GROUP_INFO *group)> add;  // fills in the new id
  std::function<int(GROUP_INFO group)> edit;
  std::function<int(GROUP_INFO group)> del;
};

class CGroupManagerWidget : public QWidget {
  Q_OBJECT
 public:
  // Menu values.
  enum { kMenuDelGroup = 319, kMenuAddGroup = 320, kMenuEditGroup = 321 };

  explicit CGroupManagerWidget(QWidget *parent = nullptr);
  ~CGroupManagerWidget() override;

  void setRelays(const CGroupRelays &relays) { m_relays = relays; }
  // Asks the operator for a name until one is taken: true and the name
  // when accepted. The group dialog by default (tests set their own).
  using NameAsker = GroupNameAsker;
  void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }

  QMyTreeWidget *groupTree() const { return m_groupTree; }
  // Text dump of the tree (see DumpLine).
  QString dump() const;

 signals:
  void sig_selOrg(ulong group);

 public slots:
  void slot_AddGroup();
  void slot_DelGroup();
  void slot_EditGroup();
  void slot_EditBtn();
  void slot_rclickTree(QTreeWidgetItem *item, int column);
  void slot_Onmenutriggered(QAction *action);
  void slot_TreeItemChanged(QTreeWidgetItem *item, int column);

 private:
  void buildTree();
  void addChildren(QTreeWidgetItem *parentItem, const GROUP_INFO &group, QSet<int> &placed);
  QTreeWidgetItem *newGroupItem(const GROUP_INFO &group);
  void removeItem(QTreeWidgetItem *item, bool withItself);
  void runMenu();
  bool askName(QString *name, const GroupNameTaker &take);
  // The selected group's node: null (and the operator told) without a
  // selection.
  const Tree_Item_Node *selectedGroup(QTreeWidgetItem **selected);
  int tips(const char *textKey, const char *titleKey, bool withCancel);
  // Tells a group change refused by `result` (GroupRefusalText).
  void tellRefusal(int result, const char *otherKey, int fitting = 0);

  QVBoxLayout *verticalLayout_2 = nullptr;
  QWidget *m_backWidget = nullptr;
  QVBoxLayout *verticalLayout = nullptr;
  QMyTreeWidget *m_groupTree = nullptr;
  QHBoxLayout *horizontalLayout = nullptr;
  CPictureButton *m_btnAdd = nullptr;
  CGroupRelays m_relays;
  NameAsker m_askName;
};
