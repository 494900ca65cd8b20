/*
 * Edits one monitor task through a table per window plus an overview table that holds those tables
 * in its rows. A task chosen in the list arrives at changeCurrentTask, which fills the tables;
 * each drop or removal comes back through slot_updateTempTask and is written into m_pTask at once.
 * Window n has tab n and entry n - 1 in both m_tableList and m_allRowIds, while tab 0 is the
 * overview. Tables are created as larger window counts are chosen and then kept, so m_tableList
 * can be longer than the row of tabs.
 */
#include "cmonitorplanwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cmonitorplantable.h"
#include "cmonitortasklist.h"
#include "cmydevicelistmodel.h"
#include "cmyfiltertreeview.h"
#include "cmylistitem.h"
#include "cmytableitem.h"
#include "cpicturebutton.h"
#include "plantexts.h"
#include "runningtask.h"
#include "xmlmonitorscheme.h"

namespace {
// A task with this id counts as new: its name stays editable and the editor starts it with one
// window.
constexpr int kNewTaskId = -1;
constexpr int kMinStaySeconds = 10;
const char *const kWindowCounts[] = {"1", "4", "9", "16", "32"};
}  // namespace

CMonitorPlanWidget::CMonitorPlanWidget(QWidget *parent) : QWidget(parent) {
  buildForm();
  m_addCameraBtn->hide();
  // Filled before currentTextChanged is connected, since changeWndNum needs the tab bar and the
  // tables created further down.
  for (const char *n : kWindowCounts) m_WndNumComboBox->addItem(QLatin1String(n));

  m_tabBar = new QTabBar(this);
  m_tabBar->setObjectName(QStringLiteral("m_tabBar"));
  m_tabBar->setFixedHeight(24);
  m_tabBar->setExpanding(false);
  m_tabBar->setUsesScrollButtons(true);
  m_pAllWndTable = new CMyCtrlTable(this);
  m_pAllWndTable->setAcceptDrops(false);
  m_pAllWndTable->setColumns({PlanText("Monitor.Window")});
  // Window 1 gets its table and tab by hand, so that from here on the bar holds one tab more than
  // there are windows.
  CMonitorPlanTable *first = newWindowTable(1);
  first->hide();
  m_tabbarLayout->addWidget(m_tabBar);
  m_tabbarLayout->addStretch(1);
  m_centerLayout->addWidget(m_pAllWndTable);
  m_tabBar->addTab(PlanText("Monitor.AllWindows"));
  m_tabBar->addTab(windowTitle(1));
  m_pCurWidget = m_pAllWndTable;

  setTexts();
  applySkin();
  connect(m_WndNumComboBox, &QComboBox::currentTextChanged, this,
          &CMonitorPlanWidget::changeWndNum);
  // Connected after the tabs are added: the first addTab already makes a tab current, and
  // changeCurrentWnd should not run during the set-up.
  connect(m_tabBar, &QTabBar::currentChanged, this, &CMonitorPlanWidget::changeCurrentWnd);
  connect(m_hourSpin, &QSpinBox::editingFinished, this, &CMonitorPlanWidget::onHourMinSpanEdited);
  connect(m_minSpin, &QSpinBox::editingFinished, this, &CMonitorPlanWidget::onHourMinSpanEdited);
  connect(m_OKBtn, &QToolButton::clicked, this, &CMonitorPlanWidget::on_OKBtn_clicked);
  connect(m_saveAllBtn, &QToolButton::clicked, this, &CMonitorPlanWidget::on_saveAllBtn_clicked);
  connect(m_clearBtn, &QToolButton::clicked, this, &CMonitorPlanWidget::on_clearBtn_clicked);
  m_treeView->setModel(CMyDeviceListModel::instance());
  m_treeView->setIndentation(12);  // the column is narrow
  m_treeView->expandAll();
  setEditorEnabled(false);
}

void CMonitorPlanWidget::setEditorEnabled(bool enabled) {
  setEnabled(enabled);
  // Picture buttons keep the picture of the state they were last drawn in.
  for (CPictureButton *b : {m_saveAllBtn, m_OKBtn, m_clearBtn}) b->setBtnEnabled(enabled);
}

CMonitorPlanWidget::~CMonitorPlanWidget() = default;

QString CMonitorPlanWidget::windowTitle(int number) const {
  return QStringLiteral("%1 %2").arg(PlanText("Monitor.Window")).arg(number);
}

