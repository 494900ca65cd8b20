/*
 * Hosts three tool pages under a row of exclusive tabs and shows one of them at a time in the grid
 * cell below the bar. slot_tabChange builds a page when its tab is first chosen, wires its signals
 * and swaps it with the page on show. Page requests leave through this widget's own signals, while
 * window changes, backup changes and device notices come in through its methods and are handed to
 * the pages that exist by then. Device colour values cross from the dispatch thread to the colour
 * page through sig_setColor.
 */
#include "ctoolswidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

#include "cappcontext.h"
#include "ccolorcontrolwidget.h"
#include "cinitlanguage.h"
#include "ctoolsmorewidget.h"
#include "ctourplanlist.h"
#include "livewndview.h"
#include "panellayouttrace.h"

namespace {
constexpr int kOemDark = 2;
constexpr int kColumns = 4;
constexpr int kColourNotice = 15;
constexpr int kColourBrightness = 20;
constexpr int kColourContrast = 24;
constexpr int kColourSaturation = 28;
constexpr int kColourHue = 44;
}  // namespace

// Makes a checkable tab and puts it in m_group, so the group has to exist before the first call.
QToolButton *CToolsWidget::TabButton(const char *key) {
  auto *b = new QToolButton(this);
  b->setCheckable(true);
  // mid(6) drops the "Tools." prefix, so "Tools.More" names the button tab_More; a key with
  // another prefix length would give a wrong name.
  b->setObjectName(QStringLiteral("tab_%1").arg(QLatin1String(key).mid(6)));
  b->setText(CInitLanguage::GetInstance()->GetString(QLatin1String(key)));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_group->addButton(b);
  return b;
}

