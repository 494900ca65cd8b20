/*
 * Collects alarms and operator entries as they arrive and shows one view of them at a time in a
 * table. Each entry is kept as an id with a serial, and its record is fetched from the context
 * again whenever the table is rebuilt, so entries that are gone drop out. A new entry gets a row
 * at once only if its view is showing; switching views or showing the dialog rebuilds the rows
 * from the lists. A worker thread trims both lists once one has grown to the threshold, so each
 * list is used under its own mutex.
 */
#include "calarmnoticewidget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarmlog.h"
#include "alarmtexts.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "clogdatabase.h"
#include "cmythread.h"

namespace {

// Both roles are set on the time cell in column 0, which is where slot_CellClicked looks for them.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kSerialRole = Qt::UserRole + 2;
constexpr int kRowHeight = 21;
const char kSkinFile[] = "OEMStyle.conf";

// The position in this array is also the button's id and the view number, so the order must match
// the view constants and kNames in BuildForm.
const char *const kViewKeys[6] = {"Alarm.DynamicDetect", "Alarm.OutAlarm", "Alarm.VideoLose",
                                  "Alarm.OtherAlarm",    "Alarm.SysInfo",  "Alarm.InfoSearch"};

QColor MarkColour(bool handled) { return handled ? QColor(Qt::black) : QColor(Qt::red); }

}  // namespace

CAlarmNoticeWidget::CAlarmNoticeWidget(QWidget *parent)
    : CTitleDialog(parent), m_trimThread(new CMyThread) {
  BuildForm();
  m_trimThread->SetCallback(&CAlarmNoticeWidget::TrimThreadEntry, this);
}

// The thread's callback works on this object's lists and mutexes, so it must have finished before
// they are destroyed.
CAlarmNoticeWidget::~CAlarmNoticeWidget() {
  m_trimThread->wait();
  delete m_trimThread;
}

void CAlarmNoticeWidget::BuildForm() {
  m_form = new QWidget(this);
  m_form->setObjectName(QStringLiteral("CAlarmNoticeWidgetForm"));
  m_contentLayout->addWidget(m_form);
  resize(660, 350);
  setWindowTitle(AlarmTr("Alarm.Show Information"));

  auto *layout = new QVBoxLayout(m_form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  topWiget = new QWidget(m_form);
  topWiget->setObjectName(QStringLiteral("topWiget"));
  topWiget->setAttribute(Qt::WA_StyledBackground);
  auto *bar = new QHBoxLayout(topWiget);
  bar->setContentsMargins(4, 2, 4, 2);
  bar->setSpacing(2);
  m_viewGroup = new QButtonGroup(this);
  m_viewGroup->setExclusive(true);
  static const char *const kNames[6] = {"m_btnDyDetect",   "m_btnOutAlarm", "m_btnvideoLose",
                                        "m_btnOtherAlarm", "m_btnSysInfo",  "m_btnSearch"};
  for (int i = 0; i < 6; ++i) {
    auto *button = new QToolButton(topWiget);
    button->setObjectName(QLatin1String(kNames[i]));
    button->setCheckable(true);
    button->setText(AlarmTr(kViewKeys[i]));
    button->setMinimumWidth(80);
    bar->addWidget(button);
    // The id given here comes back through idClicked as the view to show.
    m_viewGroup->addButton(button, i);
    m_viewButtons[i] = button;
  }
  bar->addStretch(1);
  // setChecked does not emit idClicked, so this marks the tab without filling the table.
  m_viewButtons[kMotion]->setChecked(true);
  layout->addWidget(topWiget);

  widget_2 = new QWidget(m_form);
  widget_2->setObjectName(QStringLiteral("widget_2"));
  widget_2->setAttribute(Qt::WA_StyledBackground);
  layout->addWidget(widget_2);

  m_tableAlarm = new QTableWidget(m_form);
  m_tableAlarm->setObjectName(QStringLiteral("m_tableAlarm"));
  m_tableAlarm->setColumnCount(2);
  m_tableAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tableAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tableAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tableAlarm->setAlternatingRowColors(true);
  m_tableAlarm->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_tableAlarm->verticalHeader()->hide();
  m_tableAlarm->horizontalHeader()->setStretchLastSection(true);
  m_tableAlarm->setColumnWidth(0, 150);
  m_tableAlarm->setHorizontalHeaderLabels(
      {AlarmTr("Alarm.Time"), AlarmTr("Alarm.Event Description")});
  layout->addWidget(m_tableAlarm, 1);
  widget_3 = new QWidget(m_form);
  widget_3->setObjectName(QStringLiteral("widget_3"));
  layout->addWidget(widget_3);

  CAppContext *context = CAppContext::instance();
  const QString skin = QLatin1String(kSkinFile);
  // The bar's own value is a bare declaration: it needs the bar's selector
  // before the tab buttons' rules follow it.
  topWiget->setStyleSheet(
      QStringLiteral("QWidget#topWiget{%1} %2")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/mainwidget_topWiget"), skin),
               context->skinValue(QStringLiteral("/RarizIzid/mainwidget_tabWidget"), skin)));
  // Only a non-zero OEM type takes the background from the skin file; type 0 uses the fixed grey
  // with its border lines.
  if (context->oemType() != 0) {
    widget_2->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;} QWidget#widget_2{%1}")
            .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), skin)));
  } else {
    widget_2->setStyleSheet(QStringLiteral(
        "QToolButton{border:0px;} QWidget#widget_2{background:rgb(241,242,243);"
        "border-top:1px solid rgb(210,210,210);border-bottom:1px solid rgb(210,210,210);}"));
  }
  connect(m_viewGroup, &QButtonGroup::idClicked, this, &CAlarmNoticeWidget::slot_ChangeBtnSelect);
  connect(m_tableAlarm, &QTableWidget::cellClicked, this, &CAlarmNoticeWidget::slot_CellClicked);
  BuildSearchPane();
  widget_2->hide();
}

