// What the pane buttons, the bar and the pane menu ask of the playback
// handle, and what the panes show afterwards.
#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "cinitlanguage.h"
#include "clocalrecordsearch.h"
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
#include "safefilename.h"
#include "tipsdlg.h"
#include "writefaulttext.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr int kFree = 0;
constexpr int kRemote = 2;
constexpr int kLocal = 3;
constexpr int kRegionMode = 2;
constexpr int kRegionAction = 3;

// Player SDK codes whose decoders offer neither clips nor region zoom.
bool WithoutClipAndZoom(int code) { return code == 4 || code == 9; }

CPlayWndInfo *Window(int wnd) {
  if (wnd < 0 || wnd >= CPlayBackDlg::kPanes) return nullptr;
  return CAppContext::instance()->playbackWndInfo(wnd);
}

// The device time of the picture a pane shows ("-" without one).
QString ShownTime(int wnd) {
  const QDateTime t = CPlaybackHandle::GetInstance()->ShownFrameTime(wnd);
  return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("-");
}

struct WindowView {
  int state = 0, playStatus = 0, speed = 1024, playId = 0, device = 0, channel = 0, mouse = 0;
  bool byTime = false, clip = false, sound = false, audio = false, timeline = false;
};

WindowView Read(CPlayWndInfo *wnd) {
  WindowView v;
  CPlayWndInfo::Guard guard(wnd);
  v.state = wnd->nState;
  v.playStatus = wnd->nPlayStatus;
  v.speed = wnd->nSpeed;
  v.playId = wnd->nPlayID;
  v.device = wnd->lDevID;
  v.channel = wnd->nChannel;
  v.mouse = wnd->nFunction == kRegionMode ? kRegionMode : 0;
  v.byTime = wnd->bByTime;
  v.clip = wnd->bRecord;
  v.sound = wnd->bSound;
  v.audio = wnd->bHasAudio;
  v.timeline = bool(wnd->pTimeline);
  return v;
}

int PlayerCodeOf(int playId) {
  Series_Play_Info_t session;
  if (!CPlaybackStore::instance()->copyFileSession(playId, &session)) return -1;
  // Device files carry code 0; a local file the code of the player that opened it.
  return session.bLocal && session.nPort >= 0 ? session.nPort : 0;
}

QString DefaultChooser(QWidget *parent) {
  return QFileDialog::getOpenFileName(parent, Tr("Select Files"), QDir::currentPath(),
                                      QStringLiteral("records (*.dav *.h264 *.264 *.avi *.h26X)"));
}

// The bar's buttons that, during synchronous play, act on every pane.
bool ActsOnEveryPane(Btn_type_EX type) {
  return type == BTN_STOP || type == BTN_PLAY_PAUSE || type == BTN_FAST || type == BTN_SLOW;
}

// The play button of the panes in step, which pause together: that of the
// first pane in use.
int GroupPlayButton() {
  for (int i = 0; i < CPlayBackDlg::kPanes; ++i) {
    const WindowView v = Read(Window(i));
    if (v.state != kFree) return recordrules::PlayButtonState(v.state, v.playStatus);
  }
  return 0;
}

}  // namespace

void CPlayBackDlg::SetButton(int wnd, Btn_type_EX type, int state) {
  if (wnd < 0 || wnd >= kPanes) return;
  m_pPanegrid->SetWndBtnState(wnd, type, state);
}

