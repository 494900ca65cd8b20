#pragma once
// A box raised by an event (a device's or a disk's failure) waits its turn:
// while another modal box is open it is shown once that box is answered.
// Opened over the other box, it would run a second modal loop inside the
// first: the box beneath could not be answered, nor its caller go on, until
// the later one was, and the operator would read the outcome before what
// led to it.
#include <functional>

class QObject;

// Runs `show` now when no modal box is open, else after the open one (and
// any opened meanwhile) has closed, from the event loop. Dropped when
// `context` goes first.
void InModalTurn(QObject *context, std::function<void()> show);
