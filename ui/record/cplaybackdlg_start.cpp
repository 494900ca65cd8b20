// Starting playback by file (from the result list) and by time (from the
// time line), seeking a by-time playback, and the day's time line.
#include <QDateTime>
#include <QDesktopServices>
#include <QSignalBlocker>
#include <QUrl>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cinitlanguage.h"
#include "cmytoolbox.h"
#include "cpanegrid.h"
#include "cpanetokens.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "crecordindextypes.h"
#include "recordlog.h"
#include "recordrules.h"
#include "tipsdlg.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr unsigned char kGreyByte = 0x80;
constexpr int kDevicePage = 0;

CPlayWndInfo *Window(int wnd) {
  if (wnd < 0 || wnd >= CPlayBackDlg::kPanes) return nullptr;
  return CAppContext::instance()->playbackWndInfo(wnd);
}

void NoWindowTip() {
  TipsDlg tips;
  tips.ShowTips(Tr("Tip.Please select one Window!"), Tr("System.Prompt"), true, 0);
}

// Bit i set for each pane i that plays.
unsigned PanesInUse() {
  unsigned inUse = 0;
  for (int i = 0; i < CPlayBackDlg::kPanes; ++i) {
    CPlayWndInfo *wnd = Window(i);
    if (!wnd) continue;
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nState != 0) inUse |= 1u << i;
  }
  return inUse;
}

// The pane of a window record as registry tokens.
void PaneTokens(CPlayWndInfo *wnd, uint32_t *widget, uint32_t *handle) {
  CPlayWndInfo::Guard guard(wnd);
  if (!wnd->pOwner) return;
  *widget = PaneWidgetToken(wnd->pOwner);
  *handle = PaneHandleToken(wnd->pOwner, wnd->hWnd);
}

}  // namespace

void CPlayBackDlg::slot_StartFilePlayback(Series_Play_Info_t series) {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  if (handle->SyncMode()) StopAllPanes();
  const int active = CAppContext::instance()->m_activePlaybackWnd;
  CPlayWndInfo *wnd = Window(active);
  if (!wnd) {
    NoWindowTip();
    return;
  }
  series.nWndIndex = active;
  PaneTokens(wnd, &series.widgetToken, &series.hWndToken);
  if (series.fileList.empty()) return;
  if (series.bLocal) {
    if (series.bPicture) {
      const RecordFileInfo &entry = series.fileList.front();
      QDesktopServices::openUrl(
          QUrl::fromLocalFile(QString::fromUtf8(recordindex::WholeEntryPath(entry))));
      return;
    }
    handle->PlayLocalFile(series, true);
    return;
  }
  if (series.bPicture) {
    series.bOpenAfterDownload = true;
    handle->StartFileDownload(
        &series, recordrules::ShownPicturePath(CDataManager::instance()->userFolder()));
    return;
  }
  const bool started = handle->StartFilePlayback(&series);
  if (started) ShowPlayingPane(active);
  qCInfo(lcRecord, "file playback of %d file(s) %s in window %d", int(series.fileList.size()),
         started ? "started" : "refused", active);
}

void CPlayBackDlg::slot_StartTimePlayback() {
  const int active = CAppContext::instance()->m_activePlaybackWnd;
  CPlayWndInfo *wnd = Window(active);
  if (!wnd) {
    NoWindowTip();
    return;
  }
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  bool seekable = false;
  {
    CPlayWndInfo::Guard guard(wnd);
    seekable = wnd->nState == 2 || wnd->bByTime;
  }
  if (handle->SyncMode()) {
    if (seekable)
      slot_SeekTimePlayback(active);
    else
      StopAllPanes();
    return;
  }
  if (seekable) {
    slot_SeekTimePlayback(active);
    return;
  }
  if (m_pToolBox->currentIndex() != kDevicePage) return;
  short h = 0, m = 0, s = 0, h2 = 0, m2 = 0, s2 = 0;
  m_pPanegrid->GetSelectedTime(h, m, s, h2, m2, s2);
  Time_Play_Info_t sessions[kPanes];
  std::memset(sessions, 0, sizeof sessions);
  for (Time_Play_Info_t &session : sessions) {
    session.nWndIndex = -1;
    session.reserved36 = -1;
  }
  bool several = false;
  const int count = m_pDevRecordSearch->GetTimePlaySessions(sessions, h, m, s, &several);
  if (count <= 0) return;
  if (!several) {
    Time_Play_Info_t &session = sessions[0];
    session.nWndIndex = active;
    PaneTokens(wnd, &session.widgetToken, &session.hWndToken);
    handle->StartTimePlayback(&session);
    const int split = SetSplitForStart(1, 1u << active, active);
    qCInfo(lcRecord, "time playback from %02d:%02d:%02d in window %d, %d pane(s) a page", h, m, s,
           active, split);
    return;
  }
  QList<Time_Play_Info_t> list;
  unsigned group = 0;
  for (int i = 0; i < count; ++i) {
    CPlayWndInfo *target = Window(i);
    if (!target) continue;
    sessions[i].nWndIndex = i;
    PaneTokens(target, &sessions[i].widgetToken, &sessions[i].hWndToken);
    list << sessions[i];
    group |= 1u << i;
  }
  // Started first, as one channel is: the pane made active below is then
  // already in use, and the bar offers it at once.
  handle->StartTimePlaybackAll(list);
  const int split = SetSplitForStart(recordrules::SyncLayout(count), group, active);
  qCInfo(lcRecord, "synchronous playback of %d channels from %02d:%02d:%02d, %d pane(s) a page",
         int(list.size()), h, m, s, split);
}