void CPlayBackDlg::slot_BtnClicked(int wnd, Btn_type_EX type) {
  if (type == BTN_PLAYBACK4 || type == BTN_PLAYBACK8) {
    SetSplitKeepingPane(type == BTN_PLAYBACK4 ? 4 : 8,
                        CAppContext::instance()->m_activePlaybackWnd);
    return;
  }
  CPlayWndInfo *record = Window(wnd);
  if (!record || Read(record).state == kFree) ResetPane(wnd);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  const bool sync = handle->SyncMode();
  if (type == BTN_OPEN_FILE) {
    if (sync) {
      TipsDlg tips;
      tips.ShowTips(Tr("Tip.Multiplaying now,please first close multiplay!"), Tr("System.Prompt"),
                    true, 0);
      return;
    }
    const QString file = m_chooser ? m_chooser(this) : DefaultChooser(this);
    if (file.isEmpty() || !record) return;
    RecordFileInfo entry;
    std::memset(&entry, 0, sizeof entry);
    entry.localFlag = 1;
    const QByteArray path = file.toUtf8();
    recordindex::SetEntryPath(entry, path.constData(), size_t(path.size()));
    Series_Play_Info_t series;
    series.bLocal = true;
    series.fileList.push_back(entry);
    series.nCurIndex = 0;
    series.nWndIndex = wnd;
    {
      CPlayWndInfo::Guard guard(record);
      if (record->pOwner) {
        series.widgetToken = PaneWidgetToken(record->pOwner);
        series.hWndToken = PaneHandleToken(record->pOwner, record->hWnd);
      }
    }
    // "Opening" shows until the file's first picture covers it: a long
    // file is indexed before it plays.
    const bool playing = handle->PlayLocalFile(series, true);
    qCInfo(lcRecord, "local file %s in window %d", playing ? "plays" : "does not play", wnd);
    return;
  }
  if (!record) return;
  const WindowView v = Read(record);
  // A pane between two files of its list is free: its Stop still cancels
  // the next file, queued to open.
  if (type == BTN_STOP && !sync && v.state == kFree) handle->StopWindow(wnd);
  if (v.state != kRemote && v.state != kLocal && !(sync && ActsOnEveryPane(type))) return;
  switch (type) {
    case BTN_STOP:
      // A clip ended with the playback is judged as the handle ends it.
      if (sync) {
        StopAllPanes();
      } else {
        handle->StopWindow(wnd);
        PostResetWndBtnStatus(wnd);
      }
      break;
    case BTN_PLAY_PAUSE:
      if (sync) {
        for (int i = 0; i < kPanes; ++i) {
          handle->PauseWindow(i);
          const WindowView w = Read(Window(i));
          if (w.state != kFree)
            SetButton(i, BTN_PLAY_PAUSE, recordrules::PlayButtonState(w.state, w.playStatus));
        }
        if (v.state == kFree) SetButton(wnd, BTN_PLAY_PAUSE, GroupPlayButton());
      } else {
        handle->PauseWindow(wnd);
        const WindowView w = Read(record);
        SetButton(wnd, BTN_PLAY_PAUSE, recordrules::PlayButtonState(w.state, w.playStatus));
      }
      qCInfo(lcRecord, "pause pressed on window %d", wnd);
      break;
    case BTN_FAST:
    case BTN_SLOW:
      for (int i = sync ? 0 : wnd; i < (sync ? kPanes : wnd + 1); ++i) {
        const bool changed = type == BTN_FAST ? handle->PlayFast(i) : handle->PlaySlow(i);
        if (changed) emit sig_SetSpeedInfo(i, Read(Window(i)).speed);
      }
      break;
    case BTN_RECORD: {
      if (v.clip) {
        SetButton(wnd, BTN_RECORD, 0);
        handle->RecordClip(wnd, QString(), 0, false);
        break;
      }
      const int format = CDataManager::instance()->systemConfig().Storage.RecordType;
      QString path;
      if (!MakeCaptureFileName(2, wnd, path, format)) break;
      zplatform::WriteFault fault = zplatform::WriteFault::None;
      if (handle->RecordClip(wnd, path, format, true, &fault)) {
        qCInfo(lcRecord).noquote() << "clip of window" << wnd << "started:" << path;
        SetButton(wnd, BTN_RECORD, 1);
        break;
      }
      // The button stays up: no clip runs.
      SetButton(wnd, BTN_RECORD, 0);
      qCInfo(lcRecord).noquote() << "clip of window" << wnd << "could not start:" << path;
      if (fault != zplatform::WriteFault::None)
        TellWriteFault(WrittenAct::RecordNotStarted, fault, path);
      break;
    }
    case BTN_CAPTURE: {
      const int format = CDataManager::instance()->systemConfig().Storage.PicBMP;
      QString path;
      if (!MakeCaptureFileName(1, wnd, path, format)) break;
      zplatform::WriteFault fault = zplatform::WriteFault::None;
      const bool taken = handle->CaptureWindow(wnd, path, format, &fault);
      // An empty file is no picture either, whoever left it.
      if (taken) fault = zplatform::writtenFileFault(path);
      if (fault != zplatform::WriteFault::None) {
        if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0) QFile::remove(path);
        qCInfo(lcRecord).noquote() << "snapshot could not be written:" << path;
        TellWriteFault(WrittenAct::Snapshot, fault, path);
        break;
      }
      qCInfo(lcRecord).noquote() << "snapshot" << (taken ? "taken:" : "failed:") << path;
      if (taken) m_writeFaultsTold.Succeeded(QFileInfo(path).absolutePath());
      break;
    }
    case BTN_AUDIO: {
      handle->SetWindowSound(wnd, !v.sound);
      const bool on = Read(record).sound;
      SetButton(wnd, BTN_AUDIO, on ? 1 : 0);
      if (on) m_pPanegrid->SetVoiceValue(wnd, handle->GetWindowVolume(wnd));
      break;
    }
    default:
      break;
  }
}

