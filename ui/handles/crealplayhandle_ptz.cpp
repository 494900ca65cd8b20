// The live handle's PTZ commands and pane clicks of the composite output.
#include "cappcontext.h"
#include "crealplayhandle.h"
#include "handleutil.h"

namespace {

constexpr int kPtzDirection = 259;
constexpr int kPtzLens = 260;
constexpr int kPtzOther = 261;
constexpr int kPtzSwitchOn = 53;
constexpr int kPtzSwitchOff = 54;
constexpr int kMouseNotice = 276;
constexpr int kRightPtz = 2;

}  // namespace

// Code and words 20, 24, 48 of a PTZ request; false when none is sent.
// `cached` is the channel's first PTZ state word, -1 without a state.
bool CRealPlayHandle::PtzRequest(int command, int stopFlag, int speed, int cached,
                                 ModuleMessage *body) {
  // On every path that returns false the body is left untouched, because both refusals come before
  // the first write. The caller can then drop the request without undoing anything.
  CAppContext *ctx = CAppContext::instance();
  auto set = [body](int code, int w20, int w24) {
    body->code = code;
    body->setIntAt(20, w20);
    body->setIntAt(24, w24);
  };
  // Movement puts the speed in word 24 and the stop flag in word 48, so starting and stopping use
  // the same command and differ only in that flag.
  if ((command >= 0 && command <= 3) || (command >= 32 && command <= 35)) {
    set(kPtzDirection, command, speed);
    body->setIntAt(48, stopFlag);
  } else if (command >= 4 && command <= 9) {
    set(kPtzLens, command, speed);
    body->setIntAt(48, stopFlag);
  } else if (command == 11) {
    // The preset call has no stop half: with a stop flag nothing is sent.
    if (stopFlag != 0) return false;
    set(kPtzOther, 11, ctx->m_ptzPreset);
  } else if (command == 14) {
    set(kPtzOther, 14, ctx->m_ptzCruise);
    body->setIntAt(48, stopFlag);
  } else if (command == 15 || command == 16) {
    set(kPtzOther, stopFlag != 0 ? kPtzSwitchOff : kPtzSwitchOn, command == 15 ? 1 : 2);
  } else if (command == 40) {
    body->code = kPtzOther;
    // The cached word turns one command into a toggle: a cached 4 sends 41, anything else,
    // including the -1 of an unknown state, sends 40. Commands 44 and 48 below switch to 45 and 49
    // in the same way.
    body->setIntAt(20, cached == 4 ? 41 : 40);
  } else if (command >= 42 && command <= 45) {
    set(kPtzOther, command == 44 && cached == 1 ? 45 : command, 1);
  } else if ((command >= 46 && command <= 49) || command == 53 || command == 54) {
    set(kPtzOther, command == 48 && cached == 2 ? 49 : command, 1);
  } else {
    return false;
  }
  return true;
}

void CRealPlayHandle::SendPtzCommand(int command, int stopFlag, int speed) {
  // The pad is hidden from a user without the PTZ right; PTZ by mouse in a
  // pane is refused here as well.
  if (!CDataManager::instance()->hasRight(kRightPtz)) return;
  CAppContext *ctx = CAppContext::instance();
  CPlayWndInfo *record = ctx->liveWndInfo(ctx->m_activeLiveWnd);
  if (!record) return;
  int device, channel;
  {
    // The device and channel are copied under the guard, so that both belong to the same stream
    // and the lock is not held during the lookup and the post.
    CPlayWndInfo::Guard guard(record);
    if (record->nState != 1) return;
    device = record->lDevID;
    channel = record->nChannel;
  }
  int32_t cachedState[4] = {-1, 0, 0, 0};
  if (CDataManager::instance()->getPtzState(CDataManager::channelKey(device, channel),
                                            cachedState) != 0)
    cachedState[0] = -1;
  ModuleMessage body = NewBody(0, MESSAGE_REQUEST);
  // A speed of 0 stands for the configured speed. The code 0 given to the body above is replaced
  // here.
  if (!PtzRequest(command, stopFlag, speed != 0 ? speed : ctx->m_ptzSpeed, cachedState[0], &body))
    return;
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(16, channel);
  qCDebug(lcHandles, "send------ptz");
  Post(&body);
  qCDebug(lcHandles, "after send------ptz");
}

void CRealPlayHandle::MouseClick(int window, int pane, int message, const QPoint &point,
                                 int paneWidth, int paneHeight) {
  // A pane not laid out yet has no size to scale by.
  if (paneWidth <= 0 || paneHeight <= 0) return;
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return;
  int device, channel;
  {
    CPlayWndInfo::Guard guard(record);
    if (record->nState != 1) return;
    device = record->lDevID;
    channel = record->nChannel;
  }
  if (!CDataManager::instance()->checkChannelCount(device, channel)) return;
  DeviceRef dev(device);
  if (!dev || dev->VideoWidth == 0 || dev->VideoHeight == 0) return;
  // Scales the click from pane to video pixels, widened to 64 bits before multiplying so that the
  // product cannot overflow. With a video 1920 wide and a pane 640 wide, x 320 becomes 960.
  const int x = int(qint64(dev->VideoWidth) * point.x() / paneWidth);
  const int y = int(qint64(dev->VideoHeight) * point.y() / paneHeight);
  ModuleMessage body = NewBody(kMouseNotice, MESSAGE_NOTICE);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(16, x);
  body.setIntAt(20, y);
  body.setIntAt(24, pane);
  body.setIntAt(28, message);
  qCDebug(lcHandles, "x%d y%d", x, y);
  Post(&body);
}
