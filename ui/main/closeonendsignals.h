#pragma once
// The end signals of a session (a logout's SIGTERM, Ctrl-C, a closed
// terminal, `kill`) as close requests.
#include <QMetaObject>

namespace zplatform {
class SignalNotifier;
}

// Closes the client at each signal `notifier` tells, as the operator's close
// does (a download on its way is kept as partial, recordings are closed):
// the main window when one stands, else the login, which then accepts no one
// and shows nothing more, and every window it shows. A signal while that
// close runs is the same request and changes nothing; one after a close that
// left the client standing closes again.
QMetaObject::Connection CloseOnEndSignals(zplatform::SignalNotifier *notifier);

// Whether an end signal closed (or began to close) the client: what is left
// to tell then is only logged, for no one is there to answer a box.
bool ClosedBySignal();
