/*
 * Answers one-line commands on a local TCP port and keeps a single running-or-paused flag.
 * onConnection() wires up each socket, onReadable() cuts its input into lines, and handle()
 * changes the flag, reloads the plan or quits, then replies. The flag belongs to the server and
 * not to a connection, so one client's pause shows in the next client's status reply.
 */
#include "archivist.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdlib>

#include "cbackuplink.h"
#include "cxmlbackupmanager.h"
#include "cxmlbackupperiodtimemanager.h"
#include "userfolders.h"

namespace {
// Longest command word, newline included, with room to spare.
constexpr int kMaxLineBytes = 64;
constexpr int kWeekDays = 8;
}  // namespace

Archivist::Archivist(const QString &programDir, const QString &userName, bool timeRecord)
    : m_programDir(programDir),
      m_userName(userName),
      m_running(timeRecord),
      m_ignoreQuit(qEnvironmentVariableIntValue("ZORV_ARCHIVIST3_IGNORE_QUIT") == 1),
      m_crashOn(qgetenv("ZORV_ARCHIVIST3_CRASH_ON")),
      m_logPath(qEnvironmentVariable("ZORV_ARCHIVIST3_LOG")),
      m_server(new QTcpServer(this)) {
  connect(m_server, &QTcpServer::newConnection, this, &Archivist::onConnection);
}

// Opens and closes the file for each line, so the command logged just before std::abort() in
// handle() is not lost in a buffer.
void Archivist::log(const QString &line) const {
  if (m_logPath.isEmpty()) return;
  QFile file(m_logPath);
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(line.toUtf8() + '\n');
}

bool Archivist::listen() {
  bool ok = false;
  const int port = qEnvironmentVariableIntValue(CBackupLink::kPortVariable, &ok);
  // An unset, non-numeric or out-of-range port, such as 0 or 70000, falls back to the default.
  const quint16 chosen =
      ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : CBackupLink::kDefaultPort;
  if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), chosen)) {
    log(QStringLiteral("listen failed %1").arg(chosen));
    return false;
  }
  log(QStringLiteral("listening %1").arg(chosen));
  return true;
}

// The plan is read only to be counted and logged: both managers are locals and nothing is kept
// after the return.
void Archivist::loadPlan() {
  // The user name comes from the command line: it names a folder only when
  // it is a valid login name.
  if (!IsValidLoginName(m_userName)) {
    log(QStringLiteral("plan none"));
    return;
  }
  const QString folder = UsersRoot(m_programDir) + QLatin1Char('/') + m_userName;
  CXmlBackUpManager plan;
  const int planResult = plan.Load(QFile::encodeName(folder + "/backup.xml").constData());
  int channels = 0;
  for (auto *c = plan.FirstChannel(); c; c = plan.NextChannel()) ++channels;
  CXmlBackupPeriodTimeManager periods;
  const int periodResult =
      periods.Load(QFile::encodeName(folder + "/backupPeriod.xml").constData());
  int weeks = 0;
  for (int day = 0; day < kWeekDays; ++day)
    if (periods.FindWeek(day)) ++weeks;
  log(QStringLiteral("plan backup=%1 channels=%2 periods=%3 weeks=%4")
          .arg(planResult)
          .arg(channels)
          .arg(periodResult)
          .arg(weeks));
}

void Archivist::onConnection() {
  while (QTcpSocket *socket = m_server->nextPendingConnection()) {
    // The socket deletes itself once the peer has gone; otherwise closed connections would pile up
    // under the server.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
  }
}

void Archivist::onReadable(QTcpSocket *socket) {
  // TCP keeps no line borders: one command may arrive in two pieces, or two commands at once. An
  // unfinished line stays in the socket's buffer until the next readyRead.
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(kMaxLineBytes + 1);
    if (!line.endsWith('\n')) break;
    handle(socket, line);
  }
  // A peer that sends a longer line is not a client of ours.
  if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
}

// The reply reuses the start and pause command words to name the state.
QByteArray Archivist::stateWord() const {
  QByteArray word;
  BackupCommandText(m_running ? kBackupStart : kBackupPause, word);
  return word;
}

void Archivist::handle(QTcpSocket *socket, const QByteArray &word) {
  int code = -1;
  BackupCommandCode(word, code);
  log(QStringLiteral("command %1").arg(QString::fromLatin1(word.trimmed())));
  if (!m_crashOn.isEmpty() && word == "qprocess::" + m_crashOn + "\n") std::abort();
  switch (code) {
    case kBackupStart:
      m_running = true;
      break;
    case kBackupPause:
      m_running = false;
      break;
    case kBackupRestart:
      // Reloading leaves m_running as it was, and the reply reports that state.
      loadPlan();
      break;
    case kBackupQuit:
      // Quit is answered with the command itself instead of a state word, and flushed at once
      // because the event loop is about to end.
      socket->write(word);
      socket->flush();
      if (m_ignoreQuit) {
        log(QStringLiteral("quit ignored"));
        return;
      }
      log(QStringLiteral("quit"));
      QCoreApplication::quit();
      return;
    case kBackupStatus:
      break;
    default:
      return;  // not a command word: no reply
  }
  socket->write(stateWord());
}
