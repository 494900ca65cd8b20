#pragma once
// The business tab: an accordion of up to five entries, each shown only
// when the user holds its right, and the entry's page in the right-hand
// area. Pages are created the first time their entry is chosen and then
// kept. The storage plan and the monitor plan are built here; the TV wall,
// the e-map editor and the alarm linkage come from hosts that the main
// window installs (an entry without a host is not shown). GUI thread only.
#include <QMap>
#include <QWidget>
#include <functional>

class CMonitorPlanWidget;
class CMonitorTaskList;
class CMyToolBox;
class CStorePlanPage;
class QHBoxLayout;
class QVBoxLayout;

// The pages another folder builds for an entry of the business page.
struct CBusEntryHost {
  // The panel under the entry's title (may be null: an empty panel is used).
  std::function<QWidget *(QWidget *parent)> panel;
  // The right-hand page, created on the entry's first use.
  std::function<QWidget *(QWidget *parent)> page;
  // Connections between the business page, the entry's panel and its page;
  // run once, when the page has been created.
  std::function<void(QWidget *busPage, QWidget *panel, QWidget *page)> wire;
  // Run before the entry is left (also when it is chosen again), with its page.
  std::function<void(QWidget *page)> leaving;
};

class CBusManagePage : public QWidget {
  Q_OBJECT
 public:
  enum EntryKind { kStorage = 0, kTourPlan, kTVWall, kEMap, kAlarmLink, kEntryKinds };

  explicit CBusManagePage(QWidget *parent = nullptr);

  // Hosts for the TV-wall, e-map and alarm-link entries; set before the
  // page is built.
  static void setEntryHost(int kind, const CBusEntryHost &host);
  static void clearEntryHosts();

  CMyToolBox *toolBox() const { return m_toolBox; }
  QWidget *currentPage() const { return m_curPage; }
  // The entry kind at a tool-box position, -1 when none.
  int entryKind(int position) const { return m_entries.value(position, -1); }
  QWidget *entryPage(int kind) const { return m_pages[kind]; }
  QWidget *entryPanel(int kind) const { return m_panels[kind]; }
  CMonitorTaskList *taskList() const { return m_taskList; }
  CMonitorPlanWidget *planWidget() const { return m_planWidget; }
  CStorePlanPage *storePlanPage() const { return m_storePlanPage; }

 signals:
  void sig_RefreshAlarmSourceList();
  // Relays between the storage plan page and the main window.
  void sig_SendBackUpProgressInfo(int action);
  void sig_UpdateDevice(long device);

 public slots:
  void switchPage(int position);
  void onSwitchPre(QWidget *panel);
  void slot_showBusImage();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  QWidget *createPage(int kind);
  // Traces where the entries' titles are (zorv.ui.plans debug), for the
  // real-window checks.
  void traceEntries();
  // The TV-wall page, created hidden when the alarm link needs it first.
  QWidget *tvWallPage();
  void takeCurrentPage();

  QWidget *m_options = nullptr;
  QWidget *m_widget = nullptr;
  QHBoxLayout *m_pageLayout = nullptr;
  QVBoxLayout *m_optionLayout = nullptr;
  QHBoxLayout *m_rightLayout = nullptr;
  CMyToolBox *m_toolBox = nullptr;
  CMonitorTaskList *m_taskList = nullptr;
  CMonitorPlanWidget *m_planWidget = nullptr;
  CStorePlanPage *m_storePlanPage = nullptr;
  QWidget *m_panels[kEntryKinds] = {};
  QWidget *m_pages[kEntryKinds] = {};
  QWidget *m_curPage = nullptr;
  QMap<int, int> m_entries;  // tool-box position -> entry kind
  bool m_tracePending = false;
};
