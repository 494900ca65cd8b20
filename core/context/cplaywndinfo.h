#pragma once
// State of one video pane: what it shows, how it was opened, whether it
// plays, records or sounds, and for playback panes the play range.
//
// Records are written on the dispatch thread and read on the GUI thread.
// Callers that change or read several fields as one take the record's
// guard (CPlayWndInfo::Guard); the title is only reached through
// title()/setTitle(), which take the guard themselves, so a text is never
// read while it is being replaced.
#include <QtGui/qrgb.h>
#include <QtGui/qwindowdefs.h>

#include <QMutex>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

class CPlayWndInfo {
 public:
  // Seconds in a day: one colour per second in a time line.
  static constexpr int kTimelineSeconds = 86400;
  static constexpr int kNormalSpeed = 1024;

  // Device name and address by id; false when no such device exists. The
  // data manager fills it in (it takes and releases the device reference).
  using DeviceLookup = std::function<bool(int devId, QString *name, QString *address)>;
  static void setDeviceLookup(DeviceLookup lookup);

  explicit CPlayWndInfo(int wndNo);
  ~CPlayWndInfo();
  CPlayWndInfo(const CPlayWndInfo &) = delete;
  CPlayWndInfo &operator=(const CPlayWndInfo &) = delete;

  // Locks the record for a multi-field read or change.
  class Guard {
   public:
    explicit Guard(const CPlayWndInfo *info) : m_locker(&info->m_lock) {}

   private:
    QMutexLocker m_locker;
  };

  void bind(QWidget *owner, WId handle);
  bool deviceTitle(QString *out) const;
  void copyFrom(const CPlayWndInfo &other);
  // copyFrom, done only while both records still carry playback `playId`
  // (a linked pane follows its pane), in one step under both guards, so a
  // pane that was freed or took another playback meanwhile is left alone.
  bool copyPlaybackFrom(const CPlayWndInfo &other, int playId);
  bool sameStream(const CPlayWndInfo &other) const;
  bool isShowing(int devId, int channel) const;
  void keepFrame(const QRgb *frame);
  void reset();
  // Frees the record only while it still carries playback `playId`, in one
  // step under the guard, so a playback started in the pane meanwhile is
  // kept. The partner it had goes to *partner; false when not freed.
  bool resetIfPlaying(int playId, CPlayWndInfo **partner = nullptr);
  // An alarm pane of device `devId` whose stream is gone (device lost, open
  // failed): in one step under the guard the stream is freed (the device's
  // next alarm opens the pane again) while the stay is kept, counted from
  // `now` when the video had not opened yet, so that the pop-up still
  // closes the pane once the stay is over. The title goes to *title; false
  // when the pane shows nothing of the device.
  bool releaseStream(int devId, int32_t now, QString *title);
  // A live pane whose open failed is freed, in one step under the guard,
  // but remembers the channel it was to show, until it is reset or takes
  // another open (forgetFailedOpen): the failure may be the first sign of
  // its device's loss, told after it.
  void releaseFailedOpen();
  void forgetFailedOpen();
  // Takes the free pane again for the open of device `devId` that failed
  // in it, marked to be opened again once the device is back, as a pane
  // that played when its device was lost; false when the pane remembers no
  // failed open of that device or has taken another meanwhile.
  bool retakeFailedOpen(int devId);

  QString title() const;
  void setTitle(const QString &title);
  bool hasTimeline() const;

  QWidget *pOwner = nullptr;
  int nWndNo;
  WId hWnd = 0;
  int nPlayStatus = 0;  // 0 stopped, 1 playing, 2 paused
  int nState = 0;       // 0 free, 1 live, 2 device playback, 3 local playback
  int nOpenType = 0;    // 1 operator, 2 alarm, 3 monitor plan
  int nStreamType = 0;
  int nPlayMode = 0;  // 0 by record file, 1 by time
  bool bReopen = false;
  void *pReserved1 = nullptr;
  int lDevID = 0;
  int nChannel = 0;
  int nSpeed = kNormalSpeed;
  int nFileType = 0;
  int nFileSize = 0;
  int nReserved2 = 0;
  int bNeverFocus = 0;
  int nReserved3 = 0;
  int nPlayID = 0;
  int32_t tStart = 0;
  int32_t tEnd = 0;
  int32_t tCurrent = 0;
  int32_t tSeek = 0;
  bool bByTime = false;
  bool bStarted = false;
  bool bRecord = false;
  bool bSound = false;
  bool bHasAudio = false;
  bool bSoundWanted = false;
  int nFunction = -1;
  bool bStartPending = false;
  int32_t tOpenTime = 0;
  int nKeepSeconds = 0;
  CPlayWndInfo *pPartner = nullptr;
  bool bPrimary = false;
  int nDisplayMode = 0;
  // This window's copy of the day's record time line; null until kept.
  std::unique_ptr<QRgb[]> pTimeline;

 private:
  void resetLocked();
  // Both records' guards, taken in address order, so that two opposite
  // copies cannot deadlock.
  class PairGuard;
  void copyLocked(const CPlayWndInfo &other);

  mutable QMutex m_lock;
  QString strTitle;
  struct FailedOpen {
    int device = 0;
    int channel = 0;
    int streamType = 0;
    int openType = 0;
    int neverFocus = 0;
  } m_failedOpen;
};
