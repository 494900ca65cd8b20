// Skin loaders run by the constructor and the on-demand skin look-ups.
#include <QImageReader>
#include <QSettings>

#include "cappcontext.h"
#include "cskintext.h"
#include "resourcefileread.h"
#include "skinvalues.h"

namespace {
const QString kPicSetting = QStringLiteral("PicSetting.Conf");
const QString kIconSetting = QStringLiteral("IconSetting.Conf");
const QString kOemStyle = QStringLiteral("OEMStyle.conf");

// Every look-up opens its file anew: nothing is cached. A file the disk
// fails to read gives the defaults, as a missing one does (told once).
QString confPath(const QString &folder, const QString &file) {
  return ReadableResourcePath(folder + QLatin1Char('/') + file);
}

// A picture key: the folder of the settings file, "/", and the value.
QString picture(const QSettings &settings, const QString &folder, const QString &key) {
  // An empty value still gives the folder and a slash, so callers cannot use isEmpty() to find out
  // whether a picture was set.
  return folder + QLatin1Char('/') + skintext::text(settings, key);
}

// Text that is not a number gives 0, as QString::toInt does.
int integer(const QSettings &settings, const QString &key) {
  return skintext::text(settings, key).toInt();
}

// A w:h value; false (outs unchanged) when it does not split.
bool sizeValue(const QSettings &settings, const QString &key, int *width, int *height) {
  QString w, h;
  // SplitKeyText reports success with 0. "40:30" gives 40 and 30; a part that splits off but is
  // not a number becomes 0, and the call still returns true.
  if (SplitKeyText(skintext::text(settings, key), &w, &h) != 0) return false;
  *width = w.toInt();
  *height = h.toInt();
  return true;
}

// One row of the icon table. `kind` and `state` index m_iconSlots without a check, so they must
// stay below kIconKinds and kIconStates. `key` is looked up in the settings file exactly as
// spelled here, so a changed spelling has to match the file.
struct IconKey {
  const char *key;
  int kind;
  int state;
};
// Load order of the status icons; (5, 1) shares the icon of (5, 0).
const IconKey kStateIcons[] = {
    {"Area", 0, 0},
    {"DVRConnected", 1, 0},
    {"DVRDisConnected", 1, 1},
    {"CameraConnected", 2, 0},
    {"CamearDisconnected", 2, 1},
    {"CameraConnected", 2, 2},
    {"CameraRecord", 2, 3},
    {"IPC_norm", 3, 0},
    {"IPCDiscon", 3, 1},
    {"IPC_open", 3, 2},
    {"IPC_record", 3, 3},
    {"alarm_norm", 4, 1},
    {"alarm_open", 4, 0},
    {"alarm", 5, 0},
};
}  // namespace

// Fills the icon list in table order and notes each icon's list position in m_iconSlots. The old
// icons are deleted first, so pointers handed out earlier by stateIcon() do not survive another
// run.
void CAppContext::loadStateIcons() {
  qDeleteAll(m_stateIcons);
  m_stateIcons.clear();
  for (const IconKey &entry : kStateIcons) {
    const QString path = iconSetting(QLatin1String(entry.key), QStringLiteral("MainWnd"));
    // The size before the append is the position the new icon will get: "Area" gets 0,
    // "DVRConnected" 1. Swapping these two lines would shift every pair to the next icon.
    m_iconSlots[entry.kind][entry.state] = m_stateIcons.size();
    m_stateIcons.append(new QIcon(path));
  }
  // Only the position is shared: "alarm" is the fourteenth row, so both pairs hold 13. The list
  // has the icon once, and it is deleted once.
  m_iconSlots[5][1] = m_iconSlots[5][0];
}

void CAppContext::loadFontSection() {
  QSettings s(confPath(m_resourcesDir, kOemStyle), QSettings::IniFormat);
  // The main colour is kept in two forms: toolButtonStyle() falls back on the style-sheet text,
  // toolBoxItemStyle() on the QRgb value.
  const QString main = skintext::text(s, QStringLiteral("FONT/maincolor"));
  m_mainColor = ParseColorText(main);
  m_mainColorText = ColorTextToCss(main);
  m_sideItemColor = ParseColorText(skintext::text(s, QStringLiteral("FONT/sideitem_color")));
  m_sideItemSelColor = ParseColorText(skintext::text(s, QStringLiteral("FONT/sideitem_selColor")));
  m_subSideItemColor = ParseColorText(skintext::text(s, QStringLiteral("FONT/subsideitem_color")));
  m_subSideItemSelColor =
      ParseColorText(skintext::text(s, QStringLiteral("FONT/subsideitem_selcolor")));
}

