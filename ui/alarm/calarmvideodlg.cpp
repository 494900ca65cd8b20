/*
 * Shows the live video linked to an alarm in a grid of panes and closes each pane when its stay is
 * over. OnAlarm and OpenLinkVideo accept calls from other threads and queue the work to the GUI
 * thread, where RunAlarm goes through the linkage's targets and refreshes, replaces or opens
 * panes. Streams are opened and closed by posted messages. What a pane shows is kept in the
 * context's CPlayWndInfo records, shared under a guard. A device that is not logged in has its
 * open request parked while a login is posted.
 */
#include "calarmvideodlg.h"

#include <QDir>
#include <QLoggingCategory>
#include <QThread>
#include <QVBoxLayout>

#include "alarmlinkkind.h"
#include "alarmlog.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cpanegrid.h"
#include "cpanetokens.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "errortexts.h"
#include "ialarmsound.h"
#include "tracelog.h"
#include "zdynlib.h"

namespace {

Q_LOGGING_CATEGORY(lcAlarmVideo, "zorv.ui.alarm.video", QtWarningMsg)

constexpr int kPresetCommand = 261;  // preset and cruise commands
// Goes into the preset message at offset 20, with the preset's number following at 24.
constexpr int kCallPreset = 11;
// The text of a parked request starts right behind the stay time, which takes 4 bytes at offset
// 52.
constexpr int kTextOffset = 56;
const char kSoundFile[] = "/sound/alarmsound.wav";

// The body is cleared first, so a field that a caller does not set holds no leftover stack data.
ModuleMessage NewMessage(int code, int kind) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = kind;
  return body;
}

int PictureCode(int alarmType) {
  int code = 0;
  MakeFileTypeCode(alarmType, &code, true);
  return code;
}

}  // namespace

// Services left empty get the real implementation, so a test can replace just the ones it needs.
// The post service has no default: without it Post does nothing and returns 0.
CAlarmVideoDlg::CAlarmVideoDlg(QWidget *parent, AlarmVideoServices services)
    : CTitleDialog(parent), m_services(std::move(services)) {
  if (!m_services.parkOpen)
    m_services.parkOpen = [](const ModuleMessage &body) {
      return CRealPlayHandle::GetInstance()->SaveOpenRequest(body);
    };
  if (!m_services.linkWall)
    m_services.linkWall = [](int device, int channel, int decoder, int decoderChannel) {
      CConfigureHandle::GetInstance()->LinkWall(device, channel, decoder, decoderChannel);
    };
  if (!m_services.sound) m_services.sound.reset(NewAlarmSoundPlayer());
  if (!m_services.clock) m_services.clock = CClock::system();

  setObjectName(QStringLiteral("CAlarmVideoDlg"));
  resize(768, 576);
  m_grid = new CPanegrid(this, WND_TYPE_ALARM, kPanes);
  m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_contentLayout->addWidget(m_grid);
  m_grid->SetShowWndNo(kPanes);
  CAppContext *context = CAppContext::instance();
  for (int pane = 0; pane < kPanes; ++pane) {
    auto *widget = static_cast<QWidget *>(m_grid->GetHWND(pane));
    // Ties the widget to its pane number, by which the rest of the dialog looks up the record.
    // Calling winId makes Qt create the native window at this point.
    if (widget) context->bindAlarmWnd(widget, widget->winId(), pane);
  }
  connect(&m_timer, &QTimer::timeout, this, &CAlarmVideoDlg::slot_timerOut);
  // Queued, so the sound starts from the event loop and not in the middle of RunAlarm.
  connect(this, &CAlarmVideoDlg::sig_playSound, this, &CAlarmVideoDlg::slot_playSound,
          Qt::QueuedConnection);
  connect(m_grid, &CPanegrid::sig_OnWndBtnClick, this, &CAlarmVideoDlg::slot_OnWndBtnClicked);
  m_timer.start(kTimerMs);
}

