#include "closeonendsignals.h"

#include <QApplication>
#include <memory>

#include "cmainwidget.h"
#include "zlogcategory.h"
#include "zsignalnotifier.h"

namespace {

ZORV_LOG_CATEGORY(lcStart, "zorv.start")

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
                            // program held up, the login that went on after its
                            // box closed) the next signal closes.
                            *closing = true;
                            if (g_pMainWidget)
                              g_pMainWidget->on_closeBtn_clicked(false, false);
                            else
                              QApplication::closeAllWindows();
                            *closing = false;
                          });
}
