/*
 * Answers the playback module's requests by turning session ids into device channels and driving
 * one CPlaybackChannel for each. A start copies the session from the store, then finds or creates
 * the channel under a "device:channel" key; later requests reach it through the same key. Record
 * queries take another path: the request is parked, the adapter calls back, and the result is
 * merged into the store before the reply goes out. Channels report through OnPlaybackEvent,
 * possibly from other threads, so the channel table has its own lock, which event sending does not
 * take.
 */
#include "cplaybackmdl.h"

#include <QLoggingCategory>
#include <cstring>

#include "cdeviceref.h"
#include "cnetsdkinterface.h"
#include "cplaybackchannel.h"
#include "cplaybackstore.h"
#include "csdkmanager.h"
#include "timeplayinfo.h"
#include "zsync.h"

Q_LOGGING_CATEGORY(lcPlayback, "zorv.engine.playback", QtInfoMsg)

namespace {
// Byte offsets into a message. In an outgoing event the same places are used differently: 16 holds
// the event type, and the session moves to 40, which in a request holds the flag.
constexpr int kSessionOffset = 16;
constexpr int kKindOffset = 20;
constexpr int kDirectionOffset = 24;
constexpr int kFlagOffset = 40;
constexpr int kValueOffset = 44;
constexpr int kEventSessionOffset = 40;
// The highest level accepted, not a count: 0 to 3 pass and 4 is refused.
constexpr int kSpeedLevels = 3;

// Allocated for one query. QueryResultReceiver frees it, or QueryRecordFile does when the adapter
// refuses the query.
struct QueryCallbackContext {
  int parkNumber;
  CPlayBackMdl *module;
};

// Kinds 0 and 2 refer to file sessions; any other value, even an unknown one, is handled as a time
// session.
bool IsFileKind(int kind) {
  return kind == CPlaybackChannel::kPlayFile || kind == CPlaybackChannel::kDownloadFile;
}
}  // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase *parent) : CPlayBackMdl(parent, MediaServices()) {}

CPlayBackMdl::CPlayBackMdl(CProcessBase *parent, const MediaServices &services,
                           CPlaybackStore *store)
    : CProcessBase(parent, false),
      m_services(services.Resolved()),
      m_store(store ? store : CPlaybackStore::instance()) {}

// The channels hold this module as their listener, so they are deleted here, while the lock, the
// services and the base class still exist.
CPlayBackMdl::~CPlayBackMdl() { ClearChannels(); }

// The separator keeps keys apart: device 1 channel 23 gives "1:23", device 12 channel 3 gives
// "12:3".
QByteArray CPlayBackMdl::ChannelKey(int device, int channel) {
  return QByteArray::number(device) + ':' + QByteArray::number(channel);
}

// The result travels inside the reply; the return value is 0 whatever the result, meaning that the
// request has been dealt with.
int CPlayBackMdl::Reply(const ModuleMessage *request, int result) {
  ModuleMessage reply;
  MakeReply(request, &reply, result);
  Send(&reply);
  return 0;
}

// A handler returns 0 once it has replied or parked the request. A nonzero return means that the
// handler itself sent no reply.
int CPlayBackMdl::OnRequest(ModuleMessage *m) {
  switch (m->code) {
    case BUS_PLAYBACK_QUERY:
      return QueryRecordFile(m);
    case BUS_PLAYBACK_START:
      return StartPlay(m);
    case BUS_PLAYBACK_STOP:
      return StopPlay(m);
    case BUS_PLAYBACK_PAUSE:
      return PausePlay(m);
    case BUS_PLAYBACK_SEEK:
      return SeekPlay(m);
    case BUS_PLAYBACK_SPEED:
      return SetPlaySpeed(m);
    case BUS_PLAYBACK_DISPLAY_MODE:
      return SetDisplayMode(m);
    default:
      return -1;
  }
}

int CPlayBackMdl::OnNotice(ModuleMessage *m) {
  if (m->code != kDeviceLostNotice) return -1;
  // A lost device ends its downloads and playbacks at once: waiting for
  // the stall or quiet rule would show them running on for no reason.
  const int device = m->intAt(kDeviceIdOffset);
  // Held for the whole loop, so that RemoveChannel cannot take out and delete a channel while
  // OnDeviceLost runs on it.
  ZMutexLocker lock(&m_mapLock);
  for (auto &entry : m_channels)
    if (entry.second->DeviceId() == device) entry.second->OnDeviceLost();
  return 0;
}

int CPlayBackMdl::OnResponse(ModuleMessage *, ModuleMessage *) { return -1; }

// ---- Record query --------------------------------------------------------------