CAlarmVideoDlg::~CAlarmVideoDlg() {
  CAppContext *context = CAppContext::instance();
  for (int pane = 0; pane < kPanes; ++pane) {
    CPlayWndInfo *record = context->alarmWndInfo(pane);
    bool shown;
    {
      CPlayWndInfo::Guard guard(record);
      shown = record->nOpenType == kAlarmWndKind && record->tOpenTime != 0;
    }
    // CloseLinkVideo takes the same guard itself, so it is called only after the scope above has
    // released it.
    if (shown) CloseLinkVideo(pane);
  }
  StopTimer();
}

void CAlarmVideoDlg::StopTimer() {
  if (m_timer.isActive()) m_timer.stop();
}

int CAlarmVideoDlg::Post(ModuleMessage *body) {
  return m_services.post ? m_services.post(body) : 0;
}

// A pane's stay is a duration: measured on the monotonic clock.
int64_t CAlarmVideoDlg::NowSeconds() const { return m_services.clock->steadySeconds(); }

QString CAlarmVideoDlg::SoundPath() const {
  const QDir resources(zplatform::executableDir() + QStringLiteral("/../Resources"));
  return (resources.exists() ? resources.absolutePath() : QString()) + QLatin1String(kSoundFile);
}

// ---- Alarm start ---------------------------------------------------------------

int CAlarmVideoDlg::OnAlarm(int device, int alarmType, const AlarmLinkKind *kind) {
  if (!kind) return -1;
  DEVICE_INFO *source = CDataManager::instance()->getDevice(device);
  if (!source) return -1;
  ReleaseDevice(source);
  if (QThread::currentThread() == thread()) {
    RunAlarm(device, alarmType, *kind);
    return 0;
  }
  // The caller frees the kind: the GUI thread works on a copy.
  auto copy = std::make_shared<AlarmLinkKind>(*kind);
  // With the dialog as the receiver, Qt drops the queued call if the dialog is destroyed before it
  // runs.
  QMetaObject::invokeMethod(
      this, [this, device, alarmType, copy] { RunAlarm(device, alarmType, *copy); },
      Qt::QueuedConnection);
  return 0;
}

void CAlarmVideoDlg::RunAlarm(int device, int alarmType, const AlarmLinkKind &linkage) {
  // FirstTarget and NextTarget are given no position, so the walk runs on a private copy and
  // leaves the caller's linkage alone.
  AlarmLinkKind kind(linkage);
  if (kind.Sound != 0) emit sig_playSound(alarmType);
  const bool capture = kind.Capture != 0;
  const int pictureCode = PictureCode(alarmType);
  CAppContext *context = CAppContext::instance();
  AlarmLinkTarget target;
  for (int more = kind.FirstTarget(&target); more == 0; more = kind.NextTarget(&target)) {
    // A target whose window has no record gets neither video nor preset, but its decoder link
    // below is still made.
    if (CPlayWndInfo *record = context->alarmWndInfo(target.window)) {
      bool idle, same;
      {
        CPlayWndInfo::Guard guard(record);
        idle = record->nState == 0;
        same = !idle && record->lDevID == target.DevID && record->nChannel == target.Channel;
        if (same) {
          // A repeated alarm starts the stay again in place of reopening the stream. Opened at
          // second 100 with a stay of 30 and repeated at 120, the pane stays until after 150, not
          // 130.
          record->tOpenTime = int32_t(NowSeconds());
          record->nKeepSeconds = target.stayTime;
        }
      }
      if (same) {
        qCDebug(lcAlarmVideo,
                "The alarm wnd is open and is same with the one that you want to open");
        // The open pane needs a snapshot request of its own; a newly opened one carries the
        // capture flag in its open message.
        if (capture) {
          ModuleMessage snap = NewMessage(BUS_LIVE_SNAPSHOT, MESSAGE_NOTICE);
          snap.setIntAt(16, target.Channel);
          snap.setIntAt(20, pictureCode);
          snap.setIntAt(24, kAlarmWndKind);
          snap.setIntAt(kDeviceIdOffset, target.DevID);
          Post(&snap);
        }
      } else {
        if (!idle) CloseLinkVideo(target.window);
        OpenOnGui(target.DevID, target.Channel, target.stayTime, target.Stream, target.window,
                  capture, QString(), pictureCode);
      }
      // Preset 0 stands for no preset. The call is made for a pane that was already showing the
      // channel as well.
      if (target.Prepoint != 0) {
        ModuleMessage preset = NewMessage(kPresetCommand, MESSAGE_REQUEST);
        preset.setIntAt(16, target.Channel);
        preset.setIntAt(20, kCallPreset);
        preset.setIntAt(24, target.Prepoint);
        preset.setIntAt(kDeviceIdOffset, target.DevID);
        Post(&preset);
      }
    }
    if (target.Decoder != 0)
      m_services.linkWall(target.DevID, target.Channel, target.Decoder, target.DecoderChanner);
  }
  (void)device;
}

