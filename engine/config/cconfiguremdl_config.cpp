// Configuration blocks, channel names, TV-wall decoders, alarm outputs,
// network changes of searched devices, clicks on the video and the clock.
#include <QLoggingCategory>
#include <cstring>
#include <memory>
#include <vector>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cnetsdkinterface.h"
#include "ctokenregistry.h"
#include "decoderblocks.h"

Q_DECLARE_LOGGING_CATEGORY(lcConfigure)

namespace {

constexpr int kBufferTokenOffset = 32;
constexpr int kChannelPageBytes = 52;
constexpr int kAlarmOutputKind = 1;
// The network record starts at byte 56 and the login block at byte 312, so a record copied out of
// requests 274 and 275 has 256 bytes before it would run into the login data.
constexpr int kNetRecordOffset = 56;
constexpr int kLoginInfoOffset = 312;
constexpr int kNetOverLanKind = 1;
constexpr int kNetOverLanWaitMs = 10000;
constexpr int kLinkAddressBytes = 64;
// The tour requests, the camera link and the division read reply with this 1, while the division
// change replies 0 like the other writes here. A caller cannot test all decoder requests for the
// same value.
constexpr int kDecoderSuccess = 1;

// The caller's buffer behind the token at byte 32; null for a stale token.
void *CallerBuffer(const ModuleMessage &message) {
  return CTokenRegistry::instance()->Resolve(uint32_t(message.intAt(kBufferTokenOffset)),
                                             TOKEN_BUFFER);
}

// LOGININFO (164 bytes) at byte 312 of requests 274 and 275.
struct LoginInfoView {
  int fac;
  // The three text fields are one byte longer than what is copied into them, so a value that fills
  // its whole field in the message still ends in a zero.
  char address[21];
  int port;
  char user[65];
  char password[65];
};

LoginInfoView ReadLoginInfo(const ModuleMessage &message) {
  const char *base = reinterpret_cast<const char *>(&message) + kLoginInfoOffset;
  LoginInfoView v;
  // Clearing the whole view first supplies those closing zeros, as the copies below never touch
  // the last byte of a text field.
  std::memset(&v, 0, sizeof v);
  // Offsets count from the block's start: the address takes bytes 12 to 31, the port 32 to 35, the
  // user 36 to 99 and the password 100 to 163, which ends the 164 bytes exactly.
  v.fac = message.intAt(kLoginInfoOffset + 8);
  std::memcpy(v.address, base + 12, 20);
  v.port = message.intAt(kLoginInfoOffset + 32);
  std::memcpy(v.user, base + 36, 64);
  std::memcpy(v.password, base + 100, 64);
  return v;
}

// Button 0 gives 1 or 2 for kinds 0 and 1, and every other button gives 4 or 5. Any other kind
// gives 0.
int ClickAction(int button, int kind) {
  if (button == 0 && kind == 0) return 1;
  if (button == 0 && kind == 1) return 2;
  if (button != 0 && kind == 0) return 4;
  if (button != 0 && kind == 1) return 5;
  return 0;
}

}  // namespace

// Request 262 reads a block and the other code writes one, both straight through the caller's own
// buffer, so nothing is copied into the reply. The token is resolved before a session is asked
// for, and a stale one ends the request without reaching the device. Failures return -1 without a
// Reply.
int CConfigureMdl::HandleConfigBlock(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return -1;
  void *buffer = CallerBuffer(*message);
  if (!buffer) return -1;
  const int session = ConfigSession(device.get(), adapter);
  if (session == 0) return -1;
  const int code = message->intAt(44);
  if (message->code == 262) {
    if (!adapter->GetDevConfig(session, code, message->intAt(20), message->intAt(36), buffer,
                               kConfigWaitMs, message->intAt(16), false))
      return -1;
    return Reply(message, 0);
  }
  if (!adapter->SetDevConfig(session, code, message->intAt(20), buffer, message->intAt(16), false))
    return -1;
  // Only the reply to a write has its token word cleared; the reply to a read still carries the
  // token.
  message->setIntAt(kBufferTokenOffset, 0);
  return Reply(message, 0);
}