void CPlayBackDlg::TellWriteFault(WrittenAct act, zplatform::WriteFault fault,
                                  const QString &path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!m_writeFaultsTold.Take(act, fault, folder)) {
    qCInfo(lcRecord).noquote() << "write failure in" << folder << "told already";
    return;
  }
  emit sig_Messagebox(Tr("System.Prompt"), WriteFaultMessage(act, fault, folder));
}

void CPlayBackDlg::FinishClip(int wnd, const QString &path, int fault) {
  if (path.isEmpty()) return;
  // A pane that plays on (a device's series moving to its next file) no
  // longer cuts a clip; a freed pane's bar was reset already.
  if (CPlayWndInfo *record = Window(wnd)) {
    const WindowView v = Read(record);
    if (v.state != kFree && !v.clip) SetButton(wnd, BTN_RECORD, 0);
  }
  // A pane whose playback failed tells it here, with what became of its clip.
  const QString failed = TakeFailure(wnd);
  if (fault != int(zplatform::WriteFault::None)) {
    // Never "saved": the cause is told once, and what was written before
    // the failure is
    // kept under a name that says so, as a failed download is.
    const QString kept = recordrules::ClipHoldsPicture(path) ? KeepAsPartial(path) : QString();
    if (kept.isEmpty()) QFile::remove(path);
    qCInfo(lcRecord).noquote() << "clip stopped, its file cannot be written:" << path
                               << (kept.isEmpty() ? QStringLiteral("removed")
                                                  : QStringLiteral("kept as ") + kept);
    // Panes clipping onto the same disk fail together: one box says it,
    // naming each of them.
    const QString folder = QFileInfo(path).absolutePath();
    const bool first =
        m_writeFaultsTold.Take(WrittenAct::RecordStopped, zplatform::WriteFault(fault), folder);
    const QString told =
        WriteFaultMessage(WrittenAct::RecordStopped, zplatform::WriteFault(fault), folder);
    if (!failed.isEmpty()) {
      TellFailure(wnd, failed, first ? told : QString());
      return;
    }
    if (first) {
      m_clipStops = ClipStops{told, {}};
      QMetaObject::invokeMethod(this, [this] { TellClipStops(); }, Qt::QueuedConnection);
    }
    const QString pane = PaneText(wnd);
    if (m_clipStops.told == told && !pane.isEmpty() && !m_clipStops.panes.contains(pane))
      m_clipStops.panes << pane;
    return;
  }
  if (recordrules::ClipHoldsPicture(path)) {
    qCInfo(lcRecord).noquote() << "clip saved:" << path;
    m_writeFaultsTold.Succeeded(QFileInfo(path).absolutePath());
    if (!failed.isEmpty()) TellFailure(wnd, failed, QString());
    return;
  }
  QFile::remove(path);
  qCInfo(lcRecord).noquote() << "clip caught no picture, removed:" << path;
  const QString empty = Tr("Tip.The clip caught no picture and was not kept!");
  if (!failed.isEmpty())
    TellFailure(wnd, failed, empty);
  // The client's close hides the window before it stops the panes: no one
  // is left to tell, and a box there would hold the close up.
  else if (isVisible())
    emit sig_Messagebox(Tr("System.Prompt"), empty);
}

QString CPlayBackDlg::PaneText(int wnd) const {
  CPlayWndInfo *record = Window(wnd);
  if (!record) return QString();
  const WindowView v = Read(record);
  if (v.state == kRemote) return CDataManager::instance()->channelTitle(v.device, v.channel);
  Series_Play_Info_t session;
  if (v.state != kLocal || !CPlaybackStore::instance()->copyFileSession(v.playId, &session) ||
      session.nCurIndex < 0 || size_t(session.nCurIndex) >= session.fileList.size())
    return QString();
  return QFileInfo(QString::fromUtf8(
                       recordindex::WholeEntryPath(session.fileList[size_t(session.nCurIndex)])))
      .fileName();
}

