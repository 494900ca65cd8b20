// Window handling: full screen, minimise and maximise, the system menu,
// the title strip's events.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"
#include "loadgauge.h"
#include "mainlog.h"
#include "tipsdlg.h"
#include "windowplacement.h"

namespace {

// Data values of the system menu's actions.
constexpr int kMenuLogout = 410;
constexpr int kMenuChangePassword = 411;
constexpr int kMenuLockScreen = 412;

constexpr int kEdgePixels = 3;          // pointer this close to an edge in full screen
constexpr int kVersionLogoWidth = 200;  // the logo's left part opens the versions

}  // namespace

void CMainWidget::on_m_btnFullScreen_clicked(bool on) { SetFullScreen(on); }

void CMainWidget::SetFullScreen(bool on) {
  setMouseTracking(on);
  m_ui->topWiget->setVisible(!on);
  m_ui->maxBtn->setEnabled(!on);
  m_ui->m_btnFullScreen->setChecked(on);
  if (on) {
    m_ui->topWiget->installEventFilter(this);
    m_ui->OptionWidget->installEventFilter(this);
    qApp->installEventFilter(this);
    m_fullScreenRestore = geometry();
    showFullScreen();
    // The frameless window covers the screen also where no window manager
    // acts on the full-screen state.
    setGeometry(screen()->geometry());
    m_bFullScreen = true;
    m_ui->m_btnFullScreen->setText(Translate(QStringLiteral("Tab.ExitFullScreen")));
    m_ui->OptionWidget->hide();
    qCInfo(lcMainWindow) << "full screen on";
  } else {
    m_ui->topWiget->removeEventFilter(this);
    m_ui->OptionWidget->removeEventFilter(this);
    qApp->removeEventFilter(this);
    showNormal();
    if (m_fullScreenRestore.isValid()) setGeometry(InsideScreen(m_fullScreenRestore));
    m_bFullScreen = false;
    m_ui->m_btnFullScreen->setText(Translate(QStringLiteral("Tab.FullScreen")));
    if (m_curCenterWidget && m_curCenterWidget == static_cast<QWidget *>(m_displayWidget))
      m_ui->OptionWidget->show();
    qCInfo(lcMainWindow) << "full screen off";
  }
}

void CMainWidget::on_Minibtn_clicked() { showMinimized(); }

void CMainWidget::on_maxBtn_clicked(bool on) {
  if (on) {
    m_normalRect = geometry();
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  } else if (m_normalRect.isValid()) {
    setGeometry(InsideScreen(m_normalRect));
  }
}

// A restored geometry stays reachable although the screen may have changed
// while the window filled it.
QRect CMainWidget::InsideScreen(const QRect &geometry) const {
  return KeepInArea(geometry, minimumSize().expandedTo(minimumSizeHint()),
                    screen()->availableGeometry());
}

// A maximise asked by the window manager (a double click on the task bar
// entry) acts like the maximise button: the frameless window fills the
// available area, not the whole screen.
void CMainWidget::changeEvent(QEvent *event) {
  if (event->type() == QEvent::WindowStateChange && m_ui && (windowState() & Qt::WindowMaximized) &&
      !m_bFullScreen) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
    m_ui->maxBtn->setChecked(!m_ui->maxBtn->isChecked());
    on_maxBtn_clicked(m_ui->maxBtn->isChecked());
  }
  QFrame::changeEvent(event);
}

void CMainWidget::ShowEdgeWidgets(const QPoint &pos) {
  if (!m_bFullScreen) return;
  if (pos.y() < kEdgePixels && !m_ui->topWiget->isVisible()) {
    m_ui->topWiget->show();
    qCInfo(lcMainWindow) << "title strip shown";
  }
  const bool sideOnRight = m_context->m_leftRight != 0;
  const bool atSide = sideOnRight ? pos.x() > width() - kEdgePixels : pos.x() < kEdgePixels;
  if (atSide) m_ui->OptionWidget->show();
}

