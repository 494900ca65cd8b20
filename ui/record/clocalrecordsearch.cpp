/*
 * Builds the search form, turns it into one query of the record index and hands what was found to
 * other widgets by signal. A press of the search button clears the old results, checks the span
 * and the current channel, fills m_query, asks the index and then announces entries, channel and
 * span. The type combo is refilled for recordings or pictures and m_recordType follows it, so the
 * mode flag has to be set before the combo is filled. Apart from searches, a timer reads the
 * active pane's decode channel and reports its position.
 */
#include "clocalrecordsearch.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <vector>

#include "cappcontext.h"
#include "cchanneltree.h"
#include "cdatamanager.h"
#include "cdecodechannel.h"
#include "cdecodechannelpool.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "cstorageinfodb.h"
#include "monthtitle.h"
#include "recordlog.h"
#include "recordrules.h"
#include "tipsdlg.h"

namespace {

constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 20;
constexpr int kLocalPlayback = 3;
constexpr int kLocalSource = 1;
constexpr int kManualIndex = 1;
const char kSpanFormat[] = "yyyy.MM.dd hh:mm:ss";

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Keys and codes run in parallel, with the combo index choosing in both: index 2 shows
// Playback.Alarm and searches with code 1. A new entry must go into both arrays at the same place,
// and the bound in TypeCode must grow with them.
const char *const kRecordKeys[] = {"Playback.Normal", "Playback.Manual", "Playback.Alarm",
                                   "Playback.Motion"};
const int kRecordCodes[] = {3, 4, 1, 2};
const char *const kPictureKeys[] = {"Playback.Manual", "Playback.Alarm", "Playback.Motion"};
const int kPictureCodes[] = {14, 11, 12};

}  // namespace

// The order matters: BuildForm makes the widgets that the rest uses, and the combo is filled
// before its signal is connected, so the fill does not run slot_OnChangeType. The last line does
// run it: the index goes from 0 to 1 and m_recordType becomes 4.
CLocalRecordSearchWidget::CLocalRecordSearchWidget(QWidget *parent) : QWidget(parent) {
  BuildForm();
  m_modeGroup = new QButtonGroup(this);
  m_modeGroup->addButton(m_radioRecord, 0);
  m_modeGroup->addButton(m_radioPicture, 1);
  m_radioRecord->setChecked(true);

  CAppContext *context = CAppContext::instance();
  QTextCharFormat today;
  today.setBackground(QBrush(Qt::gray));
  m_calendar->setDateTextFormat(QDate::currentDate(), today);
  m_calendar->setHeaderTextFormat(today);
  m_calendar->setStyleSheet(context->skinValue(QStringLiteral("/RarizIzid/CALENDER_BKGround"),
                                               QStringLiteral("OEMStyle.conf")));
  // The locale before the date: it moves the first day of the week.
  m_calendar->setLocale(CInitLanguage::GetInstance()->GetLocale());
  m_calendar->setSelectedDate(QDate::currentDate());
  ShowMonthNameAlone(m_calendar);
  m_timeBeg->setTime(QTime(0, 0, 0));
  m_timeEnd->setTime(QTime(23, 59, 59));
  m_deviceTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_deviceTree->header()->setStretchLastSection(false);

  RetranslateTexts();
  m_channels = std::make_unique<CChannelTree>(m_deviceTree);
  m_channels->LoadDevices();
  m_timerId = startTimer(kPositionTickMs);
  FillTypes();
  for (CPictureButton *b : {m_btnSearch, m_btnSearchResult})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
  // The panel fills the side column less its margins: a width of 250 with margins of 2 left and
  // right gives 246. When the result is not positive, no width is fixed.
  const int width = context->m_playbackSideWidth - context->m_playbackSideContentMargins.left -
                    context->m_playbackSideContentMargins.right;
  if (width > 0) setFixedWidth(width);
  setStyleSheet(QStringLiteral("QWidget#m_backWidget{%1}").arg(context->sideBorderStyle(1)));

  connect(m_btnSearch, &QToolButton::clicked, this, &CLocalRecordSearchWidget::slot_btnSearch);
  connect(m_modeGroup, &QButtonGroup::idClicked, this,
          &CLocalRecordSearchWidget::slot_btnRecordOrPic);
  connect(m_cmbsearchtype, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CLocalRecordSearchWidget::slot_OnChangeType);
  connect(m_btnSearchResult, &QToolButton::clicked, this,
          &CLocalRecordSearchWidget::sig_showSearchResult);
  m_btnSearchResult->hide();
  // Opens on manual recordings.
  m_cmbsearchtype->setCurrentIndex(kManualIndex);
}

