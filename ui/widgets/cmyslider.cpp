/*
 * Combines a slider with two step buttons and gathers their signals into one. Drags come through
 * sliderMoved, page steps through actionTriggered and button clicks through two slots connected by
 * name; all leave as valueChanged. Changes made by setValue() or setRange() reach only the inner
 * slider.
 */
#include "cmyslider.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>

#include "cappcontext.h"

namespace {
constexpr int kButtonSide = 16;

void skinStep(QToolButton *button, const QString &section) {
  int w = 0, h = 0;
  button->setStyleSheet(CAppContext::instance()->toolButtonStyle(
      section, &w, &h, false, false, QStringLiteral("PicSetting.Conf")));
  // Without a usable size from the skin the button keeps the 16 by 16 set by the constructor.
  if (w > 0 && h > 0) button->setFixedSize(w, h);
}
}  // namespace

CMySlider::CMySlider(QWidget *parent) : QWidget(parent) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CMySlider"));
  resize(400, 21);
  horizontalLayout = new QHBoxLayout(this);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(2);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
  m_btnSub = new QToolButton(this);
  m_btnSub->setObjectName(QStringLiteral("m_btnSub"));
  m_hSlider = new QSlider(Qt::Horizontal, this);
  m_hSlider->setObjectName(QStringLiteral("m_hSlider"));
  m_hSlider->setFocusPolicy(Qt::NoFocus);
  // During a drag value() keeps the old number until the release; the position under way comes
  // through sliderMoved.
  m_hSlider->setTracking(false);
  m_btnPlus = new QToolButton(this);
  m_btnPlus->setObjectName(QStringLiteral("m_btnPlus"));
  for (QToolButton *button : {m_btnSub, m_btnPlus}) {
    button->setMinimumSize(kButtonSide, kButtonSide);
    button->setMaximumSize(kButtonSide, kButtonSide);
  }
  horizontalLayout->addWidget(m_btnSub);
  horizontalLayout->addWidget(m_hSlider);
  horizontalLayout->addWidget(m_btnPlus);
  // Matches on_m_btnPlus_clicked() and on_m_btnSub_clicked() to the children by object name, so
  // the names have to be set before this call.
  QMetaObject::connectSlotsByName(this);

  skinStep(m_btnPlus, QStringLiteral("MYSLIDER_operation_ADD"));
  skinStep(m_btnSub, QStringLiteral("MYSLIDER_operation_DEL"));
  connect(m_hSlider, &QSlider::sliderMoved, this, &CMySlider::valueChanged);
  connect(m_hSlider, &QSlider::actionTriggered, this, &CMySlider::slot_actionTriggered);
}

int CMySlider::value() const { return m_hSlider->value(); }

void CMySlider::setRange(int minimum, int maximum) { m_hSlider->setRange(minimum, maximum); }

void CMySlider::setValue(int value) {
  // Only the user's moves report: the slider's own valueChanged is not relayed.
  m_hSlider->setValue(value);
}

void CMySlider::setBtnVisible(bool visible) {
  m_btnSub->setVisible(visible);
  m_btnPlus->setVisible(visible);
}

void CMySlider::slot_actionTriggered(int action) {
  // At this signal the slider's position has already moved but its value has not, so the position
  // is what gets reported.
  if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub)
    emit valueChanged(m_hSlider->sliderPosition());
}

void CMySlider::on_m_btnPlus_clicked() {
  m_hSlider->setValue(m_hSlider->value() + 1);
  // Read back because the slider clamps: at a maximum of 100 a click on plus reports 100 again.
  emit valueChanged(m_hSlider->value());
}

void CMySlider::on_m_btnSub_clicked() {
  m_hSlider->setValue(m_hSlider->value() - 1);
  emit valueChanged(m_hSlider->value());
}
