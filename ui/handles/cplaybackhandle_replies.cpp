// Replies and notices of the playback module, and the day's time line.
#include <QDateTime>
#include <QFile>
#include <cstring>

#include "cappcontext.h"
#include "chandlehost.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "handleutil.h"

namespace {

constexpr unsigned char kGreyByte = 0x80;
constexpr int kLastSecond = CPlayWndInfo::kTimelineSeconds - 1;

// Colours of the record types; a type outside the table paints like a
// regular recording (type 0).
QRgb TypeColor(int type) {
  static const QRgb kColors[] = {qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 0),
                                 qRgb(0, 255, 0), qRgb(0, 0, 255)};
  return type >= 0 && type < 5 ? kColors[type] : kColors[0];
}

int SecondOfDay(const QDateTime &t) {
  const QTime time = t.time();
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

}  // namespace

void CPlaybackHandle::FillTimeline(QRgb *colors, const QD_Record_Result_Info *result,
                                   const QDate &day) {
  if (!colors) return;
  std::memset(colors, kGreyByte, kTimelineBytes);
  if (!result || !result->pFiles) return;
  for (int i = 0; i < result->nCount; ++i) {
    const RecordFileInfo &entry = result->pFiles[i];
    const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.startTime, Qt::LocalTime);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.endTime, Qt::LocalTime);
    // A recording begun the day before paints from midnight; one that runs
    // into the next day paints to the day's end.
    if (end.date() < day || start.date() > day) continue;
    const int s = start.date() < day ? 0 : SecondOfDay(start);
    // A picture is taken at one second (its end is its start): that second.
    const int e = end.date() > day                   ? kLastSecond
                  : entry.endTime == entry.startTime ? s + 1
                                                     : SecondOfDay(end);
    const QRgb color = TypeColor(entry.recordType);
    for (int k = s; k < e && k < kLastSecond; ++k) colors[k] = color;
  }
}

int CPlaybackHandle::OnResponse(ModuleMessage *request, ModuleMessage *reply) {
  if (!request || !reply) return 0;
  if (request->code == BUS_PLAYBACK_START)
    OnStartReply(request, reply);
  else if (request->code == BUS_PLAYBACK_STOP)
    OnStopReply(request);
  return 0;
}

// The playback window has shown the event already.
int CPlaybackHandle::OnNotice(ModuleMessage *) { return 0; }

void CPlaybackHandle::OnStartReply(const ModuleMessage *request, const ModuleMessage *reply) {
  CPlaybackStore *store = CPlaybackStore::instance();
  const int id = request->intAt(kSessionOffset);
  const int kind = request->intAt(kKindOffset);
  const int result = reply->result;
  if (kind == kDownloadFile || kind == kDownloadTime) {
    qCDebug(lcHandles, "=================OnStartPlaybackResponse playID:%d", id);
    if (result == 0) {
      qCDebug(lcHandles, "FFFFFFFFFFFFFF========OnStartPlaybackResponse  playID:%d", id);
      emit sig_downLoadStatus(id, kDownloadLoading,
                              m_host ? m_host->Translate("Playback.Down Loading")
                                     : QStringLiteral("Playback.Down Loading"));
      return;
    }
    if (kind == kDownloadFile)
      store->removeFileSession(id);
    else
      store->removeTimeSession(id);
    // A busy device channel (-10) frees up when its playback ends: the task
    // waits for its turn again like any other refused start.
    if (result < 0)
      emit sig_downLoadStatus(
          id, kDownloadWaiting,
          m_host ? m_host->Translate("Playback.Waiting") : QStringLiteral("Playback.Waiting"));
    char path[kTargetWidth + 1] = {};
    std::memcpy(path, reinterpret_cast<const char *>(request) + kTargetOffset, kTargetWidth);
    if (path[0]) QFile::remove(QString::fromLocal8Bit(path));
    return;
  }

  int window = -1, device = 0;
  if (kind == kPlayTime) {
    Time_Play_Info_t session;
    if (!store->copyTimeSession(id, &session)) return;
    window = session.nWndIndex;
    device = session.nDevId;
  } else {
    Series_Play_Info_t session;
    if (!store->copyFileSession(id, &session)) return;
    window = session.nWndIndex;
    device = session.nDevId;
  }
  CPlayWndInfo *wnd = Window(window);
  if (!wnd) return;
  // The answer belongs to the pane only while the pane still carries its
  // playback; a playback started there since is left alone.
  if (result == 0) {
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nPlayID == id) {
      wnd->bStarted = true;
      if (kind == kPlayTime) wnd->bStartPending = false;
    }
  } else {
    const bool freed = ResetWindow(wnd, id);
    if (freed && kind == kPlayTime) TimePlaybackEnded();
    if (kind == kPlayTime)
      store->removeTimeSession(id);
    else
      store->removeFileSession(id);
    if (freed) emit sig_startRefused(window, device, id, result);
  }
  EmitActiveIf(window);
}

void CPlaybackHandle::OnStopReply(const ModuleMessage *request) {
  CPlaybackStore *store = CPlaybackStore::instance();
  const int id = request->intAt(kSessionOffset);
  const int kind = request->intAt(kKindOffset);
  if (kind == kPlayFile || kind == kPlayTime) {
    emit sig_resetWndBtnStatus(request->intAt(kWindowOffset));
    const int linked = request->intAt(kLinkedOffset);
    if (linked >= 0) emit sig_resetWndBtnStatus(linked);
  }
  if (kind == kPlayFile || kind == kDownloadFile) {
    if (request->intAt(kFlagOffset) != 0) store->removeFileSession(id);
  } else {
    store->removeTimeSession(id);
  }
}