int CPlayBackDlg::SetSplitForStart(int wanted, unsigned starting, int active) {
  int first = 0;
  while (first < kPanes - 1 && (starting >> first & 1u) == 0) ++first;
  const int split = recordrules::SplitKeepingInView(wanted, m_pPanegrid->GetWndsPerPage(), first,
                                                    PanesInUse() | starting);
  // The selected pane stays selected when it shows beside the started ones.
  SetSplitKeepingPane(split, active / split == first / split ? active : first);
  return split;
}

// A split change shows the first page and makes pane 0 active, and paging
// leaves the active pane where it was: the page that holds the pane a
// playback has just started in is shown, and the pane is made active again,
// so that the bar's buttons and the thumb follow it.
bool CPlayBackDlg::ShowPlayingPane(int wnd) {
  CPanegrid *grid = m_pPanegrid;
  const int perPage = grid->GetWndsPerPage();
  if (wnd < 0 || perPage < 1) return false;
  const int page = wnd / perPage;
  // Only full pages exist: a pane past the last one is never shown.
  if (page >= grid->GetTotalPages()) return false;
  while (grid->GetCurrentPage() < page) grid->OnNextPage();
  while (grid->GetCurrentPage() > page) grid->OnPreviePage();
  grid->SetActiveWnd(wnd);
  return true;
}

void CPlayBackDlg::SetSplitKeepingPane(int split, int wnd) {
  {
    // On its own the grid would make pane 0 active on the way, and the pane
    // that gives up the activation gives up its sound: the pane is made
    // active once the page that holds it shows.
    const QSignalBlocker quiet(m_pPanegrid);
    m_pPanegrid->SetShowWndNo(split);
  }
  // A pane the new split cannot show leaves the grid's own choice active.
  // Either way the window follows the grid's active pane, also when the
  // grid made it active while quiet.
  ShowPlayingPane(wnd);
  if (CAppContext::instance()->m_activePlaybackWnd != m_pPanegrid->GetCurrentWnd())
    slot_onActiveWnd(m_pPanegrid->GetCurrentWnd());
}

void CPlayBackDlg::slot_SeekTimePlayback(int wnd) {
  CPlayWndInfo *record = Window(wnd);
  if (!record) return;
  int playId = 0;
  {
    CPlayWndInfo::Guard guard(record);
    if (record->nState != 2) return;
    playId = record->nPlayID;
  }
  Time_Play_Info_t session;
  if (!CPlaybackStore::instance()->copyTimeSession(playId, &session)) return;
  short h = 0, m = 0, s = 0, h2 = 0, m2 = 0, s2 = 0;
  m_pPanegrid->GetSelectedTime(h, m, s, h2, m2, s2);
  const QDate day = QDateTime::fromSecsSinceEpoch(session.nEndTime).date();
  session.nPlayTime = int32_t(QDateTime(day, QTime(h, m, s)).toSecsSinceEpoch());
  CPlaybackHandle::GetInstance()->SeekAllByTime(&session);
  qCInfo(lcRecord, "seek to %02d:%02d:%02d from window %d", h, m, s, wnd);
}

void CPlayBackDlg::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId) {
  ShowDayTimeline(queryId);
}

void CPlayBackDlg::ResetDayColours() {
  std::memset(m_dayColours.get(), kGreyByte, sizeof(unsigned) * kDayColours);
}

// The list gets a copy of the stored entries; the time line follows unless
// the active pane plays another channel by time.
void CPlayBackDlg::ShowDayTimeline(int queryId) {
  std::vector<RecordFileInfo> entries;
  CPlaybackStore::instance()->copyQueryResult(queryId, &entries);
  emit sig_ShowDevRecords(RecordList(entries.begin(), entries.end()));
  CPlayWndInfo *active = Window(CAppContext::instance()->m_activePlaybackWnd);
  bool change = true, keep = false;
  if (active) {
    CPlayWndInfo::Guard guard(active);
    if (active->nState == 2 && active->bByTime) {
      change = active->lDevID == m_lastQueryDevice.load() &&
               active->nChannel == m_lastQueryChannel.load();
      keep = change;
    }
  }
  if (!change) return;
  QD_Record_Result_Info result{};
  result.nCount = int32_t(entries.size());
  result.pFiles = entries.data();
  RecordQueryCond query;
  const bool stored = CPlaybackStore::instance()->getQuery(queryId, &query) == 0;
  const int32_t from = stored ? query.startTime : entries.empty() ? 0 : entries[0].startTime;
  const QDate day = QDateTime::fromSecsSinceEpoch(from).date();
  CPlaybackHandle::FillTimeline(reinterpret_cast<QRgb *>(m_dayColours.get()), &result, day);
  if (keep) active->keepFrame(reinterpret_cast<const QRgb *>(m_dayColours.get()));
  m_pPanegrid->SetTimerPeriod(m_dayColours.get());
}
