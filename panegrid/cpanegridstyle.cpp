/*
 * Holds the skin values in one shared object, filled from OEMStyle.conf when GetInstance builds
 * it. Bar sizes, style texts and the flush colour then stay in memory as plain fields, while icon
 * paths, single values and button sheets are looked up in their files again on each call. The
 * constructor settles the three folders first, and the later lookups build their paths from them.
 */
#include "cpanegridstyle.h"

#include <QSettings>

#include "panegridpaths.h"

bool ParseColorText(const QString &text, QColor &colour) {
  const int first = text.indexOf(QLatin1Char(':'));
  // A missing colon or an empty red part ends here, before the colour is touched.
  if (first <= 0) return false;
  const int second = text.indexOf(QLatin1Char(':'), first + 1);
  const int red = text.left(first).toInt();
  int green = 0;
  int blue = 0;
  // With a single colon the second number serves for both green and blue: "10:20" gives 10, 20,
  // 20.
  if (second < 0) {
    green = text.mid(first + 1).toInt();
    blue = green;
  } else {
    green = text.mid(first + 1, second - first - 1).toInt();
    blue = text.mid(second + 1).toInt();
  }
  colour.setRgb(red, green, blue, colour.alpha());
  return true;
}

namespace {
CPanegridStyle *&instance() {
  static CPanegridStyle *style = nullptr;
  return style;
}
}  // namespace

CPanegridStyle *CPanegridStyle::GetInstance() {
  if (!instance()) instance() = new CPanegridStyle;
  return instance();
}

// The next GetInstance builds a new object and reads the file afresh; pointers kept from before
// are no longer valid.
void CPanegridStyle::ReleaseInstance() {
  delete instance();
  instance() = nullptr;
}

CPanegridStyle::CPanegridStyle()
    : m_iconsFolder(panegrid::ExistingFolder(QStringLiteral("../Resources/icons/"))),
      m_resourcesFolder(panegrid::ExistingFolder(QStringLiteral("../Resources/"))),
      m_buttonsFolder(panegrid::ExistingFolder(QStringLiteral("../Resources/buttons/"))) {
  QSettings oem(m_resourcesFolder + QStringLiteral("/OEMStyle.conf"), QSettings::IniFormat);
  oem.beginGroup(QStringLiteral("Panegrid_MonitoBar"));
  BarPlace = oem.value(QStringLiteral("BarPlace")).toInt();
  BarHeight = oem.value(QStringLiteral("BarHeight")).toInt();
  stopbtnMinWidth = oem.value(QStringLiteral("stopbtnMinWidth")).toInt();
  stopbtnMaxWidth = oem.value(QStringLiteral("stopbtnMaxWidth")).toInt();
  stopbtnHeight = oem.value(QStringLiteral("stopbtnHeight")).toInt();
  OneScreenbtnWidth = oem.value(QStringLiteral("OneScreenbtnWidth")).toInt();
  OneScreenbtnHeight = oem.value(QStringLiteral("OneScreenbtnHeight")).toInt();
  m_monitorBarStyle = oem.value(QStringLiteral("style")).toString();
  oem.endGroup();
  oem.beginGroup(QStringLiteral("Panegrid_Widget"));
  // Without a colon in the entry, or without the entry, flushColor keeps its default of 249, 249,
  // 249.
  ParseColorText(oem.value(QStringLiteral("flushColor")).toString(), flushColor);
  m_titleStyle = oem.value(QStringLiteral("titleStyle")).toString();
  oem.endGroup();
}

QString CPanegridStyle::GetIconPath(const QString &name) const {
  if (name.isEmpty()) return m_iconsFolder;
  QSettings icons(m_iconsFolder + QStringLiteral("/IconSetting.Conf"), QSettings::IniFormat);
  return m_iconsFolder + QLatin1Char('/') + icons.value(QStringLiteral("PTZ/") + name).toString();
}

QString CPanegridStyle::ReadConfValue(const QString &key, const QString &file) const {
  QSettings conf(m_resourcesFolder + QLatin1Char('/') + file, QSettings::IniFormat);
  return conf.value(key).toString();
}

QString CPanegridStyle::ButtonStyleSheet(const QString &group, bool hideMenuIndicator,
                                         const QString &file) const {
  QSettings conf(m_buttonsFolder + QLatin1Char('/') + file, QSettings::IniFormat);
  const auto picture = [&](const char *state) {
    return m_buttonsFolder + QLatin1Char('/') +
           conf.value(group + QLatin1Char('/') + QLatin1String(state)).toString();
  };
  // Rules of equal weight are settled by the last one that matches, so disabled beats checked and
  // checked beats hover. All four paths go in with one arg call, which keeps a "%2" inside a path
  // from being taken for a placeholder.
  QString sheet =
      QStringLiteral(
          "QToolButton{background-image:url(%1);}"
          "QToolButton:hover{background-image:url(%2);}"
          "QToolButton:checked{background-image:url(%3);}"
          "QToolButton:disabled{background-image:url(%4);}")
          .arg(picture("Normal"), picture("Hover"), picture("Check"), picture("Disable"));
  if (hideMenuIndicator) sheet += QStringLiteral("QToolButton::menu-indicator {image: None;}");
  return sheet;
}
