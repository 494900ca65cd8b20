/*
 * Builds the module-bus bodies the PTZ set-up dialogs send and works out which replies concern a
 * dialog. PtzSetupRequest stamps window, device and channel into a request, and the matching
 * functions read them back from that same request, taking only the result from the reply. The
 * preset-name helpers and EditNumber turn edit text into request values, and the last functions
 * turn results into what the operator is told.
 */
#include "ptzsetuprequests.h"

#include <cstring>

#include "livewndview.h"
#include "ptzresults.h"

ModuleMessage PtzSetupRequest(int code, const PtzSetupTarget &target) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = MESSAGE_REQUEST;
  body.setIntAt(kSetupChannel, target.channel);
  body.setIntAt(kDeviceIdOffset, target.device);
  body.setIntAt(kSetupWindow, target.window);
  return body;
}

QByteArray PresetRequestName(const QString &edited, int presetNo) {
  QString text = edited.isEmpty() ? QString::number(presetNo) : edited;
  QByteArray bytes = text.toUtf8();
  while (bytes.size() > kPresetNameBytes - 1) {
    // The cut is made in UTF-16 units but measured in UTF-8 bytes: eleven 3-byte characters give
    // 33 bytes, and one chop leaves 30, within the 31 allowed. A surrogate pair goes as a whole,
    // since half of one would not encode to the character.
    text.chop(text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    bytes = text.toUtf8();
  }
  return bytes;
}

void SetPresetName(ModuleMessage *body, const QByteArray &name) {
  SetModuleMessageText(body, kSetupName, kModuleBodySize - kSetupName - 4, name.constData());
}

QString PresetNameOf(const ModuleMessage &body) {
  const char *text = reinterpret_cast<const char *>(&body) + kSetupName;
  // The length is bounded by the field, so a name that fills 32 bytes without a terminator is not
  // read past its end.
  return QString::fromUtf8(text, int(qstrnlen(text, kPresetNameBytes)));
}

int EditNumber(const QString &text) {
  if (text.isEmpty()) return 1;
  bool ok = false;
  // Digits too large for an int fail the conversion as well, so 3000000000 gives 0.
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

bool PtzReplyIsFor(const ModuleMessage &request, const ModuleMessage &reply,
                   const PtzSetupTarget &target, int cruiseNo) {
  return reply.result == 0 && PtzRequestIsFor(request, target, cruiseNo);
}

bool PtzRequestIsFor(const ModuleMessage &request, const PtzSetupTarget &target, int cruiseNo) {
  if (request.intAt(kSetupWindow) != target.window ||
      request.intAt(kDeviceIdOffset) != target.device ||
      request.intAt(kSetupChannel) != target.channel)
    return false;
  // Requests 252-255 skip the cruise check: word 20 holds the speed in 253, not a cruise number.
  if (request.code >= PTZ_SETUP_ADD_CRUISE_POINT && request.code <= PTZ_SETUP_CLEAR_CRUISE)
    return request.intAt(kSetupWord20) == cruiseNo;
  return true;
}

bool PtzReplyIsRefusalFor(const ModuleMessage &request, const ModuleMessage &reply,
                          const PtzSetupTarget &target) {
  const int code = request.code;
  // The reads the dialogs send on opening are no change of the operator's.
  if (reply.result == 0 || code < PTZ_SETUP_SET_PRESET || code > PTZ_SETUP_CLEAR_CRUISE ||
      code == PTZ_SETUP_READ_CRUISES)
    return false;
  // No cruise number is compared, so a refusal still counts after the dialog has moved to another
  // cruise of the same target.
  return request.intAt(kSetupWindow) == target.window &&
         request.intAt(kDeviceIdOffset) == target.device &&
         request.intAt(kSetupChannel) == target.channel;
}

const char kPtzDeviceAwayKey[] = "Tip.The device is not online!";

const char *PtzChangeFailureKey(int result) {
  switch (result) {
    case kResultDeviceOffline:
      return kPtzDeviceAwayKey;
    case kResultRefusedReadBack:
      return "Tip.The camera did not take the cruise change!";
    case kResultPointNotHeld:
      return "Tip.The camera no longer holds this point!";
    case kResultCruisesUnread:
      return "Tip.The cruises could not be read, nothing was deleted!";
    case kResultPointUnconfirmed:
      return "Tip.The camera cannot list its cruises; the delete was sent unchecked!";
    default:
      return "Tip.The device refused the PTZ setting!";
  }
}

bool PtzRefusalReadCruisesBack(int result) {
  return result == kResultRefusedReadBack || result == kResultPointNotHeld;
}

bool PtzTargetIsLive(const PtzSetupTarget &target) {
  const LiveWndView wnd = ReadLiveWnd(target.window);
  // A window that is live but now shows another device or channel fails too.
  return wnd.live && wnd.device == target.device && wnd.channel == target.channel;
}
