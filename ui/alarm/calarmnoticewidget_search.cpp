// The notice dialog's search pane: alarms of one type on one device (and
// channel) or operator-info entries, in a time range, from the log tables
// of the logged-in user or, for the administrator, of any user.
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "alarmlog.h"
#include "alarmtexts.h"
#include "calarmnoticewidget.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "clogdatabase.h"
#include "cpicturebutton.h"
#include "devicetitle.h"
#include "monthtitle.h"
#include "tipsdlg.h"

namespace {
// The administrator's entry, which stands first in the user choice and is therefore left out when
// the user list is appended.
const char kAdmin[] = "admin";

// A search that failed is told as failed, never as "nothing found": with
// the log's file and the cause, so that a damaged or unreadable log is
// found where it is.
void TipSearchFailed(QWidget *parent, const QString &cause) {
  // The log's file is named by the database itself, so the tip shows the file that the failed
  // query ran on.
  const QString file = CDataManager::instance()->logDatabase()->fileName();
  TipsDlg tips(parent);
  tips.ShowTips(QStringList{AlarmTr("Tip.Query Failed"), file, cause}.join(QLatin1Char('\n')),
                AlarmTr("System.Prompt"), true, 0);
}
}  // namespace

// Builds the controls, fills them, and connects the signals last. The order matters: filling the
// type box changes its current index, and a connection made earlier would run slot_cmgTypeChange
// on a half-built pane. The channel box stays empty here; PrepareSearchView fills it when the
// search view is shown.
void CAlarmNoticeWidget::BuildSearchPane() {
  auto *grid = new QGridLayout(widget_2);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  m_radioAlarm = new QRadioButton(AlarmTr("Alarm.AlarmInfo"), widget_2);
  m_radioAlarm->setObjectName(QStringLiteral("m_radioAlarm"));
  m_radioOperate = new QRadioButton(AlarmTr("Alarm.SysInfo"), widget_2);
  m_radioOperate->setObjectName(QStringLiteral("m_radioOperate"));
  m_radioGroup = new QButtonGroup(this);
  // The button ids are the kinds that slot_btnSearchInfo receives and keeps in m_nSearchType: 0
  // searches alarms, 1 operator info.
  m_radioGroup->addButton(m_radioAlarm, 0);
  m_radioGroup->addButton(m_radioOperate, 1);
  // Checking a button from code does not emit idClicked, so this choice has to agree with the
  // initial m_nSearchType of 0.
  m_radioAlarm->setChecked(true);
  m_btSearch = new CPictureButton(widget_2);
  m_btSearch->setObjectName(QStringLiteral("m_btSearch"));
  m_btSearch->setText(AlarmTr("Alarm.Search"));
  CAppContext::instance()->setButtonSkin(m_btSearch, QStringLiteral("UIInside_Operate_Chk"),
                                         QStringLiteral("PicSetting.Conf"));
  grid->addWidget(m_radioAlarm, 0, 0);
  grid->addWidget(m_radioOperate, 0, 1, 1, 2);
  grid->addWidget(m_btSearch, 0, 5);

  auto label = [this](const char *name, const char *key) {
    auto *l = new QLabel(AlarmTr(key), widget_2);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  auto combo = [this](const char *name) {
    auto *c = new QComboBox(widget_2);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(70);
    return c;
  };
  m_lbUser = label("m_lbUser", "Alarm.User");
  m_cmbUser = combo("m_cmbUser");
  m_lbAlarmType = label("m_lbAlarmType", "Alarm.AlarmType");
  m_cmbAlarmType = combo("m_cmbAlarmType");
  m_lbDevice = label("m_lbDevice", "Alarm.Device");
  m_cmbDevice = combo("m_cmbDevice");
  m_lbChannel = label("m_lbChannel", "Alarm.ChannelNo");
  m_cmbChannel = combo("m_cmbChannel");
  grid->addWidget(m_lbUser, 1, 0);
  grid->addWidget(m_cmbUser, 1, 1);
  grid->addWidget(m_lbAlarmType, 1, 2);
  grid->addWidget(m_cmbAlarmType, 1, 3);
  grid->addWidget(m_lbDevice, 1, 4);
  grid->addWidget(m_cmbDevice, 1, 5);
  grid->addWidget(m_lbChannel, 1, 6);
  grid->addWidget(m_cmbChannel, 1, 7);
  m_lbStartTime = label("m_lbStartTime", "Alarm.StartTime");
  m_lbEndTime = label("m_lbEndTime", "Alarm.EndTime");
  const QDate today = QDate::currentDate();
  // The range starts out as the whole of today, from 00:00:00 to 23:59:59.
  m_timeBeg = new QDateTimeEdit(QDateTime(today, QTime(0, 0, 0)), widget_2);
  m_timeBeg->setObjectName(QStringLiteral("m_timeBeg"));
  m_timeEnd = new QDateTimeEdit(QDateTime(today, QTime(23, 59, 59)), widget_2);
  m_timeEnd->setObjectName(QStringLiteral("m_timeEnd"));
  for (QDateTimeEdit *edit : {m_timeBeg, m_timeEnd}) {
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edit->setCalendarPopup(true);
    ShowMonthNameAlone(edit->calendarWidget());
  }
  grid->addWidget(m_lbStartTime, 2, 0);
  grid->addWidget(m_timeBeg, 2, 1, 1, 3);
  grid->addWidget(m_lbEndTime, 2, 4);
  grid->addWidget(m_timeEnd, 2, 5, 1, 3);

  // The type number travels as item data and the searches read it from there, so the texts can be
  // translated freely.
  for (int type = 0; type <= 7; ++type) m_cmbAlarmType->addItem(AlarmTypeText(type), type);
  m_cmbAlarmType->setCurrentIndex(0);
  CDataManager *dm = CDataManager::instance();
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    m_cmbDevice->addItem(DeviceTitle(device), device->ID);
    // A record handed out by the data manager has to be given back; its title and ID are read
    // before that.
    ReleaseDevice(device);
  }
  // Needs m_lbUser and m_cmbUser, so it cannot move above their creation.
  RefreshUserList();

  connect(m_radioGroup, &QButtonGroup::idClicked, this, &CAlarmNoticeWidget::slot_btnSearchInfo);
  connect(m_btSearch, &QToolButton::clicked, this, &CAlarmNoticeWidget::slot_btnSearchClicked);
  // The activated signal comes only from a choice by the user. Code that changes the current
  // device has to call slot_cmbDevChange itself, as slot_UpDateDevice does.
  connect(m_cmbDevice, QOverload<int>::of(&QComboBox::activated), this,
          &CAlarmNoticeWidget::slot_cmbDevChange);
  connect(m_cmbAlarmType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CAlarmNoticeWidget::slot_cmgTypeChange);
}

