#pragma once
// DDNS client: before the login of a device reached by its serial number,
// asks the DDNS server for the device's current address and port through
// the outside Dynlook library (loaded from the program folder).
#include <QMutex>
#include <QString>

class CDdnsClient {
 public:
  // Size of Dynlook's answer record, and where the callers find the fields.
  static constexpr int kAnswerSize = 284;
  static constexpr int kAnswerAddressOffset = 64;
  static constexpr int kAnswerAddressSize = 64;
  static constexpr int kAnswerPortOffset = 144;
  static constexpr int kAnswerFallbackPortOffset = 132;
  // Error code of a failed connection to the server.
  static constexpr int kErrorConnect = 3;

  static CDdnsClient *GetInstance();

  // A client whose program folder (settings in "../User", Dynlook beside
  // it) is `programDir`; empty means the executable's own folder.
  explicit CDdnsClient(const QString &programDir = QString());
  ~CDdnsClient();
  CDdnsClient(const CDdnsClient &) = delete;
  CDdnsClient &operator=(const CDdnsClient &) = delete;

  // Reads the DDNS server of the global Config.ini; false when "../User"
  // cannot be found from the program folder (the values stay as they were).
  bool LoadSettings();
  // Looks the serial number up. True with the whole answer in `answer`
  // (kAnswerSize bytes); false with *errorCode = kErrorConnect when the
  // server cannot be reached, false with *errorCode untouched when the
  // query failed or its answer was unusable.
  bool QueryDevice(const char *serial, void *answer, int *errorCode);
  static void ErrorText(int errorCode, QString &text);

  // Reading an answer record: the address text, and the port (byte 144, or
  // byte 132 when the ports at 140, 144 and 148 are all 0).
  static QString AnswerAddress(const void *answer);
  static int AnswerPort(const void *answer);
  // An answer is used only with a terminated address literal and a port
  // in 1-65535.
  static bool AnswerIsUsable(const void *answer);

  // The host-name address stored by the last resolution (empty when none).
  QString ResolvedAddress() const;
  bool IsHostName() const { return m_isHostName != 0; }
  int ServerPort() const { return m_serverPort; }

 private:
  struct DynlookCalls;
  const DynlookCalls *calls();
  QString connectAddress();

  QString m_programDir;
  int m_serverPort = 0;
  char m_serverAddress[256] = {};
  char m_resolvedAddress[256] = {};
  char m_loginName[64] = {};
  char m_loginPassword[64] = {};
  char m_isHostName = 0;

  // Lookups run on the engine's thread and the GUI thread at once: the
  // stored resolution and the library load are shared.
  mutable QMutex m_shared;
  void *m_library = nullptr;
  DynlookCalls *m_calls = nullptr;
};