// ---- Open and close ---------------------------------------------------------------

int CAlarmVideoDlg::OpenLinkVideo(int device, int channel, int stayTime, int stream, int pane,
                                  bool capture, const QString &text, int pictureCode) {
  // Always returns 0, and from another thread it does so before the pane is opened. The lambda
  // captures by value, so the text outlives the caller's string.
  if (QThread::currentThread() == thread()) {
    OpenOnGui(device, channel, stayTime, stream, pane, capture, text, pictureCode);
  } else {
    QMetaObject::invokeMethod(
        this,
        [=] { OpenOnGui(device, channel, stayTime, stream, pane, capture, text, pictureCode); },
        Qt::QueuedConnection);
  }
  return 0;
}

// Frees the pane, then takes one of two ways: for a device that is logged in, it marks the record
// and posts the open message; otherwise it parks the same message and posts a login.
void CAlarmVideoDlg::OpenOnGui(int device, int channel, int stayTime, int stream, int pane,
                               bool capture, const QString &text, int pictureCode) {
  CloseLinkVideo(pane);
  CPlayWndInfo *record = CAppContext::instance()->alarmWndInfo(pane);
  if (!record) return;
  DEVICE_INFO *dev = CDataManager::instance()->getDevice(device);
  if (!dev) return;
  // A device reached by cloud id streams its sub stream only.
  if (dev->bIp >= kConnectCloud1) stream = 2;
  // Read before the release, after which the record must not be used.
  const bool loggedIn = dev->LoginHandle != 0;
  ReleaseDevice(dev);

  ModuleMessage open = NewMessage(BUS_LIVE_OPEN, MESSAGE_NOTICE);
  open.setIntAt(16, channel);
  open.setIntAt(20, stream);
  open.setIntAt(24, kAlarmWndKind);
  open.setIntAt(28, pictureCode);
  QWidget *owner;
  WId handle;
  {
    CPlayWndInfo::Guard guard(record);
    owner = record->pOwner;
    handle = record->hWnd;
  }
  // The message fields are 32 bits wide, too narrow for a 64-bit pointer, so widget and window
  // handle travel as tokens.
  open.setIntAt(32, int32_t(PaneWidgetToken(owner)));
  open.setIntAt(36, int32_t(PaneHandleToken(owner, handle)));
  open.setIntAt(kDeviceIdOffset, device);
  open.setIntAt(44, capture ? 1 : 0);
  open.setIntAt(48, pane);
  if (loggedIn) {
    {
      // The record is filled before the message is posted, so whoever handles it finds the pane
      // taken. The open time is not set here, and slot_timerOut passes over a pane while that time
      // is 0.
      CPlayWndInfo::Guard guard(record);
      record->lDevID = device;
      record->nChannel = channel;
      record->nStreamType = 1;
      record->nPlayStatus = 1;
      record->nState = 1;
      record->nOpenType = kAlarmWndKind;
      record->nKeepSeconds = stayTime;
    }
    Post(&open);
    qCInfo(lcAlarmUi, "alarm pane %d opens device %d channel %d stream %d for %d s", pane, device,
           channel, stream, stayTime);
    return;
  }
  // Parked until the login's reply lets the engine call OpenLinkVideo again.
  open.setIntAt(52, stayTime);
  // The text may use the rest of the body except its last 4 bytes: a body of 1000 bytes would
  // leave 1000 - 56 - 4 = 940.
  if (!text.isEmpty())
    SetModuleMessageText(&open, kTextOffset, kModuleBodySize - kTextOffset - 4,
                         text.toUtf8().constData());
  // Parked before the login is posted, so the request is in place when the reply comes. Its number
  // goes along in the login message, and the pane's record is not marked as open until then.
  const int parked = m_services.parkOpen(open);
  ModuleMessage login = NewMessage(BUS_LOGIN_DEVICE, MESSAGE_REQUEST);
  login.setIntAt(kDeviceIdOffset, device);
  login.setIntAt(kParkNumberOffset, parked);
  Post(&login);
}