// Request 264 fetches the names from the device and stores them in the data manager under the
// device's ID. The write takes its names from that store, not from the message, so new names have
// to be put there before the request is sent.
int CConfigureMdl::HandleChannelNames(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return -1;
  const int session = ConfigSession(device.get(), adapter);
  auto names = std::make_unique<QD_CHANNELNAME_CFG>();
  std::memset(names.get(), 0, sizeof *names);
  if (message->code == 264) {
    if (session == 0 || !adapter->GetDevConfig(session, DEV_CONFIG_CHANNEL_NAMES, -1, 0,
                                               names.get(), kConfigWaitMs, 0, false))
      return -1;
    m_dataManager->setChannelNames(device->ID, *names);
    return Reply(message, 0);
  }
  // The write goes through the ordinary login, as the names were read for it.
  if (device->LoginHandle == 0 || m_dataManager->getChannelNames(device->ID, *names) != 0)
    return -1;
  if (!adapter->SetDevConfig(device->LoginHandle, DEV_CONFIG_CHANNEL_NAMES, -1, names.get(), 0,
                             false))
    return -1;
  message->setIntAt(kBufferTokenOffset, 0);
  return Reply(message, 0);
}

// Request 268 writes the caller's block for one decoder channel. The read has two forms: a
// negative channel fills the caller's block directly, while a channel from 0 to 31 is read into a
// private block first.
int CConfigureMdl::HandleDecoderTour(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  const int login = device->LoginHandle;
  if (!adapter || login == 0) return -1;
  auto *caller = static_cast<DigiChTourCfg *>(CallerBuffer(*message));
  if (!caller) return -1;
  const int channel = message->intAt(44);
  if (message->code == 268) {
    if (!IsDecoderChannel(channel) ||
        !adapter->SetDevConfig(login, DEV_CONFIG_DECODER_TOUR, channel, caller, 0, false))
      return -1;
    return Reply(message, kDecoderSuccess);
  }
  if (channel < 0) {
    if (!adapter->GetDevConfig(login, DEV_CONFIG_DECODER_TOUR, channel, 0, caller, kConfigWaitMs, 0,
                               false))
      return -1;
    return Reply(message, kDecoderSuccess);
  }
  // Only the asked channel's record changes in the caller's block.
  if (!IsDecoderChannel(channel)) return -1;
  auto block = std::make_unique<DigiChTourCfg>();
  std::memset(block.get(), 0, sizeof *block);
  if (!adapter->GetDevConfig(login, DEV_CONFIG_DECODER_TOUR, channel, 0, block.get(), kConfigWaitMs,
                             0, false))
    return -1;
  // The channel check above keeps this index within the 32 tour records. For channel 3, tours[3]
  // is replaced and the other records stay as the caller had them.
  caller->tours[channel] = block->tours[channel];
  return Reply(message, kDecoderSuccess);
}