void CMainWidget::mouseMoveEvent(QMouseEvent *event) {
  ShowEdgeWidgets(event->pos());
  QFrame::mouseMoveEvent(event);
}

bool CMainWidget::eventFilter(QObject *watched, QEvent *event) {
  if (!m_ui) return QFrame::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // In full screen the pages cover the window's edges; their pointer moves
  // reach the window through the application's filter.
  if (type == QEvent::MouseMove && m_bFullScreen && watched != this && watched->isWidgetType() &&
      static_cast<QWidget *>(watched)->window() == this)
    ShowEdgeWidgets(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos()));
  if (type == QEvent::Leave && (watched == m_ui->topWiget || watched == m_ui->OptionWidget)) {
    static_cast<QWidget *>(watched)->hide();
  } else if (type == QEvent::Resize && watched == m_ui->m_topWidget) {
    m_ui->sysButton->move(m_ui->m_topWidget->width() - m_ui->sysButton->width() - 1, 0);
  } else if ((type == QEvent::Resize || type == QEvent::Move) && watched == m_ui->statusBar) {
    if (m_loadGauge)
      m_loadGauge->move(width() - m_loadGauge->width(), height() - m_loadGauge->height());
  } else if (type == QEvent::MouseButtonPress && watched == m_ui->TextLogoWidget &&
             static_cast<QMouseEvent *>(event)->pos().x() < kVersionLogoWidth &&
             m_context->oemType() == 0) {
    ShowVersion();
    return true;
  }
  // The title strip moves the frameless window while it is dragged.
  if ((watched == m_ui->m_topWidget || watched == m_ui->TextLogoWidget) && !m_bFullScreen &&
      !m_ui->maxBtn->isChecked()) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
      m_dragging = true;
    } else if (type == QEvent::MouseMove && m_dragging && (mouse->buttons() & Qt::LeftButton)) {
      move(mouse->globalPos() - m_dragOffset);
    } else if (type == QEvent::MouseButtonRelease) {
      m_dragging = false;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void CMainWidget::slot_KeyBtnClick() {
  auto *menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("SystemMenu"));
  QAction *logout = menu->addAction(Translate(QStringLiteral("System.LoginOut")));
  logout->setData(kMenuLogout);
  if (CDataManager::instance()->isAdmin()) {
    QAction *password = menu->addAction(Translate(QStringLiteral("System.ChangePassWord")));
    password->setData(kMenuChangePassword);
  }
  QAction *lock = menu->addAction(Translate(QStringLiteral("System.LockScreen")));
  lock->setData(kMenuLockScreen);
  connect(menu, &QMenu::triggered, this, &CMainWidget::slot_ButtonClick);
  menu->popup(QCursor::pos());
}

void CMainWidget::slot_ButtonClick(QAction *action) {
  if (!action) return;
  switch (action->data().toInt()) {
    case kMenuLogout: {
      // Cleared before the question, and it stays cleared on Cancel.
      CDataManager *dm = CDataManager::instance();
      // Replaced whole: other threads copy the record under its lock.
      SYSTEM_CONFIG config = dm->settingsSnapshot();
      config.AutoLogin = false;
      dm->replaceSettings(config);
      // A file that cannot take it is told by the save; the log-out goes on.
      if (!dm->saveSettings()) qCWarning(lcMainWindow) << "the automatic login stays on disk";
      TipsDlg tips(this);
      if (tips.ShowTips(Translate(QStringLiteral("Tip.Are you sure to Logout?")),
                        Translate(QStringLiteral("System.Prompt")), false, 0) == 1)
        on_closeBtn_clicked(true, false);
      break;
    }
    case kMenuChangePassword:
      if (CDataManager::instance()->isAdmin() && m_passwordDialog) m_passwordDialog();
      break;
    case kMenuLockScreen:
      if (m_lockDialog) m_lockDialog();
      break;
    default:
      break;
  }
}