CToolsWidget::CToolsWidget(QWidget *parent) : QFrame(parent) {
  CAppContext *ctx = CAppContext::instance();
  const QString oemStyle = QStringLiteral("OEMStyle.conf");
  m_layout = new QGridLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  m_btnPlanTask = TabButton("Tools.PlanTask");
  m_btnColor = TabButton("Tools.ColorContral");
  m_btnMore = TabButton("Tools.More");

  auto *bar = new QWidget(this);
  // The skin gives the bar; the chosen tab is marked like the main tabs.
  bar->setObjectName(QStringLiteral("toolsTabBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(
      QStringLiteral("QWidget#toolsTabBar{%1} QToolButton{border:0px;padding:3px;}"
                     "QToolButton:checked{background-color:#ffffff;color:#1862a8;"
                     "border-bottom:2px solid #1862a8;}")
          .arg(ctx->skinValue(QStringLiteral("/RarizIzid/RtMonitor_ToolsBtnGroup"), oemStyle)));
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->setSpacing(0);
  barLayout->addWidget(m_btnColor);
  barLayout->addWidget(m_btnPlanTask);
  barLayout->addWidget(m_btnMore);
  m_layout->addWidget(bar, 0, 0, 1, kColumns);
  m_layout->setAlignment(Qt::AlignTop);

  setFixedSize(241, kHeight);
  setMaximumHeight(kHeight);
  // The width of 241 set above is replaced by the side panel's width less its margins; the height
  // stays at 150.
  setFixedWidth(ctx->m_mainSideWidth - ctx->m_mainSideContentMargins.left -
                ctx->m_mainSideContentMargins.right);
  setObjectName(QStringLiteral("ToolsWidget"));
  if (ctx->oemType() == kOemDark)
    setStyleSheet(QStringLiteral("background:rgb(0,0,0);"));
  else
    setStyleSheet(QStringLiteral("QFrame#ToolsWidget{%1}")
                      .arg(ctx->skinValue(QStringLiteral("RarizIzid/MAIN_BKGround"), oemStyle)));

  m_btnColor->setChecked(true);
  // setChecked does not raise buttonClicked, so the first page is put up by a direct call. As a
  // result the colour page exists once the constructor is done.
  slot_tabChange(m_btnColor);
  connect(m_group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
          &CToolsWidget::slot_tabChange);
}

void CToolsWidget::slot_tabChange(QAbstractButton *button) {
  QWidget *page = nullptr;
  if (button == m_btnPlanTask) {
    // Created without a parent; addWidget below makes it a child of this widget, which then owns
    // it like the other two pages.
    if (!m_planTaskPage) m_planTaskPage = new CPlanTaskContralWidget;
    page = m_planTaskPage;
  } else if (button == m_btnColor) {
    if (!m_colorPage) {
      m_colorPage = new CColorControlWidget(this);
      // Connected once, when the page is built. The emit comes from another thread, so Qt's
      // automatic connection queues it and the sliders are touched on the GUI thread.
      connect(this, &CToolsWidget::sig_setColor, m_colorPage,
              &CColorControlWidget::slot_SetColorPose);
    }
    page = m_colorPage;
  } else if (button == m_btnMore) {
    if (!m_morePage) {
      m_morePage = new CToolsMoreWidget(this);
      connect(m_morePage, &CToolsMoreWidget::sig_showAlarmPanegrid, this,
              &CToolsWidget::slot_showAlarmpanegrid);
      connect(m_morePage, &CToolsMoreWidget::sig_showEmap, this, &CToolsWidget::sig_ShowEmap);
      connect(m_morePage, &CToolsMoreWidget::sig_backupLaunch, this,
              &CToolsWidget::sig_BackupLaunch);
      connect(m_morePage, &CToolsMoreWidget::sig_backupPause, this, &CToolsWidget::sig_BackupPause);
      connect(m_morePage, &CToolsMoreWidget::sig_backupStart, this, &CToolsWidget::sig_BackupStart);
    }
    // The page is brought up to date at each choice of its tab, which also gives a newly built
    // page its first state.
    m_morePage->RefreshState(CAppContext::instance()->m_activeLiveWnd);
    page = m_morePage;
  }
  if (!page) return;
  if (m_curWidget && m_curWidget != page) {
    m_curWidget->hide();
    // removeWidget takes the page out of the grid but does not delete it; it stays a hidden child,
    // ready for the next choice of its tab.
    m_layout->removeWidget(m_curWidget);
  }
  // Choosing the shown tab again skips the hiding above and lays the same page out once more.
  m_layout->addWidget(page, 1, 0, 1, kColumns);
  m_curWidget = page;
  page->show();
  TracePanelLayout(this);
}

void CToolsWidget::slot_showAlarmpanegrid() { emit sig_ShowAlarmpanegrid(); }

void CToolsWidget::slot_BackStatusChange() {
  // With no page yet there is nothing to update, as slot_tabChange reads the state when it builds
  // one.
  if (m_morePage) m_morePage->slot_ChangeBackUpBtn();
}

void CToolsWidget::SetActiveWindow(int window) {
  // Pages are refreshed even while hidden, so the colour page does not come back with the numbers
  // of an earlier window.
  if (m_colorPage) m_colorPage->RefreshColor(window);
  if (m_morePage) m_morePage->RefreshState(window);
}

int CToolsWidget::OnDeviceEvent(ModuleMessage *body) {
  if (!body || body->code != kColourNotice) return 0;
  const int device = body->intAt(kDeviceIdOffset);
  const int channel = body->intAt(16);
  const LiveWndView active = ReadActiveLiveWnd();
  // A notice for a channel that is not in the active window is dropped.
  if (!active.exists || active.device != device || active.channel != channel) return 0;
  // The values travel as four plain ints, so the queued slot does not need the body after this
  // method has returned. Hue is read from 44, apart from the other three at 20, 24 and 28.
  emit sig_setColor(body->intAt(kColourBrightness), body->intAt(kColourContrast),
                    body->intAt(kColourSaturation), body->intAt(kColourHue));
  return 0;
}
