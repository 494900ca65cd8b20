#pragma once
// The main window object with its signals and relays only (no pages, no
// engine): what page tests hand their relays to, so that a page's action
// runs through the window's own checks.
#include "cmainwidget.h"

class BareMainWidget : public CMainWidget {
 public:
  BareMainWidget() : CMainWidget(SignalsOnly{}) {}
};
