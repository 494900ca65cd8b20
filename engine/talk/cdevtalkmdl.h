#pragma once
// Two-way talk module (module 2, codes 352-399): runs the system's one talk
// between the operator's computer and one device.
#include <memory>

#include "cprocessbase.h"
#include "mediaservices.h"

class CTalkChannel;

class CDevTalkMdl : public CProcessBase {
 public:
  static constexpr int kModuleId = MODULE_TALK;

  explicit CDevTalkMdl(CProcessBase *parent);
  CDevTalkMdl(CProcessBase *parent, const MediaServices &services);
  // Stops a running talk. The owner stops the module thread first.
  ~CDevTalkMdl() override;

  int OnRequest(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;

  // 0 talking (replied); -1 no such device, -2 a talk runs, -3 start failed.
  int StartTalk(ModuleMessage *m);
  // 0 stopped or no talk (replied); -1 the talk belongs to another device.
  int StopTalk(ModuleMessage *m);
  void StopTalkOnDeviceLost(const ModuleMessage *m);

  // The talking device, -1 when nobody talks (module thread and tests).
  int TalkingDevice() const;
  const CTalkChannel *Talk() const { return m_talk.get(); }

 private:
  MediaServices m_services;
  std::unique_ptr<CTalkChannel> m_talk;
};
