// Archivist3: the outside backup program, as Zorv3 starts it:
//   Archivist3 USER TimeRecord|NoTimeRecord
#include <QCoreApplication>
#include <QThread>

#include "archivist.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The count includes the program name, so two real arguments are needed. A wrong call exits with
  // 2, a port that cannot be opened with 1.
  if (args.size() != 3 ||
      (args.at(2) != QLatin1String("TimeRecord") && args.at(2) != QLatin1String("NoTimeRecord"))) {
    qWarning("usage: Archivist3 USER TimeRecord|NoTimeRecord");
    return 2;
  }
  Archivist archivist(QCoreApplication::applicationDirPath(), args.at(1),
                      args.at(2) == QLatin1String("TimeRecord"));
  archivist.log(QStringLiteral("args %1 %2").arg(args.at(1), args.at(2)));
  const int delay = qEnvironmentVariableIntValue("ZORV_ARCHIVIST3_START_DELAY");
  // The wait is capped at one minute and comes before listen(), so clients cannot connect during
  // it.
  if (delay > 0) QThread::msleep(static_cast<unsigned long>(qMin(delay, 60000)));
  archivist.loadPlan();
  if (!archivist.listen()) return 1;
  return app.exec();
}