void CAlarmNoticeWidget::Tip(const char *key) { AlarmTip(this, key); }

// The box is emptied first, so repeated calls do not double the names. When the user folder is
// missing or the user is no administrator it stays empty, and SearchTimes then hands an empty
// owner to the queries.
void CAlarmNoticeWidget::RefreshUserList() {
  m_cmbUser->clear();
  CDataManager *dm = CDataManager::instance();
  if (!QDir(dm->programDir() + QStringLiteral("/../User")).exists()) {
    Tip("Tip.Can't find the user!");
    return;
  }
  // Reading other users' logs is the administrator's; the name's case
  // does not make an administrator ("Admin" is another user).
  if (!dm->isAdministrator()) {
    m_lbUser->hide();
    m_cmbUser->hide();
    return;
  }
  m_lbUser->show();
  m_cmbUser->show();
  m_cmbUser->addItem(QLatin1String(kAdmin));
  UserListItem user;
  XMLUserList &users = dm->userList();
  // First and Next return 0 while they deliver a user; any other value ends the walk.
  for (int more = users.First(&user); more == 0; more = users.Next(&user, false)) {
    const QString name = QString::fromUtf8(user.UserName);
    if (name.compare(QLatin1String(kAdmin), Qt::CaseInsensitive) != 0) m_cmbUser->addItem(name);
  }
}

// ---- Views and combos --------------------------------------------------------

void CAlarmNoticeWidget::PrepareSearchView() {
  // The channels are filled anew each time the view is prepared, which puts the channel choice
  // back to the first one.
  widget_2->show();
  m_cmbChannel->clear();
  // With no device in the box the index is -1 and the channel box stays empty.
  if (m_cmbDevice->currentIndex() >= 0)
    FillChannels(m_cmbDevice->currentData().toInt(), m_nAlarmType);
  // A channel means nothing for an alarm that concerns the whole device, nor for operator info, so
  // the choice is hidden in both cases.
  const bool wide = IsDeviceWideAlarm(m_cmbAlarmType->currentData().toInt());
  m_lbChannel->setVisible(!wide && m_nSearchType == 0);
  m_cmbChannel->setVisible(!wide && m_nSearchType == 0);
  // Where the pane's controls stand on the screen, for the checks that
  // drive the real window.
  widget_2->layout()->activate();
  // The layout has just been activated because a pane that was only now shown would otherwise
  // still report its old positions.
  const QPoint search = m_btSearch->mapToGlobal(m_btSearch->rect().center());
  // A click in the middle of a wide radio button can miss its indicator and text, so the point
  // lies 8 pixels in from the left edge.
  const QPoint operations = m_radioOperate->mapToGlobal(QPoint(8, m_radioOperate->height() / 2));
  qCInfo(lcAlarmUi, "log search pane: search at %d,%d operations at %d,%d", search.x(), search.y(),
         operations.x(), operations.y());
}

