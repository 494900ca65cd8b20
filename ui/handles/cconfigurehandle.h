#pragma once
// The user interface's side of the configuration module (everything but
// PTZ): channel names, TV-wall decoders, configuration blocks, alarm
// outputs and the network settings of searched devices. Builders post and
// return; OnResponse runs on the dispatch thread and reports through
// signals, which reach the pages queued.
#include <QObject>

#include "kvarapi.h"
#include "kvarrecords.h"
#include "modulemessage.h"

class CHandleHost;

class CConfigureHandle : public QObject {
  Q_OBJECT
 public:
  static CConfigureHandle *GetInstance();
  static void ReleaseInstance();

  CConfigureHandle();
  ~CConfigureHandle() override;

  // Where bodies are posted; null posts nothing.
  void SetHost(CHandleHost *host);

  // The request id the post gave the body (to match the reply). The buffer
  // travels as a token of the registry (byte 32); the reply's receiver
  // unregisters it (this handle does for 267 and 268).
  int GetRemoteConfig(int device, int channel, int configCode, int size, void *buffer, int value);
  int SetRemoteConfig(int device, int channel, int configCode, void *buffer, int size);
  void GetChannelName(int device);
  void SetChannelName(int device, QD_CHANNELNAME_CFG names);
  void GetDigiChTourCfg(int decoder, int decoderChannel, void *buffer);
  void SetDigiChTourCfg(int decoder, int decoderChannel, void *buffer);
  void LinkWall(int sourceDevice, int sourceChannel, int decoder, int decoderChannel);
  void GetDecodeScreenDiv(int decoder);
  void SetDecodeScreenDiv(int decoder, int mode, int decoderChannel);
  void SetAlarmOutput(int device, int output, int controlKind, bool on);
  void ModifyDeviceNetwork(QD_NET_CONFIGURE network, LOGININFO login);
  void SetConfigOverNet(QD_CONFIG_NET_COMMON config, LOGININFO login);

  void LoginDevice(int device);
  void OnDeviceLogined(int device);
  int OnResponse(ModuleMessage *request, ModuleMessage *reply);

 signals:
  void sig_deviceLogined(long device);
  void updateCfgInfo();
  void updateDigiChTourCfg(bool ok);
  // The same answer with the decoder and output it was for.
  void digiChTourRead(long decoder, int decoderChannel, bool ok);
  void digiChTourSeted(bool ok);
  void linkWallResponse(bool ok);
  void refreshDecodeScreenDiv(ulong decoder);
  void sig_RefreshChannelName(long device);
  void sig_GetChannelNameResult(long device, int result);
  void sig_SetChannelResult(long device, int result);
  // A failed screen-division read (result -1); the division stays as known.
  void sig_GetDecodeScreenDivResult(ulong decoder, int result);

 private:
  int Post(ModuleMessage *body);

  CHandleHost *m_host = nullptr;
};
