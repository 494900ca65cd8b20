// The reconnect timer: windows whose device was lost (or that were
// restored at start) are reopened once their device is logged in again;
// meanwhile they show the connecting text every ten ticks.
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "handleutil.h"
#include "loginstates.h"
#include "modulemessage.h"

namespace {

constexpr int kReopenWanted = 3;  // index of the channel state's reopen mark
constexpr int kRunningStream = 0;

// Ticks of each live window since its device was last seen logged in.
int g_ticks[CDisplayWidget::kWndCount] = {};

}  // namespace

int CDisplayWidget::TickCount(int window) const {
  return window >= 0 && window < kWndCount ? g_ticks[window] : 0;
}

void CDisplayWidget::slot_TimerOut() {
  CDataManager *dm = CDataManager::instance();
  bool marked = false;
  for (int i = 0; i < kWndCount; ++i) {
    CPlayWndInfo *record = m_context->liveWndInfo(i);
    int deviceId, channel;
    {
      CPlayWndInfo::Guard guard(record);
      if (!record->bReopen) continue;
      deviceId = record->lDevID;
      channel = record->nChannel;
    }
    marked = true;
    if (dm->getLoginState(deviceId) != kLoggedIn) {
      if (++g_ticks[i] >= kConnectingTicks) {
        g_ticks[i] = 0;
        slot_SetMessage(i, 0, Text("Tip.Connecting device now"));
      }
      continue;
    }
    DEVICE_INFO *device = dm->getDevice(deviceId);
    if (!device) continue;
    const int audioChannels = device->AudioChannel;
    ReleaseDevice(device);

    bool recording;
    ModuleMessage body;
    ClearModuleMessage(&body);
    body.code = BUS_LIVE_OPEN;
    body.kind = MESSAGE_NOTICE;
    {
      CPlayWndInfo::Guard guard(record);
      record->bHasAudio = channel < audioChannels;
      recording = record->bRecord;
      body.setIntAt(16, channel);
      body.setIntAt(20, record->nStreamType);
      body.setIntAt(24, record->nOpenType);
      body.setIntAt(kDeviceIdOffset, deviceId);
      body.setIntAt(48, i);
      body.setIntAt(52, record->bNeverFocus);
    }
    body.setIntAt(32, int32_t(WidgetToken(i)));
    body.setIntAt(36, int32_t(HandleToken(i)));
    const QString key = CDataManager::channelKey(deviceId, channel);
    // A channel never opened in this process (a window restored at start)
    // has no state yet and reads as fresh, which asks for the reopen.
    ChannelStateValues state = FreshChannelState();
    dm->getChannelState(key, state);
    if (state.Values[kReopenWanted] == 1 && state.Values[kRunningStream] == 0) {
      state.Values[kReopenWanted] = 0;
      dm->setChannelState(key, state);
      Post(&body);
      if (recording) CRealPlayHandle::GetInstance()->StartRecord(record);
    }
    g_ticks[i] = 0;
  }
  if (!marked) m_timer.stop();
}
