#include "closeonendsignals.h"

#include <QApplication>
#include <memory>

#include "cmainwidget.h"
#include "logindialog.h"
#include "zlogcategory.h"
#include "zsignalnotifier.h"

namespace {

ZORV_LOG_CATEGORY(lcStart, "zorv.start")

// A session that ends by a signal has no one left to answer a box.
bool s_closedBySignal = false;

// Before the main window: the login goes no further, not even a check whose
// box the signal closed, and every window it shows closes.
void CloseLogin() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget *window : windows)
    if (auto *login = qobject_cast<LoginDialog *>(window)) login->Abandon();
  QApplication::closeAllWindows();
}

}  // namespace

QMetaObject::Connection CloseOnEndSignals(zplatform::SignalNotifier *notifier) {
  auto closing = std::make_shared<bool>(false);
  return QObject::connect(notifier, &zplatform::SignalNotifier::raised, notifier,
                          [closing](int number) {
                            if (*closing) {
                              qCInfo(lcStart) << "signal" << number << "while closing";
                              return;
                            }
                            qCInfo(lcStart) << "signal" << number << "closes the client";
                            // Held while the close runs only (its waits run the
                            // loop). What it left standing (a close the backup
                            // program held up) the next signal closes.
                            *closing = true;
                            s_closedBySignal = true;
                            if (g_pMainWidget)
                              g_pMainWidget->on_closeBtn_clicked(false, false);
                            else
                              CloseLogin();
                            *closing = false;
                          });
}

bool ClosedBySignal() { return s_closedBySignal; }
