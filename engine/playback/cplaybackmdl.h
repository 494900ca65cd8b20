#pragma once
// Playback module (module 3, codes 402-408): record-file queries, remote
// playback and download by file or by time, pause, seek, speed and display
// mode. One playback channel per device channel serves playback and
// downloads alike; its events go to the user interface as notice 7.
//
// Sessions, queries and their results live in the playback store under the
// request ids the user interface gave them. Query results arrive on the
// adapter's query thread and are answered from there; channel events arrive
// on channel workers and adapter threads.
#include <QByteArray>
#include <QMutex>
#include <map>

#include "cprocessbase.h"
#include "iplaybacklistener.h"
#include "mediaservices.h"

class CPlaybackChannel;
class CPlaybackStore;
struct RecordFileInfo;

class CPlayBackMdl : public CProcessBase, public IPlaybackListener {
 public:
  static constexpr int kModuleId = MODULE_PLAYBACK;
  // Result of a start on a device channel that already plays or downloads.
  static constexpr int kChannelBusy = -10;
  static constexpr int kDeviceGone = -7;
  static constexpr int kTargetPathOffset = 56;
  // A start refused as busy tells in its reply what holds the device
  // channel: its play kind, its playback window (-1 for a download) and its
  // session id, in words that no start request uses.
  static constexpr int kHolderKindOffset = 44;
  static constexpr int kHolderWindowOffset = 48;
  static constexpr int kHolderSessionOffset = 52;
  static_assert(kHolderSessionOffset + 4 <= kTargetPathOffset,
                "the holder words end before a download's target path");
  // Notice of the router when the user interface reports a device lost
  // (device id at kDeviceIdOffset): the device's downloads have failed.
  static constexpr int kDeviceLostNotice = 472;

  explicit CPlayBackMdl(CProcessBase *parent);
  CPlayBackMdl(CProcessBase *parent, const MediaServices &services,
               CPlaybackStore *store = nullptr);
  // Stops every channel. The owner stops the module thread first.
  ~CPlayBackMdl() override;

  int OnRequest(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;
  int OnResponse(ModuleMessage *reply, ModuleMessage *request) override;
  void OnPlaybackEvent(int type, CPlaybackChannel *channel, int value) override;

  static QByteArray ChannelKey(int device, int channel);

  int QueryRecordFile(ModuleMessage *m);
  static void QueryResultReceiver(RecordFileInfo *entries, int32_t count, void *user);
  void OnQueryResult(const RecordFileInfo *entries, int count, int parkNumber);
  int StartPlay(ModuleMessage *m);
  int StopPlay(ModuleMessage *m);
  int PausePlay(ModuleMessage *m);
  int SeekPlay(ModuleMessage *m);
  int SetPlaySpeed(ModuleMessage *m);
  int SetDisplayMode(ModuleMessage *m);

  CPlaybackChannel *FindChannel(const QByteArray &key);
  void AddChannel(const QByteArray &key, CPlaybackChannel *channel);
  void RemoveChannel(const QByteArray &key);
  void ClearChannels();
  int ChannelCount() const;

 private:
  int StartFilePlay(ModuleMessage *m, int kind);
  int StartTimePlay(ModuleMessage *m, int kind);
  // The channel of the session the request names (file or time session
  // chosen by `fileKind`); null when either is missing.
  CPlaybackChannel *SessionChannel(const ModuleMessage *m, bool fileKind, QByteArray *key);
  // The found or new channel of a start; null with the answer in *refused
  // when the device is gone or the channel plays (whose holder is then in
  // *holder).
  CPlaybackChannel *ChannelForStart(int device, int channelNo, int *refused,
                                    CPlaybackChannel **holder);
  // Answers a start of `request` that `holder` keeps from its device channel.
  int RefuseBusy(const ModuleMessage *request, const CPlaybackChannel *holder);
  // Takes the download target from the request; false when it is too long.
  bool TakeTarget(const ModuleMessage *m, CPlaybackChannel *channel);
  int Reply(const ModuleMessage *request, int result);

  MediaServices m_services;
  CPlaybackStore *m_store;
  mutable QMutex m_mapLock;
  std::map<QByteArray, CPlaybackChannel *> m_channels;
};
