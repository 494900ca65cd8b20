// Program start: language, single instance, settings, crash dump, style
// sheet, login, main window, event loop and restart.
#include <QProcess>
#include <QTextCodec>
#include <csignal>
#include <cstring>
#include <memory>

#include "calarmlinkconfig.h"
#include "cdatamanager.h"
#include "cddnsclient.h"
#include "cinireader.h"
#include "cinitlanguage.h"
#include "cmainwidget.h"
#include "cmyapplication.h"
#include "closeonendsignals.h"
#include "cstylesheet.h"
#include "databasefaultnotice.h"
#include "languagenotice.h"
#include "layouttrace.h"
#include "logindialog.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "saveleftovers.h"
#include "systemconfig.h"
#include "tipsdlg.h"
#include "tracelog.h"
#include "usertreemodes.h"
#include "zcrashdump.h"
#include "zdynlib.h"
#include "zheappolicy.h"
#include "zlogcategory.h"
#include "zsignalnotifier.h"

namespace {

const char kAutoMarker[] = "-Auto";

ZORV_LOG_CATEGORY(lcStart, "zorv.start")

}  // namespace

int main(int argc, char *argv[]) {
  // Before any thread exists: the arenas are set up as threads first allocate.
  zplatform::TuneHeapForManyThreads();
  TraceLog("main--start\n");

  // Everything is found from the executable's own folder, whatever the
  // current directory or the way argv[0] was written.
  const QString appDir = zplatform::executableDir();
  qCDebug(lcStart) << "appDir:" << appDir;

  CInitLanguage *language = CInitLanguage::GetInstance();
  language->Init(appDir);
  const QString settingsPath =
      QStringLiteral("%1%2").arg(appDir, QStringLiteral("/../User/Config.ini"));
  language->LoadLanguage(settingsPath);

  CMyApplication app(argc, argv);
  InstallLayoutTrace(&app);
  // A damaged language file is told once, before the login when it is found
  // at the start.
  InstallLanguageNotice();
  zplatform::SignalNotifier endSignals({SIGTERM, SIGINT, SIGHUP});
  QMetaObject::Connection closeOnSignal = CloseOnEndSignals(&endSignals);
  const bool alone = !app.isRunning();
  if (!alone) {
    qCDebug(lcStart) << "argc:" << argc;
    if (argc < 2 || std::strcmp(argv[1], kAutoMarker) != 0) {
      TipsDlg tips;
      tips.ShowTips(language->GetString(QStringLiteral("Tip.One app is running!")),
                    language->GetString(QStringLiteral("System.Prompt")), true, 0);
      return 0;
    }
    app.takeOverGuard();
  }
  const QString usersFolder = appDir + QStringLiteral("/../User");
  // A tree copied or restored with loose modes holds passwords: ours alone.
  TightenUserTree(usersFolder);
  // What a killed save left behind is ours to clear, but not while the
  // instance that handed over its guard may still be saving.
  if (alone) RemoveSaveLeftovers(usersFolder);

  std::unique_ptr<CIniReader> settings(new CIniReader(settingsPath));
  QCoreApplication::setApplicationName(settings->value(QStringLiteral("Basic/Title")));

  // Every secret read from here on is deciphered with this key.
  LoadPasswordKey(appDir);
  CDdnsClient::GetInstance()->LoadSettings();

  zplatform::installCrashHandler("Test.dmp");

  QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString style = LoadGlobalStyleSheet(exeDir);
  const QString loginRule =
      QStringLiteral(
          "QDialog#LoginDialog{background-image:url(%1/../Resources/loginDlg_back.png);}")
          .arg(exeDir);
  app.setStyleSheet(style);

  // A store's save that fails is told, naming the file and why.
  InstallSaveFailureNotice();

  // The load after login reports a log database that cannot take rows, with
  // what stops it and the file. It is told once the login is through, in one
  // box with the login's own saves that failed (its settings files): a full
  // or read-only User folder is one cause, told once.
  QString logFault;
  CDataManager::instance()->setDatabaseErrorNotifier(
      [&logFault](DatabaseFault fault, const QString &file) {
        logFault = DatabaseFaultNotice(FaultyDatabase::Log, fault, file);
      });

  // The engine's alarm linkage store, read by the load after login.
  InstallAlarmLinkConfig(CDataManager::instance());

  LoginDialog login;
  login.setStyleSheet(loginRule);
  int loggedIn = 0;
  {
    CSaveFailureCollector loginSaves;
    loggedIn = login.Exec();
    QStringList told{logFault, SaveFailureNotice(loginSaves.take())};
    told.removeAll(QString());
    // A client ended at the login has no one left to answer a box.
    if (!told.isEmpty() && !ClosedBySignal()) {
      TipsDlg tips;
      tips.ShowTips(told.join(QLatin1Char('\n')),
                    language->GetString(QStringLiteral("System.Prompt")), true, 0);
    }
  }
  // An end signal at the box ends the login there too.
  if (loggedIn != 1 || ClosedBySignal()) return 0;

  std::unique_ptr<CMainWidget> mainWidget(new CMainWidget);
  g_pMainWidget = mainWidget.get();
  mainWidget->show();
  mainWidget->LoadPreview();

  const int code = app.exec();
  // The windows are going: a signal from here on finds the teardown under way.
  QObject::disconnect(closeOnSignal);
  if (code == kRestartExitCode) {
    // The new instance starts while this one shuts down: "-Auto" lets it in.
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            QStringList() << QString::fromLatin1(kAutoMarker));
  }
  mainWidget.reset();
  // The saves of the close (live windows, device list) have no event loop
  // left to tell their failure. A close by a signal leaves them logged only:
  // a box would hold up the end no one waits to answer.
  if (!ClosedBySignal()) ShowPendingSaveFailures();
  qCDebug(lcStart) << "main window closed, leaving with" << code;
  return code;
}
