#include "cpicturebutton.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kPlainPictures = 4;
// Without a style rule the platform's bevel would cover the pictures; the
// transparent background keeps a parent's plain background rule (which
// reaches every child) from painting over them.
const char kBaseSheet[] = "QToolButton{ border:0px;background:transparent;}";
}  // namespace

CPictureButton::CPictureButton(QWidget *parent) : QToolButton(parent) {
  setStyleSheet(QLatin1String(kBaseSheet));
}

void CPictureButton::setPictures(const QStringList &pictures) {
  m_pictures = pictures;
  m_checkable = QToolButton::isCheckable();
  disconnect(this, &QToolButton::toggled, this, &CPictureButton::on_clicked);
  if (m_checkable) connect(this, &QToolButton::toggled, this, &CPictureButton::on_clicked);
  setState(isOnNow() ? CheckNormal : Normal);
}

void CPictureButton::setTextColors(const QStringList &colours) {
  m_textColors = colours;
  m_hasTextColors = true;
}

void CPictureButton::setState(int state) {
  // Fewer than four pictures: not skinned. A state past the list (a checked
  // state of a four-picture button) is refused rather than read past.
  if (m_pictures.size() < kPlainPictures || state < 0 || state >= m_pictures.size()) return;
  if (m_hasTextColors) {
    const int colour = state <= Disabled ? state : Pressed;
    if (colour < m_textColors.size())
      setStyleSheet(QLatin1String(kBaseSheet) + QStringLiteral("QToolButton{color:") +
                    m_textColors.at(colour) + QStringLiteral("}"));
  }
  const QPixmap picture(m_pictures.at(state));
  if (!picture.isNull()) m_picture = picture;
  update();
}

void CPictureButton::paintEvent(QPaintEvent *event) {
  // Drawn into the button's rectangle, not as a background brush: a brush
  // repeats its picture in tiles where a scaled screen's device pixels
  // outnumber the picture's, and the painter scales it whole, smoothly.
  if (!m_picture.isNull()) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
  }
  QToolButton::paintEvent(event);
}

void CPictureButton::setBtnEnabled(bool enabled) {
  if (enabled)
    setState(isOnNow() ? CheckNormal : Normal);
  else
    setState(isOnNow() ? CheckDisabled : Disabled);
  setEnabled(enabled);
}

void CPictureButton::on_clicked(bool checked) {
  if (checked)
    setState(m_pressed ? CheckPressed : (m_hovered ? CheckHover : CheckNormal));
  else
    setState(m_pressed ? Pressed : (m_hovered ? Hover : Normal));
}

void CPictureButton::enterEvent(QEvent *event) {
  m_hovered = true;
  if (isEnabled()) setState(isOnNow() ? CheckHover : Hover);
  QToolButton::enterEvent(event);
}

void CPictureButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  if (isEnabled()) {
    if (isOnNow())
      setState(m_pressed ? CheckPressed : CheckNormal);
    else
      setState(m_pressed ? Pressed : Normal);
  }
  QToolButton::leaveEvent(event);
}

void CPictureButton::mousePressEvent(QMouseEvent *event) {
  m_pressed = true;
  QToolButton::mousePressEvent(event);
}

void CPictureButton::mouseReleaseEvent(QMouseEvent *event) {
  m_pressed = false;
  if (isEnabled()) {
    if (isOnNow())
      setState(m_hovered ? CheckHover : CheckNormal);
    else
      setState(m_hovered ? Hover : Normal);
  }
  QToolButton::mouseReleaseEvent(event);
}

void CPictureButton::resizeEvent(QResizeEvent *event) {
  QToolButton::resizeEvent(event);
  showCurrentState();
}

void CPictureButton::changeEvent(QEvent *event) {
  QToolButton::changeEvent(event);
  // A parent enabled or disabled changes this button too, without a call of
  // setBtnEnabled: the picture follows, or the disabled one would stay.
  if (event->type() == QEvent::EnabledChange) showCurrentState();
}

void CPictureButton::showCurrentState() {
  if (isOnNow())
    setState(!isEnabled() ? CheckDisabled
                          : (m_pressed ? CheckPressed : (m_hovered ? CheckHover : CheckNormal)));
  else
    setState(!isEnabled() ? Disabled : (m_pressed ? Pressed : (m_hovered ? Hover : Normal)));
}