// Turns four side switches, passed in the order left, top, right, bottom, into border rules. A
// nonzero number only switches its side on; the thickness of every side is m_sideWidth, which must
// be loaded before this is called.
QString CAppContext::borderText(const QString &sides, const QString &colourText) const {
  int left = 0, top = 0, right = 0, bottom = 0;
  ParseFourInts(sides, &left, &top, &right, &bottom);
  const QString width = QString::number(m_sideWidth);
  QString style;
  if (left) style += QStringLiteral("border-left:%1px solid %2").arg(width, colourText);
  if (right) style += QStringLiteral("border-right:%1px solid %2").arg(width, colourText);
  if (top) style += QStringLiteral("border-top:%1px solid %2").arg(width, colourText);
  if (bottom) style += QStringLiteral("border-bottom:%1px solid %2").arg(width, colourText);
  return style;
}

void CAppContext::loadBorderSection() {
  QSettings s(confPath(m_resourcesDir, kOemStyle), QSettings::IniFormat);
  // Read first because borderText() below uses it: moved to the end, the borders built during
  // construction would be 0 pixels wide.
  m_sideWidth = integer(s, QStringLiteral("BOLDER/sidewidth"));
  const QString border = skintext::text(s, QStringLiteral("BOLDER/bordercolor"));
  m_borderColor = ParseColorText(border);
  m_borderColorText = ColorTextToCss(border);
  // One colour serves both the side and the sub-side borders; only the switches for the four sides
  // differ.
  const QString sideColour =
      ColorTextToCss(skintext::text(s, QStringLiteral("BOLDER/sideborder_color")));
  m_sideBorderStyle =
      borderText(skintext::text(s, QStringLiteral("BOLDER/sideborder")), sideColour);
  m_subSideBorderStyle =
      borderText(skintext::text(s, QStringLiteral("BOLDER/subsideborder")), sideColour);
  m_subSideItemBorder = integer(s, QStringLiteral("BOLDER/subsideitemborder"));
}

void CAppContext::loadInterfaceSection() {
  QSettings s(confPath(m_resourcesDir, kOemStyle), QSettings::IniFormat);
  // The keys below are relative to this group, whose name must be spelled as it is in the settings
  // file.
  s.beginGroup(QStringLiteral("MAININTERFACR_SEG"));
  // The array is ordered left, top, right, bottom, which is why the right margin goes to index 2
  // and the top margin to index 1. mainMargins() reads it in that order.
  m_mainMargins[0] = integer(s, QStringLiteral("marginleft"));
  m_mainMargins[2] = integer(s, QStringLiteral("marginright"));
  m_mainMargins[1] = integer(s, QStringLiteral("margintop"));
  m_mainMargins[3] = integer(s, QStringLiteral("marginbottom"));
  m_mainSpacing = integer(s, QStringLiteral("space"));
  m_leftRight = integer(s, QStringLiteral("leftright"));
  m_mainSideWidth = integer(s, QStringLiteral("mainSideWidth"));
  SIDE_MARGINS &main = m_mainSideContentMargins;
  // The numbers are passed on as left, top, right, bottom, while SIDE_MARGINS declares right
  // before top. The fields are therefore named one by one and must not be filled by position.
  ParseFourInts(skintext::text(s, QStringLiteral("mainSideContentMargin")), &main.left, &main.top,
                &main.right, &main.bottom);
  m_playbackSideWidth = integer(s, QStringLiteral("playbackSideWidth"));
  SIDE_MARGINS &play = m_playbackSideContentMargins;
  ParseFourInts(skintext::text(s, QStringLiteral("playbackSideContentMargin")), &play.left,
                &play.top, &play.right, &play.bottom);
}

void CAppContext::loadPtzDirection() {
  QSettings s(confPath(m_buttonsDir, kPicSetting), QSettings::IniFormat);
  s.beginGroup(QStringLiteral("PTZ_DIRECTION"));
  // The result can be ignored: when the size does not split, the pad keeps the 127 x 127 it was
  // declared with. The radii below have no such fallback and become 0 when their text is no
  // number.
  sizeValue(s, QStringLiteral("size"), &m_ptzPadWidth, &m_ptzPadHeight);
  m_ptzOutRadius = integer(s, QStringLiteral("outRadious"));
  m_ptzInRadius = integer(s, QStringLiteral("inRadious"));
}

