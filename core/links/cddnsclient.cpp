/*
 * Asks a DDNS server for the current address and port of a device, given its serial number,
 * through a library loaded on first use. LoadSettings comes first: it fills in the server address
 * and port that QueryDevice then connects with. Each query opens its own connection, checks the
 * answer record and closes the connection again. A server given by host name is resolved once, and
 * the result is kept until a connection fails or the settings are read again. m_shared guards that
 * stored result and the loading of the library.
 */
#include "cddnsclient.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <cstring>

#include "hostlookup.h"
#include "systemconfig.h"
#include "zdynlib.h"

namespace {

constexpr int kQueryTimeoutMs = 6000;

const char *const kErrorTexts[] = {
    "DDNS Interal Error",
    "DDNSNo Error",
    "DDNS Invalid Ip or Port",
    "DDNS Cannot Connect to The DDNS Server",
    "DDNS Send Login Request Failed",
    "DDNS User Name or Password Is Not Correct",
    "DDNS Login to The DDNS Server Timeout",
    "DDNS Send Query By ID Request Failed",
    "DDNS The Device of This ID Is Not Existed",
    "DDNS Query By ID Timeout",
};
constexpr int kErrorTextCount = sizeof kErrorTexts / sizeof kErrorTexts[0];

// Copies UTF-8 text into a fixed field, cut to size - 1 bytes and terminated.
void copyUtf8(char *field, size_t size, const QString &text) {
  // A 100-byte text in a 64-byte field keeps its first 63 bytes. The zero fill also wipes what a
  // longer earlier value left behind. `size` must be at least 1, because size - 1 is unsigned.
  const QByteArray bytes = text.toUtf8();
  const size_t n = std::min(static_cast<size_t>(bytes.size()), size - 1);
  std::memcpy(field, bytes.constData(), n);
  std::memset(field + n, 0, size - n);
}

bool isAddressLiteral(const QString &text) {
  // setAddress only parses the text, IPv4 or IPv6; it never looks up a name.
  QHostAddress address;
  return !text.isEmpty() && address.setAddress(text);
}

QMutex g_instanceMutex;

}  // namespace

struct CDdnsClient::DynlookCalls {
  int32_t (*connect)(const char *, int32_t);
  int32_t (*query)(int32_t, const char *, void *, int32_t);
  int32_t (*close)(int32_t);
};

CDdnsClient *CDdnsClient::GetInstance() {
  QMutexLocker lock(&g_instanceMutex);
  static CDdnsClient client;
  return &client;
}

CDdnsClient::CDdnsClient(const QString &programDir) : m_programDir(programDir) {}

CDdnsClient::~CDdnsClient() {
  std::memset(m_loginPassword, 0, sizeof m_loginPassword);
  delete m_calls;
  if (m_library) zplatform::freeLibrary(m_library);
}

bool CDdnsClient::LoadSettings() {
  const QString programDir = m_programDir.isEmpty() ? zplatform::executableDir() : m_programDir;
  if (GlobalConfigPath(programDir).isEmpty()) return false;
  DDNS_CONFIG ddns;
  LoadDdnsConfig(&ddns, programDir);
  m_serverPort = ddns.ServerPort;
  copyUtf8(m_serverAddress, sizeof m_serverAddress, ddns.ServerIP);
  copyUtf8(m_loginName, sizeof m_loginName, ddns.LoginName);
  copyUtf8(m_loginPassword, sizeof m_loginPassword, ddns.LoginPwd);
  // Judged on the stored text, possibly cut, because that is what connectAddress passes on.
  m_isHostName = isAddressLiteral(QString::fromUtf8(m_serverAddress)) ? 0 : 1;
  QMutexLocker lock(&m_shared);
  // An address resolved for the previous server must not be used for the new one.
  m_resolvedAddress[0] = '\0';
  return true;
}

