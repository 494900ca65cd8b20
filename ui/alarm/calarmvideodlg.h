#pragma once
// The alarm-video pop-up: nine alarm panes that carry out the video side of
// an alarm linkage. Each linked camera is shown in its target's pane for
// the target's stay time (restarted when the camera alarms again), with a
// picture when the linkage captures, a preset call, a TV-wall link and the
// alarm sound.
//
// OnAlarm and OpenLinkVideo are called on the main window's dispatch
// thread; the work is handed to the GUI thread, so the nine window records
// of the context are changed on the GUI thread only (the engine's open
// result writes their start time under their guard).
#include <QTimer>
#include <functional>
#include <memory>

#include "ctitledialog.h"
#include "modulemessage.h"
#include "panegridtypes.h"

class AlarmLinkKind;
class CClock;
class CPanegrid;
class CPlayWndInfo;
class IAlarmSound;

// What the pop-up needs of the rest of the client; unset entries take the
// process-wide ones (the request handles, the platform sound, the system
// clock). `post` is the main window's post.
struct AlarmVideoServices {
  std::function<int(void *body)> post;
  std::function<int(const ModuleMessage &body)> parkOpen;  // CRealPlayHandle::SaveOpenRequest
  std::function<void(int device, int channel, int decoder, int decoderChannel)> linkWall;
  std::shared_ptr<IAlarmSound> sound;
  CClock *clock = nullptr;
};

class CAlarmVideoDlg : public CTitleDialog {
  Q_OBJECT
 public:
  static constexpr int kPanes = 9;
  static constexpr int kTimerMs = 1000;
  static constexpr int kAlarmWndKind = 2;

  explicit CAlarmVideoDlg(QWidget *parent = nullptr, AlarmVideoServices services = {});
  ~CAlarmVideoDlg() override;

  // Any thread. -1 for a null kind or an unknown source device, else 0;
  // the caller keeps and frees the kind.
  int OnAlarm(int device, int alarmType, const AlarmLinkKind *kind);
  // Any thread. Opens a linked camera in a pane (or parks the open while
  // the device logs in). 0.
  int OpenLinkVideo(int device, int channel, int stayTime, int stream, int pane, bool capture,
                    const QString &text, int pictureCode);
  // GUI thread: closes the pane's video, or clears a pane whose stream is
  // gone (device lost, open failed) but whose stay still ran. 0.
  int CloseLinkVideo(int pane);
  void StopTimer();

  CPanegrid *grid() const { return m_grid; }
  QString SoundPath() const;

 signals:
  void sig_playSound(int alarmType);

 public slots:
  void slot_timerOut();
  void slot_OnWndBtnClicked(int pane, Btn_type_EX type);
  void slot_resetWnd(int pane);
  void slot_SetMessage(int pane, int grid, QString text);
  void slot_SetWindTitle(int pane, int grid, QString text);
  void slot_playSound(int alarmType);

 private:
  void RunAlarm(int device, int alarmType, const AlarmLinkKind &kind);
  void OpenOnGui(int device, int channel, int stayTime, int stream, int pane, bool capture,
                 const QString &text, int pictureCode);
  int Post(ModuleMessage *body);
  int64_t NowSeconds() const;

  AlarmVideoServices m_services;
  CPanegrid *m_grid = nullptr;
  QTimer m_timer;
};
