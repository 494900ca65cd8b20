/*
 * Changes and reads the state of one video pane under that record's lock, so that a check and the
 * change that depends on it happen as one step. Freeing goes through resetLocked and copying
 * through copyLocked; both rely on the lock their caller already holds. A QMutex is not recursive
 * by default, so code that holds a Guard on a record must not call a method that takes one on the
 * same record.
 */
#include "cplaywndinfo.h"

#include <QObject>
#include <cstring>

#include "corelog.h"

namespace {
QMutex g_lookupLock;
CPlayWndInfo::DeviceLookup g_deviceLookup;
}  // namespace

void CPlayWndInfo::setDeviceLookup(DeviceLookup lookup) {
  QMutexLocker locker(&g_lookupLock);
  g_deviceLookup = std::move(lookup);
}

CPlayWndInfo::CPlayWndInfo(int wndNo) : nWndNo(wndNo) { reset(); }

CPlayWndInfo::~CPlayWndInfo() = default;

void CPlayWndInfo::bind(QWidget *owner, WId handle) {
  Guard guard(this);
  pOwner = owner;
  hWnd = handle;
}

bool CPlayWndInfo::deviceTitle(QString *out) const {
  DeviceLookup lookup;
  {
    // The lookup is copied out and called with neither lock held, so the callback may take locks
    // of its own or use this record without deadlock.
    QMutexLocker locker(&g_lookupLock);
    lookup = g_deviceLookup;
  }
  int devId;
  {
    Guard guard(this);
    devId = lDevID;
  }
  QString name, address;
  // False without an installed lookup, too. With a null `out` the call still tells whether the
  // device was found.
  if (!lookup || !lookup(devId, &name, &address)) return false;
  if (out) *out = name.isEmpty() ? address : QObject::tr(name.toUtf8().constData());
  return true;
}

class CPlayWndInfo::PairGuard {
 public:
  // Both initialisers compare the same two addresses, so copying A to B and B to A lock in the
  // same order. The two records must differ: the same one twice would block on its own lock, which
  // is why the callers test for self first.
  PairGuard(const CPlayWndInfo *a, const CPlayWndInfo *b)
      : m_first(a < b ? &a->m_lock : &b->m_lock), m_second(a < b ? &b->m_lock : &a->m_lock) {}

 private:
  QMutexLocker m_first;
  QMutexLocker m_second;
};

void CPlayWndInfo::copyFrom(const CPlayWndInfo &other) {
  if (&other == this) return;
  PairGuard guard(this, &other);
  copyLocked(other);
}

bool CPlayWndInfo::copyPlaybackFrom(const CPlayWndInfo &other, int playId) {
  if (&other == this) return false;
  PairGuard guard(this, &other);
  if (other.nPlayID != playId || nPlayID != playId) return false;
  copyLocked(other);
  return true;
}

// Window identity, partner link, seek time, time line and the bSound state stay the target's own;
// a new field is carried over only if it is added here.
void CPlayWndInfo::copyLocked(const CPlayWndInfo &other) {
  nPlayStatus = other.nPlayStatus;
  nState = other.nState;
  nOpenType = other.nOpenType;
  nStreamType = other.nStreamType;
  bReopen = other.bReopen;
  pReserved1 = other.pReserved1;
  lDevID = other.lDevID;
  nChannel = other.nChannel;
  nSpeed = other.nSpeed;
  nFileType = other.nFileType;
  nFileSize = other.nFileSize;
  nReserved2 = other.nReserved2;
  nReserved3 = other.nReserved3;
  nPlayID = other.nPlayID;
  tStart = other.tStart;
  tEnd = other.tEnd;
  tCurrent = other.tCurrent;
  bByTime = other.bByTime;
  bStarted = other.bStarted;
  tOpenTime = other.tOpenTime;
  nKeepSeconds = other.nKeepSeconds;
  bHasAudio = other.bHasAudio;
  bRecord = other.bRecord;
  strTitle = other.strTitle;
  bSoundWanted = other.bSoundWanted;
  m_failedOpen = other.m_failedOpen;
}

bool CPlayWndInfo::sameStream(const CPlayWndInfo &other) const {
  int stream, dev, channel;
  {
    // The other record's values are taken first and its guard released before this one's is taken.
    // Two locks are never held here, so no order is needed.
    Guard guard(&other);
    stream = other.nStreamType;
    dev = other.lDevID;
    channel = other.nChannel;
  }
  Guard guard(this);
  return nStreamType == stream && lDevID == dev && nChannel == channel;
}

