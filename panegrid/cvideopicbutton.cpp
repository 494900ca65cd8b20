#include "cvideopicbutton.h"

#include <QPainter>
#include <QPixmap>
#include <QSettings>

#include "panegridpaths.h"

CVideoPicButton::CVideoPicButton(QWidget *parent)
    : QToolButton(parent), m_buttonsFolder(panegrid::ButtonsFolderOrProgram()) {}

void CVideoPicButton::setSkin(const QString &group, bool background, const QString &settingsFile) {
  QSettings conf(m_buttonsFolder + QLatin1Char('/') + settingsFile, QSettings::IniFormat);
  const auto entry = [&](const char *key) {
    return conf.value(group + QLatin1Char('/') + QLatin1String(key)).toString();
  };
  QStringList keys = {QStringLiteral("Normal"), QStringLiteral("Hover"), QStringLiteral("Click"),
                      QStringLiteral("Disable")};
  if (isCheckable()) {
    keys << QStringLiteral("CheckNormal") << QStringLiteral("CheckHover")
         << QStringLiteral("CheckClick") << QStringLiteral("CheckDisable");
  }
  QStringList paths;
  for (const QString &key : qAsConst(keys)) {
    paths << m_buttonsFolder + QLatin1Char('/') + entry(key.toLatin1().constData());
  }
  setPictures(paths);
  if (!entry("FontNormal").isEmpty()) {
    setTextColors(
        {entry("FontNormal"), entry("FontHover"), entry("FontClick"), entry("FontDisable")});
  }
  m_background = background;
}

void CVideoPicButton::setPictures(const QStringList &pictures) {
  m_pictures = pictures;
  m_checkable = isCheckable();
  if (m_checkable) {
    connect(this, &QToolButton::toggled, this, &CVideoPicButton::on_clicked, Qt::UniqueConnection);
  }
  setState(m_checkable && isChecked() ? 4 : 0);
}

void CVideoPicButton::setTextColors(const QStringList &colours) {
  m_textColors = colours;
  m_hasColors = true;
}

void CVideoPicButton::setState(int state) {
  if (m_pictures.size() < 4 || state > 7 || state < 0 || state >= m_pictures.size()) return;
  m_shownState = state;
  const QString picture = m_pictures.at(state);
  const QString colour =
      m_hasColors && m_textColors.size() == 4 ? m_textColors.at(state % 4) : QString();
  if (m_background) {
    // A border image is stretched over the button; a background image
    // would repeat in tiles where a scaled screen gives the button more
    // device pixels than the picture has.
    if (m_hasColors) {
      setStyleSheet(QStringLiteral("QToolButton{ color:") + colour +
                    QStringLiteral(";border-image:url(") + picture + QStringLiteral(")}"));
    } else {
      setStyleSheet(QStringLiteral("QToolButton{border-image:url(") + picture +
                    QStringLiteral(")}"));
    }
    return;
  }
  if (m_hasColors)
    setStyleSheet(QStringLiteral("QToolButton{ color:") + colour + QStringLiteral("}"));
  const QPixmap pixmap(picture);
  if (pixmap.isNull()) return;
  m_picture = pixmap;
  update();
}

void CVideoPicButton::paintEvent(QPaintEvent *event) {
  // Drawn into the button's rectangle, not as a background brush: a brush
  // repeats its picture in tiles where a scaled screen's device pixels
  // outnumber the picture's, and the painter scales it whole, smoothly.
  if (!m_background && !m_picture.isNull()) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
  }
  QToolButton::paintEvent(event);
}

void CVideoPicButton::setBtnEnabled(bool enabled) {
  if (isCheckedNow()) {
    setState(enabled ? 4 : 7);
  } else {
    setState(enabled ? 0 : 3);
  }
  setEnabled(enabled);
}

// A change of the checked state shows the pressed picture only while the
// mouse holds the button down: one set by the program (the bar following
// what its pane does) shows the resting picture of its new state.
void CVideoPicButton::on_clicked(bool checked) {
  const int base = checked ? 4 : 0;
  setState(base + (m_pressed ? 2 : m_hover ? 1 : 0));
}

void CVideoPicButton::mousePressEvent(QMouseEvent *event) {
  m_pressed = true;
  setState(isCheckedNow() ? 6 : 2);
  QToolButton::mousePressEvent(event);
}

void CVideoPicButton::mouseReleaseEvent(QMouseEvent *event) {
  m_pressed = false;
  if (isEnabled()) {
    if (isCheckedNow()) {
      setState(m_hover ? 5 : 4);
    } else {
      setState(m_hover ? 1 : 0);
    }
  }
  QToolButton::mouseReleaseEvent(event);
}

void CVideoPicButton::enterEvent(QEvent *event) {
  m_hover = true;
  if (isEnabled()) setState(isCheckedNow() ? 5 : 1);
  QToolButton::enterEvent(event);
}

void CVideoPicButton::leaveEvent(QEvent *event) {
  m_hover = false;
  if (isEnabled()) {
    if (isCheckedNow()) {
      setState(m_pressed ? 6 : 4);
    } else {
      setState(m_pressed ? 2 : 0);
    }
  }
  QToolButton::leaveEvent(event);
}

void CVideoPicButton::resizeEvent(QResizeEvent *event) {
  const int base = isCheckedNow() ? 4 : 0;
  int offset = 0;
  if (!isEnabled()) {
    offset = 3;
  } else if (m_pressed) {
    offset = 2;
  } else if (m_hover) {
    offset = 1;
  }
  setState(base + offset);
  QToolButton::resizeEvent(event);
}
