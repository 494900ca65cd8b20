#include "cpictureicon.h"

#include <QPixmap>
#include <QSettings>

#include "cpanegridstyle.h"

CPictureIcon::CPictureIcon(QWidget *parent)
    : QToolButton(parent), m_picFolder(CPanegridStyle::GetInstance()->m_iconsFolder) {}

void CPictureIcon::SetIcon(const QString &name, bool asBackground, const QString &file) {
  m_iconName = name;
  QSettings conf(m_picFolder + QLatin1Char('/') + file, QSettings::IniFormat);
  const QString path =
      m_picFolder + QLatin1Char('/') + conf.value(QStringLiteral("Panegrid/") + name).toString();
  if (asBackground) {
    // Stretched, never repeated in tiles, on a scaled screen too.
    setStyleSheet(QStringLiteral("QToolButton{border-image:url(") + path + QStringLiteral(")}"));
    return;
  }
  const QPixmap picture(path);
  setIconSize(picture.size());
  // A missing picture leaves the button without one.
  setIcon(picture.isNull() ? QIcon() : QIcon(path));
}
