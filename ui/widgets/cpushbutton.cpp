/*
 * Turns mouse presses and releases into click signals, which start only once setId has supplied an
 * id.
 */
#include "cpushbutton.h"

#include "cmytoolbutton.h"

CPushButton::CPushButton(QWidget *parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  connect(this, &CPushButton::sig_btnChecked, this, &CPushButton::setChecked);
}

void CPushButton::setId(int id) {
  m_id = id;
  m_clickSignals = true;
}

void CPushButton::emitChecked(bool checked) { emit sig_btnChecked(checked); }

void CPushButton::setChecked(bool checked) {
  SetFontBold(this, checked);
  QToolButton::setChecked(checked);
}

void CPushButton::mousePressEvent(QMouseEvent *event) {
  QToolButton::mousePressEvent(event);
  SetFontBold(this, true);
  if (m_clickSignals && !m_toggleMode) emit sig_btnClick(m_id, 0);
}

void CPushButton::mouseReleaseEvent(QMouseEvent *event) {
  QToolButton::mouseReleaseEvent(event);
  SetFontBold(this, false);
  // The base handler has already applied the click, so isChecked() is the new state: in toggle
  // mode checked sends 0 and unchecked 1.
  if (m_clickSignals) emit sig_btnClick(m_id, m_toggleMode ? !isChecked() : 1);
}
