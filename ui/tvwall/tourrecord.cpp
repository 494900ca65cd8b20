/*
 * Reads and edits a DigiChTour through byte offsets: Get and Set copy one 32-bit value, and the
 * slot functions add the slot's base before calling them. A slot outside 0 to 31 reads as 0 or
 * empty text and is not written, so callers may pass an unchecked index. Labels, the search for a
 * free slot and the filling of a slot from a device are built on these accessors. The protocol
 * table translates between the rows of the editor's list and the codes kept in the record.
 */
#include "tourrecord.h"

#include <cstddef>
#include <cstring>

#include "deviceinfo.h"

// The offsets are plain numbers, so these checks stop the build if the struct's layout moves away
// from them.
static_assert(offsetof(DigiChTour, remoteCount) == tour::kSlotCount, "tour record");
static_assert(offsetof(DigiChTour, remote) == tour::kSlots, "tour record");
static_assert(sizeof(DigiChRemoteChannel) == tour::kSlotBytes, "tour slot");
static_assert(offsetof(DigiChRemoteChannel, address) == tour::kAddress, "tour slot");
static_assert(offsetof(DigiChRemoteChannel, port) == tour::kPort, "tour slot");
static_assert(offsetof(DigiChRemoteChannel, deviceType) == tour::kProtocol, "tour slot");
static_assert(offsetof(DigiChRemoteChannel, remoteChannel) == tour::kRemoteChannel, "tour slot");
// The slots must be followed by exactly 32 bytes: 56 + 32 * 660 + 32 = 21208 in total.
static_assert(offsetof(DigiChTour, remote) + tour::kMaxSlots * tour::kSlotBytes + 32 ==
                  sizeof(DigiChTour),
              "tour record");