int CPlayBackMdl::QueryRecordFile(ModuleMessage *m) {
  RecordQueryCond query;
  if (m_store->getQuery(m->intAt(kSessionOffset), &query) != 0) return -1;
  CDeviceRef device(m_services.dataManager, query.deviceId);
  if (!device.get() || device->LoginHandle == 0) return -1;
  CNetSdkInterface *adapter = m_services.sdkManager->GetNetSdk(device->DevFac);
  if (!adapter) return -1;
  // Parked before the adapter is called, because the callback finds the request again only by the
  // number stored in the context.
  const int park = ParkRequest(m);
  auto *context = new QueryCallbackContext{park, this};
  query.loginHandle = device->LoginHandle;
  // After a 0 the context belongs to the callback, which may already have freed it, so it must not
  // be touched here again.
  if (adapter->QueryRecrodFile(&query, &QueryResultReceiver, context) == 0) return 0;
  // Refused (a query of that adapter still runs): nothing will call back,
  // so the request and the context are not left behind.
  delete context;
  TakeParkedRequest(park, nullptr);
  return -1;
}

void CPlayBackMdl::QueryResultReceiver(RecordFileInfo *entries, int32_t count, void *user) {
  auto *context = static_cast<QueryCallbackContext *>(user);
  if (!context) return;
  // Counts are normalised: 0 is passed on as no entries, and any negative count, such as -7,
  // becomes -1, a failed query.
  context->module->OnQueryResult(count < 1 ? nullptr : entries, count < 0 ? -1 : count,
                                 context->parkNumber);
  delete context;
}

void CPlayBackMdl::OnQueryResult(const RecordFileInfo *entries, int count, int parkNumber) {
  ModuleMessage request;
  // Taking the request out of the parking place lets a result be answered once; a result whose
  // request is no longer parked is dropped.
  if (TakeParkedRequest(parkNumber, &request) != 0) return;
  if (count < 0) {
    Reply(&request, -1);
    return;
  }
  if (!entries) count = 0;
  const int id = request.intAt(kSessionOffset);
  QD_Record_Result_Info old{};
  const bool hadOld = m_store->getQueryResult(id, &old) == 0;
  const int oldCount = hadOld && old.pFiles ? old.nCount : 0;
  QD_Record_Result_Info merged{};
  // New entries go behind those already held: 40 held and 15 new give nCount 55 and nLastCount 15.
  // With none at all no array is allocated, but the empty result is still stored.
  merged.nCount = oldCount + count;
  merged.nLastCount = count;
  if (merged.nCount > 0) {
    merged.pFiles = new RecordFileInfo[size_t(merged.nCount)];
    // The entries are copied as raw bytes, so RecordFileInfo has to stay trivially copyable.
    if (oldCount > 0)
      std::memcpy(merged.pFiles, old.pFiles, size_t(oldCount) * sizeof(RecordFileInfo));
    if (count > 0)
      std::memcpy(merged.pFiles + oldCount, entries, size_t(count) * sizeof(RecordFileInfo));
  }
  // Removed only after the copy above, since old.pFiles must not be read once the store has
  // dropped the old result.
  if (hadOld) m_store->removeQueryResult(id);
  m_store->putQueryResult(id, &merged);
  Reply(&request, 0);
}

// ---- Start and stop ------------------------------------------------------------

CPlaybackChannel *CPlayBackMdl::ChannelForStart(int device, int channelNo, int *refused,
                                                CPlaybackChannel **holder) {
  // There are two ways to be refused: a missing device sets only the code, while a busy channel
  // also sets the holder. Callers therefore test the holder first, to send the fuller reply.
  CDeviceRef record(m_services.dataManager, device);
  if (!record.get()) {
    *refused = kDeviceGone;
    return nullptr;
  }
  const QByteArray key = ChannelKey(device, channelNo);
  if (CPlaybackChannel *found = FindChannel(key)) {
    // A channel without a play handle is idle, for instance after a failed start, and is used
    // again instead of being replaced.
    if (found->PlayHandle() == 0) return found;
    *refused = kChannelBusy;
    *holder = found;
    return nullptr;
  }
  auto *channel = new CPlaybackChannel(this, m_services);
  AddChannel(key, channel);
  return channel;
}

bool CPlayBackMdl::TakeTarget(const ModuleMessage *m, CPlaybackChannel *channel) {
  const char *text = reinterpret_cast<const char *>(m) + kTargetPathOffset;
  // Bounds the search for the terminating zero, so a path that fills the field without one is
  // still read with a definite length.
  const size_t width = size_t(kModuleBodySize - kTargetPathOffset);
  return channel->SetTargetPath(QByteArray(text, int(strnlen(text, width))), false);
}

