#pragma once
// The editor of the monitor (tour) task current in the task list: its
// name, window count and, per window, the channels it shows in turn, each
// with a stay time and stream type. Channels are dragged from the device
// tree into the window tables; every change goes into the row's working
// copy at once, and a save stores that copy into the user's scheme. The
// task that runs as a tour cannot be changed or saved. GUI thread only.
#include <QList>
#include <QWidget>

class CMonitorPlanTable;
class CMyCtrlTable;
class CMyFilterTreeView;
class CMyListItem;
class CPictureButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class XMLTask;

class CMonitorPlanWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CMonitorPlanWidget(QWidget *parent = nullptr);
  ~CMonitorPlanWidget() override;

  // The stay time set in the spin boxes, in seconds, as decimal text.
  QString stayTimeText() const;
  // 1 main stream, 2 sub stream.
  int streamType() const;
  [[nodiscard]] bool saveCurrentTask();
  void setTask(bool isNew, XMLTask *task);
  // Writes every window table back into the working copy.
  void writeTablesToTask();

  XMLTask *task() const { return m_pTask; }
  int windowCount() const { return m_nWndCount; }
  bool isEditable() const { return m_bEditable; }
  QTabBar *tabBar() const { return m_tabBar; }
  const QList<CMonitorPlanTable *> &tables() const { return m_tableList; }
  CMyCtrlTable *allWindowsTable() const { return m_pAllWndTable; }
  CMyFilterTreeView *deviceTree() const { return m_treeView; }

 signals:
  void taskNameChanged(const QString &name);
  void saveAll();

 public slots:
  void changeWndNum(const QString &text);
  void changeCurrentWnd(int index);
  void newTaskCreated();
  void changeCurrentTask(CMyListItem *row);
  void onHourMinSpanEdited();
  void on_OKBtn_clicked();
  void on_saveAllBtn_clicked();
  void on_clearBtn_clicked();
  void slot_tableWndShow(CMonitorPlanTable *table);
  void slot_updateTempTask();
  void RefreshAllPlanTable();

 private:
  void buildForm();
  void applySkin();
  void setEditorEnabled(bool enabled);
  void setTexts();
  CMonitorPlanTable *newWindowTable(int number);
  QString windowTitle(int number) const;

  QWidget *m_top = nullptr;
  QWidget *m_right = nullptr;
  QWidget *m_bottom = nullptr;
  QWidget *m_center = nullptr;
  QLabel *m_lbPlanName = nullptr;
  QLineEdit *m_TaskNameEdit = nullptr;
  QLabel *m_lbWndNum = nullptr;
  QComboBox *m_WndNumComboBox = nullptr;
  QLabel *m_lbStreamType = nullptr;
  QComboBox *m_StreamTypeComboBox = nullptr;
  QLabel *m_lbStayTime = nullptr;
  QSpinBox *m_hourSpin = nullptr;
  QSpinBox *m_minSpin = nullptr;
  QSpinBox *m_secSpin = nullptr;
  QLabel *m_lbHour = nullptr;
  QLabel *m_lbMinute = nullptr;
  QLabel *m_lbSecond = nullptr;
  QHBoxLayout *m_tabbarLayout = nullptr;
  QVBoxLayout *m_centerLayout = nullptr;
  CMyFilterTreeView *m_treeView = nullptr;
  QToolButton *m_addCameraBtn = nullptr;
  CPictureButton *m_saveAllBtn = nullptr;
  CPictureButton *m_OKBtn = nullptr;
  CPictureButton *m_clearBtn = nullptr;

  QTabBar *m_tabBar = nullptr;
  QWidget *m_pCurWidget = nullptr;
  CMyCtrlTable *m_pAllWndTable = nullptr;
  QList<CMonitorPlanTable *> m_tableList;
  QList<int> m_allRowIds;  // row of window i in the all-windows table
  XMLTask *m_pTask = nullptr;
  bool m_bNewTask = false;
  int m_nWndCount = 1;
  bool m_bEditable = true;
};