namespace tour {

namespace {

const unsigned char *Bytes(const DigiChTour &r) {
  return reinterpret_cast<const unsigned char *>(&r);
}
unsigned char *Bytes(DigiChTour &r) { return reinterpret_cast<unsigned char *>(&r); }
// Slot 2, for example, starts at byte 56 + 2 * 660 = 1376.
int SlotBase(int slot) { return kSlots + slot * kSlotBytes; }
bool IsSlot(int slot) { return slot >= 0 && slot < kMaxSlots; }

struct Protocol {
  int code;
  const char *key;
};
// Item order of the editor's list. Reading also takes code 1 as "Rtsp" and
// code 6 as "RtspSony", the other codes those items were stored with.
constexpr Protocol kProtocols[kProtocolItems] = {
    {0, "IPC"},       {3, "Rtsp"},      {2, "QX900"},      {5, "RtspSony"},     {8, "RtspHuangHe"},
    {7, "NCPT_BELL"}, {11, "VIVOTECK"}, {12, "RtspSANYO"}, {13, "RtspSANSUMG"}, {14, "RtspXWRJ"}};

}  // namespace

int32_t Get(const DigiChTour &record, int offset) {
  int32_t v = 0;
  // Copying bytes needs no aligned int at the offset. The offset itself is not checked, so it must
  // leave four bytes inside the record.
  std::memcpy(&v, Bytes(record) + offset, sizeof v);
  return v;
}

void Set(DigiChTour &record, int offset, int32_t value) {
  std::memcpy(Bytes(record) + offset, &value, sizeof value);
}

int SlotCount(const DigiChTour &record) {
  const int32_t n = Get(record, kSlotCount);
  // The count comes from the record and bounds loops over slots: -5 becomes 0 and 40 becomes 32.
  return n < 0 ? 0 : n > kMaxSlots ? kMaxSlots : n;
}

int32_t SlotGet(const DigiChTour &record, int slot, int offset) {
  // The 0 for a slot out of range looks the same as a stored 0.
  return IsSlot(slot) ? Get(record, SlotBase(slot) + offset) : 0;
}

void SlotSet(DigiChTour &record, int slot, int offset, int32_t value) {
  if (IsSlot(slot)) Set(record, SlotBase(slot) + offset, value);
}

QByteArray SlotText(const DigiChTour &record, int slot, int offset, int width) {
  if (!IsSlot(slot)) return QByteArray();
  const char *text = reinterpret_cast<const char *>(Bytes(record) + SlotBase(slot) + offset);
  // A field filled to its last byte has no terminator, so the search for one stops at the width.
  return QByteArray(text, int(strnlen(text, size_t(width))));
}

void SetSlotText(DigiChTour &record, int slot, int offset, int width, const QByteArray &text) {
  if (!IsSlot(slot)) return;
  unsigned char *field = Bytes(record) + SlotBase(slot) + offset;
  // Clearing the whole width first removes the tail of a longer old text and leaves the last byte
  // zero. A 40-byte name in a 32-byte field keeps 31 bytes.
  std::memset(field, 0, size_t(width));
  std::memcpy(field, text.constData(), size_t(qMin(text.size(), width - 1)));
}

QString SlotRowText(const DigiChTour &record, int slot) {
  const QByteArray name = SlotText(record, slot, kName, kNameBytes);
  if (!name.isEmpty()) return QString::fromUtf8(name);
  const QByteArray address = SlotText(record, slot, kAddress, kAddressBytes);
  if (address.isEmpty()) return QString();  // an empty slot names no camera
  return QStringLiteral("%1:%2")
      .arg(QString::fromUtf8(address))
      .arg(SlotGet(record, slot, kRemoteChannel) + 1);
}

QString ScreenLabel(const DigiChTour &record, const QString &multiple) {
  if (Get(record, kLinkMode) != 0) return multiple;
  // The index is tested against the 32 slots the record holds, not against SlotCount.
  const int slot = Get(record, kConfigNumber);
  if (!IsSlot(slot)) return QString();
  return QStringLiteral("%1:%2")
      .arg(QString::fromUtf8(SlotText(record, slot, kAddress, kAddressBytes)))
      .arg(SlotGet(record, slot, kRemoteChannel) + 1);
}

int FirstFreeSlot(const DigiChTour &record) {
  // Slots past SlotCount are not searched, even if unused; a count of 0 gives -1.
  for (int j = 0; j < SlotCount(record); ++j)
    if (SlotGet(record, j, kUsed) == 0) return j;
  return -1;
}

void FillSlot(DigiChTour &record, int slot, const DEVICE_INFO &device, int channel) {
  if (!IsSlot(slot)) return;
  // The device's texts are measured within their arrays, so a missing terminator cannot lead the
  // read beyond them.
  const QByteArray address(device.Adress, int(strnlen(device.Adress, sizeof device.Adress)));
  SlotSet(record, slot, kUsed, 1);
  SlotSet(record, slot, kPreset, 0);
  SlotSet(record, slot, kStream, 0);
  SlotSet(record, slot, kRemoteChannel, channel);
  SlotSet(record, slot, kPort, device.Port);
  // Only the first 64 bytes of the address field are rewritten. The terminator falls within them,
  // so SlotText stops there whatever follows.
  SetSlotText(record, slot, kAddress, 64, address);
  SetSlotText(record, slot, kUser, kUserBytes,
              QByteArray(device.UserName, int(strnlen(device.UserName, sizeof device.UserName))));
  SetSlotText(record, slot, kPassword, kPasswordBytes,
              QByteArray(device.PassWord, int(strnlen(device.PassWord, sizeof device.PassWord))));
  SlotSet(record, slot, kProtocol, 0);
  // The name takes the same form SlotRowText builds for a nameless slot: channel 0 gives
  // "address:1".
  SetSlotText(record, slot, kName, kNameBytes,
              QStringLiteral("%1:%2").arg(QString::fromUtf8(address)).arg(channel + 1).toUtf8());
}

const char *ProtocolKey(int index) {
  return index >= 0 && index < kProtocolItems ? kProtocols[index].key : "";
}

int ProtocolIndexOfCode(int code) {
  // Codes 1 and 6 are not in the table. They select rows 1 and 3, which ProtocolCodeOfIndex turns
  // into 3 and 5 when written back.
  if (code == 1) return 1;
  if (code == 6) return 3;
  for (int i = 0; i < kProtocolItems; ++i)
    if (kProtocols[i].code == code) return i;
  return -1;
}

int ProtocolCodeOfIndex(int index) {
  return index >= 0 && index < kProtocolItems ? kProtocols[index].code : -1;
}

}  // namespace tour