// The reply names what occupies the channel; its window is -1 when that is a download. Returns 0
// because the request has been answered.
int CPlayBackMdl::RefuseBusy(const ModuleMessage *request, const CPlaybackChannel *holder) {
  ModuleMessage reply;
  MakeReply(request, &reply, kChannelBusy);
  reply.setIntAt(kHolderKindOffset, holder->Kind());
  reply.setIntAt(kHolderWindowOffset, holder->Window());
  reply.setIntAt(kHolderSessionOffset, holder->SessionId());
  qCInfo(lcPlayback,
         "start of session %d (kind %d) refused: its device channel serves session %d "
         "(kind %d, window %d)",
         request->intAt(kSessionOffset), request->intAt(kKindOffset), holder->SessionId(),
         holder->Kind(), holder->Window());
  Send(&reply);
  return 0;
}

int CPlayBackMdl::StartPlay(ModuleMessage *m) {
  const int kind = m->intAt(kKindOffset);
  return IsFileKind(kind) ? StartFilePlay(m, kind) : StartTimePlay(m, kind);
}

int CPlayBackMdl::StartFilePlay(ModuleMessage *m, int kind) {
  // A copy: the user interface moves the session on to its next file on
  // its own thread.
  Series_Play_Info_t copy;
  if (!m_store->copyFileSession(m->intAt(kSessionOffset), &copy)) return Reply(m, 0);
  Series_Play_Info_t *session = &copy;
  int refused = 0;
  CPlaybackChannel *holder = nullptr;
  CPlaybackChannel *channel =
      ChannelForStart(session->nDevId, session->nChannel, &refused, &holder);
  if (holder) return RefuseBusy(m, holder);
  if (!channel) return refused;
  const bool download = kind == CPlaybackChannel::kDownloadFile;
  if (download) {
    channel->SetOpenAfterStop(session->bOpenAfterDownload);
    // The target must be set before the start, since the download writes there. A path that does
    // not fit ends the request with the channel left idle in the table.
    if (!TakeTarget(m, channel)) return -1;
  }
  // Here the flag selects play by time; SeekPlay reads the same offset as its restart flag.
  // Position 0 is the beginning of the entry.
  const int handle = channel->PlayByFile(download, session, m->intAt(kFlagOffset) != 0, 0);
  return handle != 0 ? Reply(m, 0) : -1;
}

int CPlayBackMdl::StartTimePlay(ModuleMessage *m, int kind) {
  Time_Play_Info_t copy;
  if (!m_store->copyTimeSession(m->intAt(kSessionOffset), &copy)) return Reply(m, 0);
  Time_Play_Info_t *session = &copy;
  int refused = 0;
  CPlaybackChannel *holder = nullptr;
  CPlaybackChannel *channel =
      ChannelForStart(session->nDevId, session->nChannel, &refused, &holder);
  if (holder) return RefuseBusy(m, holder);
  if (!channel) return refused;
  // File kinds never get here from StartPlay, so everything except kPlayTime counts as a download.
  const bool download = kind != CPlaybackChannel::kPlayTime;
  if (download && !TakeTarget(m, channel)) return -1;
  return channel->PlayByTime(download, session) != 0 ? Reply(m, 0) : -1;
}

CPlaybackChannel *CPlayBackMdl::SessionChannel(const ModuleMessage *m, bool fileKind,
                                               QByteArray *key) {
  // The key is filled in as soon as the session is found, even if no channel exists for it;
  // StopPlay needs it to remove the channel.
  const int id = m->intAt(kSessionOffset);
  if (fileKind) {
    Series_Play_Info_t session;
    if (!m_store->copyFileSession(id, &session)) return nullptr;
    *key = ChannelKey(session.nDevId, session.nChannel);
  } else {
    Time_Play_Info_t session;
    if (!m_store->copyTimeSession(id, &session)) return nullptr;
    *key = ChannelKey(session.nDevId, session.nChannel);
  }
  return FindChannel(*key);
}

int CPlayBackMdl::StopPlay(ModuleMessage *m) {
  QByteArray key;
  CPlaybackChannel *channel = SessionChannel(m, IsFileKind(m->intAt(kKindOffset)), &key);
  if (!channel) return -1;
  // Stops with the default cause, the operator's cancel, which removes an unfinished download's
  // file. RemoveChannel then deletes the channel, so the pointer is dead afterwards.
  channel->Stop();
  RemoveChannel(key);
  return Reply(m, 0);
}

int CPlayBackMdl::PausePlay(ModuleMessage *m) {
  QByteArray key;
  CPlaybackChannel *channel = SessionChannel(m, IsFileKind(m->intAt(kKindOffset)), &key);
  if (!channel) return -1;
  // A pause that fails is still answered, with result 1, unlike a failed seek or speed change,
  // which returns -1 without a reply.
  return Reply(m, channel->Pause() ? 0 : 1);
}

