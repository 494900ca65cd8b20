/*
 * Swaps the label's style sheet as the focus comes and goes, then lets QLabel handle the event.
 */
#include "cmylabel.h"

namespace {
const char kGreyBorder[] = "QLabel{border:1px solid gray;color:#555555;}";
const char kFocusBorder[] = "QLabel{border:1px solid lightgreen;color:#333333;}";
}  // namespace

CMyLabel::CMyLabel(QWidget *parent) : QLabel(parent) {}

void CMyLabel::setCellFocusPolicy(int policy) {
  // Changing the policy does not take the focus away, so no focus-out event would restore the
  // border.
  if (policy == Qt::NoFocus) setStyleSheet(QLatin1String(kGreyBorder));
  setFocusPolicy(Qt::FocusPolicy(policy));
}

void CMyLabel::focusInEvent(QFocusEvent *event) {
  setStyleSheet(QLatin1String(kFocusBorder));
  QLabel::focusInEvent(event);
}

void CMyLabel::focusOutEvent(QFocusEvent *event) {
  setStyleSheet(QLatin1String(kGreyBorder));
  QLabel::focusOutEvent(event);
}
