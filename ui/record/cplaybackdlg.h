#pragma once
// The recorded-video window: a frameless top-level window laid over the main
// window when the operator chooses Playback. It holds the page tabs, the
// side accordion (device record search, local record search, download
// list), the nine playback panes with their bar and 24-hour time line, and
// the search result list.
//
// OnPlaybackNotice, OnPlaybackMessage and SetPlaybackWndMessage run on the
// reply thread and touch no widget: their effects reach the GUI thread
// through the window's own signals and queued calls.
#include <QDialog>
#include <QHash>
#include <QRect>
#include <atomic>
#include <functional>
#include <memory>

#include "csearchresultframe.h"
#include "modulemessage.h"
#include "panegridtypes.h"
#include "seriesplayinfo.h"
#include "writefaultstold.h"
#include "writefaulttext.h"

class QAction;
class QButtonGroup;
class QGridLayout;
class QToolButton;
class QVBoxLayout;
class CClock;
class CDevRecordSearchWidget;
class CDownloadList;
class CLocalRecordSearchWidget;
struct DownloadTask;
class CMyToolBox;
class CPanegrid;
class CPictureButton;
class CTopMoveWiget;

class CPlayBackDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPanes = 9;
  static constexpr int kDayColours = 86400;
  // Chooses a local record file (empty when cancelled); a test replaces it.
  using FileChooser = std::function<QString(QWidget *parent)>;

  explicit CPlayBackDlg(QWidget *parent = nullptr);
  ~CPlayBackDlg() override;

  void ShowPlaybackDlg(QRect geometry, bool fullScreen);
  void SetFullScreenBtnState(bool checked);
  void SetFullScreen(bool on);
  void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
  // The clock that ages a seek's position mark (default: the system's).
  void SetClock(CClock *clock) { m_clock = clock; }

  // Reply thread.
  int OnPlaybackNotice(ModuleMessage *request, ModuleMessage *reply);
  void OnPlaybackMessage(ModuleMessage *notice);
  void SetPlaybackWndMessage(int wnd, const QString &text);
  // Any thread.
  void PostResetWndBtnStatus(int wnd);
  void PostDownLoadStatus(ulong handle, int state, const QString &text);
  // Hands a task of the result list to the download queue.
  bool AddDownloadTask(DownloadTask *task);

  void ShowDayTimeline(int queryId);
  void ResetDayColours();
  void UpdateViewType();
  bool MakeCaptureFileName(int kind, int wnd, QString &path, int format);

  CPanegrid *Panegrid() const { return m_pPanegrid; }
  CDevRecordSearchWidget *DevRecordSearch() const { return m_pDevRecordSearch; }
  CSearchResultFrame *SearchResult() const { return m_pSearchResult; }
  CDownloadList *DownloadList() const { return m_pDownloadList; }
  CLocalRecordSearchWidget *LocalRecordSearch() const { return m_pLocalRecordSearch; }
  CMyToolBox *ToolBox() const { return m_pToolBox; }
  const unsigned *DayColours() const { return m_dayColours.get(); }

 signals:
  void sig_changeMainPage(int id);
  // The full-screen button: the main window goes full screen with it.
  void sig_fullScreen(bool on);
  void sig_wndPose(int wnd, ulong value, bool byTime);
  void sig_Messagebox(QString title, QString text);
  void sig_ShowDevRecords(RecordList result);
  void sig_ClearSearchResult();
  void sig_ResetWndBtnStatus(int wnd);
  void sig_SetSpeedInfo(int wnd, int speed);
  void sig_SetWndBtnStatus(int wnd, Btn_type_EX type, int state);
  void sig_SetWndMessage(int wnd, QString text);
  void sig_FlushDownLoadStatus(ulong handle, int state, QString text);

 public slots:
  void slot_InsertDev(long device, int toLocal);
  void slot_DelGroupDev(long device, long group, int flags);
  void slot_EditGroup(long group, int flags);
  void slot_UpDateDevice(long device);
  void slot_btnClicked(int id);
  void slot_switPage(QWidget *page);
  void slot_ShowSearchResult();
  void slot_fullScreen(bool on);
  // Panes (GUI thread).
  void slot_BtnClicked(int wnd, Btn_type_EX type);
  void slot_onActiveWnd(int wnd);
  void slot_SliderMoved(int wnd, int position);
  void slot_VoiceChange(int wnd, int volume);
  void slot_OnRBtnWnd(int wnd);
  void slot_OnMenuTriggered(QAction *action);
  void slot_RectanglePoint(int wnd, QPoint p1, QPoint p2);
  void slot_PlaybackRange(int wnd, QPoint p1, QPoint p2);
  void slot_changePlaybakViewType(int type);
  // Starting playback.
  void slot_StartFilePlayback(Series_Play_Info_t series);
  void slot_StartTimePlayback();
  void slot_SeekTimePlayback(int wnd);
  void slot_chanelListChange(long device, int channel, QDateTime start, QDateTime end, int queryId);
  // Effects of the reply thread.
  void slot_SetWndPose(int wnd, ulong value, bool byTime);
  void slot_Messagebox(QString title, QString text);
  void slot_ResetWndBtnStatus(int wnd);
  void slot_SetSpeedInfo(int wnd, int speed);
  void slot_SetWndBtnStatus(int wnd, Btn_type_EX type, int state);
  void slot_SetWndMessage(int wnd, QString text);
  void slot_FlushDownLoadStatus(ulong handle, int state, QString text);
  // Judges the clip `path` of pane `wnd` once it has ended, however it
  // ended: one that caught no picture is removed and the operator told.
  void FinishClip(int wnd, const QString &path, int fault);
  // Tells that `act` failed as the folder of `path` could not be written.
  void TellWriteFault(WrittenAct act, zplatform::WriteFault fault, const QString &path);

 private slots:
  void on_maxBtn_clicked(bool checked);
  void on_closeBtn_clicked();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  void BuildForm();
  void ApplySkinLayout();
  void SetTabTexts();
  void Connect();
  void OnRecordQueryAnswer(const ModuleMessage *request, const ModuleMessage *reply);
  void ShowNothingFound(const char *key);
  int StartWindow(const ModuleMessage *request);
  void TellChannelBusy(int wnd, int kind, const ModuleMessage *reply);
  void OnPlaybackPosition(const ModuleMessage *notice);
  // A device's fault (a failed playback, or its drop out of the tree)
  // stopped the panes playing in step: the operator is told which device's.
  // Nothing is told for a device no longer in the catalogue.
  // `playId` is a playback of the group that the failure stopped: the
  // failure is told unless it was told already while that playback ran.
  void TellGroupStopped(int device, int playId);
  // Stops the panes in step for the fault or drop of `device`, once however
  // many of their faults reach the window meanwhile, and tells it.
  void StopGroupAndTell(int device, int playId);
  // Stops pane `wnd`'s own playback `playId` of `device` (0: a start the
  // engine refused), failed (its device lost or sending nothing), by `stop`
  // (true when the pane still carried it), and tells the operator once which
  // device's playback failed: in the prompt of a clip ended with it, else in
  // one of its own. Nothing is told for a pane freed before, a device no
  // longer in the catalogue, or a playback that already ran when the same
  // failure of its device was told. On the window's thread, as are the
  // clip's judgement and the device's drop.
  void StopFailedPlayback(int wnd, int device, int playId, const std::function<bool()> &stop);
  // The same, from the reply thread.
  void PostFailedPlayback(int wnd, int device, int playId, std::function<bool()> stop);
  // The failure noted for pane `wnd` to be told, taken; empty when none.
  QString TakeFailure(int wnd);
  // The engine refused the start of pane `wnd`'s playback of `device` (or
  // the restart of its seek) with `result`, and that freed the pane: one
  // that the device's drop caused is told once, as a failure (now, if the
  // drop was seen already, else when it is seen, soon after). A busy
  // channel is told elsewhere.
  void OnStartRefused(int wnd, int device, int playId, int result);
  // Pane `wnd`'s start refused lately, and since left empty, was of
  // `device`: taken (true, its playback id in *playId), or dropped when too
  // old or covered by a failure told since it was asked for.
  bool TakeRefusal(int wnd, int device, int *playId);
  // The panes of `device`, which went offline: those playing in step stop
  // as a whole, the others each on their own; the operator is told once
  // which device failed, for a pane its refused start freed too.
  void FailPanesOfLostDevice(int device);
  qint64 NowSeconds() const;
  // Whether the failure of `device` was told within the last moments.
  bool FailureToldLately(int device) const;
  // Whether the failure of `device` told lately covers playback `playId`
  // (0: one of unknown age), which was asked for before the tell.
  bool SameFailureTold(int device, int playId) const;
  void NoteFailureTold(int device);
  // Tells that pane `wnd`'s playback of the device `title` failed, with
  // the text `after` below when given.
  void TellFailure(int wnd, const QString &title, const QString &after);
  // What pane `wnd` plays, as its notices name it: the device's channel, or
  // the local file's name; empty for a free pane.
  QString PaneText(int wnd) const;
  // Tells the clips gathered in m_clipStops as stopped, naming their panes.
  void TellClipStops();
  void SetButton(int wnd, Btn_type_EX type, int state);
  // Tells once the local record file `path` with the prompt of language key
  // `key` above it and, when `error` (an errno) is known, the error's text.
  void TellLocalFile(const char *key, const QString &path, int error);
  // Stops every pane, as Stop does in synchronous play: what plays ends, a
  // list's next file queued to open with it, and each pane is left with
  // nothing of it ("Opening..." included). Any thread.
  void StopAllPanes();
  // Resets pane `wnd`; the bar of a selected empty pane stays grey but
  // during synchronous play.
  void ResetPane(int wnd);
  // Shows the page of pane `wnd` and makes it the active pane; false when
  // the split shows no page that holds it.
  bool ShowPlayingPane(int wnd);
  // Shows `split` panes a page, keeping pane `wnd` on the page shown and
  // active (the pane a playback plays in stays in sight and under the bar).
  void SetSplitKeepingPane(int split, int wnd);
  // The split of a start that plays in the panes of bit set `starting`:
  // `wanted` panes a page unless that would hide a pane that plays, which
  // the operator could then neither see nor stop
  // (recordrules::SplitKeepingInView). The page of the first started pane
  // shows, and pane `active` stays active when it is on it. Gives the split.
  int SetSplitForStart(int wanted, unsigned starting, int active);
  void TraceLayout();
  // Each pane's state, play flag, speed and pictures shown, for the checks
  // that drive the window (debug traces only).
  void TracePanes();
  // The page headers, the local search and the download rows.
  void TraceLocalLayout();
  void TraceTreeRows();

  QWidget *m_pMainWidget;
  CDevRecordSearchWidget *m_pDevRecordSearch = nullptr;
  CLocalRecordSearchWidget *m_pLocalRecordSearch = nullptr;
  CPanegrid *m_pPanegrid = nullptr;
  CSearchResultFrame *m_pSearchResult = nullptr;
  CDownloadList *m_pDownloadList = nullptr;
  QRect m_normalGeometry;
  QButtonGroup *m_pTabGroup = nullptr;
  CMyToolBox *m_pToolBox = nullptr;
  QWidget *m_pContent = nullptr;
  std::unique_ptr<unsigned[]> m_dayColours;
  std::atomic<int> m_lastQueryDevice{0};
  std::atomic<int> m_lastQueryChannel{0};
  // Per pane, while its failed playback stops: the device to be told.
  QString m_failures[kPanes];
  // Per pane, its last refused start: the device and when (NowSeconds).
  struct Refusal {
    int device = 0;
    qint64 at = 0;
    int playId = 0;  // the refused playback's id
  };
  Refusal m_refusals[kPanes];
  // Per device, when its failure was last told (NowSeconds): a refused
  // start or seek that came with it is not told again.
  // When a device's failure was told, and the last request id handed out
  // by then (a playback with a higher one was asked for after the tell):
  // the window's thread alone reads and writes it.
  struct ToldFailure {
    qint64 at = 0;
    int lastIdBefore = 0;
  };
  QHash<int, ToldFailure> m_failureTold;
  bool m_stoppingGroup = false;  // the panes in step are being stopped
  // Clips and snapshots that could not be written, told (TellWriteFault).
  WriteFaultsTold m_writeFaultsTold;
  // The clips one write fault ended in this turn of the event loop, told
  // together (TellClipStops): the fault's message and what their panes played.
  struct ClipStops {
    QString told;
    QStringList panes;
  };
  ClipStops m_clipStops;
  bool m_bFullScreen = false;
  FileChooser m_chooser;
  CClock *m_clock = nullptr;
  int m_traceWaits = 0;

  // Form.
  QGridLayout *m_gridLayout = nullptr;
  QWidget *topWiget = nullptr;
  CTopMoveWiget *TextLogoWidget = nullptr;
  CTopMoveWiget *m_topWidget = nullptr;
  QWidget *sysButton = nullptr;
  CPictureButton *Minibtn = nullptr;
  CPictureButton *maxBtn = nullptr;
  CPictureButton *closeBtn = nullptr;
  QWidget *tabWidget_3 = nullptr;
  QToolButton *m_tabs[6] = {};
  QToolButton *tabpage_fullScreen = nullptr;
  QWidget *left = nullptr;
  QVBoxLayout *leftLayout = nullptr;
  QWidget *m_disPlayWidget = nullptr;
  QVBoxLayout *verticalLayout = nullptr;
  QWidget *statusBar = nullptr;
};
