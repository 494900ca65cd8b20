#pragma once
// The operator's notice of a store's save that did not reach the disk:
// which file and why. Failures reported on any thread are shown on the GUI
// thread, those of one moment in one box; a page that tells its own failed
// save adds the same lines to its message.
#include <QString>
#include <QStringList>

struct SaveFailure;

// The notice's lines for these failures: for each cause its sentence, then
// the files that failed for it.
QString SaveFailureNotice(const QList<SaveFailure> &failures);
// A page's own message for a save that failed: its headline, then the
// notice's lines for the failures it collected (none: the headline alone).
QString SaveFailedMessage(const QString &headline, const QList<SaveFailure> &failures);

// Has every save failure from now on shown to the operator.
void InstallSaveFailureNotice();
// Shows at once what is still waiting to be shown (the close, whose event
// loop may not turn again).
void ShowPendingSaveFailures();