void CPlayBackDlg::TellClipStops() {
  ClipStops stops;
  std::swap(stops, m_clipStops);
  // The client's close hides the window before it stops the panes: no one
  // is left to tell, and a box there would hold the close up.
  if (stops.told.isEmpty() || !isVisible()) return;
  emit sig_Messagebox(Tr("System.Prompt"), stops.panes.isEmpty()
                                               ? stops.told
                                               : RecordsStoppedMessage(stops.told, stops.panes));
}

void CPlayBackDlg::ResetPane(int wnd) {
  const bool inStep =
      wnd == m_pPanegrid->GetCurrentWnd() && CPlaybackHandle::GetInstance()->SyncMode();
  short h = 0, m = 0, s = 0, h2 = 0, m2 = 0, s2 = 0;
  if (inStep) m_pPanegrid->GetSelectedTime(h, m, s, h2, m2, s2);
  m_pPanegrid->ResetWnd(wnd);
  // Nor does the file slider keep the position of what the pane played.
  m_pPanegrid->SetProgressValue(wnd, 0);
  if (!inStep) return;
  // The panes in step are paused, stopped and sped up together from any
  // pane, so an empty one selected still offers those buttons; what needs
  // a picture of its own (clip, snapshot, sound) stays grey.
  m_pPanegrid->SetToolBtnEnable(true, false);
  SetButton(wnd, BTN_RECORD, -1);
  SetButton(wnd, BTN_CAPTURE, -1);
  SetButton(wnd, BTN_PLAY_PAUSE, GroupPlayButton());
  // The reset greyed the line and took its thumb to midnight: it keeps the
  // searched day to seek in, and the thumb the time chosen on it.
  m_pPanegrid->SetTimerPeriod(m_dayColours.get());
  m_pPanegrid->SetTimerSliderPose(h, m, s);
}

bool CPlayBackDlg::MakeCaptureFileName(int kind, int wnd, QString &path, int format) {
  CPlayWndInfo *record = Window(wnd);
  if (!record || (kind != 1 && kind != 2)) return false;
  const WindowView v = Read(record);
  recordrules::CaptureName name;
  name.kind = kind;
  name.state = v.state;
  name.window = wnd;
  name.channel = v.channel;
  name.format = format;
  name.timeText = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
  if (v.state == kRemote && !record->deviceTitle(&name.deviceTitle)) return false;
  const STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  const QString folder = kind == 1 ? storage.PicturePath : storage.HandleRecordPath;
  if (kind == 2) {
    const int code = PlayerCodeOf(v.playId);
    name.hasSession = code >= 0;
    name.playerCode = qMax(code, 0);
  }
  QDir().mkpath(folder);
  path = folder + QLatin1Char('/') + recordrules::CaptureFileName(name);
  return true;
}

void CPlayBackDlg::slot_onActiveWnd(int wnd) {
  CAppContext *context = CAppContext::instance();
  const int previous = context->m_activePlaybackWnd;
  context->m_activePlaybackWnd = wnd;
  qCDebug(lcRecord, "active pane %d", wnd);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  CPlayWndInfo *record = Window(wnd);
  if (record) {
    const WindowView v = Read(record);
    if (v.state == kFree) {
      handle->SetWindowSound(wnd, false);
      ResetPane(wnd);
    } else {
      if (context->m_talkDevice == 0) {
        if (previous != wnd) handle->SetWindowSound(previous, false);
        if (v.sound) {
          handle->SetWindowSound(wnd, true);
          SetButton(wnd, BTN_AUDIO, 1);
          m_pPanegrid->SetVoiceValue(wnd, handle->GetWindowVolume(wnd));
        }
      }
      if (v.state == kRemote && v.timeline) {
        CPlayWndInfo::Guard guard(record);
        m_pPanegrid->SetTimerPeriod(reinterpret_cast<unsigned *>(record->pTimeline.get()));
      }
      SetButton(wnd, BTN_PLAY_PAUSE, recordrules::PlayButtonState(v.state, v.playStatus));
      SetButton(wnd, BTN_RECORD, v.clip ? 1 : 0);
      m_pPanegrid->SetToolBtnEnable(true, v.audio);
      if (WithoutClipAndZoom(PlayerCodeOf(v.playId))) SetButton(wnd, BTN_RECORD, -1);
    }
  }
  UpdateViewType();
}

