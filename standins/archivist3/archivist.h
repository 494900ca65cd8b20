#pragma once
// The backup program's command server: one-line command words on a local
// TCP port, one reply word per command.
//
// Switches for tests (environment):
//   ZORV_ARCHIVIST3_PORT         port instead of 9800
//   ZORV_ARCHIVIST3_LOG          file that gets one line per event
//   ZORV_ARCHIVIST3_IGNORE_QUIT  "1": the quit command is answered, not obeyed
//   ZORV_ARCHIVIST3_CRASH_ON     a command word ("pause", ...) that makes it abort
//   ZORV_ARCHIVIST3_START_DELAY  milliseconds to wait before listening
#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

class Archivist : public QObject {
  Q_OBJECT
 public:
  Archivist(const QString &programDir, const QString &userName, bool timeRecord);

  bool listen();
  // Reads the user's storage plan and its time sections.
  void loadPlan();
  void log(const QString &line) const;

 private:
  void onConnection();
  void onReadable(QTcpSocket *socket);
  void handle(QTcpSocket *socket, const QByteArray &word);
  QByteArray stateWord() const;

  QString m_programDir;
  QString m_userName;
  bool m_running;
  bool m_ignoreQuit;
  QByteArray m_crashOn;
  QString m_logPath;
  QTcpServer *m_server;
};