const CDdnsClient::DynlookCalls *CDdnsClient::calls() {
  QMutexLocker lock(&m_shared);
  if (m_calls) return m_calls;
  if (!m_library) {
    const QString programDir = m_programDir.isEmpty() ? zplatform::executableDir() : m_programDir;
    m_library = zplatform::loadLibrary(programDir + QStringLiteral("/Dynlook.dll"));
    if (!m_library) return nullptr;
  }
  DynlookCalls found{};
  found.connect = reinterpret_cast<decltype(found.connect)>(
      zplatform::resolveSymbol(m_library, "Dynlook_ConnectDDNSServer"));
  found.query = reinterpret_cast<decltype(found.query)>(
      zplatform::resolveSymbol(m_library, "Dynlook_QueryDevByID"));
  found.close =
      reinterpret_cast<decltype(found.close)>(zplatform::resolveSymbol(m_library, "Dynlook_Close"));
  // The calls are stored only as a complete set, so callers need to test just the returned
  // pointer. After a failed symbol look-up the library stays loaded, and the next call searches it
  // again without a second load.
  if (!found.connect || !found.query || !found.close) return nullptr;
  m_calls = new DynlookCalls(found);
  return m_calls;
}

QString CDdnsClient::ResolvedAddress() const {
  QMutexLocker lock(&m_shared);
  return QString::fromUtf8(m_resolvedAddress);
}

QString CDdnsClient::connectAddress() {
  const QString server = QString::fromUtf8(m_serverAddress);
  if (!m_isHostName) return server;
  {
    QMutexLocker lock(&m_shared);
    if (m_resolvedAddress[0]) return QString::fromUtf8(m_resolvedAddress);
  }
  // The host look-up blocks; it runs outside the lock.
  const QList<QHostAddress> found = LookUpHost(server);
  // A failed look-up is not stored, so the next query tries again.
  if (found.isEmpty()) return QString();
  const QString first = found.first().toString();
  QMutexLocker lock(&m_shared);
  copyUtf8(m_resolvedAddress, sizeof m_resolvedAddress, first);
  return first;
}

QString CDdnsClient::AnswerAddress(const void *answer) {
  const char *text = static_cast<const char *>(answer) + kAnswerAddressOffset;
  // A field with no zero byte in its 64 bytes counts as unterminated and gives an empty text; the
  // longest accepted address has 63 characters.
  const size_t length = strnlen(text, kAnswerAddressSize);
  if (length == static_cast<size_t>(kAnswerAddressSize)) return QString();
  return QString::fromLatin1(text, static_cast<int>(length));
}

int CDdnsClient::AnswerPort(const void *answer) {
  const char *bytes = static_cast<const char *>(answer);
  int32_t ports[3];
  // Copied out because the record carries no alignment guarantee. Ports 80, 0, 0 give 0, which
  // AnswerIsUsable refuses: the fallback is read only when all three are 0.
  std::memcpy(ports, bytes + 140, sizeof ports);
  int32_t port = ports[1];
  if (ports[0] == 0 && ports[1] == 0 && ports[2] == 0)
    std::memcpy(&port, bytes + kAnswerFallbackPortOffset, sizeof port);
  return port;
}

bool CDdnsClient::AnswerIsUsable(const void *answer) {
  const int port = AnswerPort(answer);
  return isAddressLiteral(AnswerAddress(answer)) && port > 0 && port <= 65535;
}

bool CDdnsClient::QueryDevice(const char *serial, void *answer, int *errorCode) {
  const DynlookCalls *dynlook = calls();
  const QByteArray address = connectAddress().toUtf8();
  const int32_t handle = dynlook ? dynlook->connect(address.constData(), m_serverPort) : -1;
  if (handle < 0) {
    {
      QMutexLocker lock(&m_shared);
      // The device behind the host name may have moved, so the next query resolves the name
      // afresh.
      m_resolvedAddress[0] = '\0';
    }
    if (errorCode) *errorCode = kErrorConnect;
    return false;
  }
  // The answer lands in a local record first, so the caller's buffer changes only after a usable
  // reply.
  unsigned char record[kAnswerSize];
  std::memset(record, 0, sizeof record);
  bool found = false;
  if (serial && answer && dynlook->query(handle, serial, record, kQueryTimeoutMs) == 0 &&
      AnswerIsUsable(record)) {
    std::memcpy(answer, record, sizeof record);
    found = true;
  }
  dynlook->close(handle);
  return found;
}

void CDdnsClient::ErrorText(int errorCode, QString &text) {
  text.clear();
  // The code is the index into the table: kErrorConnect (3) gives "DDNS Cannot Connect to The DDNS
  // Server".
  if (errorCode >= 0 && errorCode < kErrorTextCount)
    text = QLatin1String(kErrorTexts[errorCode]);
  else
    text = QStringLiteral("Tip.DDNS UnKnown Error");
}
