#pragma once
// Process-wide context shared by the user interface and the device engine:
// the UI inbox, the pending requests, the id counters, the router, the video
// window records, the alarm-linkage hand-over, the alarm-entry pool, the
// skin values and a few shared user-interface states.
//
// Locks: the inbox, pending, link, router and alarm-pool mutexes are each
// held for one map operation only and never nest. A window record's guard
// is a leaf: while holding it, take no other lock and call nothing of the
// context (the window look-ups take each record's guard themselves).
#include <QtGui/qwindowdefs.h>

#include <QIcon>
#include <QList>
#include <QMutex>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <map>

#include "calarminfo.h"
#include "catomiccounter.h"
#include "cplaywndinfo.h"
#include "cskinbutton.h"

class CLogicMdl;
class AlarmLinkKind;
class QWidget;

// Size of a module-bus body; the context copies it as one opaque block.
constexpr int kModuleMessageSize = 572;
// Byte offset of the request id in a module-bus body (third int32).
constexpr int kModuleMessageIdOffset = 8;

struct APP_RUN_STATE {
  int tourRunning = 0;  // 1 while a monitor (tour) plan runs
  QString tourName;     // the running task's name, empty when none
  int backupState = 0;  // 0 not running, 2 running, 3 paused
  bool closePending = false;
  bool closeRestarts = false;
};

struct SIDE_MARGINS {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

struct ALARM_LINK_RECORD {
  int id;
  int devID;
  int channel;
  int alarmType;
  AlarmLinkKind *policy;  // owned by whoever takes the record
};

class CAppContext {
 public:
  static constexpr int kLiveWnds = 75;
  static constexpr int kAlarmWnds = 9;
  static constexpr int kPlaybackWnds = 9;
  static constexpr int kWndRecords = kLiveWnds + kAlarmWnds + kPlaybackWnds;
  static constexpr int kIconKinds = 7;
  static constexpr int kIconStates = 4;

  // The engine's router is built and destroyed by functions the engine
  // installs; until then logicModule() returns null.
  struct RouterHooks {
    std::function<CLogicMdl *()> create;
    std::function<void(CLogicMdl *)> destroy;
  };
  // Deletes the policy object of a link record (the engine installs it).
  using PolicyDeleter = std::function<void(AlarmLinkKind *)>;

  static CAppContext *instance();
  static void destroyInstance();

  // Resolves the folders relative to programDir (the executable's folder).
  explicit CAppContext(const QString &programDir);
  ~CAppContext();
  CAppContext(const CAppContext &) = delete;
  CAppContext &operator=(const CAppContext &) = delete;

  // UI inbox.
  int postRecord(const void *body);
  int takeFirstRecord(void *out);
  int takeRecord(int id, void *out);

  // Pending requests.
  void addPendingRequest(void *body);
  int takePendingRequest(int id, void *out);
  int newRequestId();
  // The id handed out last: every request made so far has it or a lower one.
  int lastRequestId() const;

  // Alarm-linkage hand-over.
  int putLinkRecord(ALARM_LINK_RECORD *rec);
  int takeLinkRecord(int id, ALARM_LINK_RECORD *out);
  void clearLinkRecords();
  void setPolicyDeleter(PolicyDeleter deleter);

  // Router.
  void setRouterHooks(RouterHooks hooks);
  CLogicMdl *logicModule();
  void releaseLogicModule();

  // Window records.
  CPlayWndInfo *liveWndInfo(int index) const;
  CPlayWndInfo *alarmWndInfo(int index) const;
  CPlayWndInfo *playbackWndInfo(int index) const;
  void bindLiveWnd(QWidget *widget, WId handle, int index);
  void bindAlarmWnd(QWidget *widget, WId handle, int index);
  void bindPlaybackWnd(QWidget *widget, WId handle, int index);
  CPlayWndInfo *findLiveWnd(int deviceId, int channel) const;
  CPlayWndInfo *findPlaybackWnd(int deviceId, int channel) const;

  // Alarm-list entries.
  ALARM_INFO *newAlarmRecord();
  ALARM_INFO *getAlarmRecord(int id);
  void releaseAlarmRecord(int id);
  // Registers an entry filled from `fields` (the id is the context's) in one
  // step under the pool's lock; returns its id and its serial. Every
  // registration gets a serial of its own: an id retired and handed out
  // again reads as another entry to whoever kept the old serial.
  int addAlarmRecord(const ALARM_INFO &fields, uint32_t *serial = nullptr);
  // A copy of the live entry and its serial; false when the id is not live,
  // or when `expected` is not 0 and the id now holds another entry.
  bool copyAlarmRecord(int id, ALARM_INFO *out, uint32_t *serial = nullptr, uint32_t expected = 0);
  // Marks the entry handled when the id still holds that serial's entry.
  bool markAlarmHandled(int id, uint32_t serial);