void CAlarmNoticeWidget::showEvent(QShowEvent *event) {
  // Rebuilding on every show picks up records that were handled or retired while the dialog was
  // closed.
  RefreshTable(m_nShowType);
  CTitleDialog::showEvent(event);
  QToolButton *search = m_viewButtons[kSearch];
  const QPoint at = search->mapToGlobal(search->rect().center());
  qCInfo(lcAlarmUi, "notice dialog shown with %d rows; log search view at %d,%d",
         m_tableAlarm->rowCount(), at.x(), at.y());
}

// ---- Taking entries in -----------------------------------------------------

void CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe(long id) {
  ALARM_INFO entry{};
  uint32_t serial = 0;
  CAppContext *context = CAppContext::instance();
  // If the record can't be copied, the alarm gets no row, no log entry and no place in the list.
  if (!context->copyAlarmRecord(int(id), &entry, &serial)) return;
  // An alarm of another view gets no row now; RefreshTable finds it in the list when that view is
  // chosen.
  if (m_nShowType <= kOtherAlarms && AlarmViewOf(entry.type) == m_nShowType)
    InsertAlarmRow(entry, serial);
  CDataManager::instance()->logDatabase()->addAlarm(entry);
  qCInfo(lcAlarmUi, "notice dialog takes alarm %d: device %d channel %d type %d", int(id),
         entry.devID, entry.channel, entry.type);
  int size;
  {
    // The lock covers only the append and the size, and is released before the trim is considered,
    // because the trim thread needs the same mutex.
    QMutexLocker lock(&m_alarmList.mutex);
    // The serial is kept along with the id because ids are reused: a later lookup with both fails
    // instead of returning a newer entry's record.
    m_alarmList.items.push_back({int(id), serial});
    size = int(m_alarmList.items.size());
  }
  StartTrimIfDue(size);
}

void CAlarmNoticeWidget::slot_InsertOneSysInfo(long id, QString text) {
  ALARM_INFO entry{};
  uint32_t serial = 0;
  if (!CAppContext::instance()->copyAlarmRecord(int(id), &entry, &serial)) return;
  if (m_nShowType == kOperatorInfo)
    InsertRow(EntryClockText(entry.time), text, int(id), serial, entry.handled);
  // The text is stored with the item, unlike an alarm's, which is worked out from the record each
  // time the table is rebuilt.
  OperatorInfoItem item;
  item.entry = {int(id), serial};
  SetOperatorText(&item, text.toUtf8());
  // Other kinds of operator entry are listed here but not written to the log database.
  if (entry.type == kOperationLogType)
    CDataManager::instance()->logDatabase()->addOperation(&entry, item.text);
  int size;
  {
    QMutexLocker lock(&m_operList.mutex);
    m_operList.items.push_back(item);
    size = int(m_operList.items.size());
  }
  StartTrimIfDue(size);
}

// Only one trim runs at a time. If a list reaches the threshold during a run, a later insert that
// finds the list still that long starts the next one.
void CAlarmNoticeWidget::StartTrimIfDue(int size) {
  if (size >= kTrimThreshold && !m_trimThread->isRunning())
    m_trimThread->start(QThread::InheritPriority);
}

// Runs on the trim thread with the widget as its argument. It changes only the lists and leaves
// the table alone, since widgets belong to the GUI thread. Rows already shown therefore stay until
// the next refresh.
int CAlarmNoticeWidget::TrimThreadEntry(void *self) {
  auto *widget = static_cast<CAlarmNoticeWidget *>(self);
  CAppContext *context = CAppContext::instance();
  {
    // The two locks are taken one after the other and never together, so an insert waits only
    // while its own list is being trimmed.
    QMutexLocker lock(&widget->m_alarmList.mutex);
    TrimAlarmRefs(widget->m_alarmList.items, context);
  }
  {
    QMutexLocker lock(&widget->m_operList.mutex);
    TrimOperatorItems(widget->m_operList.items, context);
  }
  return 0;
}