// Appends the channels of a device, so callers clear the box first. Type 0 counts the alarm
// inputs, every other type the device's total channels. The user sees numbers from 1 while the
// item data counts from 0: a count of 4 gives "1" to "4" with data 0 to 3. An unknown device adds
// nothing.
void CAlarmNoticeWidget::FillChannels(int device, int alarmType) {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return;
  const int count = alarmType == 0 ? record->AlarmChannel : record->TotalChannel;
  ReleaseDevice(record);
  for (int i = 0; i < count; ++i) m_cmbChannel->addItem(QString::number(i + 1), i);
  if (count > 0) m_cmbChannel->setCurrentIndex(0);
}

// Gives -1 for a device that is not in the box; the device slots use this to avoid duplicates and
// to skip unknown devices.
int CAlarmNoticeWidget::FindDeviceIndex(int device) const { return m_cmbDevice->findData(device); }

// Switches the pane between the two searches. The device box is only greyed out for operator info,
// since that search does not read it.
void CAlarmNoticeWidget::slot_btnSearchInfo(int kind) {
  const bool alarms = kind == 0;
  m_lbAlarmType->setVisible(alarms);
  m_cmbAlarmType->setEnabled(alarms);
  m_cmbAlarmType->setVisible(alarms);
  m_cmbDevice->setEnabled(alarms);
  m_lbChannel->setVisible(alarms);
  m_cmbChannel->setEnabled(alarms);
  m_cmbChannel->setVisible(alarms);
  // Decides which search the next click on the button runs.
  m_nSearchType = kind;
}

void CAlarmNoticeWidget::slot_cmbDevChange(int index) {
  m_cmbChannel->clear();
  // An index of -1 means that no device is chosen; the channel box has already been emptied.
  if (index < 0) return;
  FillChannels(m_cmbDevice->itemData(index).toInt(), m_nAlarmType);
}

void CAlarmNoticeWidget::slot_cmgTypeChange(int index) {
  const int type = m_cmbAlarmType->itemData(index).toInt();
  const bool wide = IsDeviceWideAlarm(type);
  m_lbChannel->setVisible(!wide);
  m_cmbChannel->setVisible(!wide);
  // The channel list differs only between type 0 and the rest, so it is rebuilt only when the
  // choice crosses that border. Going from 0 to 3 refills it; going from 3 to 5 keeps the list and
  // the chosen channel, and m_nAlarmType stays 3. That field therefore tells only zero from
  // non-zero, and the search takes the real type from the box.
  if ((type == 0) != (m_nAlarmType == 0)) {
    m_cmbChannel->clear();
    if (m_cmbDevice->currentIndex() >= 0) FillChannels(m_cmbDevice->currentData().toInt(), type);
    m_nAlarmType = type;
  }
}

// A device without a label, or one already in the box, is ignored, so a repeated signal adds no
// second entry.
void CAlarmNoticeWidget::slot_addDevice(long device) {
  QString label;
  if (!DeviceLabelOf(int(device), &label) || FindDeviceIndex(int(device)) != -1) return;
  m_cmbDevice->addItem(label, int(device));
}

void CAlarmNoticeWidget::slot_delDevice(long device, long) {
  const int index = FindDeviceIndex(int(device));
  if (index >= 0) m_cmbDevice->removeItem(index);
  // Runs whether or not the device was in the box: the logged alarms of a deleted device are
  // deleted with it.
  CDataManager::instance()->logDatabase()->deleteDeviceAlarms(int(device));
}

void CAlarmNoticeWidget::slot_UpDateDevice(long device) {
  QString label;
  const int index = FindDeviceIndex(int(device));
  if (!DeviceLabelOf(int(device), &label) || index < 0) return;
  m_cmbDevice->setItemText(index, label);
  // The device's channel count may have changed too, so the channels of the chosen device are read
  // again, which returns the choice to its first channel.
  if (index == m_cmbDevice->currentIndex()) slot_cmbDevChange(index);
}

// ---- Searches -----------------------------------------------------------------

void CAlarmNoticeWidget::slot_btnSearchClicked() {
  // The old results go before the input is checked, so a search that ends in a tip leaves an empty
  // table and not the rows of an earlier search.
  m_tableAlarm->clearContents();
  m_tableAlarm->setRowCount(0);
  if (m_nSearchType == 0)
    SearchAlarmLog();
  else
    SearchOperatorLog();
}

