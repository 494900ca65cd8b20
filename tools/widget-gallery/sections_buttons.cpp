// Gallery panels: picture buttons in their eight states, press buttons and
// the PTZ pad, row buttons, the accordion and the tool box.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "celadtictitle.h"
#include "celasticwnd.h"
#include "cmytoolbox.h"
#include "cmytoolbutton.h"
#include "cpicturebutton.h"
#include "cptzbuttons.h"
#include "cpushbutton.h"
#include "gallerysections.h"

namespace gallery {
namespace {
// Must stay below the 600 ms that main waits before it grabs the window, or the picture would show
// the buttons before their states are applied.
constexpr int kStateDelayMs = 200;
// Indexed by the same number, 0 to 7, that is passed to setState, so the order has to match the
// state values of CPictureButton.
const char *const kStateNames[] = {"normal",  "hover",         "pressed",       "disabled",
                                   "checked", "checked hover", "checked press", "checked off"};

// Builds a skinned button in two stages: the real checked and enabled flags are set at once, and
// the drawn state is forced later by a timer. A state such as CheckDisabled therefore gets both
// flags, while hover and pressed exist just as drawn states.
CPictureButton *pictureButton(const QString &section, bool checkable, int state,
                              const QString &text) {
  auto *button = new CPictureButton;
  button->setCheckable(checkable);
  button->setText(text);
  CAppContext::instance()->setButtonSkin(button, section, QStringLiteral("PicSetting.Conf"));
  // Fallback for a skin that leaves the button without a minimum width; otherwise the size already
  // set is kept.
  if (button->minimumWidth() == 0) button->setFixedSize(90, 28);
  // The comparison relies on the checked states being numbered from CheckNormal upwards. Qt
  // buttons ignore setChecked unless they are checkable, so setCheckable comes first.
  if (state >= CPictureButton::CheckNormal) button->setChecked(true);
  if (state == CPictureButton::Disabled || state == CPictureButton::CheckDisabled)
    button->setEnabled(false);
  // Showing and laying out picks the state from the mouse flags; the wanted
  // state is shown once the window has settled.
  QTimer::singleShot(kStateDelayMs, button, [button, state] { button->setState(state); });
  return button;
}
}  // namespace

// Row 0 holds one sample per state in columns 0 to 7. Row 1 holds the title band across columns 0
// to 2, then the two switch samples in columns 3 and 4.
QWidget *pictureButtons() {
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  for (int state = 0; state < 8; ++state)
    grid->addWidget(
        captioned(pictureButton(QStringLiteral("UIInside_Operate_Chk"), true, state, tr("Tip.OK")),
                  QLatin1String(kStateNames[state])),
        0, state);
  const char *const kBand[] = {"MainWig_Min_Btn", "MainWig_MaxNorm_Chk", "MainWig_MenuNorm_Chk",
                               "MainWig_Close_Btn"};
  auto *band = new QWidget;
  band->setObjectName(QStringLiteral("band"));
  band->setStyleSheet(QStringLiteral("QWidget#band{background-color:#1e2633;}"));
  auto *bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(6, 2, 6, 2);
  bandRow->setSpacing(0);
  // Entries 1 and 2 are the checkable ones, matching their _Chk names. Entry 3, the close button,
  // is shown hovered, so reordering kBand means changing these index tests too.
  for (int i = 0; i < 4; ++i)
    bandRow->addWidget(pictureButton(QLatin1String(kBand[i]), i == 1 || i == 2,
                                     i == 3 ? CPictureButton::Hover : CPictureButton::Normal,
                                     QString()));
  grid->addWidget(captioned(band, QStringLiteral("title-band buttons, close hovered")), 1, 0, 1, 3);
  // i = 0 puts the normal state in column 3 and i = 1 the checked one in column 4, next to the
  // band's three columns.
  for (int i = 0; i < 2; ++i)
    grid->addWidget(
        captioned(
            pictureButton(QStringLiteral("MainWig_onOFF_Chk"), true,
                          i ? CPictureButton::CheckNormal : CPictureButton::Normal, QString()),
            i ? QStringLiteral("switch on") : QStringLiteral("switch off")),
        1, 3 + i);
  return section(QStringLiteral("Picture buttons (CPictureButton)"), grid);
}

QWidget *pressButtons() {
  auto *row = new QHBoxLayout;
  row->setSpacing(16);
  auto *pad = new CPTZButtons;
  row->addWidget(captioned(pad, QStringLiteral("CPTZButtons")));
  auto *held = new CPTZButtons;
  // In Qt, setDown changes the pressed look without emitting clicked, so the button appears held
  // with no mouse involved.
  held->m_btnUpRight->setDown(true);
  held->m_btnCenter->emitChecked(true);
  row->addWidget(captioned(held, QStringLiteral("up-right held, centre checked")));

  auto *column = new QVBoxLayout;
  // One style string serves both push buttons below, so the visible difference between them comes
  // from text and toggling alone.
  const QString style = CAppContext::instance()->toolButtonStyle(
      QStringLiteral("UIInside_Operate_Chk"), nullptr, nullptr, false, true,
      QStringLiteral("PicSetting.Conf"));
  auto *plain = new CPushButton;
  plain->setText(tr("Panegrid.Capture"));
  plain->setStyleSheet(style);
  plain->setFixedSize(90, 28);
  column->addWidget(captioned(plain, QStringLiteral("CPushButton")));
  auto *toggle = new CPushButton;
  toggle->setText(tr("Panegrid.Audio"));
  toggle->setStyleSheet(style);
  toggle->setFixedSize(90, 28);
  toggle->setCheckable(true);
  toggle->setToggleMode(true);
  // Comes after the button has been made checkable and put into toggle mode, so the checked look
  // is applied to a button set up for it.
  toggle->emitChecked(true);
  column->addWidget(captioned(toggle, QStringLiteral("toggle, checked (bold)")));
  row->addLayout(column);

  auto *rows = new QVBoxLayout;
  rows->setSpacing(4);
  auto *off = new CMyToolButton(tr("User.Playback"));
  auto *on = new CMyToolButton(tr("User.PTZCtrl"));
  on->setChecked(true);
  for (CMyToolButton *button : {off, on}) {
    button->setFixedWidth(180);
    rows->addWidget(button);
  }
  // An empty widget stands in as the sample, so that one caption can sit below both row buttons.
  rows->addWidget(captioned(new QWidget, QStringLiteral("CMyToolButton: off, checked")));
  row->addLayout(rows);
  row->addStretch(1);
  return section(QStringLiteral("Press buttons, PTZ pad, row buttons"), row);
}

// Shows three collapsible sections in a fixed-width panel, then the title widget on its own in its
// picture mode, unchecked and checked.
QWidget *accordion() {
  auto *column = new QVBoxLayout;
  column->setSpacing(2);
  auto *panel = new QWidget;
  panel->setFixedWidth(248);
  // Text-mode titles draw white text and a black arrow: the side panel gives
  // them a mid-tone band.
  panel->setStyleSheet(QStringLiteral("QLabel#title{background-color:#7d9cc0;}"));
  auto *panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(2);
  const char *const kTitles[] = {"User.MonitorPlan", "User.PTZCtrl", "User.AlarmLink"};
  for (int i = 0; i < 3; ++i) {
    // This local hides the gallery function section() inside the loop; the call in the return
    // statement is outside it and reaches the function.
    auto *section = new CElasticWnd;
    section->setTitleWidget(new CEladticTitle(tr(kTitles[i]), true), true);
    auto *content = new QLabel(tr("User.Playback") + QStringLiteral("\n") + tr("User.BackUp"));
    content->setMargin(8);
    content->setStyleSheet(QStringLiteral("background-color:#ffffff;color:#1f2a38;"));
    section->setContentWidget(content);
    // Sections 0 and 2 are expanded and 1 is closed; section 2 is also set opened. That gives the
    // order named in the caption: open, closed, pinned open.
    section->setExpanded(i != 1);
    if (i == 2) section->setOpened(true);
    panelLayout->addWidget(section);
  }
  column->addWidget(captioned(panel, QStringLiteral("CElasticWnd: open, closed, pinned open")));
  // Here the second constructor argument is false, against true for the text-mode titles above.
  // These titles sit outside panel, so its band colour does not reach them.
  for (bool on : {false, true}) {
    auto *title = new CEladticTitle(tr("User.DecodeCtrl"), false);
    title->setFixedWidth(248);
    title->setChecked(on);
    column->addWidget(captioned(title, on ? QStringLiteral("CEladticTitle picture, checked")
                                          : QStringLiteral("CEladticTitle picture")));
  }
  return section(QStringLiteral("Accordion"), column);
}

QWidget *toolBox() {
  auto *column = new QVBoxLayout;
  auto *box = new CMyToolBox;
  box->setFixedWidth(240);
  const char *const kItems[] = {"User.DeviceManage", "User.MonitorPlan", "User.AlarmLink",
                                "User.E-map"};
  // Each item gets a label of its own because a widget can have just one parent. The index goes in
  // as the third argument, so the four items carry 0 to 3.
  for (int i = 0; i < 4; ++i) {
    auto *page =
        new QLabel(tr("User.Normal user") + QStringLiteral("\n") + tr("User.System manager"));
    page->setMargin(10);
    page->setStyleSheet(QStringLiteral("background-color:#ffffff;color:#1f2a38;"));
    box->addItem(tr(kItems[i]), page, i);
  }
  // Selected after the loop, when the item exists; 1 is the second entry, "User.MonitorPlan".
  box->setCurrentItem(1);
  column->addWidget(captioned(box, QStringLiteral("CMyToolBox, second item current")));
  return section(QStringLiteral("Tool box"), column);
}

}  // namespace gallery
