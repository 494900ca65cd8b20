#pragma once
// The sections of the widget gallery, each a captioned panel of one family
// of the kit shown in its states.
#include <QString>

class QWidget;
class QLayout;

namespace gallery {

// A captioned panel; `body` holds the widgets.
QWidget *section(const QString &caption, QLayout *body);
// A small caption under a sample.
QWidget *captioned(QWidget *sample, const QString &caption);
// The translation of a language key.
QString tr(const char *key);

QWidget *dialogs();
QWidget *pictureButtons();
QWidget *pressButtons();
QWidget *accordion();
QWidget *toolBox();
QWidget *itemLists();
QWidget *cardTable();
QWidget *filterTree();
QWidget *sliders();
QWidget *formResizer();

}  // namespace gallery