void CAppContext::loadSysButton() {
  QSettings s(confPath(m_resourcesDir, kOemStyle), QSettings::IniFormat);
  s.beginGroup(QStringLiteral("SYS_BUTTON"));
  // Both sizes stay at their initial 0 x 0 when the text does not split.
  sizeValue(s, QStringLiteral("size"), &m_sysButtonWidth, &m_sysButtonHeight);
  sizeValue(s, QStringLiteral("singlesize"), &m_sysButtonSingleWidth, &m_sysButtonSingleHeight);
  m_sysButtonSpace = integer(s, QStringLiteral("space"));
}

// The result is never null: a pair out of range or without an icon gets the shared empty icon.
// Either way the context owns the icon, and the caller must not delete it.
QIcon *CAppContext::stateIcon(int kind, int state) const {
  if (kind < 0 || kind >= kIconKinds || state < 0 || state >= kIconStates) return &m_nullIcon;
  const int slot = m_iconSlots[kind][state];
  // Catches the -1 of pairs missing from the table, such as (0, 1) or the whole of kind 6, before
  // it is used as a list position.
  if (slot < 0 || slot >= m_stateIcons.size()) return &m_nullIcon;
  return m_stateIcons.at(slot);
}

// ---- On-demand look-ups ---------------------------------------------------

void CAppContext::setButtonSkin(CSkinButtonTarget *button, const QString &section,
                                const QString &file) const {
  if (!button) return;
  QSettings s(confPath(m_buttonsDir, file), QSettings::IniFormat);
  s.beginGroup(section);
  QStringList pictures;
  // The button receives the pictures by position, so the order of the keys matters: normal, hover,
  // click, disable. A checkable button gets the same four again for its checked look, eight in
  // all.
  for (const char *key : {"Normal", "Hover", "Click", "Disable"})
    pictures << picture(s, m_buttonsDir, QLatin1String(key));
  if (button->isCheckable())
    for (const char *key : {"CheckNormal", "CheckHover", "CheckClick", "CheckDisable"})
      pictures << picture(s, m_buttonsDir, QLatin1String(key));
  button->setPictures(pictures);

  const QString normal = skintext::text(s, QStringLiteral("FontNormal"));
  // FontNormal decides for all four colours: without it the button's text colours are not touched,
  // whatever the other font keys say.
  if (!normal.isEmpty()) {
    QStringList colours;
    colours << ColorTextToCss(normal);
    for (const char *key : {"FontHover", "FontPress", "FontDisable"})
      colours << ColorTextToCss(skintext::text(s, QLatin1String(key)));
    button->setTextColors(colours);
  }

  int w = 0, h = 0;
  // Both sides must be nonzero: "24:0" splits correctly but leaves the button's size as it is.
  if (sizeValue(s, QStringLiteral("size"), &w, &h) && w != 0 && h != 0)
    button->setFixedSkinSize(w, h);
}

// The key comes first and the section second, but the look-up joins them the other way round:
// ("Area", "MainWnd") reads "MainWnd/Area". The value is taken as a path below the icons folder.
QString CAppContext::iconSetting(const QString &key, const QString &section) const {
  QSettings s(confPath(m_iconsDir, kIconSetting), QSettings::IniFormat);
  return m_iconsDir + QLatin1Char('/') + skintext::text(s, section + QLatin1Char('/') + key);
}

void CAppContext::setCheckableButtonSkin(const QString &section, QString *normal, QString *hover,
                                         QString *checked, QString *disable,
                                         const QString &file) const {
  // The four output pointers are written without a check, so each must be valid, unlike the size
  // pointers of toolButtonStyle(), which may be null.
  QSettings s(confPath(m_buttonsDir, file), QSettings::IniFormat);
  s.beginGroup(section);
  *normal = picture(s, m_buttonsDir, QStringLiteral("Normal"));
  *hover = picture(s, m_buttonsDir, QStringLiteral("Hover"));
  *checked = picture(s, m_buttonsDir, QStringLiteral("Checked"));
  *disable = picture(s, m_buttonsDir, QStringLiteral("Disable"));
}

