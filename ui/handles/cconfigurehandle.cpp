/*
 * Turns configuration calls into request bodies posted through the host, and their replies into
 * signals. Each builder writes its arguments at fixed byte offsets under a request code, and
 * OnResponse reads some of them back from the request, so both sides must change together. Caller
 * buffers travel as registry tokens. Channel names and screen divisions are kept in CDataManager,
 * where they are stored before the matching signal is emitted.
 */
#include "cconfigurehandle.h"

#include <cstring>

#include "chandlehost.h"
#include "crealplayhandle.h"
#include "ctokenregistry.h"
#include "handleutil.h"

namespace {

CConfigureHandle *g_configureHandle = nullptr;

// The replies to 267, 268, 269 and 270 report success as 1, whereas those to 264, 265 and 273
// report it as 0.
constexpr int kDecoderOk = 1;
// The record has bytes 56 to 311, 256 in all, before the login starts at 312.
constexpr int kRecordOffset = 56;
constexpr int kLoginInfoOffset = 312;

// A caller's buffer travels as a token; the caller keeps it alive (and
// registered) until the reply has come.
int32_t BufferToken(void *buffer) {
  // The body's fields are 32-bit, too small for a 64-bit pointer. ReleaseBufferToken casts the
  // same bits back to unsigned.
  return int32_t(CTokenRegistry::instance()->Register(buffer, TOKEN_BUFFER));
}

template <typename T>
void PutRecord(ModuleMessage *body, int offset, const T &record) {
  // Checks the size alone; that offset plus size stays inside the body is proved for each record
  // by the asserts below.
  static_assert(sizeof(T) <= size_t(kModuleBodySize), "record fits in a body");
  std::memcpy(reinterpret_cast<char *>(body) + offset, &record, sizeof record);
}

// The buffer of a request is the caller's again once its reply is here.
void ReleaseBufferToken(const ModuleMessage *request) {
  CTokenRegistry::instance()->Unregister(uint32_t(request->intAt(32)));
}

}  // namespace

// The login is written after the record, so a longer record would have its end overwritten.
static_assert(kRecordOffset + sizeof(QD_NET_CONFIGURE) <= size_t(kLoginInfoOffset),
              "network record ends before the login");
static_assert(kRecordOffset + sizeof(QD_CONFIG_NET_COMMON) <= size_t(kLoginInfoOffset),
              "network record ends before the login");
static_assert(kLoginInfoOffset + sizeof(LOGININFO) <= size_t(kModuleBodySize),
              "login fits in the body");

CConfigureHandle *CConfigureHandle::GetInstance() {
  if (!g_configureHandle) g_configureHandle = new CConfigureHandle;
  return g_configureHandle;
}

// The pointer is cleared so that a later GetInstance makes a new handle, which posts nothing until
// SetHost is called on it.
void CConfigureHandle::ReleaseInstance() {
  delete g_configureHandle;
  g_configureHandle = nullptr;
}

CConfigureHandle::CConfigureHandle() = default;
CConfigureHandle::~CConfigureHandle() = default;

void CConfigureHandle::SetHost(CHandleHost *host) { m_host = host; }

// The host writes the id into the body while posting, so it is read only afterwards. Without a
// host the id is the one NewBody left there.
int CConfigureHandle::Post(ModuleMessage *body) {
  if (m_host) m_host->PostModuleMessage(body);
  return body->id;
}

