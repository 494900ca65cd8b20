/*
 * Emits the current column widths once the base class has handled a show or resize.
 */
#include "csplitter.h"

#include "cappcontext.h"

CSplitter::CSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
  setStyleSheet(CAppContext::instance()->skinValue(QStringLiteral("/RarizIzid/ListHead_Split"),
                                                   QStringLiteral("OEMStyle.conf")));
}

void CSplitter::showEvent(QShowEvent *event) {
  QSplitter::showEvent(event);
  // The signal takes a non-const reference, so it needs a named list; a slot's edits reach this
  // copy, not the splitter.
  QList<int> current = sizes();
  emit splitterMoved(current);
}

void CSplitter::resizeEvent(QResizeEvent *event) {
  QSplitter::resizeEvent(event);
  QList<int> current = sizes();
  emit splitterMoved(current);
}