// Must be called with number equal to m_tableList.size() + 1: the table and its overview row id
// are appended, and both lists are later indexed by number - 1.
CMonitorPlanTable *CMonitorPlanWidget::newWindowTable(int number) {
  auto *table = new CMonitorPlanTable(this);
  table->setColumns({PlanText("ID"), PlanText("Device Name"), PlanText("Channel No."),
                     PlanText("Stayed Time"), PlanText("Stream Type")});
  connect(table, &CMonitorPlanTable::sig_show, this, &CMonitorPlanWidget::slot_tableWndShow);
  connect(table, &CMonitorPlanTable::sig_itemChanged, this,
          &CMonitorPlanWidget::slot_updateTempTask);
  auto *row = new CMyTableItem(table, m_pAllWndTable);
  row->setDeleteBtnVisible(false);
  m_allRowIds.append(m_pAllWndTable->addItem(row));
  row->setLabels({windowTitle(number)});
  table->m_nWndNo = number;
  // A table created while the task runs has to start out locked like the others.
  table->m_bEditable = m_bEditable;
  m_tableList.append(table);
  return table;
}

void CMonitorPlanWidget::buildForm() {
  setObjectName(QStringLiteral("CMonitorPlanWidget"));
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *editor = new QWidget(this);
  auto *editorLayout = new QVBoxLayout(editor);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  editorLayout->setSpacing(0);

  m_top = new QWidget(editor);
  m_top->setObjectName(QStringLiteral("top"));
  m_top->setMinimumHeight(45);
  auto *topLayout = new QGridLayout(m_top);
  topLayout->setContentsMargins(8, 4, 8, 4);
  topLayout->setHorizontalSpacing(6);
  m_lbPlanName = new QLabel(m_top);
  m_lbPlanName->setObjectName(QStringLiteral("m_lbPlanName"));
  m_TaskNameEdit = new QLineEdit(m_top);
  m_TaskNameEdit->setObjectName(QStringLiteral("TaskNameEdit"));
  m_TaskNameEdit->setFixedWidth(150);
  m_lbWndNum = new QLabel(m_top);
  m_lbWndNum->setObjectName(QStringLiteral("m_lbWndNum"));
  m_WndNumComboBox = new QComboBox(m_top);
  m_WndNumComboBox->setObjectName(QStringLiteral("WndNumComboBox"));
  m_WndNumComboBox->setMaximumWidth(50);
  m_lbStreamType = new QLabel(m_top);
  m_lbStreamType->setObjectName(QStringLiteral("m_lbStreamType"));
  m_StreamTypeComboBox = new QComboBox(m_top);
  m_StreamTypeComboBox->setObjectName(QStringLiteral("StreamTypeComboBox"));
  m_StreamTypeComboBox->setMaximumWidth(80);
  m_lbStayTime = new QLabel(m_top);
  m_lbStayTime->setObjectName(QStringLiteral("m_lbStayTime"));
  // Each box starts at its lower limit, so the initial stay time is 0 h 0 min 10 s.
  auto spin = [this](const char *name, int low, int high) {
    auto *s = new QSpinBox(m_top);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    s->setValue(low);
    s->setMaximumWidth(40);
    return s;
  };
  m_hourSpin = spin("hourSpin", 0, 23);
  m_minSpin = spin("minSpin", 0, 59);
  m_secSpin = spin("secSpin", kMinStaySeconds, 59);
  m_lbHour = new QLabel(m_top);
  m_lbMinute = new QLabel(m_top);
  m_lbSecond = new QLabel(m_top);
  topLayout->addWidget(m_lbPlanName, 0, 0);
  topLayout->addWidget(m_TaskNameEdit, 0, 1, 1, 3);
  topLayout->addWidget(m_lbWndNum, 0, 4);
  topLayout->addWidget(m_WndNumComboBox, 0, 5);
  topLayout->addWidget(m_lbStreamType, 0, 6);
  topLayout->addWidget(m_StreamTypeComboBox, 0, 7);
  topLayout->addWidget(m_lbStayTime, 1, 0);
  auto *stay = new QHBoxLayout;
  for (QWidget *w : {static_cast<QWidget *>(m_hourSpin), static_cast<QWidget *>(m_lbHour),
                     static_cast<QWidget *>(m_minSpin), static_cast<QWidget *>(m_lbMinute),
                     static_cast<QWidget *>(m_secSpin), static_cast<QWidget *>(m_lbSecond)})
    stay->addWidget(w);
  stay->addStretch(1);
  topLayout->addLayout(stay, 1, 1, 1, 7);
  topLayout->setColumnStretch(8, 1);

  auto *strip = new QWidget(editor);
  strip->setObjectName(QStringLiteral("widget"));
  m_tabbarLayout = new QHBoxLayout(strip);
  m_tabbarLayout->setContentsMargins(4, 4, 4, 0);
  m_center = new QWidget(editor);
  m_center->setObjectName(QStringLiteral("m_center"));
  m_centerLayout = new QVBoxLayout(m_center);
  m_centerLayout->setContentsMargins(4, 0, 4, 4);

  m_bottom = new QWidget(editor);
  m_bottom->setObjectName(QStringLiteral("bottom"));
  m_bottom->setMinimumHeight(35);
  auto *bottomLayout = new QHBoxLayout(m_bottom);
  bottomLayout->setContentsMargins(6, 4, 6, 4);
  bottomLayout->addStretch(1);
  auto button = [this, bottomLayout](const char *name) {
    auto *b = new CPictureButton(m_bottom);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(100, 24);
    bottomLayout->addWidget(b);
    return b;
  };
  m_saveAllBtn = button("saveAllBtn");
  m_OKBtn = button("OKBtn");
  m_clearBtn = button("clearBtn");

  editorLayout->addWidget(m_top);
  editorLayout->addWidget(strip);
  editorLayout->addWidget(m_center, 1);
  editorLayout->addWidget(m_bottom);

  m_right = new QWidget(this);
  m_right->setObjectName(QStringLiteral("right"));
  m_right->setMaximumWidth(180);
  auto *rightLayout = new QVBoxLayout(m_right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  m_treeView = new CMyFilterTreeView(m_right);
  m_treeView->setObjectName(QStringLiteral("treeView"));
  m_treeView->setFixedWidth(180);
  m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_treeView->setDragEnabled(true);
  m_treeView->setDragDropMode(QAbstractItemView::DragOnly);
  m_treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_treeView->header()->setStretchLastSection(false);
  m_addCameraBtn = new QToolButton(m_right);
  m_addCameraBtn->setObjectName(QStringLiteral("addCameraBtn"));
  rightLayout->addWidget(m_treeView);
  rightLayout->addWidget(m_addCameraBtn);

  if (CAppContext::instance()->m_leftRight != 0) {
    outer->addWidget(m_right);
    outer->addWidget(editor, 1);
  } else {
    outer->addWidget(editor, 1);
    outer->addWidget(m_right);
  }
}

void CMonitorPlanWidget::setTexts() {
  m_lbPlanName->setText(PlanText("Monitor.TaskName:"));
  m_lbWndNum->setText(PlanText("Monitor.WindowsCount:"));
  m_lbStreamType->setText(PlanText("Monitor.StreamType:"));
  m_lbStayTime->setText(PlanText("Monitor.StayTime:"));
  m_lbHour->setText(PlanText("Monitor.Hour"));
  m_lbMinute->setText(PlanText("Monitor.Minute"));
  m_lbSecond->setText(PlanText("Monitor.Second"));
  m_addCameraBtn->setText(PlanText("Monitor.AddCameras"));
  m_saveAllBtn->setText(PlanText("Monitor.SaveAll"));
  m_OKBtn->setText(PlanText("Monitor.SaveCurrent"));
  m_clearBtn->setText(PlanText("Monitor.Clear"));
  // The order matters: streamType() is the index plus 1, so the first entry gives 1 and the second
  // 2.
  m_StreamTypeComboBox->addItems({PlanText("Monitor.MainStram"), PlanText("Monitor.SubStram")});
}

void CMonitorPlanWidget::applySkin() {
  const CAppContext *ctx = CAppContext::instance();
  const QString oem = QStringLiteral("OEMStyle.conf");
  m_right->setStyleSheet(QStringLiteral("QWidget#right{%1}")
                             .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), oem)));
  m_bottom->setStyleSheet(
      QStringLiteral("QWidget#bottom{%1}")
          .arg(ctx->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"), oem)));
  m_top->setStyleSheet(QStringLiteral("QWidget#top{%1}")
                           .arg(ctx->skinValue(QStringLiteral("/RarizIzid/TITLE_BKGround"), oem)));
  for (QWidget *w : {m_right, m_bottom, m_top}) w->setAttribute(Qt::WA_StyledBackground);
  for (CPictureButton *b : {m_saveAllBtn, m_OKBtn, m_clearBtn})
    ctx->setButtonSkin(b, QStringLiteral("MainWig_Operate_Btn"), QStringLiteral("PicSetting.Conf"));
}

// The whole stay time in seconds, as the table column holds it: 1 h 2 min 15 s gives 3600 + 120 +
// 15, the text "3735".
QString CMonitorPlanWidget::stayTimeText() const {
  return QString::number(m_hourSpin->value() * 3600 + m_minSpin->value() * 60 + m_secSpin->value());
}

int CMonitorPlanWidget::streamType() const { return m_StreamTypeComboBox->currentIndex() + 1; }

// Fits tabs and overview rows to the count, then reloads the tables in use. From 1 to 4 windows,
// tables and tabs 2 to 4 are added; back at 1, tabs 4, 3 and 2 go and their rows are hidden, but
// the tables stay for the next increase. Only m_nWndCount changes here; the task's own count
// follows in slot_updateTempTask.
void CMonitorPlanWidget::changeWndNum(const QString &text) {
  bool ok = false;
  const int count = text.toInt(&ok);
  if (!ok) return;
  m_nWndCount = count;
  if (m_tabBar->count() - 1 < count) {
    for (int n = m_tableList.size() + 1; n <= count; ++n) newWindowTable(n);
    for (int n = m_tabBar->count(); n <= count; ++n) {
      m_tabBar->addTab(windowTitle(n));
      m_pAllWndTable->setItemVisible(m_allRowIds.at(n - 1), true);
    }
  } else {
    // Removed from the end, so the remaining tabs keep their numbers. If the current tab goes, the
    // bar picks another and changeCurrentWnd follows.
    while (m_tabBar->count() > count + 1) {
      const int last = m_tabBar->count() - 1;
      m_tabBar->removeTab(last);
      m_pAllWndTable->setItemVisible(m_allRowIds.at(last - 1), false);
    }
  }
  // Drops and removals are already in the task, so reloading loses none of them; a window for
  // which the task returns null comes out empty.
  for (int i = 0; i < m_nWndCount && i < m_tableList.size(); ++i)
    m_tableList.at(i)->refresh(m_pTask);
}

// Tab 0, and -1 from an empty bar, stand for the overview; tab i stands for table i - 1. An index
// beyond the tables gives null and leaves the view as it is.
void CMonitorPlanWidget::changeCurrentWnd(int index) {
  QWidget *next = index <= 0 ? static_cast<QWidget *>(m_pAllWndTable)
                             : static_cast<QWidget *>(m_tableList.value(index - 1, nullptr));
  if (!next) return;
  if (m_pCurWidget && m_pCurWidget != next) {
    m_pCurWidget->hide();
    m_centerLayout->removeWidget(m_pCurWidget);
  }
  // A window table shown alone is taken out of its row; the row takes it
  // back when the all-windows table shows again.
  m_pCurWidget = next;
  m_centerLayout->addWidget(next);
  next->show();
  // changeCurrentTask calls this without a tab click, so the bar is set to match; its signal is
  // blocked because currentChanged would lead straight back here.
  const QSignalBlocker quiet(m_tabBar);
  m_tabBar->setCurrentIndex(qMax(0, index));
}

void CMonitorPlanWidget::newTaskCreated() { m_bNewTask = true; }

// Each table checks its own m_bEditable on a drop or removal, so a change of the lock has to reach
// them all, hidden ones included.
void CMonitorPlanWidget::RefreshAllPlanTable() {
  for (CMonitorPlanTable *table : qAsConst(m_tableList)) table->m_bEditable = m_bEditable;
}

// Loads the task of the chosen row into the editor. Without a row the tables are emptied and the
// editor is switched off; that step comes last because setTask switches it on.
void CMonitorPlanWidget::changeCurrentTask(CMyListItem *row) {
  if (!row) {
    setTask(true, nullptr);
    on_clearBtn_clicked();
    setEditorEnabled(false);
    return;
  }
  XMLTask *task = CMonitorTaskList::taskOf(row);
  if (!task) return;
  const bool editable = !IsRunningTask(task);
  if (editable != m_bEditable) {
    m_bEditable = editable;
    RefreshAllPlanTable();
  }
  setTask(task->GetId() == kNewTaskId, task);
  // Hidden tables too: a later write-back takes every window that has a tab.
  for (CMonitorPlanTable *table : qAsConst(m_tableList)) table->refresh(m_pTask);
  changeCurrentWnd(0);
  m_pAllWndTable->setItemsState(false);
}

// m_pTask is set before the combo box is touched: a changed index runs changeWndNum at once, and
// that reloads the tables from m_pTask, which must already be the new task.
void CMonitorPlanWidget::setTask(bool isNew, XMLTask *task) {
  setEditorEnabled(true);
  m_pTask = task;
  m_bNewTask = isNew;
  if (isNew || !task) {
    m_nWndCount = 1;
    m_TaskNameEdit->setText(PlanText("New MonitorTask"));
    m_TaskNameEdit->setEnabled(true);
    // Setting an unchanged index emits no signal, so changeWndNum is called directly to bring tabs
    // and tables up to date either way.
    if (m_WndNumComboBox->currentIndex() == 0)
      changeWndNum(m_WndNumComboBox->currentText());
    else
      m_WndNumComboBox->setCurrentIndex(0);
    return;
  }
  m_nWndCount = task->GetWindowCount();
  m_TaskNameEdit->setText(QString::fromUtf8(task->GetName()));
  m_TaskNameEdit->setEnabled(false);
  const int index = m_WndNumComboBox->findText(QString::number(task->GetWindowCount()));
  if (index >= 0 && index != m_WndNumComboBox->currentIndex())
    m_WndNumComboBox->setCurrentIndex(index);
  else if (index >= 0)
    changeWndNum(m_WndNumComboBox->currentText());
}

// Keeps the total from falling below 10 seconds: 1 min 0 s is allowed, while with hours and
// minutes at 0 the seconds go no lower than 10.
void CMonitorPlanWidget::onHourMinSpanEdited() {
  if (m_hourSpin->value() > 0 || m_minSpin->value() > 0) {
    m_secSpin->setMinimum(0);
  } else {
    m_secSpin->setMinimum(kMinStaySeconds);  // raises a lower value with it
  }
}

// The table emits sig_show before its base show handler runs, so it is filled by the time it
// appears.
void CMonitorPlanWidget::slot_tableWndShow(CMonitorPlanTable *table) {
  if (table) table->refresh(m_pTask);
}

// Runs after each dropped channel and each removal, and rewrites the windows that have a tab, not
// just the changed one. Without a task the tables change but nothing is stored.
void CMonitorPlanWidget::slot_updateTempTask() {
  if (!m_pTask) return;
  // The count goes first, since the combo box changes only m_nWndCount and the last window is
  // looked up by that count.
  m_pTask->SetWindowCount(m_nWndCount);
  if (XMLWindow *last = m_pTask->GetWindow(m_nWndCount - 1)) {
    last->ClearChannels();
    writeTablesToTask();
  }
}

// Copies the tables into the task, window by window. The caller must have made sure that m_pTask
// is set.
void CMonitorPlanWidget::writeTablesToTask() {
  if (!m_pAllWndTable) {
    qDebug("task table list error!");
    return;
  }
  CDataManager *dm = CDataManager::instance();
  // With n windows the bar has n + 1 tabs, so the last index is count() - 2: 5 tabs give windows 0
  // to 3. Kept tables beyond the tabs are passed over.
  for (int i = 0; i <= m_tabBar->count() - 2 && i < m_tableList.size(); ++i) {
    XMLWindow *window = m_pTask->GetWindow(i);
    if (!window) continue;  // the copy does not hold it: left alone
    window->ClearChannels();
    for (CMyTableItem *row : m_tableList.at(i)->items()) {
      const QStringList t = row->texts();
      // The positions are the columns set in newWindowTable: 0 the device ID, 2 the channel, 3 the
      // stay time, 4 the stream type. A row with fewer texts is skipped.
      if (t.size() < 5) continue;
      DEVICE_INFO *device = dm->getDevice(t.at(0).toInt());
      if (!device) continue;
      // The table counts channels from 1 and the task from 0, so "3" is stored as 2. The stream
      // type is passed before the stay time, the reverse of the columns.
      window->AddChannel(device->ID, t.at(2).toInt() - 1, t.at(4).toInt(), t.at(3).toInt(), 0);
      ReleaseDevice(device);
    }
  }
}

// Works on what is in view: the overview empties all windows in use, a single window's tab only
// that window.
void CMonitorPlanWidget::on_clearBtn_clicked() {
  if (m_pCurWidget == m_pAllWndTable) {
    for (int i = 0; i < m_nWndCount && i < m_tableList.size(); ++i) {
      m_tableList.at(i)->clear();
      // The task's window is emptied along with the table; otherwise the next refresh would bring
      // the channels back.
      if (m_pTask)
        if (XMLWindow *w = m_pTask->GetWindow(i)) w->ClearChannels();
    }
    return;
  }
  auto *table = qobject_cast<CMonitorPlanTable *>(m_pCurWidget);
  if (!table) return;
  table->clear();
  if (m_pTask)
    if (XMLWindow *w = m_pTask->GetWindow(table->m_nWndNo - 1)) w->ClearChannels();
}