// Members are destroyed before QWidget deletes its child widgets, so m_channels is cleared and
// freed while m_deviceTree still exists.
CLocalRecordSearchWidget::~CLocalRecordSearchWidget() {
  if (m_timerId) killTimer(m_timerId);
  m_channels->Clear();
}

void CLocalRecordSearchWidget::BuildForm() {
  setObjectName(QStringLiteral("CLocalRecordSearchWidget"));
  resize(250, 617);
  auto *outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_3"));
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  m_backWidget = new QWidget(this);
  m_backWidget->setObjectName(QStringLiteral("m_backWidget"));
  outer->addWidget(m_backWidget);
  auto *blocks = new QVBoxLayout(m_backWidget);
  blocks->setObjectName(QStringLiteral("verticalLayout"));
  blocks->setContentsMargins(2, 0, 2, 2);

  m_gbDevice = new QGroupBox(m_backWidget);
  m_gbDevice->setObjectName(QStringLiteral("m_gbDevice"));
  auto *deviceGrid = new QGridLayout(m_gbDevice);
  deviceGrid->setSpacing(0);
  deviceGrid->setContentsMargins(0, 15, 0, 0);
  m_deviceTree = new QTreeWidget(m_gbDevice);
  m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
  m_deviceTree->setColumnCount(1);
  m_deviceTree->setHeaderLabels({QStringLiteral("1")});
  m_deviceTree->header()->hide();
  m_deviceTree->setFocusPolicy(Qt::NoFocus);
  deviceGrid->addWidget(m_deviceTree, 0, 0);
  blocks->addWidget(m_gbDevice, 1);

  m_gbParam = new QGroupBox(m_backWidget);
  m_gbParam->setObjectName(QStringLiteral("m_gbParam"));
  auto *param = new QGridLayout(m_gbParam);
  param->setContentsMargins(4, 4, 4, 4);
  param->setHorizontalSpacing(4);
  param->setVerticalSpacing(3);
  m_calendar = new QCalendarWidget(m_gbParam);
  m_calendar->setObjectName(QStringLiteral("m_calendar"));
  m_calendar->setGridVisible(true);
  m_calendar->setSelectionMode(QCalendarWidget::SingleSelection);
  m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  m_calendar->setNavigationBarVisible(true);
  m_calendar->setDateEditEnabled(true);
  m_calendar->setAutoFillBackground(false);
  param->addWidget(m_calendar, 0, 0, 1, 2);
  m_lbStartTime = new QLabel(m_gbParam);
  m_lbEndTime = new QLabel(m_gbParam);
  m_timeBeg = new QTimeEdit(m_gbParam);
  m_timeEnd = new QTimeEdit(m_gbParam);
  m_timeBeg->setObjectName(QStringLiteral("m_timeBeg"));
  m_timeEnd->setObjectName(QStringLiteral("m_timeEnd"));
  for (QTimeEdit *e : {m_timeBeg, m_timeEnd}) {
    e->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    e->setContextMenuPolicy(Qt::NoContextMenu);
  }
  param->addWidget(m_lbStartTime, 1, 0);
  param->addWidget(m_timeBeg, 1, 1);
  param->addWidget(m_lbEndTime, 3, 0);
  param->addWidget(m_timeEnd, 3, 1);
  blocks->addWidget(m_gbParam);

  groupBox = new QGroupBox(m_backWidget);
  groupBox->setObjectName(QStringLiteral("groupBox"));
  auto *typeGrid = new QGridLayout(groupBox);
  int left, top, right, bottom;
  typeGrid->getContentsMargins(&left, &top, &right, &bottom);
  typeGrid->setContentsMargins(left, 13, right, bottom);
  auto *group3 = new QWidget(groupBox);
  group3->setObjectName(QStringLiteral("m_group3"));
  auto *modes = new QHBoxLayout(group3);
  modes->setContentsMargins(9, 0, 9, 0);
  m_radioRecord = new QRadioButton(group3);
  m_radioPicture = new QRadioButton(group3);
  for (QRadioButton *r : {m_radioRecord, m_radioPicture}) {
    r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    modes->addWidget(r);
  }
  typeGrid->addWidget(group3, 0, 0, 1, 2);
  m_lbtype = new QLabel(groupBox);
  m_lbtype->setMaximumWidth(80);
  m_cmbsearchtype = new QComboBox(groupBox);
  m_cmbsearchtype->setObjectName(QStringLiteral("m_cmbsearchtype"));
  m_cmbsearchtype->setMinimumWidth(70);
  typeGrid->addWidget(m_lbtype, 1, 0);
  typeGrid->addWidget(m_cmbsearchtype, 1, 1);
  blocks->addWidget(groupBox);

  auto *buttons = new QWidget(m_backWidget);
  buttons->setObjectName(QStringLiteral("widget"));
  auto *row = new QHBoxLayout(buttons);
  row->setSpacing(6);
  row->setContentsMargins(12, 0, 12, 0);
  row->addItem(new QSpacerItem(282, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_btnSearchResult = new CPictureButton(buttons);
  m_btnSearchResult->setObjectName(QStringLiteral("m_btnSearchResult"));
  m_btnSearch = new CPictureButton(buttons);
  m_btnSearch->setObjectName(QStringLiteral("m_btnSearch"));
  for (CPictureButton *b : {m_btnSearchResult, m_btnSearch}) {
    b->setFixedSize(kButtonWidth, kButtonHeight);
    row->addWidget(b);
  }
  blocks->addWidget(buttons);
}

void CLocalRecordSearchWidget::RetranslateTexts() {
  m_gbDevice->setTitle(Tr("Playback.Device"));
  m_lbStartTime->setText(Tr("Playback.StartTime"));
  m_lbEndTime->setText(Tr("Playback.EndTime"));
  m_btnSearch->setText(Tr("Playback.Query"));
  m_radioRecord->setText(Tr("Playback.Record"));
  m_radioPicture->setText(Tr("Playback.Picture"));
  m_btnSearchResult->setText(Tr("Playback.ShowSearchResult"));
  groupBox->setTitle(Tr("Playback.Type"));
  m_lbtype->setText(Tr("Playback.Search Type"));
}

// An index outside the table falls back to 14 for pictures and 3 for recordings, the code of the
// first entry. This does occur: clearing the combo reports index -1. TypeCode(2, false) gives 1,
// TypeCode(2, true) gives 12.
int CLocalRecordSearchWidget::TypeCode(int index, bool pictures) {
  if (pictures) return index >= 0 && index < 3 ? kPictureCodes[index] : 14;
  return index >= 0 && index < 4 ? kRecordCodes[index] : 3;
}

// Reads m_pictureFlag to pick the list. Once the combo is connected, clear() reports -1 and the
// first addItem reports 0, so slot_OnChangeType runs during the refill. Each entry's data is the
// count before it is added, which is its own index.
void CLocalRecordSearchWidget::FillTypes() {
  m_cmbsearchtype->clear();
  if (m_pictureFlag)
    for (const char *key : kPictureKeys)
      m_cmbsearchtype->addItem(Tr(key), m_cmbsearchtype->count());
  else
    for (const char *key : kRecordKeys) m_cmbsearchtype->addItem(Tr(key), m_cmbsearchtype->count());
}

// The flag is set first because FillTypes and TypeCode depend on it. After the refill the combo
// already stands at 0, so setCurrentIndex(0) signals nothing and the type is set directly: 14 for
// pictures, 3 for recordings.
void CLocalRecordSearchWidget::slot_btnRecordOrPic(int id) {
  m_pictureFlag = id;
  FillTypes();
  m_cmbsearchtype->setCurrentIndex(0);
  m_recordType = TypeCode(0, m_pictureFlag != 0);
}

void CLocalRecordSearchWidget::slot_OnChangeType(int index) {
  m_recordType = TypeCode(index, m_pictureFlag != 0);
}

void CLocalRecordSearchWidget::Tip(const char *key) {
  TipsDlg tips;
  tips.ShowTips(Tr(key), Tr("System.Prompt"), true, 0);
}

// False means that no query is to be run; a bad span or a missing channel is told by a tip, a
// device no longer known is not. m_query is touched only after the checks, so LastQuery keeps the
// earlier query when this one is refused, while m_begin and m_end already hold the new span.
bool CLocalRecordSearchWidget::PrepareQuery() {
  const QDate day = m_calendar->selectedDate();
  // Both ends take the same day, so a span cannot run past midnight.
  m_begin = QDateTime(day, m_timeBeg->time(), Qt::LocalTime);
  m_end = QDateTime(day, m_timeEnd->time(), Qt::LocalTime);
  // Equal times are refused too: 08:00:00 to 08:00:00 leaves no span to search.
  if (uint32_t(m_begin.toSecsSinceEpoch()) >= uint32_t(m_end.toSecsSinceEpoch())) {
    Tip("Tip.The set time is error!");
    return false;
  }
  QTreeWidgetItem *item = m_deviceTree->currentItem();
  if (!item || item->data(0, CChannelTree::kKindRole).toInt() != CChannelTree::kChannelNode) {
    Tip("Tip.Please select one channel to search!");
    return false;
  }
  const int channel = item->data(0, CChannelTree::kIdRole).toInt();
  const int device = item->data(0, CChannelTree::kDeviceRole).toInt();
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return false;
  std::memset(&m_query, 0, sizeof m_query);
  m_query.queryId = CAppContext::instance()->newRequestId();
  m_query.startTime = int32_t(m_begin.toSecsSinceEpoch());
  m_query.endTime = int32_t(m_end.toSecsSinceEpoch());
  m_query.channel = channel;
  m_query.deviceId = device;
  m_query.maxEntries = kMaxEntries;
  m_query.recordKind = m_recordType;
  // Copies no more than the smaller of the two arrays holds; the last byte is then set to 0, so a
  // source that fills the array still ends as a string.
  std::memcpy(m_query.address, record->Adress,
              std::min(sizeof m_query.address, sizeof record->Adress));
  m_query.address[sizeof m_query.address - 1] = 0;
  m_query.localFlag = 1;
  m_query.pictureFlag = m_pictureFlag != 0 ? 1 : 0;
  // Hands back the record from getDevice; a return added between the two calls would have to do
  // the same.
  ReleaseDevice(record);
  return true;
}

// The results are cleared before the form is checked, so a refused query leaves an empty list too.
// The entries go out before the span, and the list is shown last.
void CLocalRecordSearchWidget::slot_btnSearch() {
  emit sig_ClearResult();
  if (!PrepareQuery()) return;
  std::vector<RecordFileInfo> buffer(kMaxEntries);
  // An index given by SetIndex wins over the process-wide one. With neither, n becomes -1 and is
  // told as a failed query, not as an empty one.
  CStorageInfoDb *db = m_index ? m_index : CStorageInfoDb::GetInstance();
  const int n = db ? db->QueryRecords(m_query, buffer.data(), kMaxEntries) : -1;
  qCInfo(lcRecord, "local search of type %d: %d entries", m_query.recordKind, n);
  if (n > 0) {
    RecordList result(n);
    std::copy(buffer.begin(), buffer.begin() + n, result.begin());
    emit sig_InsertRecords(result);
  } else if (n < 0) {
    // A failed search is no empty one: told with the index's file.
    TipsDlg tips;
    tips.ShowTips(Tr("Tip.Query Failed") + QLatin1Char('\n') + (db ? db->FileName() : QString()),
                  Tr("System.Prompt"), true, 0);
  } else {
    Tip(m_pictureFlag ? "Tip.There is no picture!" : "Tip.There is no record!");
  }
  // Announced for failed and empty searches as well as for those with entries. The current row is
  // fetched and checked anew, as no pointer from PrepareQuery is kept.
  if (QTreeWidgetItem *item = m_deviceTree->currentItem()) {
    if (item->data(0, CChannelTree::kKindRole).toInt() == CChannelTree::kChannelNode) {
      // For a whole day this reads like 2024.05.01 00:00:00-2024.05.01 23:59:59.
      const QString span = m_begin.toString(QLatin1String(kSpanFormat)) + QLatin1Char('-') +
                           m_end.toString(QLatin1String(kSpanFormat));
      emit sig_Searched(item->data(0, CChannelTree::kDeviceRole).toInt(),
                        item->data(0, CChannelTree::kIdRole).toInt(), span, kLocalSource);
    }
  }
  if (n > 0) emit sig_showSearchResult();
}

// The cast to unsigned folds both bounds into one test: 0.5 gives 500 and 1.0 gives 1000, while
// 1.2 gives 1200 and is too large, and -0.1 gives -100, which wraps to a huge value; both end as
// 0.
unsigned long CLocalRecordSearchWidget::PositionValue(float p) {
  const int v = int(p * 1000);
  return unsigned(v) > 1000u ? 0ul : static_cast<unsigned long>(v);
}

void CLocalRecordSearchWidget::timerEvent(QTimerEvent *event) {
  if (event->timerId() != m_timerId) return QWidget::timerEvent(event);
  ReportPosition();
}

void CLocalRecordSearchWidget::ReportPosition() {
  CAppContext *context = CAppContext::instance();
  const int w = context->m_activePlaybackWnd;
  CPlayWndInfo *wnd = context->playbackWndInfo(w);
  if (!wnd) return;
  {
    // The lock covers just the read of nState and is released before the decode channel is asked.
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nState != kLocalPlayback) return;
  }
  CDecodeChannelPool *pool = m_pool ? m_pool : CDecodeChannelPool::GetInstance();
  // Each pane has its own decode channel, counted up from kFirstDecodeChannel: pane 2 uses
  // kFirstDecodeChannel + 2.
  CDecodeChannel *channel =
      pool ? pool->GetChannel(CPlaybackHandle::kFirstDecodeChannel + w) : nullptr;
  if (!channel) return;
  // False marks the value as thousandths of the file, not as a time.
  emit sig_setWndPose(w, PositionValue(channel->GetPlayPos(0)), false);
}
