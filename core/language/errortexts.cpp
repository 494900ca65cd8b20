/*
 * Turns module results into translated texts and converts lower-level numbers into the codes those
 * texts are chosen by. EventErrorText picks a table by the message code and takes the value either
 * from the int at a fixed offset or from the result field. The mapping functions write through a
 * pointer and ignore a null one; for example, adapter error -10005 becomes -5, which
 * ReplyErrorText words as a network time-out.
 */
#include "errortexts.h"

#include "cinitlanguage.h"
#include "modulemessage.h"

namespace {

const char kUnknownError[] = "Tip.Unknown error!";

// A text the language lacks comes back as its key, so there is still something to show.
QString tr(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QString::fromLatin1(key));
}

QString streamText(int value) { return tr(value == -1 ? "Tip.Rtsp error!" : kUnknownError); }

// The tables are not interchangeable: -7 is a removed device here, but a device that cannot be
// found in ReplyErrorText.
QString captureText(int value) {
  switch (value) {
    case -8:
      return tr("Tip.Capture error:No power!");
    case -7:
      return tr("Tip.Capture error:The device is removed!");
    case -6:
      return tr("Tip.Capture error:Login device failed!");
    case -2:
      return tr("Tip.Capture error:Disk full!");
    default:
      return tr("Tip.Capture error:Unknown error!");
  }
}

QString playbackStartText(int value) {
  switch (value) {
    case -10:
      return tr("Tip.The channel is opened!");
    case -9:
      return tr("Tip.Open file failed!");
    case -8:
      return tr("Tip.No power!");
    case -7:
      return tr("Tip.The device is removed!");
    default:
      return tr(kUnknownError);
  }
}

}  // namespace

QString ReplyErrorText(int value) {
  switch (value) {
    case 0:
      return tr("Tip.Success!");
    case -14:
      return tr("Tip.Camera Is Opened");
    case -13:
      return tr("Tip.The digi channel has not connected!");
    case -12:
      return tr("Tip.Connect Camera Failed!");
    case -11:
      return tr("Tip.Error Happens When Open Channel");
    case -7:
      return tr("Tip.Can't find the device!");
    case -5:
      return tr("Tip.Network time out");
    case -3:
      return tr("Tip.The device is not online!");
    default:
      return tr(kUnknownError);
  }
}

QString ReplyErrorText(const ModuleMessage &message) {
  return ReplyErrorText(message.intAt(kModuleMessageErrorOffset));
}

QString EventErrorText(const ModuleMessage &message) {
  switch (message.code) {
    case 3:
      return ReplyErrorText(message);
    case 6:
      return streamText(message.intAt(kModuleMessageErrorOffset));
    case 7:
      return tr("Tip.Playback or download error!");
    case 14:
      return captureText(message.result);
    case 403:
      return playbackStartText(message.result);
    default:
      return QString();
  }
}

void MapOpenVideoError(int adapterError, int *out) {
  if (!out) return;
  switch (adapterError) {
    case 0:
      *out = 0;
      break;
    case -11204:
      *out = -13;
      break;
    case -11202:
      *out = -12;
      break;
    case -11200:
      *out = -11;
      break;
    case -10005:
      *out = -5;
      break;
    // ReplyErrorText has no case for -1, so adapter errors not listed above end in the
    // unknown-error text.
    default:
      *out = -1;
      break;
  }
}

// Codes 1 to 6 give -1, the one value streamText has its own text for. Others, such as 0 or 7,
// give -2 and read as unknown.
void MapRecordError(int eventCode, int *out) {
  if (out) *out = (eventCode >= 1 && eventCode <= 6) ? -1 : -2;
}

void MakeFileTypeCode(int alarmType, int *code, bool picture) {
  if (!code) return;
  // Indexed by alarm type, so a picture of type 2 gets 16 and one of type 3 gets 15. FileTypeIndex
  // has to change along with these tables.
  static const int kPictureCodes[] = {11, 12, 16, 15};
  static const int kRecordCodes[] = {1, 2};
  if (picture) {
    if (alarmType >= 0 && alarmType < 4) *code = kPictureCodes[alarmType];
  } else if (alarmType >= 0 && alarmType < 2) {
    *code = kRecordCodes[alarmType];
  }
}

void FileTypeIndex(int code, int *alarmType) {
  if (!alarmType) return;
  // Picture and recording codes share a type: 2 and 12 both give 1, so the kind is lost.
  switch (code) {
    case 1:
    case 11:
      *alarmType = 0;
      break;
    case 2:
    case 12:
      *alarmType = 1;
      break;
    case 16:
      *alarmType = 2;
      break;
    case 15:
      *alarmType = 3;
      break;
    default:
      break;
  }
}
