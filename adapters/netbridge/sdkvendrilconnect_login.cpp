// Device login in its kinds (direct, P2P id, RVP2P through a Kalyx port
// mapping, TUTK), logout and the session table of P2P ids.
#include <cstring>

#include "fixedtext.h"
#include "kalyx.h"
#include "logininfo.h"
#include "netbridgelog.h"
#include "sdkvendrilconnect.h"

namespace netbridge {

namespace {

constexpr int32_t kP2PLoginWaitMs = 20000;
constexpr int32_t kRvp2pLoginWaitMs = 10000;
constexpr int32_t kMapPortWaitMs = 20000;
constexpr int32_t kFlagsP2P = 256;
// 65792 is 65536 + 256, that is kFlagsP2P with one more bit set.
constexpr int32_t kFlagsP2PExtra = 65792;
constexpr int32_t kFlagsTutkA = 512;
constexpr int32_t kFlagsTutkB = 1024;
constexpr int32_t kMapChannel = 1;
constexpr int32_t kCreateServerMode = 1;
constexpr int32_t kRvp2pLoginMode = 1;

SessionRecord freshSession(const char *id, int32_t kind) {
  SessionRecord r;
  memset(&r, 0, sizeof r);
  adaptercommon::CopyText(r.id, id);
  // Set explicitly, because the zero left by memset is the state MapRvp2pPort stores for a mapped
  // port.
  r.mappingState = kMappingStateInitial;
  r.loginKind = kind;
  r.spare[2] = -1;
  r.spare[3] = -1;
  return r;
}

// Only these kinds keep a record in m_sessions; direct and P2P id logins leave none.
bool isSessionKind(int32_t kind) {
  return kind == LOGIN_KIND_RVP2P || kind == LOGIN_KIND_TUTK_A || kind == LOGIN_KIND_TUTK_B;
}

}  // namespace

// Hands out a copy, so changes count only after StoreSession. When the id is unknown the record is
// left untouched, which LoginDevice relies on to keep its fresh one.
bool SDKVendrilConnect::FindSession(const std::string &id, SessionRecord *record) {
  QMutexLocker lock(&m_sessionMutex);
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return false;
  if (record) *record = it->second;
  return true;
}

bool SDKVendrilConnect::FindSessionByLogin(int32_t login, SessionRecord *record) {
  // Records without a login hold handle 0, so a search for 0 would match one of them.
  if (login == 0) return false;
  QMutexLocker lock(&m_sessionMutex);
  for (const auto &entry : m_sessions) {
    if (entry.second.loginHandle == login) {
      if (record) *record = entry.second;
      return true;
    }
  }
  return false;
}

void SDKVendrilConnect::StoreSession(const SessionRecord &record) {
  QMutexLocker lock(&m_sessionMutex);
  m_sessions[adaptercommon::FieldText(record.id)] = record;
}

// Returns a positive login handle if this id is already logged in, 0 when a port was mapped and
// the login is still to be made, and -1 on failure. Only the caller's record is changed; storing
// it is left to the caller.
int32_t SDKVendrilConnect::MapRvp2pPort(SessionRecord *record) {
  // Held across the relay calls, so mappings are made one at a time and a port removal in Logout
  // waits for them.
  QMutexLocker lock(&m_relayMutex);
  // One server serves all mappings; it is created on first use and again when its connection is
  // found down.
  if (m_mapServer == 0 || CheckSrvConnState(m_mapServer) != KALYX_STATE_CONNECTED) {
    char serverAddress[33] = {};
    uint16_t serverPort = 0;
    if (GetBestSrv(m_relayAddress, m_relayPort, serverAddress, &serverPort) != 0) {
      qCDebug(lcNetbridge, "GetBestSrv error");
      return -1;
    }
    // Keeps the text terminated even if all 33 bytes were filled.
    serverAddress[sizeof serverAddress - 1] = '\0';
    m_mapServer = CreateDevNetPortServer(serverAddress, serverPort, m_relayName, m_relayPassword,
                                         kCreateServerMode);
    if (m_mapServer == 0) return -1;
  }
  if (record->mappingState >= 0 && record->mappingState <= 2 && record->loginHandle != 0)
    return record->loginHandle;
  uint16_t localPort = 0;
  const int32_t result =
      AddPortByChNo(m_mapServer, record->id, kMapChannel, &localPort, kMapPortWaitMs);
  if (result != 0) {
    qCDebug(lcNetbridge, "nReturn error %d", result);
    return -1;
  }
  record->mappedPort = localPort;
  record->mappingState = 0;
  qCDebug(lcNetbridge, "the port is :%d", record->mappedPort);
  return 0;
}

void SDKVendrilConnect::FailSession(SessionRecord *record) {
  // The port has to be removed before mappedPort is cleared below, as that number is the only key
  // to it. The relay lock is released before StoreSession takes the session lock.
  if (record->loginKind == LOGIN_KIND_RVP2P && record->mappedPort != 0) {
    QMutexLocker lock(&m_relayMutex);
    DelPort(m_mapServer, record->mappedPort);
  }
  record->mappingState = kMappingStateFailed;
  record->mappedPort = 0;
  StoreSession(*record);
}

// Returns the login handle, or 0 on failure. The error is set only when Vendril_Login fails or the
// new login is lost at once; the other failures leave it as it was. A kind that matches no branch
// logs in directly with zero flags, wait and mode.
int32_t SDKVendrilConnect::LoginDevice(const char *address, int32_t port, const char *user,
                                       const char *password, LoginDeviceInfo *info, int32_t *error,
                                       int32_t loginKind) {
  if (!address) return 0;
  const char *targetAddress = address;
  int32_t targetPort = port;
  int32_t flags = 0;
  int32_t waitMs = 0;
  int32_t mode = 0;
  SessionRecord session = freshSession(address, 0);
  const int32_t kind = loginKind;

  // Compared under the mask because this kind may carry the extra bit; the other kinds must match
  // exactly.
  if ((kind & kLoginKindMask) == LOGIN_KIND_P2P_ID) {
    flags = (kind & kLoginKindP2PExtraBit) ? kFlagsP2PExtra : kFlagsP2P;
    waitMs = kP2PLoginWaitMs;
    const int32_t prepared = Vendril_P2PPrepare(address);
    if (prepared == VENDRIL_P2P_RELEASE_FIRST) {
      // This attempt still fails after the release; the caller has to log in again.
      Vendril_P2PRelease(address);
      return 0;
    }
    if (prepared < 0) return 0;
  } else if (kind == LOGIN_KIND_RVP2P) {
    FindSession(address, &session);
    session.loginKind = LOGIN_KIND_RVP2P;
    const int32_t mapped = MapRvp2pPort(&session);
    if (mapped > 0) return mapped;  // this id is mapped and logged in already
    if (mapped < 0) return 0;
    // The mapped port is opened on this machine, so the login goes to loopback instead of the
    // device id.
    targetAddress = "127.0.0.1";
    targetPort = session.mappedPort;
    waitMs = kRvp2pLoginWaitMs;
    mode = kRvp2pLoginMode;
  } else if (kind == LOGIN_KIND_TUTK_A || kind == LOGIN_KIND_TUTK_B) {
    FindSession(address, &session);
    session.loginKind = kind;
    flags = kind == LOGIN_KIND_TUTK_A ? kFlagsTutkA : kFlagsTutkB;
  }

  VendrilDeviceInfo device;
  memset(&device, 0, sizeof device);
  int32_t vendorError = 0;
  // Must be in place before Vendril_Login and last until WasLost is asked, so that a loss reported
  // in between is noticed.
  const adaptercommon::LoginLossWatch::Scope inFlight(&m_loginLoss);
  const int32_t login =
      Vendril_Login(targetAddress, static_cast<uint16_t>(targetPort), user ? user : "",
                    password ? password : "", &device, flags, &vendorError, waitMs, mode);
  if (login == 0) {
    if (isSessionKind(kind)) FailSession(&session);
    if (error) *error = vendorError;
    return 0;
  }
  // A login without channels is treated as failed and closed again, so no handle is left open that
  // the caller never receives.
  if (ReportsNoChannels(device)) {
    qCDebug(lcNetbridge, "get devinfo error-------------");
    Vendril_Logout(login);
    if (isSessionKind(kind)) FailSession(&session);
    return 0;
  }
  FillLoginInfo(device, vendorError, info);
  Vendril_OpenAlarmChan(login);
  if (m_loginLoss.WasLost(login)) {
    // Lost before the engine knew the handle: nobody would hear of it.
    Vendril_CloseAlarmChan(login);
    Vendril_Logout(login);
    m_alarmStates.Drop(login);
    if (isSessionKind(kind)) FailSession(&session);
    if (error) *error = VENDRIL_ERR_CONNECT;
    return 0;
  }
  if (isSessionKind(kind)) {
    // Stored only once the login has held, so that Logout can find the record by its handle.
    session.loginHandle = login;
    StoreSession(session);
  }
  return login;
}

// The result tells whether the alarm channel closed, not whether the logout worked; the remaining
// cleanup runs either way.
int32_t SDKVendrilConnect::Logout(int32_t login) {
  const int32_t closed = Vendril_CloseAlarmChan(login);
  if (!closed) qCDebug(lcNetbridge, "sdk_closeAlarmChan----%d", login);
  Vendril_Logout(login);
  SessionRecord session;
  if (FindSessionByLogin(login, &session)) {
    if (session.loginKind == LOGIN_KIND_RVP2P) {
      qCDebug(lcNetbridge, "DisconnectDevice ------------- Login_RVP2P----");
      if (session.mappedPort != 0) {
        {
          QMutexLocker lock(&m_relayMutex);
          // Deleted under the relay lock, and before the stored port number is reset, so the next
          // login for this id maps a new port.
          DelPort(m_mapServer, session.mappedPort);
        }
        session.mappedPort = 0;
        session.loginHandle = 0;
      }
    } else if (session.loginKind == LOGIN_KIND_TUTK_A || session.loginKind == LOGIN_KIND_TUTK_B) {
      qCDebug(lcNetbridge, "DisconnectDevice ------------- Login_TUTKP2P----");
      if (session.mappedPort != 0) {
        session.mappedPort = 0;
        session.loginHandle = 0;
      }
    }
    StoreSession(session);
  }
  m_alarmStates.Drop(login);
  return closed;
}

}  // namespace netbridge
