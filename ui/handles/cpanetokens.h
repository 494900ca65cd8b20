#pragma once
// Tokens of a pane's render widget and native handle for module-bus bodies
// (bytes 32 and 36). Each widget is registered once and forgotten when it
// is destroyed, so a body that outlives its pane resolves to null.
#include <QtGui/qwindowdefs.h>

#include <cstdint>

class QWidget;

uint32_t PaneWidgetToken(QWidget *widget);
// The handle's token, kept for as long as `widget` lives.
uint32_t PaneHandleToken(QWidget *widget, WId handle);
