#pragma once
// The outside backup program as page tests meet it: a script in the
// program folder that the backup link starts, and a server on an ephemeral
// loopback port that takes the link's command words.
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

#include "cappcontext.h"
#include "cbackuplink.h"

class FakeBackupProgram {
 public:
  explicit FakeBackupProgram(const QString &binDir) : m_binDir(binDir) {}
  ~FakeBackupProgram() { qunsetenv(CBackupLink::kPortVariable); }

  // Listens, writes the program and starts it through the link; false when
  // any of it fails.
  bool start() {
    if (!m_server.listen(QHostAddress::LocalHost, 0)) return false;
    qputenv(CBackupLink::kPortVariable, QByteArray::number(m_server.serverPort()));
    QFile script(m_binDir + "/" + CBackupLink::kProgramName);
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_link = std::make_unique<CBackupLink>(nullptr, nullptr, m_binDir, nullptr, &m_state);
    m_link->SetUserName("admin");
    return m_link->StartBackup(true);
  }
  CBackupLink &link() { return *m_link; }
  // The first command line the program received (waits for it).
  QByteArray firstCommand() {
    QByteArray received;
    if (!QTest::qWaitFor([this] { return m_server.hasPendingConnections(); })) return received;
    QTcpSocket *peer = m_server.nextPendingConnection();
    if (!QTest::qWaitFor([&] { return (received += peer->readAll()).contains('\n'); }))
      received.clear();
    return received;
  }

 private:
  QString m_binDir;
  QTcpServer m_server;
  APP_RUN_STATE m_state;
  std::unique_ptr<CBackupLink> m_link;
};