void CPlayBackDlg::UpdateViewType() {
  CPlayWndInfo *record = Window(CAppContext::instance()->m_activePlaybackWnd);
  const bool localPage = m_pToolBox->currentPage() == m_pLocalRecordSearch;
  recordrules::ViewChoice choice;
  if (record) {
    const WindowView v = Read(record);
    choice = recordrules::ChooseView(true, v.state, v.byTime, localPage);
  }
  m_pPanegrid->ChangePlaybackViewType(PlaybackViewType(choice.view));
  m_pSearchResult->SetQuerySource(choice.source);
  QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
}

void CPlayBackDlg::TracePanes() {
  // Reads every pane twice a second: only for a trace that is switched on.
  if (!isVisible() || !lcRecord().isDebugEnabled()) return;
  QString line;
  for (int i = 0; i < kPanes; ++i) {
    const WindowView v = Read(Window(i));
    line += QStringLiteral(" %1:%2/%3/%4/%5/%6/%7")
                .arg(i)
                .arg(v.state)
                .arg(v.playStatus)
                .arg(v.speed)
                .arg(m_pPanegrid->FramesShown(i))
                .arg(v.device)
                .arg(v.state == kFree ? QStringLiteral("-") : ShownTime(i));
  }
  qCDebug(lcRecord).noquote() << QStringLiteral("pane states (sync %1):")
                                     .arg(CPlaybackHandle::GetInstance()->SyncMode() ? 1 : 0)
                              << line;
}

void CPlayBackDlg::slot_SliderMoved(int wnd, int position) {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  if (handle->SyncMode()) {
    for (int i = 0; i < kPanes; ++i) handle->SeekWindow(i, position);
  } else {
    handle->SeekWindow(wnd, position);
  }
}

void CPlayBackDlg::slot_VoiceChange(int wnd, int volume) {
  CPlaybackHandle::GetInstance()->SetWindowVolume(wnd, volume);
}

void CPlayBackDlg::slot_OnRBtnWnd(int wnd) {
  CPlayWndInfo *record = Window(wnd);
  if (!record || Read(record).state == kFree) return;
  QMenu menu(this);
  CDecodeChannelPool *pool = CDecodeChannelPool::GetInstance();
  CDecodeChannel *channel =
      pool ? pool->GetChannel(CPlaybackHandle::kFirstDecodeChannel + wnd) : nullptr;
  if (!channel || !WithoutClipAndZoom(channel->PlayerId())) {
    QAction *zoom = menu.addAction(Tr("Dis.Region enlarge"));
    zoom->setCheckable(true);
    zoom->setChecked(Read(record).mouse == kRegionMode);
    zoom->setData(kRegionAction);
  }
  connect(&menu, &QMenu::triggered, this, &CPlayBackDlg::slot_OnMenuTriggered);
  menu.exec(QCursor::pos());
}

void CPlayBackDlg::slot_OnMenuTriggered(QAction *action) {
  const int wnd = CAppContext::instance()->m_activePlaybackWnd;
  CPlayWndInfo *record = Window(wnd);
  if (!record || !action || action->data().toInt() != kRegionAction) return;
  const WindowView v = Read(record);
  if (v.state == kFree) return;
  if (v.mouse != kRegionMode) {
    m_pPanegrid->SetFunctionParam(wnd, kRegionMode);
    CPlayWndInfo::Guard guard(record);
    record->nFunction = kRegionMode;
    return;
  }
  slot_PlaybackRange(wnd, QPoint(0, 0), QPoint(0, 0));
  m_pPanegrid->SetFunctionParam(wnd, 0);
  CPlayWndInfo::Guard guard(record);
  record->nFunction = 0;
}

void CPlayBackDlg::slot_RectanglePoint(int wnd, QPoint p1, QPoint p2) {
  CPlaybackHandle::GetInstance()->SetDrawRect(wnd, p1.x(), p1.y(), p2.x(), p2.y());
}

void CPlayBackDlg::slot_PlaybackRange(int wnd, QPoint p1, QPoint p2) {
  const bool on = !(p1.isNull() && p2.isNull());
  CPlaybackHandle::GetInstance()->SetZoomRect(wnd, p1.x(), p1.y(), p2.x(), p2.y(), on);
}

void CPlayBackDlg::slot_changePlaybakViewType(int type) {
  m_pPanegrid->ChangePlaybackViewType(PlaybackViewType(type));
  QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
}
