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
// When ZORV_GALLERY_BUTTONS names a folder, the widget's picture buttons
// are saved there too (see SavePictureButtons), named after NAME.
bool SaveSettled(QWidget *widget, const QString &dir, const char *name, const char *tool);

// Saves every shown tool button under `root` (the kit's picture buttons and
// the PTZ pad as a whole), and every widget whose own style sheet paints a
// picture, to DIR as PREFIX-NNN-CLASS-OBJECTNAME.png, in the
// order of the widget tree, so that two runs of one gallery at different
// scale factors give the same names. False when one cannot be written.
bool SavePictureButtons(QWidget *root, const QString &dir, const QString &prefix);
// The folder ZORV_GALLERY_BUTTONS names, empty when it is not set.
QString PictureButtonsDir();