// Handles an open stream, which needs a close message, and a pane with only its stay left, which
// just has its picture area reset. A pane that is neither is left alone, so calling this twice
// does no harm.
int CAlarmVideoDlg::CloseLinkVideo(int pane) {
  CPlayWndInfo *record = CAppContext::instance()->alarmWndInfo(pane);
  if (!record) return 0;
  ModuleMessage close = NewMessage(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST);
  QWidget *owner = nullptr;
  bool open, gone;
  {
    CPlayWndInfo::Guard guard(record);
    open = record->nState == 1;
    // A pane whose stream is gone (device lost, open failed) has only its
    // stay left and the text that says why it is empty.
    gone = record->nState == 0 && record->nOpenType == kAlarmWndKind && record->tOpenTime != 0;
    if (open) {
      // Device, channel and owner are copied under the guard, and the message is posted after it
      // is released.
      close.setIntAt(16, record->nChannel);
      close.setIntAt(kDeviceIdOffset, record->lDevID);
      owner = record->pOwner;
    }
  }
  if (!open && !gone) return 0;
  if (open) {
    close.setIntAt(20, pane);
    close.setIntAt(24, 1);
    close.setIntAt(28, kAlarmWndKind);
    close.setIntAt(32, int32_t(PaneWidgetToken(owner)));
    Post(&close);
  } else {
    m_grid->ResetWnd(pane);
  }
  // Comes last, because the close message was built from the record's contents.
  record->reset();
  qCInfo(lcAlarmUi, "alarm pane %d closed", pane);
  TraceLog("CAlarmVideoDlg::CloseAlarmLinkVideoInside  %d\n", pane);
  return 0;
}

// ---- Timer and slots ------------------------------------------------------------

void CAlarmVideoDlg::slot_timerOut() {
  // One reading of the clock serves all panes of this tick.
  const int64_t now = NowSeconds();
  CAppContext *context = CAppContext::instance();
  for (int pane = 0; pane < kPanes; ++pane) {
    CPlayWndInfo *record = context->alarmWndInfo(pane);
    bool expired;
    {
      CPlayWndInfo::Guard guard(record);
      // The stay has to be exceeded, not just reached: opened at 100 with a stay of 10, a pane is
      // kept at 110 and closed by the first tick at 111 or later.
      expired = record->nOpenType == kAlarmWndKind && record->tOpenTime != 0 &&
                uint32_t(now - record->tOpenTime) > uint32_t(record->nKeepSeconds);
    }
    if (expired) CloseLinkVideo(pane);
  }
}

void CAlarmVideoDlg::slot_OnWndBtnClicked(int pane, Btn_type_EX type) {
  // The pane's other buttons have no effect here.
  if (type == BTN_STOP) CloseLinkVideo(pane);
}

void CAlarmVideoDlg::slot_resetWnd(int pane) {
  // Only the grid is reset. The record keeps its open time, so the timer still closes the pane
  // when its stay is over.
  m_grid->ResetWnd(pane);
  qCInfo(lcAlarmUi, "alarm pane %d reset", pane);
}

void CAlarmVideoDlg::slot_SetMessage(int pane, int grid, QString text) {
  // Messages for other grids arrive here too and are ignored; this dialog answers to grid 1.
  if (grid != 1) return;
  m_grid->SetMessage(pane, text);
  qCInfo(lcAlarmUi, "alarm pane %d says \"%s\"", pane, qUtf8Printable(text));
}

void CAlarmVideoDlg::slot_SetWindTitle(int pane, int grid, QString text) {
  if (grid != 1) return;
  m_grid->SetTitle(pane, text);
  qCInfo(lcAlarmUi, "alarm pane %d titled \"%s\"", pane, qUtf8Printable(text));
}

// The alarm type is not used: every alarm plays the same file.
void CAlarmVideoDlg::slot_playSound(int) { m_services.sound->Play(SoundPath()); }