int CPlayBackMdl::SeekPlay(ModuleMessage *m) {
  const int id = m->intAt(kSessionOffset);
  const bool restart = m->intAt(kFlagOffset) != 0;
  QByteArray key;
  const bool fileKind = IsFileKind(m->intAt(kKindOffset));
  CPlaybackChannel *channel = SessionChannel(m, fileKind, &key);
  if (!channel) return -1;
  bool ok = false;
  if (fileKind) {
    Series_Play_Info_t session;
    // The value is in thousandths of the entry, so 500 means halfway. A time seek carries no such
    // value and relies on the session alone. If the session has vanished since the lookup, the
    // channel is not touched.
    ok = m_store->copyFileSession(id, &session) &&
         channel->SeekByFile(m->intAt(kValueOffset), &session, restart);
  } else {
    Time_Play_Info_t session;
    ok = m_store->copyTimeSession(id, &session) && channel->SeekByTime(&session, restart);
  }
  return ok ? Reply(m, 0) : -1;
}

int CPlayBackMdl::SetPlaySpeed(ModuleMessage *m) {
  QByteArray key;
  CPlaybackChannel *channel =
      SessionChannel(m, m->intAt(kKindOffset) == CPlaybackChannel::kPlayFile, &key);
  const int level = m->intAt(kValueOffset);
  if (!channel || level < 0 || level > kSpeedLevels) return -1;
  return channel->Control(m->intAt(kDirectionOffset), level) ? Reply(m, 0) : -1;
}

int CPlayBackMdl::SetDisplayMode(ModuleMessage *m) {
  if (m->intAt(kKindOffset) != CPlaybackChannel::kPlayFile) return Reply(m, 0);
  Series_Play_Info_t session;
  if (!m_store->copyFileSession(m->intAt(kSessionOffset), &session)) return Reply(m, 0);
  CDeviceRef device(m_services.dataManager, session.nDevId);
  if (!device.get()) return kDeviceGone;
  CPlaybackChannel *channel = FindChannel(ChannelKey(session.nDevId, session.nChannel));
  if (!channel) return kDeviceGone;
  if (channel->PlayHandle() == 0) return -1;
  // No part of the system stores a window display record, so there is
  // nothing to apply: the request is answered and nothing changes.
  return Reply(m, 0);
}

// ---- Events --------------------------------------------------------------------

void CPlayBackMdl::OnPlaybackEvent(int type, CPlaybackChannel *channel, int value) {
  // Runs on whichever thread reports, and also inside OnNotice's loop with m_mapLock held, so
  // taking that lock here could deadlock.
  if (!channel) return;
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.code = UI_PLAYBACK_EVENT;
  notice.kind = MESSAGE_NOTICE;
  notice.source = MODULE_PLAYBACK;
  notice.destination = MODULE_UI;
  notice.setIntAt(kSessionOffset, type);
  notice.setIntAt(kKindOffset, channel->Kind());
  notice.setIntAt(kEventSessionOffset, channel->SessionId());
  // A fault's value is the cause of a download that could not be written
  // (0 for any other).
  notice.setIntAt(kValueOffset, value);
  Send(&notice);
}

// ---- Channel table ---------------------------------------------------------------

CPlaybackChannel *CPlayBackMdl::FindChannel(const QByteArray &key) {
  // The lock covers the lookup only. The returned pointer stays valid just as long as no
  // RemoveChannel or ClearChannels runs, so callers must not overlap with those.
  ZMutexLocker lock(&m_mapLock);
  const auto it = m_channels.find(key);
  return it == m_channels.end() ? nullptr : it->second;
}

void CPlayBackMdl::AddChannel(const QByteArray &key, CPlaybackChannel *channel) {
  ZMutexLocker lock(&m_mapLock);
  // Would overwrite an existing entry without deleting its channel; ChannelForStart adds only
  // after finding the key absent.
  m_channels[key] = channel;
}

void CPlayBackMdl::RemoveChannel(const QByteArray &key) {
  CPlaybackChannel *channel = nullptr;
  {
    ZMutexLocker lock(&m_mapLock);
    const auto it = m_channels.find(key);
    if (it == m_channels.end()) return;
    channel = it->second;
    m_channels.erase(it);
  }
  // Outside the lock: its worker and the adapter's threads may report
  // meanwhile, and a report never needs the table.
  delete channel;
}

void CPlayBackMdl::ClearChannels() {
  std::map<QByteArray, CPlaybackChannel *> all;
  {
    ZMutexLocker lock(&m_mapLock);
    // Emptying the table under the lock and deleting outside it follows RemoveChannel's rule; a
    // second call finds nothing left to delete.
    all.swap(m_channels);
  }
  for (auto &entry : all) delete entry.second;
}

int CPlayBackMdl::ChannelCount() const {
  // Idle channels still in the table are counted too.
  ZMutexLocker lock(&m_mapLock);
  return int(m_channels.size());
}
