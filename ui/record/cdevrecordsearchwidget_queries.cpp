// Record queries of a search, one ticked channel after another, and the
// by-time sessions of the ticked channels.
#include <QCalendarWidget>
#include <QMutexLocker>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "cappcontext.h"
#include "cchanneltree.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cpicturebutton.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "recordlog.h"
#include "recordrules.h"

namespace {
constexpr int kConnectModeCloud = 3;
// The adapters know one kind for pictures, whatever picture type was chosen.
constexpr int kPictureKind = 9;
// Used for the span text that slot_btnSearch sends with sig_Searched; hh without an AM/PM mark is
// the 24-hour clock, so half past one in the afternoon reads 13:30:00.
constexpr const char *kTimeFormat = "yyyy.MM.dd hh:mm:ss";
}  // namespace

// Puts both time edits on the calendar's selected day and stores the span in m_start and m_end,
// which FillQuery and the result signals read later. Both ends share one day, so 23:00 to 01:00 is
// refused, and so is an empty span such as 08:00 to 08:00.
bool CDevRecordSearchWidget::TakeTimes() {
  const QDate day = m_calendar->selectedDate();
  m_start = QDateTime(day, m_timeBeg->time());
  m_end = QDateTime(day, m_timeEnd->time());
  // Compared in whole seconds, the unit the query carries: ends that differ by less would give a
  // query of no length.
  if (m_start.toSecsSinceEpoch() < m_end.toSecsSinceEpoch()) return true;
  Tip("Tip.The set time is error!");
  return false;
}

// Builds one channel's query from the span that TakeTimes stored, so TakeTimes has to succeed
// first. The queryId stays 0 until FileQueryLocked gives the query a request id.
RecordQueryCond CDevRecordSearchWidget::FillQuery(int device, int channel, int deviceFlag) const {
  RecordQueryCond q;
  // Fields not set below are 0 through this, and EmitListChange relies on that for queryId.
  // RecordQueryCond must stay a plain struct, as memset would wreck a member that has a
  // constructor.
  std::memset(&q, 0, sizeof q);
  q.pictureFlag = m_searchMode != 0 ? 1 : 0;
  q.deviceFlag = uint8_t(deviceFlag);
  q.deviceId = device;
  q.channel = channel;
  q.startTime = int32_t(m_start.toSecsSinceEpoch());
  q.endTime = int32_t(m_end.toSecsSinceEpoch());
  // Any mode other than 0 is a picture search, in which the chosen m_typeCode is not used.
  q.recordKind = m_searchMode != 0 ? kPictureKind : m_typeCode;
  q.maxEntries = recordrules::kMaxEntries;
  return q;
}

// Serves a search with one ticked channel and, by way of its tip, one with none. It fills m_single
// and leaves m_queries empty, and that emptiness tells QueryIdAt to use m_single and
// NextChannelQuery that no further channel follows.
bool CDevRecordSearchWidget::BuildSingleQuery() {
  if (!TakeTimes()) return false;
  const QList<CheckedChannel> ticked = CheckedChannels();
  QMutexLocker lock(&m_queryLock);
  m_queries.clear();
  if (ticked.isEmpty()) {
    // Released first, so that m_queryLock is not held while the operator is being told.
    lock.unlock();
    Tip("Tip.Please select one channel to search!");
    return false;
  }
  m_cloudView = false;
  const CheckedChannel &first = ticked.first();
  // The adapter learns from the device's flag how the device is searched
  // (a picture search, not a file search): a single channel is searched as
  // one of several is.
  int deviceFlag = 0;
  if (DEVICE_INFO *record = CDataManager::instance()->getDevice(first.device)) {
    deviceFlag = record->DevFlag;
    // Both conditions are needed: a device in cloud mode whose DevFlag is not 0 still gets the
    // other view.
    if (record->bIp == kConnectModeCloud) m_cloudView = record->DevFlag == 0;
    ReleaseDevice(record);
  }
  m_single = FillQuery(first.device, first.channel, deviceFlag);
  return true;
}

// Makes one query for each ticked channel whose device is known, in ticking order. Channels of
// unknown devices are skipped, so a position in m_queries can differ from the one in the ticked
// list. If none is left the result is still true, and StartChannelQuery then finds nothing to file
// and ends the search.
bool CDevRecordSearchWidget::BuildMultiQueries() {
  if (!TakeTimes()) return false;
  const QList<CheckedChannel> ticked = CheckedChannels();
  QMutexLocker lock(&m_queryLock);
  m_queries.clear();
  m_cloudView = false;
  for (const CheckedChannel &entry : ticked) {
    DEVICE_INFO *record = CDataManager::instance()->getDevice(entry.device);
    if (!record) continue;
    // One such device is enough to set the cloud view for the whole search.
    if (record->bIp == kConnectModeCloud && record->DevFlag == 0) m_cloudView = true;
    m_queries.append(FillQuery(entry.device, entry.channel, record->DevFlag));
    m_current = 0;
    ReleaseDevice(record);
  }
  return true;
}