bool CPlayWndInfo::isShowing(int devId, int channel) const {
  Guard guard(this);
  return lDevID == devId && nChannel == channel;
}

void CPlayWndInfo::keepFrame(const QRgb *frame) {
  if (!frame) return;
  Guard guard(this);
  // The buffer is allocated once and reused until a reset frees it; `frame` must hold 86400
  // colours.
  if (!pTimeline) pTimeline.reset(new QRgb[kTimelineSeconds]);
  std::memcpy(pTimeline.get(), frame, sizeof(QRgb) * kTimelineSeconds);
}

bool CPlayWndInfo::hasTimeline() const {
  Guard guard(this);
  return pTimeline != nullptr;
}

QString CPlayWndInfo::title() const {
  Guard guard(this);
  return strTitle;
}

void CPlayWndInfo::setTitle(const QString &title) {
  Guard guard(this);
  strTitle = title;
}

void CPlayWndInfo::reset() {
  Guard guard(this);
  resetLocked();
}

bool CPlayWndInfo::resetIfPlaying(int playId, CPlayWndInfo **partner) {
  Guard guard(this);
  if (nPlayID != playId) return false;
  // Read before resetLocked, which clears the link.
  if (partner) *partner = pPartner;
  resetLocked();
  return true;
}

bool CPlayWndInfo::releaseStream(int devId, int32_t now, QString *title) {
  Guard guard(this);
  if (nState == 0 || lDevID != devId) return false;
  if (title) *title = strTitle;
  const int kind = nOpenType;
  // With tOpenTime 0, a stay of 30 and `now` 5000, the pane ends up with 5000 and 30.
  const int32_t opened = tOpenTime != 0 ? tOpenTime : now;
  const int keep = nKeepSeconds;
  resetLocked();
  nOpenType = kind;
  tOpenTime = opened;
  nKeepSeconds = keep;
  return true;
}

void CPlayWndInfo::releaseFailedOpen() {
  Guard guard(this);
  const FailedOpen failed{lDevID, nChannel, nStreamType, nOpenType, bNeverFocus};
  resetLocked();
  // Stored after the reset, since resetLocked also empties m_failedOpen.
  m_failedOpen = failed;
}

void CPlayWndInfo::forgetFailedOpen() {
  Guard guard(this);
  m_failedOpen = FailedOpen();
}

bool CPlayWndInfo::retakeFailedOpen(int devId) {
  Guard guard(this);
  // Device 0 stands for nothing remembered, so a call with devId 0 cannot match an empty record.
  if (nState != 0 || m_failedOpen.device == 0 || m_failedOpen.device != devId) return false;
  lDevID = m_failedOpen.device;
  nChannel = m_failedOpen.channel;
  nStreamType = m_failedOpen.streamType;
  nOpenType = m_failedOpen.openType;
  bNeverFocus = m_failedOpen.neverFocus;
  nPlayStatus = 1;
  nState = 1;
  bReopen = true;
  m_failedOpen = FailedOpen();
  return true;
}

// The caller holds the guard. Window number, owner, handle, play mode and display mode survive.
void CPlayWndInfo::resetLocked() {
  qCDebug(lcCore) << "Reset pwndInfo- nwndNo" << nWndNo << "Dev:" << lDevID << "nChannel"
                  << nChannel;
  nPlayStatus = 0;
  nState = 0;
  nOpenType = 0;
  nStreamType = 0;
  bReopen = false;
  pReserved1 = nullptr;
  lDevID = 0;
  nChannel = 0;
  nSpeed = kNormalSpeed;
  nFileType = 0;
  nFileSize = 0;
  nReserved2 = 0;
  bNeverFocus = 0;
  nReserved3 = 0;
  nPlayID = 0;
  tStart = 0;
  tEnd = 0;
  tCurrent = 0;
  tSeek = 0;
  bByTime = false;
  bStarted = false;
  bRecord = false;
  bSound = false;
  bHasAudio = false;
  bSoundWanted = false;
  nFunction = -1;
  bStartPending = false;
  tOpenTime = 0;
  nKeepSeconds = 0;
  pPartner = nullptr;
  bPrimary = false;
  pTimeline.reset();
  strTitle.clear();
  m_failedOpen = FailedOpen();
  qCDebug(lcCore) << "Reset pwndInfo";
}
