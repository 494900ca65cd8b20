/*
 * Builds the main window's widgets from top to bottom and keeps a pointer to each, through which
 * the window later shows, hides, moves and filters them. setupUi has to run before a member is
 * used, and it finishes by calling retranslateUi for the texts. The widgets belong to their Qt
 * parents, so deleting the form object leaves them standing.
 */
#include "cmainwidgetform.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "calarmnoticebar.h"

namespace {

// The vertical Expanding policy lets a button fill the height of the tab row. NoFocus keeps a
// click from taking the keyboard focus away from the page.
QToolButton *TabButton(QWidget *parent, const char *name, bool checkable) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setMinimumWidth(80);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCheckable(checkable);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  return button;
}

// Auto-raise draws the button's frame only while the pointer is over it.
QToolButton *SysButton(QWidget *parent, const char *name) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// Meant for one call per window: a second one would build another tree and overwrite the pointers
// to the first.
void CMainWidgetForm::setupUi(QFrame *window) {
  window->setObjectName(QStringLiteral("CMainWidget"));
  window->resize(1056, 700);
  window->setMinimumHeight(700);
  // With tracking on, pointer moves arrive without a pressed button. SetFullScreen sets this
  // again, on or off with the mode.
  window->setMouseTracking(true);

  // The outer layout only wraps the inner one, which takes the three rows: title strip, middle and
  // status strip.
  verticalLayout_2 = new QVBoxLayout(window);
  verticalLayout_2->setSpacing(0);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  verticalLayout = new QVBoxLayout;
  verticalLayout->setSpacing(0);
  verticalLayout_2->addLayout(verticalLayout);

  topWiget = new QWidget(window);
  topWiget->setObjectName(QStringLiteral("topWiget"));
  // The two rows inside have to fit: 40 for the logo row and at least 22 for the tabs make 62 of
  // the 64 pixels.
  topWiget->setMaximumHeight(64);
  topWiget->setAttribute(Qt::WA_StyledBackground);
  gridLayout = new QGridLayout(topWiget);
  gridLayout->setSpacing(0);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout_7 = new QHBoxLayout;
  horizontalLayout_7->setSpacing(0);
  horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
  TextLogoWidget = new QWidget(topWiget);
  TextLogoWidget->setObjectName(QStringLiteral("TextLogoWidget"));
  // The logo has a fixed width, so m_topWidget beside it takes up every change of the window's
  // width.
  TextLogoWidget->setFixedSize(400, 40);
  TextLogoWidget->setAttribute(Qt::WA_StyledBackground);
  m_topWidget = new QWidget(topWiget);
  m_topWidget->setObjectName(QStringLiteral("m_topWidget"));
  m_topWidget->setFixedHeight(40);
  m_topWidget->setAttribute(Qt::WA_StyledBackground);
  horizontalLayout_7->addWidget(TextLogoWidget);
  horizontalLayout_7->addWidget(m_topWidget);
  gridLayout->addLayout(horizontalLayout_7, 0, 0);

  // The system buttons float in the strip; the window keeps them at its
  // right edge when the strip is resized.
  sysButton = new QWidget(m_topWidget);
  sysButton->setObjectName(QStringLiteral("sysButton"));
  // No layout holds this widget, so the position is only a start value. On a resize the window's
  // event filter moves it: in a strip 900 wide, with its width of 91, it goes to x = 900 - 91 - 1
  // = 808.
  sysButton->setGeometry(501, 1, 91, 20);
  m_sysbtnLayout = new QHBoxLayout(sysButton);
  m_sysbtnLayout->setSpacing(0);
  m_sysbtnLayout->setContentsMargins(0, 0, 0, 0);
  m_KeyMenu = SysButton(sysButton, "m_KeyMenu");
  m_KeyMenu->setFixedSize(20, 15);
  Minibtn = SysButton(sysButton, "Minibtn");
  maxBtn = SysButton(sysButton, "maxBtn");
  // The checked state stands for maximised: the window reads it to decide whether the title strip
  // may be dragged.
  maxBtn->setCheckable(true);
  closeBtn = SysButton(sysButton, "closeBtn");
  m_sysbtnLayout->addWidget(m_KeyMenu);
  m_sysbtnLayout->addWidget(Minibtn);
  m_sysbtnLayout->addWidget(maxBtn);
  m_sysbtnLayout->addWidget(closeBtn);

  tabWidget = new QWidget(topWiget);
  tabWidget->setObjectName(QStringLiteral("tabWidget"));
  tabWidget->setMinimumHeight(22);
  tabWidget->setAttribute(Qt::WA_StyledBackground);
  horizontalLayout_3 = new QHBoxLayout(tabWidget);
  horizontalLayout_3->setSpacing(0);
  horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
  tabpage_Monitor = TabButton(tabWidget, "tabpage_Monitor", true);
  // Matches the start page. No button group is set up here, so checking one tab does not uncheck
  // the others by itself.
  tabpage_Monitor->setChecked(true);
  // Playback opens its own window: its tab never stays checked.
  tabpage_PlayBack = TabButton(tabWidget, "tabpage_PlayBack", false);
  tabpage_PersonnelManage = TabButton(tabWidget, "tabpage_PersonnelManage", true);
  tabpage_DevManage = TabButton(tabWidget, "tabpage_DevManage", true);
  tabpage_BusinessManage = TabButton(tabWidget, "tabpage_BusinessManage", true);
  tabpage_SystemManage = TabButton(tabWidget, "tabpage_SystemManage", true);
  for (QToolButton *tab : {tabpage_Monitor, tabpage_PlayBack, tabpage_PersonnelManage,
                           tabpage_DevManage, tabpage_BusinessManage, tabpage_SystemManage})
    horizontalLayout_3->addWidget(tab);
  // Takes the spare width, which pushes the full-screen button to the right end of the row.
  horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
  horizontalLayout_3->addItem(horizontalSpacer);
  m_btnFullScreen = TabButton(tabWidget, "m_btnFullScreen", true);
  horizontalLayout_3->addWidget(m_btnFullScreen);
  gridLayout->addWidget(tabWidget, 1, 0);
  verticalLayout->addWidget(topWiget);

  horizontalLayout = new QHBoxLayout;
  horizontalLayout->setSpacing(1);
  // -1 leaves a side at Qt's default, which is zero for a layout nested in another; only the top
  // is set outright.
  horizontalLayout->setContentsMargins(-1, 0, -1, -1);
  OptionWidget = new QWidget(window);
  OptionWidget->setObjectName(QStringLiteral("OptionWidget"));
  OptionWidget->setFixedWidth(220);
  OptionWidget->setAttribute(Qt::WA_StyledBackground);
  vLayout_option = new QVBoxLayout(OptionWidget);
  vLayout_option->setSpacing(0);
  vLayout_option->setContentsMargins(0, 0, 0, 0);
  CenterWidget = new QWidget(window);
  CenterWidget->setObjectName(QStringLiteral("CenterWidget"));
  CenterWidget->setAttribute(Qt::WA_StyledBackground);
  // Starts empty; the window adds the current page and removes the one before it.
  CenterLayout = new QVBoxLayout(CenterWidget);
  CenterLayout->setSpacing(0);
  CenterLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->addWidget(OptionWidget);
  // The stretch gives the centre all width the side panel leaves: 1056 - 220 - 1 for the spacing =
  // 835 at the start size, and the full width while the panel is hidden.
  horizontalLayout->addWidget(CenterWidget, 1);
  verticalLayout->addLayout(horizontalLayout, 1);

  statusBar = new QWidget(window);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  statusBar->setFixedHeight(25);
  statusBar->setAttribute(Qt::WA_StyledBackground);
  m_alarmNoticeBar = new CAlarmNoticeBar(statusBar);
  m_alarmNoticeBar->setObjectName(QStringLiteral("m_alarmNoticeBar"));
  // Placed by hand, not by a layout: it keeps its 631 pixels when the window grows, and its height
  // equals the strip's.
  m_alarmNoticeBar->setGeometry(10, 0, 631, 25);
  verticalLayout->addWidget(statusBar);

  retranslateUi(window);
}

// Uses the button pointers unchecked, so setupUi must have created them. Calling it later would
// also overwrite the full-screen button's text, which SetFullScreen changes with the mode.
void CMainWidgetForm::retranslateUi(QFrame *window) {
  window->setWindowTitle(QStringLiteral("CMainWidget"));
  tabpage_Monitor->setText(QStringLiteral("Monitor"));
  tabpage_PlayBack->setText(QStringLiteral("PlayBack"));
  tabpage_PersonnelManage->setText(QStringLiteral("UserManage"));
  tabpage_DevManage->setText(QStringLiteral("DevManage"));
  tabpage_BusinessManage->setText(QStringLiteral("Business"));
  tabpage_SystemManage->setText(QStringLiteral("SystemManage"));
  m_btnFullScreen->setText(QStringLiteral("FullScreen"));
}