// Reads the decoder's tour, changes one channel's record and writes the block back, so the rest
// goes back as it was read. Only the decoder is contacted; the source device just lends its stored
// address, port and login.
int CConfigureMdl::HandleLinkCamera(ModuleMessage *message) {
  DeviceRef decoder(m_dataManager, message->intAt(kDeviceIdOffset));
  DeviceRef source(m_dataManager, message->intAt(48));
  if (!decoder.get() || !source.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(decoder->DevFac);
  const int login = decoder->LoginHandle;
  const int channel = message->intAt(44);
  if (!adapter || login == 0 || !IsDecoderChannel(channel)) return -1;
  auto block = std::make_unique<DigiChTourCfg>();
  std::memset(block.get(), 0, sizeof *block);
  if (!adapter->GetDevConfig(login, DEV_CONFIG_DECODER_TOUR, channel, 0, block.get(), kConfigWaitMs,
                             0, false))
    return -1;
  // The structure holds pointers into the source's device record, so `source` has to stay in scope
  // until the call has copied the texts.
  LinkCameraToTour(&block->tours[channel],
                   {source->Adress, kLinkAddressBytes, source->Port, source->UserName,
                    source->PassWord, message->intAt(52)});
  if (!adapter->SetDevConfig(login, DEV_CONFIG_DECODER_TOUR, channel, block.get(), 0, false))
    return -1;
  return Reply(message, kDecoderSuccess);
}

int CConfigureMdl::HandleDivision(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  const int login = device->LoginHandle;
  if (!adapter || login == 0) return -1;
  // Request 271 needs this read as much as 270 does: ApplyDivision changes a few fields, and the
  // remaining bytes must go back as the device sent them.
  std::vector<uint8_t> block(kDivisionBlockBytes, 0);
  if (!adapter->GetDevConfig(login, DEV_CONFIG_DECODER_DIVISION, -1, 0, block.data(), kConfigWaitMs,
                             0, false))
    return -1;
  if (message->code == 270) {
    int32_t mode = 0;
    std::memcpy(&mode, block.data() + 4, sizeof mode);
    // This is the block's own code, not the mode word of request 271: ApplyDivision stores 0 for
    // mode 1 and 2 for any other mode.
    message->setIntAt(20, mode);
    return Reply(message, kDecoderSuccess);
  }
  if (!ApplyDivision(block.data(), message->intAt(16), message->intAt(20), device->TotalChannel))
    return -1;
  if (!adapter->SetDevConfig(login, DEV_CONFIG_DECODER_DIVISION, -1, block.data(), 0, false))
    return -1;
  return Reply(message, 0);
}

int CConfigureMdl::HandleChannelPage(ModuleMessage *message, bool afterLogin) {
  // When LoginFirst takes the request over, the handler leaves with 0 and sends no reply of its
  // own. A call with afterLogin set skips this step, so the request is not handed over a second
  // time.
  if (!afterLogin && LoginFirst(message)) return 0;
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return -1;
  const int session = ConfigSession(device.get(), adapter);
  uint8_t page[kChannelPageBytes] = {};
  if (session == 0 || !adapter->GetDevConfig(session, DEV_CONFIG_DEVICE_PAGE, message->intAt(16), 0,
                                             page, kConfigWaitMs, 0, false))
    return -1;
  return Reply(message, 0);
}

int CConfigureMdl::HandleAlarmOutput(ModuleMessage *message) {
  if (message->intAt(44) != kAlarmOutputKind) return -1;
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return -1;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return -1;
  const int session = ConfigSession(device.get(), adapter);
  if (session == 0) return -1;
  // {16-bit output number, byte on, pad}
  uint8_t record[4] = {};
  // The number is cut to 16 bits. Output 3 switched on gives the bytes 03 00 01 00, which a
  // little-endian machine reads as 0x00010003.
  const uint16_t output = uint16_t(message->intAt(20));
  std::memcpy(record, &output, sizeof output);
  record[2] = uint8_t(message->intAt(16));
  int32_t value = 0;
  std::memcpy(&value, record, sizeof value);
  if (!adapter->IoControl(session, 1, &value, int32_t(sizeof value))) return -1;
  message->setIntAt(kBufferTokenOffset, 0);
  return Reply(message, 0);
}

// Works from the message alone, with no device record: the adapter is chosen by the login block's
// `fac`. Request 275 sends the record over the network without logging in, while the other code
// opens a login just for this write.
int CConfigureMdl::HandleSearchedNetwork(ModuleMessage *message) {
  const LoginInfoView info = ReadLoginInfo(*message);
  CNetSdkInterface *adapter = AdapterOf(info.fac);
  if (!adapter) return -1;
  char *record = reinterpret_cast<char *>(message) + kNetRecordOffset;
  if (message->code == 275) {
    uint8_t common[144];
    std::memcpy(common, record, sizeof common);
    const int result = adapter->SetConfigOverNet(kNetOverLanKind, -1, common,
                                                 int32_t(sizeof common), kNetOverLanWaitMs);
    // Both 0 and 1 count as success here, and the caller sees 0 for either.
    return result == 0 || result == 1 ? Reply(message, 0) : -1;
  }
  LoginDeviceInfo loginInfo;
  std::memset(&loginInfo, 0, sizeof loginInfo);
  int32_t error = 0;
  const int login = adapter->LoginDevice(info.address, info.port, info.user, info.password,
                                         &loginInfo, &error, LOGIN_KIND_DIRECT);
  if (login == 0) return -1;
  QD_NET_CONFIGURE net;
  std::memcpy(&net, record, sizeof net);
  const bool written = adapter->SetDevConfig(login, DEV_CONFIG_NETWORK, -1, &net, 1, false);
  // The login belongs to this function, so it is closed whether or not the write succeeded; the
  // result is kept in `written` until then.
  adapter->Logout(login);
  return written ? Reply(message, 0) : -1;
}

void CConfigureMdl::HandleMouseClick(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return;
  // The returned session is not used, because the click goes through LoginHandle. The handle is
  // tested after this call, so the test sees its current value.
  ConfigSession(device.get(), adapter);
  if (device->LoginHandle == 0) return;
  ClickPoint point;
  std::memset(&point, 0, sizeof point);
  point.action = ClickAction(message->intAt(24), message->intAt(28));
  // Coordinates are narrowed to 16 bits, so they keep their value only from -32768 to 32767.
  point.x = int16_t(message->intAt(16));
  point.y = int16_t(message->intAt(20));
  adapter->MouseClick(device->LoginHandle, &point);
}

// Sends no reply and returns nothing, so a missing device, adapter or session ends it silently.
void CConfigureMdl::HandleSyncTime(ModuleMessage *message) {
  DeviceRef device(m_dataManager, message->intAt(kDeviceIdOffset));
  if (!device.get()) return;
  CNetSdkInterface *adapter = AdapterOf(device->DevFac);
  if (!adapter) return;
  const int session = ConfigSession(device.get(), adapter);
  if (session != 0) adapter->SynDeviceTime(session);
}
