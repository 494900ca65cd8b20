#pragma once
// What the page galleries share: the look of the staged runtime tree (its
// language and application style sheet) and pictures saved once the
// widgets have settled.
#include <QString>

class QApplication;
class QWidget;

// Loads the language named by the staged "../User/Config.ini" and the
// application style sheet, both found from the executable's folder.
void LoadGalleryLook(QApplication &app);
// Lets queued layout and paint events run, then saves the widget as DIR/NAME;
// false (with a line on standard error naming `tool`) when it cannot.
bool SaveSettled(QWidget *widget, const QString &dir, const char *name, const char *tool);
