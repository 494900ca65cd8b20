#pragma once
// One decoder output's tour record (DigiChTour, configuration code 49) as
// the TV-wall page reads and edits it, by the record's byte offsets; no
// widgets. Bytes the page does not edit stay as the decoder sent them.
#include <QString>

#include "kvarapi.h"

struct DEVICE_INFO;

namespace tour {

// Record fields (32-bit ints).
constexpr int kEnable = 0;
constexpr int kLinkMode = 8;       // 0 one camera, 1 several in turn
constexpr int kStayTime = 12;      // seconds, several in turn
constexpr int kConfigNumber = 16;  // slot shown in single mode, 0-based
constexpr int kDecodePolicy = 24;  // -2 .. 2
constexpr int kAudioVideo = 28;    // 0 video, 1 audio, 2 both
constexpr int kSlotCount = 52;
constexpr int kSlots = 56;
constexpr int kMaxSlots = 32;
constexpr int kSlotBytes = 660;

// Slot fields.
constexpr int kUsed = 0;
constexpr int kName = 4, kNameBytes = 32;  // UTF-8
constexpr int kAddress = 36, kAddressBytes = 512;
constexpr int kPort = 548;
constexpr int kUser = 552, kUserBytes = 32;
constexpr int kPassword = 584, kPasswordBytes = 32;
constexpr int kProtocol = 616;
constexpr int kRemoteChannel = 620;  // 0-based
constexpr int kStream = 624;         // 0 main, 1 sub
constexpr int kPreset = 628;
constexpr int kPresetEnable = 632;
constexpr int kTransport = 636;  // 0 TCP, 1 UDP

int32_t Get(const DigiChTour &record, int offset);
void Set(DigiChTour &record, int offset, int32_t value);
// Offered slots, bounded to the 32 the record holds.
int SlotCount(const DigiChTour &record);
int32_t SlotGet(const DigiChTour &record, int slot, int offset);
void SlotSet(DigiChTour &record, int slot, int offset, int32_t value);
// A text field of a slot (read up to its terminator or width) and its
// write, cut to the field with its terminator.
QByteArray SlotText(const DigiChTour &record, int slot, int offset, int width);
void SetSlotText(DigiChTour &record, int slot, int offset, int width, const QByteArray &text);

// The list row of a slot: its name, or "address:channel" (1-based);
// empty for a slot without address.
QString SlotRowText(const DigiChTour &record, int slot);
// A screen's label: `multiple` in several-in-turn mode, else the shown
// slot's "address:channel"; empty when that slot is not one of the 32.
QString ScreenLabel(const DigiChTour &record, const QString &multiple);
// The first offered slot not in use; -1 when all are used.
int FirstFreeSlot(const DigiChTour &record);
// A dropped camera or channel fills a slot: used, main stream, no preset,
// protocol 0, the device's address, port and account.
void FillSlot(DigiChTour &record, int slot, const DEVICE_INFO &device, int channel);

// The protocol list of the remote-channel editor and the codes the decoder
// keeps, one table both ways. Unknown codes give -1 (nothing selected).
constexpr int kProtocolItems = 10;
const char *ProtocolKey(int index);
int ProtocolIndexOfCode(int code);
int ProtocolCodeOfIndex(int index);

}  // namespace tour
