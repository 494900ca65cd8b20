#pragma once
// The link to the outside backup program (Archivist3): starts it or attaches
// to a running one, steers it with one-line commands over a local TCP
// connection, mirrors its replies into the context's backup state and waits
// for it to quit, ending it when it does not.
//
// The port-9800 peer cannot be authenticated (its protocol has no means):
// every reply is read as an untrusted, bounded line that can only pick one
// of the known backup states.
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QWaitCondition>
#include <cstdint>

class CClock;
class CMyThread;
class QTcpSocket;
struct APP_RUN_STATE;

// What the link asks of the main window, which owns the message box and the
// wait dialog (core holds no widgets).
class CBackupNotifier {
 public:
  virtual ~CBackupNotifier();
  // A message box with translated title and text.
  virtual void ShowMessage(const QString &title, const QString &text) = 0;
  // The wait dialog of a stop: shown with its text (close button hidden) and
  // run modally until CloseWaitDialog; events are processed meanwhile.
  virtual void RunWaitDialog(const QString &text) = 0;
  // Ends the wait dialog if it is up; nothing otherwise.
  virtual void CloseWaitDialog() = 0;
  // The tools panel mirrors the backup state.
  virtual void BackStatusChanged() = 0;
  // Completes the main window's shutdown (no question asked).
  virtual void CompleteClose(bool restart) = 0;
};

// Command codes and texts (each text ends with one newline).
enum BackupCommand {
  kBackupStart = 0,
  kBackupPause = 1,
  kBackupResume = 2,
  kBackupQuit = 3,
  kBackupRestart = 4,
  kBackupStatus = 5,
};
// Leaves `text` unchanged for a code outside 0-5.
void BackupCommandText(int code, QByteArray &text);
// Exact comparison of the whole text; leaves `code` unchanged on no match.
void BackupCommandCode(const QByteArray &text, int &code);

class CBackupLink : public QObject {
  Q_OBJECT
 public:
  static constexpr uint16_t kDefaultPort = 9800;
  static constexpr int kQuitWatchMs = 45000;
  // Environment variable that moves the port (tests run in parallel).
  static const char kPortVariable[];
  static const char kProgramName[];

  // `programDir` empty: the executable's folder; `clock` null: the real one;
  // `runState` null: the application context's.
  explicit CBackupLink(CBackupNotifier *notifier, QObject *parent = nullptr,
                       const QString &programDir = QString(), CClock *clock = nullptr,
                       APP_RUN_STATE *runState = nullptr);
  ~CBackupLink() override;

  bool StartBackup(bool timeRecord);
  bool SendStart();
  bool SendPause();
  bool SendRestart();
  bool StopBackup();
  // Writes raw bytes to the link.
  bool SendData(const QByteArray &bytes);

  // The user name handed to the program; by default the logged-in user's
  // folder name as it stands on disk.
  void SetUserName(const QString &name) { m_userName = name; }
  uint16_t Port() const { return m_port; }
  QString ProgramPath() const;
  // Process id of the link's own child, 0 when none runs.
  qint64 ChildPid() const;
  bool IsAttached() const { return m_attached != 0; }
  bool IsWatchdogRunning() const;

 signals:
  void sig_closebackupProcess();

 public slots:
  void slot_sessionOpened();
  void slot_OnDataReceive();
  void slot_OnDisconnect();
  void slot_Finished(int exitCode, QProcess::ExitStatus status);
  void slot_closebackupProcess();

 private:
  static int watchdogBody(void *self);
  void watchdogLoop();
  void stopWatchdog();
  void startWatchdog();
  bool programRunning() const;
  bool connectLink();
  bool linkOpen() const;
  bool sendCommand(int code);
  void setState(int state);
  int state() const;
  QString currentUserName() const;

  CBackupNotifier *m_notifier;
  QString m_programDir;
  CClock *m_clock;
  APP_RUN_STATE *m_runState;
  uint16_t m_port = kDefaultPort;
  QString m_userName;

  QTcpSocket *m_socket = nullptr;
  QProcess *m_process = nullptr;
  QRecursiveMutex m_mutex;
  uint8_t m_quitRequested = 0;
  uint8_t m_attached = 0;
  uint8_t m_attachedStopped = 0;
  uint8_t m_linkUp = 0;

  CMyThread *m_watchdog = nullptr;
  QMutex m_watchMutex;  // guards the stop flag and the quit time
  QWaitCondition m_watchWake;
  uint8_t m_watchStop = 0;
  qint64 m_quitTimeMs = 0;
};