int CConfigureHandle::GetRemoteConfig(int device, int channel, int configCode, int size,
                                      void *buffer, int value) {
  ModuleMessage body = NewBody(262, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(20, channel);
  body.setIntAt(44, configCode);
  // The size goes to byte 36 here because byte 16 carries the value; SetRemoteConfig puts its size
  // in byte 16.
  body.setIntAt(36, size);
  body.setIntAt(32, BufferToken(buffer));
  body.setIntAt(16, value);
  return Post(&body);
}

int CConfigureHandle::SetRemoteConfig(int device, int channel, int configCode, void *buffer,
                                      int size) {
  ModuleMessage body = NewBody(263, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(20, channel);
  body.setIntAt(44, configCode);
  body.setIntAt(32, BufferToken(buffer));
  body.setIntAt(16, size);
  return Post(&body);
}

void CConfigureHandle::GetChannelName(int device) {
  ModuleMessage body = NewBody(264, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  Post(&body);
}

void CConfigureHandle::SetChannelName(int device, QD_CHANNELNAME_CFG names) {
  // The request carries the device id and not the names, so they are stored before it is posted.
  CDataManager::instance()->setChannelNames(device, names);
  ModuleMessage body = NewBody(265, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  Post(&body);
}

void CConfigureHandle::GetDigiChTourCfg(int decoder, int decoderChannel, void *buffer) {
  ModuleMessage body = NewBody(267, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, decoder);
  body.setIntAt(44, decoderChannel);
  body.setIntAt(32, BufferToken(buffer));
  Post(&body);
}

void CConfigureHandle::SetDigiChTourCfg(int decoder, int decoderChannel, void *buffer) {
  ModuleMessage body = NewBody(268, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, decoder);
  body.setIntAt(44, decoderChannel);
  body.setIntAt(32, BufferToken(buffer));
  Post(&body);
}

void CConfigureHandle::LinkWall(int sourceDevice, int sourceChannel, int decoder,
                                int decoderChannel) {
  ModuleMessage body = NewBody(269, MESSAGE_REQUEST);
  // The decoder is the device addressed; the source it is to show travels in bytes 48 and 52.
  body.setIntAt(kDeviceIdOffset, decoder);
  body.setIntAt(44, decoderChannel);
  body.setIntAt(48, sourceDevice);
  body.setIntAt(52, sourceChannel);
  Post(&body);
}

void CConfigureHandle::GetDecodeScreenDiv(int decoder) {
  ModuleMessage body = NewBody(270, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, decoder);
  Post(&body);
}

void CConfigureHandle::SetDecodeScreenDiv(int decoder, int mode, int decoderChannel) {
  ModuleMessage body = NewBody(271, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, decoder);
  body.setIntAt(16, mode);
  body.setIntAt(20, decoderChannel);
  Post(&body);
}

void CConfigureHandle::SetAlarmOutput(int device, int output, int controlKind, bool on) {
  ModuleMessage body = NewBody(273, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(20, output);
  body.setIntAt(44, controlKind);
  // OnResponse reads this byte back from the request to choose the channel image.
  body.setIntAt(16, on ? 1 : 0);
  Post(&body);
}

void CConfigureHandle::ModifyDeviceNetwork(QD_NET_CONFIGURE network, LOGININFO login) {
  // No device id is set: the login travels in the body beside the network record.
  ModuleMessage body = NewBody(274, MESSAGE_REQUEST);
  PutRecord(&body, kRecordOffset, network);
  PutRecord(&body, kLoginInfoOffset, login);
  Post(&body);
}

void CConfigureHandle::SetConfigOverNet(QD_CONFIG_NET_COMMON config, LOGININFO login) {
  ModuleMessage body = NewBody(275, MESSAGE_REQUEST);
  PutRecord(&body, kRecordOffset, config);
  PutRecord(&body, kLoginInfoOffset, login);
  Post(&body);
}

void CConfigureHandle::LoginDevice(int device) {
  CRealPlayHandle::GetInstance()->LoginDevice(device);
}

void CConfigureHandle::OnDeviceLogined(int device) {
  // Asked of each device that logs in, with no test here for a decoder. A failed read leaves the
  // stored division alone.
  GetDecodeScreenDiv(device);
  emit sig_deviceLogined(device);
}

int CConfigureHandle::OnResponse(ModuleMessage *request, ModuleMessage *reply) {
  if (!request || !reply) return 0;
  // The ids come from the request, which still holds what the builder wrote.
  const int device = request->intAt(kDeviceIdOffset);
  const int result = reply->result;
  switch (request->code) {
    case 264:
      if (result == 0)
        emit sig_RefreshChannelName(device);
      else
        emit sig_GetChannelNameResult(device, -1);
      break;
    case 265:
      // The names were stored before the device answered; a failed write
      // is reported so the page does not take them for the device's.
      if (result == 0)
        emit sig_RefreshChannelName(device);
      else
        emit sig_SetChannelResult(device, -1);
      break;
    case 267:
      // Released before the signals go out, so a receiver may reuse or free its buffer at once.
      ReleaseBufferToken(request);
      emit digiChTourRead(device, request->intAt(44), result == kDecoderOk);
      emit updateDigiChTourCfg(result == kDecoderOk);
      break;
    case 268:
      ReleaseBufferToken(request);
      emit digiChTourSeted(result == kDecoderOk);
      break;
    case 269:
      // A link says nothing about the decoder's screen division.
      emit linkWallResponse(result == kDecoderOk);
      break;
    case 270:
      // A failed read leaves the division known before.
      if (result != kDecoderOk) {
        emit sig_GetDecodeScreenDivResult(ulong(device), -1);
        break;
      }
      // Stored before the signal, so a receiver that looks it up finds the new value. A nonzero
      // byte 20 means 4 windows, zero means 1.
      CDataManager::instance()->setScreenDivision(device, reply->intAt(20) != 0 ? 4 : 1);
      emit refreshDecodeScreenDiv(ulong(device));
      break;
    case 273: {
      if (result != 0 || !m_host) break;
      DeviceRef dev(device);
      // The device may be gone by the time the reply arrives; its tree item is then not touched.
      if (!dev) break;
      // The image state is the reverse of the switch: a request to turn on (byte 16 is 1) gives 0,
      // one to turn off gives 1. The final true marks an alarm output.
      m_host->EmitSetChannelImage(static_cast<QTreeWidgetItem *>(dev->TreeItem), reply->intAt(20),
                                  request->intAt(16) == 0 ? 1 : 0, IsIpChannelDevice(dev.get()),
                                  true);
      break;
    }
    default:
      break;
  }
  // Handled and unknown codes return the same 0; outcomes are told through signals and the host
  // alone.
  return 0;
}
