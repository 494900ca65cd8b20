/*
 * Dispatches the talk requests and notices and owns the one talk channel. Whether m_talk is set is
 * the module's whole talk state: a start is refused while it is, and a stop or the loss of the
 * talking device clears it. A reply goes out only on success; a failure is told by the return code
 * alone.
 */
#include "cdevtalkmdl.h"

#include "cdatamanager.h"
#include "ctalkchannel.h"
#include "deviceinfo.h"

namespace {
constexpr int kFormatOffset = 16;
}

CDevTalkMdl::CDevTalkMdl(CProcessBase *parent) : CDevTalkMdl(parent, MediaServices()) {}

CDevTalkMdl::CDevTalkMdl(CProcessBase *parent, const MediaServices &services)
    : CProcessBase(parent, false), m_services(services.Resolved()) {}

CDevTalkMdl::~CDevTalkMdl() { m_talk.reset(); }

int CDevTalkMdl::OnRequest(ModuleMessage *m) {
  switch (m->code) {
    case BUS_TALK_START:
      return StartTalk(m);
    case BUS_TALK_STOP:
      return StopTalk(m);
    default:
      return -1;
  }
}

int CDevTalkMdl::OnNotice(ModuleMessage *m) {
  if (m->code == BUS_TALK_DEVICE_LOST) StopTalkOnDeviceLost(m);
  return 0;
}

int CDevTalkMdl::TalkingDevice() const { return m_talk ? m_talk->Device() : -1; }

int CDevTalkMdl::StartTalk(ModuleMessage *m) {
  if (m_talk) return -2;
  const int device = m->intAt(kDeviceIdOffset);
  DEVICE_INFO *record = m_services.dataManager->getDevice(device);
  if (!record) return -1;
  // The record only proves that the device exists; the channel fetches and copies its own in
  // Start.
  ReleaseDevice(record);
  auto talk = std::make_unique<CTalkChannel>(m->intAt(kFormatOffset), device, m_services);
  // The channel becomes m_talk only once started, so a failed start does not make the next request
  // return -2.
  if (!talk->Start()) return -3;
  m_talk = std::move(talk);
  ModuleMessage reply;
  MakeReply(m, &reply, 0);
  Send(&reply);
  return 0;
}

int CDevTalkMdl::StopTalk(ModuleMessage *m) {
  // With no talk running the device is not compared, and the stop is answered as a success.
  if (m_talk && m_talk->Device() != m->intAt(kDeviceIdOffset)) return -1;
  m_talk.reset();  // the destructor stops the talk
  ModuleMessage reply;
  MakeReply(m, &reply, 0);
  Send(&reply);
  return 0;
}

void CDevTalkMdl::StopTalkOnDeviceLost(const ModuleMessage *m) {
  if (m_talk && m_talk->Device() == m->intAt(kDeviceIdOffset)) m_talk.reset();
}
