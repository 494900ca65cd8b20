#pragma once
// Where the e-map editor's controls, pictures and device rows sit on the
// screen, for whoever drives the editor from outside (the real-window
// checks) or looks into a layout fault. Quiet by default;
// QT_LOGGING_RULES="zorv.ui.emap.debug=true" shows "place NAME X Y W H"
// lines (global position and size of a control or a picture of the list,
// "picture/<name>") and "row PATH X Y" lines (the centre of a visible row
// of the device tree, PATH its texts from the top, "/" between them and
// "_" for blanks).
class CEMapEditPage;

// Traces once the pending layout has run; several calls before that trace
// once.
void TraceEmapPlaces(CEMapEditPage *page);