bool CAlarmNoticeWidget::trimRunning() const { return m_trimThread->isRunning(); }
void CAlarmNoticeWidget::waitForTrim() { m_trimThread->wait(); }

int CAlarmNoticeWidget::alarmCount() {
  // The trim thread may be shortening the list, so even reading the size needs the lock.
  QMutexLocker lock(&m_alarmList.mutex);
  return int(m_alarmList.items.size());
}

int CAlarmNoticeWidget::operatorCount() {
  QMutexLocker lock(&m_operList.mutex);
  return int(m_operList.items.size());
}

// ---- Rows -------------------------------------------------------------------

void CAlarmNoticeWidget::InsertRow(const QString &time, const QString &text, int id,
                                   uint32_t serial, bool handled) {
  // New rows go on top. The lists are in order of arrival, so a refresh over A, B, C leaves C, B,
  // A, the same order as live inserts give.
  m_tableAlarm->insertRow(0);
  auto *timeItem = new QTableWidgetItem(time);
  timeItem->setData(kIdRole, qint64(id));
  // A signed 64-bit value holds the full range of a 32-bit serial, so even 4294967295 comes back
  // unchanged in slot_CellClicked.
  timeItem->setData(kSerialRole, qint64(serial));
  auto *textItem = new QTableWidgetItem(text);
  textItem->setToolTip(text);
  timeItem->setForeground(MarkColour(handled));
  textItem->setForeground(MarkColour(handled));
  m_tableAlarm->setItem(0, 0, timeItem);
  m_tableAlarm->setItem(0, 1, textItem);
}

void CAlarmNoticeWidget::InsertAlarmRow(const ALARM_INFO &entry, uint32_t serial) {
  InsertRow(EntryClockText(entry.time), AlarmDescription(entry), entry.id, serial, entry.handled);
}

void CAlarmNoticeWidget::slot_CellClicked(int row, int) {
  QTableWidgetItem *timeItem = m_tableAlarm->item(row, 0);
  // Rows without an id are not tied to an entry, and a click on them does nothing.
  if (!timeItem || !timeItem->data(kIdRole).isValid()) return;
  const int id = int(timeItem->data(kIdRole).toLongLong());
  const auto serial = uint32_t(timeItem->data(kSerialRole).toLongLong());
  // The id may have been retired and handed to another entry meanwhile:
  // only the entry the row was made for is marked.
  if (!CAppContext::instance()->markAlarmHandled(id, serial)) return;
  // Only this row is recoloured, which keeps the selection and scroll position that a rebuild
  // would lose.
  for (int column = 0; column < 2; ++column)
    if (QTableWidgetItem *item = m_tableAlarm->item(row, column))
      item->setForeground(MarkColour(true));
}

void CAlarmNoticeWidget::slot_ChangeBtnSelect(int view) {
  // The view is remembered because the insert slots compare new entries with it and showEvent
  // rebuilds from it.
  m_nShowType = view;
  RefreshTable(view);
}

// Clears the table and fills it again from the list behind the view. Views up to kOtherAlarms
// share the alarm list and pick their entries by type, operator entries have their own list, and
// the search view starts empty and is set up separately.
void CAlarmNoticeWidget::RefreshTable(int view) {
  m_tableAlarm->clearContents();
  m_tableAlarm->setRowCount(0);
  m_tableAlarm->setHorizontalHeaderLabels(
      {AlarmTr("Alarm.Time"), AlarmTr("Alarm.Event Description")});
  widget_2->hide();
  CAppContext *context = CAppContext::instance();
  if (view >= kMotion && view <= kOtherAlarms) {
    // The lock is held for the whole loop, so the trim thread can't remove items while they are
    // being walked.
    QMutexLocker lock(&m_alarmList.mutex);
    for (const AlarmEntryRef &ref : m_alarmList.items) {
      ALARM_INFO entry{};
      // The serial makes the copy fail if the id now belongs to another entry. Such an item is
      // skipped here but stays in the list, as removing items is left to the trim.
      if (!context->copyAlarmRecord(ref.id, &entry, nullptr, ref.serial)) continue;
      if (AlarmViewOf(entry.type) != view) continue;
      const QString text = AlarmDescription(entry);
      if (text.isEmpty()) continue;  // the device was deleted
      InsertRow(EntryClockText(entry.time), text, ref.id, ref.serial, entry.handled);
    }
  } else if (view == kOperatorInfo) {
    QMutexLocker lock(&m_operList.mutex);
    for (const OperatorInfoItem &item : m_operList.items) {
      ALARM_INFO entry{};
      // As with alarms, the stored text alone is not enough: an entry whose record is gone gets no
      // row.
      if (!context->copyAlarmRecord(item.entry.id, &entry, nullptr, item.entry.serial)) continue;
      InsertRow(EntryClockText(entry.time), QString::fromUtf8(item.text), item.entry.id,
                item.entry.serial, entry.handled);
    }
  } else if (view == kSearch) {
    PrepareSearchView();
  }
}