// Gives a query its request id and stores it as the current one; the caller must hold m_queryLock.
// Returns 0 if index lies past the last query of a multi search: with three queries, index 3 gives
// 0. A single search ignores index.
int CDevRecordSearchWidget::FileQueryLocked(unsigned index) {
  RecordQueryCond *query = &m_single;
  if (m_multi) {
    if (index >= unsigned(m_queries.size())) return 0;
    m_current = int(index);
    query = &m_queries[int(index)];
  }
  const int id = CAppContext::instance()->newRequestId();
  // The id goes into the query before the store gets it, and m_currentQueryId is set before the
  // caller sends anything, so even an immediate answer is recognised as current.
  query->queryId = id;
  CPlaybackStore::instance()->putQuery(id, query);
  m_currentQueryId = id;
  // Channels count from 0 in the query and from 1 in the log: channel 0 is logged as 1.
  qCInfo(lcRecord, "record query %d: device %d channel %d", id, query->deviceId,
         query->channel + 1);
  return id;
}

void CDevRecordSearchWidget::StartChannelQuery(unsigned index) {
  int id = 0;
  {
    QMutexLocker lock(&m_queryLock);
    // The lock covers the filing alone. The request goes out after it is released, so
    // NextChannelQuery can take it however soon the answer comes.
    id = FileQueryLocked(index);
  }
  // Without a query no answer will come to end the search, so the end is reported here.
  if (id == 0)
    EnableSearch(true);
  else
    CPlaybackHandle::GetInstance()->QueryRecordFile(id, 0);
}

// Adds one answer to the totals and files the next channel's query. Answers of 5, 0 and -1 entries
// leave m_found at 5 and m_emptyAnswers at 1, as a negative count adds to neither. An answer with
// another id changes no totals.
CDevRecordSearchWidget::AnswerStep CDevRecordSearchWidget::NextChannelQuery(int answeredId,
                                                                            int entries) {
  int id = 0;
  AnswerStep step;
  {
    // A new search may have started since the answer was checked: the
    // compare, the count and the move on are one step.
    QMutexLocker lock(&m_queryLock);
    step.current = answeredId == m_currentQueryId;
    if (step.current) {
      // Worked out before m_found grows, so it is true just for the answer that brings the first
      // entries: answers of 0, 4 and 6 give false, true, false.
      step.firstFinds = entries > 0 && m_found == 0;
      if (entries > 0) m_found += entries;
      if (entries == 0) ++m_emptyAnswers;
      // With three queries and m_current at 2, 3 < 3 fails and id stays 0, which marks the last
      // answer.
      if (m_current + 1 < m_queries.size()) id = FileQueryLocked(unsigned(m_current + 1));
      // A search whose every query failed was told so by each failure.
      step.foundNothing = id == 0 && m_found == 0 && m_emptyAnswers > 0;
    }
  }
  if (id == 0)
    EnableSearch(true);
  else
    CPlaybackHandle::GetInstance()->QueryRecordFile(id, 0);
  return step;
}

// Selects the tree row of a multi search's query and announces its results. The query is copied
// under the lock and the signal sent without it, so a slot may call back into the queries. Nothing
// happens if the channel is no longer ticked.
void CDevRecordSearchWidget::ShowChannelOf(int queryId) {
  RecordQueryCond query{};
  {
    QMutexLocker lock(&m_queryLock);
    const auto it =
        std::find_if(m_queries.cbegin(), m_queries.cend(),
                     [queryId](const RecordQueryCond &q) { return q.queryId == queryId; });
    if (it == m_queries.cend()) return;
    query = *it;
  }
  for (const CheckedChannel &entry : CheckedChannels()) {
    if (entry.device != query.deviceId || entry.channel != query.channel) continue;
    m_deviceTree->setCurrentItem(entry.item);
    emit sig_chanelListChange(entry.device, entry.channel, m_start, m_end, queryId);
    return;
  }
}

void CDevRecordSearchWidget::EnableSearch(bool on) { emit sig_EnableSearch(on); }

// With two queries, index 1 gives the second id and index 2 gives 0. When m_queries is empty and
// multi is false, any index gives the id of m_single.
int CDevRecordSearchWidget::QueryIdAt(int index, bool multi) {
  QMutexLocker lock(&m_queryLock);
  const bool inside = index >= 0 && index < m_queries.size();
  if (inside) return m_queries[index].queryId;
  if (multi) return 0;
  return m_queries.isEmpty() ? m_single.queryId : 0;
}

int CDevRecordSearchWidget::CurrentQueryId() {
  QMutexLocker lock(&m_queryLock);
  return m_currentQueryId;
}

// The queries of the last search go with their results: an answer that
// still arrives for one finds nothing stored and is dropped as stale.
void CDevRecordSearchWidget::RemoveQueryResults() {
  CPlaybackStore *store = CPlaybackStore::instance();
  QMutexLocker lock(&m_queryLock);
  QList<int> ids;
  // m_multi still describes the last search here, which is why slot_btnSearch calls this before
  // setting it anew.
  if (!m_multi) ids << m_single.queryId;
  for (const RecordQueryCond &q : m_queries) ids << q.queryId;
  for (int id : ids) {
    // An id of 0 belongs to a query that was never filed, so the store holds nothing under it.
    if (id <= 0) continue;
    store->removeQueryResult(id);
    store->removeQuery(id);
  }
}