// Fills all three outputs even when it returns false, so a caller may put off its complaint about
// the times.
bool CAlarmNoticeWidget::SearchTimes(int64_t *start, int64_t *end, QString *user) {
  *start = m_timeBeg->dateTime().toSecsSinceEpoch();
  *end = m_timeEnd->dateTime().toSecsSinceEpoch();
  *user = m_cmbUser->currentIndex() >= 0 ? m_cmbUser->currentText() : QString();
  // The start has to lie before the end; two equal times, such as 08:00:00 and 08:00:00, are
  // refused.
  return *start < *end;
}

void CAlarmNoticeWidget::SearchAlarmLog() {
  int64_t start, end;
  QString user;
  // The result is kept for later so that a missing device or type is reported before a wrong time
  // range.
  const bool timesRight = SearchTimes(&start, &end, &user);
  if (m_cmbDevice->currentIndex() < 0) return Tip("Tip.Please select one device!");
  if (m_cmbAlarmType->currentIndex() < 0) return Tip("Tip.Please select the search alarm type!");
  if (!timesRight) return Tip("Tip.Please make sure the search time is right!");
  AlarmLogQuery query;
  query.owner = user;
  query.devID = m_cmbDevice->currentData().toInt();
  query.alarmType = m_cmbAlarmType->currentData().toInt();
  // With no channel in the box the query gets -1 in place of a channel index.
  query.channel = m_cmbChannel->currentIndex() >= 0 ? m_cmbChannel->currentData().toInt() : -1;
  query.startTime = start;
  query.endTime = end;
  query.limit = kSearchRows;
  // The query writes into this buffer, which has to hold at least query.limit rows; both sizes
  // come from kSearchRows.
  std::vector<ALARM_INFO> rows(kSearchRows);
  query.results = rows.data();
  QString cause;
  query.error = &cause;
  const int count = CDataManager::instance()->logDatabase()->queryAlarms(query);
  // A negative count is a failed query with its cause filled in, 0 is a query that found nothing,
  // and the two get different tips.
  if (count < 0) return TipSearchFailed(this, cause);
  if (count == 0) return Tip("Tip.No log info!");
  const QString typeText = m_cmbAlarmType->currentText();
  for (int i = 0; i < count; ++i) {
    QString device;
    // Without a label for its device a row is left out, so the table can hold fewer rows than
    // count.
    if (!DeviceLabelOf(rows[size_t(i)].devID, &device)) continue;
    // Each row goes in at the top, which reverses the order of the results: A, B, C from the query
    // read C, B, A in the table.
    m_tableAlarm->insertRow(0);
    auto *timeItem = new QTableWidgetItem(EntryDateTimeText(rows[size_t(i)].time));
    timeItem->setForeground(QColor(Qt::red));
    const QString text =
        AlarmSearchDescription(device, rows[size_t(i)].channel, query.alarmType, typeText);
    auto *textItem = new QTableWidgetItem(text);
    // The tool tip carries the full text for when the column is too narrow for it.
    textItem->setToolTip(text);
    m_tableAlarm->setItem(0, 0, timeItem);
    m_tableAlarm->setItem(0, 1, textItem);
  }
}

// Works like SearchAlarmLog but takes only the time range and the user from the pane; device, type
// and channel play no part.
void CAlarmNoticeWidget::SearchOperatorLog() {
  int64_t start, end;
  QString user;
  if (!SearchTimes(&start, &end, &user))
    return Tip("Tip.Please make sure the search time is right!");
  std::vector<ALARM_INFO> entries(kSearchRows);
  std::vector<OperationLogRow> rows(kSearchRows);
  for (int i = 0; i < kSearchRows; ++i) {
    entries[size_t(i)] = ALARM_INFO{};
    // Every result row points into entries, so neither vector may be resized from here until the
    // table is filled.
    rows[size_t(i)].info = &entries[size_t(i)];
    // An empty description keeps the later text conversion within the buffer for a row whose text
    // was not set.
    rows[size_t(i)].description[0] = '\0';
  }
  OperationLogQuery query;
  query.owner = user;
  query.startTime = start;
  query.endTime = end;
  query.results = rows.data();
  query.limit = kSearchRows;
  QString cause;
  query.error = &cause;
  const int count = CDataManager::instance()->logDatabase()->queryOperations(query);
  if (count < 0) return TipSearchFailed(this, cause);
  if (count == 0) return Tip("Tip.No log info!");
  for (int i = 0; i < count; ++i) {
    m_tableAlarm->insertRow(0);
    const QString text = QString::fromUtf8(rows[size_t(i)].description);
    auto *textItem = new QTableWidgetItem(text);
    textItem->setToolTip(text);
    // The time comes from the entry that the row's info pointer refers to, at the same index as
    // its description.
    m_tableAlarm->setItem(0, 0, new QTableWidgetItem(EntryDateTimeText(entries[size_t(i)].time)));
    m_tableAlarm->setItem(0, 1, textItem);
  }
}