QString CAppContext::toolButtonStyle(const QString &section, int *width, int *height,
                                     bool checkVariant, bool withBorder,
                                     const QString &file) const {
  QSettings s(confPath(m_buttonsDir, file), QSettings::IniFormat);
  s.beginGroup(section);
  const QString p1 = picture(s, m_buttonsDir, QStringLiteral("Normal"));
  const QString p2 = picture(s, m_buttonsDir, QStringLiteral("Hover"));
  // This picture serves both the pressed and the checked rule; checkVariant only chooses the key
  // it is read from.
  const QString p3 =
      picture(s, m_buttonsDir, checkVariant ? QStringLiteral("Check") : QStringLiteral("Click"));
  const QString p4 = picture(s, m_buttonsDir, QStringLiteral("Disable"));
  // Both text colours start from the main colour, so a section without font keys still gets a
  // complete style sheet. FontNormal and FontHover each replace one of them.
  QString c1 = m_mainColorText;
  QString c2 = m_mainColorText;
  const QString fontNormal = skintext::text(s, QStringLiteral("FontNormal"));
  if (!fontNormal.isEmpty()) c1 = ColorTextToCss(fontNormal);
  const QString fontHover = skintext::text(s, QStringLiteral("FontHover"));
  if (!fontHover.isEmpty()) c2 = ColorTextToCss(fontHover);
  int w = 0, h = 0;
  // Read into locals because either pointer may be null. When the size does not split, the
  // caller's values stay as they were.
  if (sizeValue(s, QStringLiteral("size"), &w, &h)) {
    if (width) *width = w;
    if (height) *height = h;
  }
  // Used as a width in pixels: 0 keeps the border rule in the sheet but draws no line.
  const int border = withBorder ? 1 : 0;
  // One arg() call takes at most nine strings, so the first fills %1 to %9 and the second the
  // remaining %10 to %12. Text colour c1 goes to the normal and hover rules, c2 to pressed and
  // checked. A new placeholder renumbers those after it and may have to move arguments from one
  // call to the other.
  return QStringLiteral(
             " QToolButton{background-image:url(%1);color:%2;border:%3px solid "
             "%4;border-radius:4px;}QToolButton:hover{background-image:url(%5);color:%6;}"
             "QToolButton:pressed{background-image:url(%7);color:%8;}QToolButton:disable{"
             "background-image:url(%9);color:%10;}QToolButton:checked{background-image:url(%11);"
             "color:%12;}")
      .arg(p1, c1, QString::number(border), m_borderColorText, p2, c1, p3, c2, p4)
      .arg(c1, p3, c2);
}

QString CAppContext::toolBoxItemStyle(const QString &section, int *fontStart, QRgb *fontNormal,
                                      QRgb *fontChecked, const QString &file) const {
  QSettings s(confPath(m_buttonsDir, file), QSettings::IniFormat);
  s.beginGroup(section);
  const QString p1 = picture(s, m_buttonsDir, QStringLiteral("Normal"));
  const QString p2 = picture(s, m_buttonsDir, QStringLiteral("Hover"));
  const QString p3 = picture(s, m_buttonsDir, QStringLiteral("Checked"));
  const QString p4 = picture(s, m_buttonsDir, QStringLiteral("Disable"));
  const QString start = skintext::text(s, QStringLiteral("fontStart"));
  // A missing value means 10, but a text that is present and not a number gives 0.
  if (fontStart) *fontStart = start.isEmpty() ? 10 : start.toInt();
  // The colours go back through the pointers as QRgb values and are not part of the returned
  // sheet, so the caller has to apply them itself.
  QRgb normal = m_mainColor;
  QRgb checked = m_mainColor;
  const QString normalText = skintext::text(s, QStringLiteral("fontNormal"));
  if (!normalText.isEmpty()) normal = ParseColorText(normalText);
  const QString checkedText = skintext::text(s, QStringLiteral("fontChecked"));
  if (!checkedText.isEmpty()) checked = ParseColorText(checkedText);
  if (fontNormal) *fontNormal = normal;
  if (fontChecked) *fontChecked = checked;
  // The picture's size is all that is needed: read it without decoding, and
  // without a GUI-thread-only pixmap. An unreadable picture gives 0 x 0.
  QImageReader reader(p1);
  QSize size = reader.canRead() ? reader.size() : QSize();
  // A default QSize is -1 x -1, which would put negative lengths into the sheet. A readable format
  // that cannot tell its size ends here as well.
  if (!size.isValid()) size = QSize(0, 0);
  // The picture's height is both the minimum and the maximum, which fixes the item's height, while
  // its width is only a lower limit. The seven strings fit into one arg() call.
  return QStringLiteral(
             " QToolButton{background-image:url(%1);min-width:%2;max-height:%3;min-height:%4;}"
             "QToolButton:hover{background-image:url(%5);}QToolButton:checked{background-image:"
             "url(%6);}QToolButton:disable{background-image:url(%7);}")
      .arg(p1, QString::number(size.width()), QString::number(size.height()),
           QString::number(size.height()), p2, p3, p4);
}

// The key carries its group, as in "FONT/maincolor", and the file is looked up in the resources
// folder, not among the buttons or icons.
QString CAppContext::skinValue(const QString &key, const QString &file) const {
  QSettings s(confPath(m_resourcesDir, file), QSettings::IniFormat);
  return skintext::text(s, key);
}