  // Skin values and look-ups.
  QIcon *stateIcon(int kind, int state) const;
  int oemType() const { return m_oemType; }
  void mainMargins(int *left, int *top, int *right, int *bottom) const;
  void mainSpacing(int *space) const;
  QString sideBorderStyle(int which) const;

  void setButtonSkin(CSkinButtonTarget *button, const QString &section, const QString &file) const;
  QString iconSetting(const QString &key, const QString &section) const;
  void setCheckableButtonSkin(const QString &section, QString *normal, QString *hover,
                              QString *checked, QString *disable, const QString &file) const;
  QString toolButtonStyle(const QString &section, int *width, int *height, bool checkVariant,
                          bool withBorder, const QString &file) const;
  QString toolBoxItemStyle(const QString &section, int *fontStart, QRgb *fontNormal,
                           QRgb *fontChecked, const QString &file) const;
  QString skinValue(const QString &key, const QString &file) const;

  const QString &buttonsDir() const { return m_buttonsDir; }
  const QString &iconsDir() const { return m_iconsDir; }
  const QString &resourcesDir() const { return m_resourcesDir; }

 private:
  using Body = std::array<char, kModuleMessageSize>;

  ALARM_INFO *newAlarmRecordLocked();
  void loadStateIcons();
  void loadFontSection();
  void loadBorderSection();
  void loadInterfaceSection();
  void loadPtzDirection();
  void loadSysButton();
  QString borderText(const QString &sidesKey, const QString &colourText) const;

  std::map<int, Body> m_inbox;
  QMutex m_inboxMutex;
  CAtomicCounter m_inboxSeq;
  std::map<int, Body> m_pending;
  QMutex m_pendingMutex;
  CAtomicCounter m_requestSeq;
  CLogicMdl *m_logicMdl = nullptr;
  RouterHooks m_routerHooks;
  QMutex m_routerMutex;
  std::array<CPlayWndInfo *, kWndRecords> m_wndInfo{};
  std::map<int, ALARM_LINK_RECORD> m_linkRecords;
  QMutex m_linkMutex;
  CAtomicCounter m_linkSeq;
  PolicyDeleter m_policyDeleter;
  QString m_buttonsDir;
  QString m_iconsDir;
  QString m_resourcesDir;
  int m_oemType = 0;

 public:
  APP_RUN_STATE m_runState;
  int m_talkDevice = 0;
  // Written on the GUI thread, read by the dispatch thread (volume and
  // colour notices).
  std::atomic<int> m_activeLiveWnd{0};
  int m_liveWndsPerPage = 0;
  // Written on the GUI thread, read by the reply thread (playback events).
  std::atomic<int> m_activePlaybackWnd{0};
  int m_ptzSpeed = 8;
  int m_ptzPreset = 0;
  int m_ptzCruise = 0;

 private:
  std::map<int, ALARM_INFO *> m_alarmRecords;
  std::list<ALARM_INFO *> m_freeAlarmRecords;
  std::map<int, uint32_t> m_alarmSerials;  // of the live ids
  uint32_t m_lastAlarmSerial = 0;
  CAtomicCounter m_alarmSeq;
  // The pool is reached from the dispatch thread, the GUI thread and the
  // alarm list's trimmer.
  QMutex m_alarmMutex;

 public:
  QRgb m_mainColor = 0;
  QString m_mainColorText;
  QRgb m_sideItemColor = 0;
  QRgb m_sideItemSelColor = 0;
  QRgb m_subSideItemColor = 0;
  QRgb m_subSideItemSelColor = 0;
  QRgb m_borderColor = 0;
  QString m_borderColorText;
  int m_sideWidth = 0;
  QString m_sideBorderStyle;
  int m_subSideItemBorder = 0;
  QRgb m_subSideItemBorderColor = 0;
  QString m_subSideBorderStyle;
  int m_mainMargins[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int m_mainSpacing = 0;
  int m_leftRight = 0;
  int m_mainSideWidth = 0;
  SIDE_MARGINS m_mainSideContentMargins;
  int m_playbackSideWidth = 0;
  SIDE_MARGINS m_playbackSideContentMargins;
  int m_ptzPadWidth = 127;
  int m_ptzPadHeight = 127;
  int m_ptzOutRadius = 0;
  int m_ptzInRadius = 0;
  int m_sysButtonWidth = 0;
  int m_sysButtonHeight = 0;
  int m_sysButtonSingleWidth = 0;
  int m_sysButtonSingleHeight = 0;
  int m_sysButtonSpace = 0;

 private:
  int m_iconSlots[kIconKinds][kIconStates];
  QList<QIcon *> m_stateIcons;
  // Answer for the (kind, state) pairs that have no icon.
  mutable QIcon m_nullIcon;

 public:
  int m_liveShowMode = 0;
  int m_p2pEnabled = 0;
};
