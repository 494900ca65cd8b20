#pragma once
// Trace of where the side panel's controls sit on the screen, for whoever
// drives the panel from outside (the real-window checks) or looks into a
// layout fault. Quiet by default; QT_LOGGING_RULES="zorv.ui.live.panel.debug=true"
// shows "layout ROOT NAME X Y W H" lines, one per visible named control: its
// global position and its size. At info level the PTZ pad names the prompts
// it shows ("PTZ pad tells KEY").
#include <QLoggingCategory>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcLivePanel)

// Traces `root`'s named controls once the pending layout has run; several
// calls before that trace once.
void TracePanelLayout(QWidget *root);