void CDevRecordSearchWidget::slot_btnSearch() {
  RemoveQueryResults();
  const QList<CheckedChannel> ticked = CheckedChannels();
  {
    QMutexLocker lock(&m_queryLock);
    m_multi = ticked.size() > 1;
    m_found = 0;
    m_emptyAnswers = 0;
  }
  const bool built = m_multi ? BuildMultiQueries() : BuildSingleQuery();
  if (!built) return;
  // Disabled before the first query goes out: StartChannelQuery may report the end at once, and
  // disabling after that would undo it.
  m_btnSearch->setEnabled(false);
  StartChannelQuery(0);
  if (ticked.isEmpty()) return;
  const CheckedChannel &first = ticked.first();
  m_deviceTree->setCurrentItem(first.item);
  const QString text =
      QStringLiteral("%1-%2").arg(m_start.toString(kTimeFormat), m_end.toString(kTimeFormat));
  qCInfo(lcRecord, "search started: %d channel(s)", ticked.size());
  emit sig_Searched(first.device, first.channel, text, 0);
  emit sig_changePlaybakViewType(m_cloudView ? 0 : 1);
}

// Works on a copy of the queries, so the signals go out without the lock.
void CDevRecordSearchWidget::EmitListChange(int device, int channel) {
  QList<RecordQueryCond> queries;
  {
    QMutexLocker lock(&m_queryLock);
    queries = m_queries;
  }
  for (const RecordQueryCond &q : queries) {
    if (q.channel != channel || q.deviceId != device) continue;
    // An id below 1 means that the channel's turn has not come. While the second of three channels
    // is being searched, choosing the third clears the shown results.
    if (q.queryId < 1)
      emit sig_ClearResult();
    else
      emit sig_chanelListChange(device, channel, m_start, m_end, q.queryId);
  }
}

void CDevRecordSearchWidget::slot_chanelListChange(QTreeWidgetItem *item) {
  const int device = item->data(0, CChannelTree::kDeviceRole).toInt();
  // The record is fetched just to see that the device is still known; it must be released all the
  // same.
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return;
  EmitListChange(device, item->data(0, CChannelTree::kIdRole).toInt());
  ReleaseDevice(record);
}

void CDevRecordSearchWidget::slot_ShowLastQueryResult() {
  QTreeWidgetItem *item = m_deviceTree->currentItem();
  if (!item || item->data(0, CChannelTree::kKindRole).toInt() != CChannelTree::kChannelNode) return;
  const int device = item->data(0, CChannelTree::kDeviceRole).toInt();
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  if (!record) return;
  bool multi = false;
  RecordQueryCond single{};
  {
    // Both are copied under one lock, so they belong to the same search.
    QMutexLocker lock(&m_queryLock);
    multi = m_multi;
    single = m_single;
  }
  if (multi)
    EmitListChange(device, item->data(0, CChannelTree::kIdRole).toInt());
  else
    emit sig_chanelListChange(device, single.channel, m_start, m_end, single.queryId);
  ReleaseDevice(record);
}

// Fills the caller's array, which needs room for kMaxChecked entries, and returns how many were
// filled. The range runs from midnight to the end edit, and play starts at the given time: 9:30:00
// with an end of 23:00 gives 0:00, 9:30 and 23:00. The begin edit plays no part. The optional
// several is set only once the channels have been gone through.
int CDevRecordSearchWidget::GetTimePlaySessions(Time_Play_Info_t *sessions, int hour, int minute,
                                                int second, bool *several) {
  const QDate day = m_calendar->selectedDate();
  const int32_t rangeStart = int32_t(QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch());
  const int32_t playFrom = int32_t(QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch());
  const int32_t rangeEnd = int32_t(QDateTime(day, m_timeEnd->time()).toSecsSinceEpoch());
  if (playFrom >= rangeEnd) {
    Tip("Tip.The set time is error!");
    return 0;
  }
  const QList<CheckedChannel> ticked = CheckedChannels();
  if (ticked.isEmpty()) {
    Tip("Tip.Please select channel to play!");
    return 0;
  }
  int count = 0;
  for (int i = 0; i < ticked.size() && i < recordrules::kMaxChecked; ++i) {
    const CheckedChannel &entry = ticked[i];
    DEVICE_INFO *record = CDataManager::instance()->getDevice(entry.device);
    if (!record) continue;
    if (CPlaybackStore::instance()->hasRecordFile(entry.device, entry.channel)) {
      // count moves on only for a channel with a stored record file, so the array has no gaps: if
      // the second of three has none, entries 0 and 1 are filled.
      Time_Play_Info_t &s = sessions[count++];
      s.reserved4 = 0;
      s.nStartTime = rangeStart;
      s.nPlayTime = playFrom;
      s.nEndTime = rangeEnd;
      s.nDevId = entry.device;
      s.nChannel = entry.channel;
    }
    ReleaseDevice(record);
  }
  if (several) *several = count > 1;
  if (count == 0) Tip("Tip.Please make sure you have searched the record!");
  return count;
}
