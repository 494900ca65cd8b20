/*
 * Builds a side column with a tool-box entry per permitted kind and swaps that kind's page into
 * the area beside it. The constructor fixes which entries exist, and m_entries then maps tool-box
 * positions to kinds. A choice in the tool box reaches onSwitchPre and switchPage, which fetches
 * the page through createPage and records it in m_curPage. The host table is shared by the whole
 * process and read again on later switches, so hosts must stay installed while the page is in use.
 */
#include "cbusmanagepage.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cmonitorplanwidget.h"
#include "cmonitortasklist.h"
#include "cmylistitem.h"
#include "cmytoolbox.h"
#include "cstoreplanpage.h"
#include "ctoolboxitem.h"
#include "planlog.h"
#include "plantexts.h"

namespace {

// Title key and UserPower bit of each entry kind, in tool-box order.
// The trace word names the entry in "entry WORD X Y W H" lines.
struct EntryInfo {
  const char *titleKey;
  int right;
  const char *traceWord;
};
// Indexed by EntryKind, so the rows must keep the enum's order: kTVWall is 2, and row 2 asks for
// right 5.
constexpr EntryInfo kEntryInfo[CBusManagePage::kEntryKinds] = {{"busm.storagemanage", 3, "storage"},
                                                               {"busm.tourplan", 0, "monitor"},
                                                               {"busm.TVWall", 5, "tvwall"},
                                                               {"busm.EMap", 7, "emap"},
                                                               {"busm.AlarmLink", 6, "alarmlink"}};
constexpr int kTitleType = 0;

CBusEntryHost g_hosts[CBusManagePage::kEntryKinds];

bool HostedByUs(int kind) {
  return kind == CBusManagePage::kStorage || kind == CBusManagePage::kTourPlan;
}

}  // namespace

// Ignores a kind out of range and the two kinds built here, so a host cannot replace the storage
// or monitor plan.
void CBusManagePage::setEntryHost(int kind, const CBusEntryHost &host) {
  if (kind >= 0 && kind < kEntryKinds && !HostedByUs(kind)) g_hosts[kind] = host;
}

void CBusManagePage::clearEntryHosts() {
  for (CBusEntryHost &host : g_hosts) host = CBusEntryHost();
}

CBusManagePage::CBusManagePage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CBusManagePage"));
  resize(804, 448);
  setWindowTitle(QStringLiteral("Form"));
  m_pageLayout = new QHBoxLayout(this);
  m_pageLayout->setSpacing(0);
  m_pageLayout->setContentsMargins(0, 0, 0, 0);
  m_options = new QWidget(this);
  m_options->setObjectName(QStringLiteral("Options"));
  m_options->setMinimumWidth(180);
  m_options->setMaximumWidth(210);
  m_optionLayout = new QVBoxLayout(m_options);
  m_optionLayout->setContentsMargins(0, 0, 1, 0);
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_rightLayout = new QHBoxLayout(m_widget);
  m_rightLayout->setSpacing(0);
  m_rightLayout->setContentsMargins(0, 0, 0, 0);
  m_pageLayout->addWidget(m_options);
  m_pageLayout->addWidget(m_widget);

  m_toolBox = new CMyToolBox(this);
  CDataManager *dm = CDataManager::instance();
  for (int kind = 0; kind < kEntryKinds; ++kind) {
    // A kind left out takes no position, so positions and kinds differ: with storage and TV wall
    // alone, position 0 is kStorage and position 1 is kTVWall.
    if (!dm->hasRight(kEntryInfo[kind].right)) continue;
    const CBusEntryHost &host = g_hosts[kind];
    if (!HostedByUs(kind) && !host.page) continue;  // built elsewhere, not plugged in
    QWidget *panel = nullptr;
    if (kind == kTourPlan)
      panel = m_taskList = new CMonitorTaskList(this);
    else if (host.panel)
      panel = host.panel(this);
    // Reached when the host has no panel function, when that function returns null, and for the
    // storage entry, which has no panel of its own.
    if (!panel) panel = new QWidget(this);
    m_panels[kind] = panel;
    m_toolBox->addItem(PlanText(kEntryInfo[kind].titleKey), panel, kTitleType);
    m_entries.insert(m_entries.size(), kind);
  }
  m_optionLayout->addWidget(m_toolBox, 0, Qt::AlignHCenter);
  // The title pictures repeat sideways past their own width: the column
  // keeps the skin's width, the titles theirs.
  if (m_toolBox->count() > 0) {
    // A minimum width from a style sheet takes effect only when the widget is polished; without
    // this call minimumWidth() could still read 0 and the cap would be skipped.
    m_toolBox->item(0)->ensurePolished();
    if (m_toolBox->item(0)->minimumWidth() > 0)
      m_toolBox->setMaximumWidth(m_toolBox->item(0)->minimumWidth());
  }
  m_pageLayout->setAlignment(Qt::AlignLeft);

  CAppContext *ctx = CAppContext::instance();
  if (ctx->m_leftRight != 0) {
    m_pageLayout->removeWidget(m_options);
    m_pageLayout->removeWidget(m_widget);
    m_pageLayout->addWidget(m_widget);
    m_pageLayout->addWidget(m_options);
  }
  // Replaces both the minimum of 180 and the maximum of 210 set above; a width of 0 or less keeps
  // that range.
  if (ctx->m_playbackSideWidth > 0) m_options->setFixedWidth(ctx->m_playbackSideWidth);
  const SIDE_MARGINS &m = ctx->m_playbackSideContentMargins;
  m_optionLayout->setContentsMargins(m.left, m.top, m.right, m.bottom);

  // Connected once the items are in, so that nothing emitted while the tool box is filled can
  // create a page early.
  connect(m_toolBox, qOverload<int>(&CMyToolBox::currentItemChanged), this,
          &CBusManagePage::switchPage);
  connect(m_toolBox, qOverload<QWidget *>(&CMyToolBox::currentItemChanging), this,
          &CBusManagePage::onSwitchPre);
  m_options->setAttribute(Qt::WA_StyledBackground);
  m_options->setStyleSheet(QStringLiteral("QWidget#Options{border-right:1px solid gray;%1}")
                               .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                                   QStringLiteral("OEMStyle.conf"))));
}

// Returns the kind's page, built on the first call and left hidden; showing it is the caller's
// part. A null result is not cached, so the next call tries again.
QWidget *CBusManagePage::createPage(int kind) {
  if (m_pages[kind]) return m_pages[kind];
  QWidget *page = nullptr;
  if (kind == kStorage) {
    page = m_storePlanPage = new CStorePlanPage(this);
    connect(m_storePlanPage, &CStorePlanPage::sig_SendBackUpProgressInfo, this,
            &CBusManagePage::sig_SendBackUpProgressInfo);
    connect(this, &CBusManagePage::sig_UpdateDevice, m_storePlanPage,
            &CStorePlanPage::slot_UpdateDevice);
  } else if (kind == kTourPlan) {
    page = m_planWidget = new CMonitorPlanWidget(this);
    if (m_taskList) {
      connect(m_taskList, &CListManageBase::itemCreated, m_planWidget,
              &CMonitorPlanWidget::newTaskCreated);
      connect(m_taskList, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), m_planWidget,
              &CMonitorPlanWidget::changeCurrentTask);
      connect(m_planWidget, &CMonitorPlanWidget::taskNameChanged, m_taskList,
              &CMonitorTaskList::setCurrentItemText);
      connect(m_planWidget, &CMonitorPlanWidget::saveAll, m_taskList,
              &CMonitorTaskList::onSaveTasks);
    }
  } else if (g_hosts[kind].page) {
    page = g_hosts[kind].page(this);
  }
  if (!page) return nullptr;
  page->hide();
  // Stored before wire runs, so a host that calls entryPage() from its wire function already gets
  // this page.
  m_pages[kind] = page;
  if (!HostedByUs(kind) && g_hosts[kind].wire) g_hosts[kind].wire(this, m_panels[kind], page);
  return page;
}

QWidget *CBusManagePage::tvWallPage() { return createPage(kTVWall); }

// Empties the area without deleting the page: m_pages still holds it for the next visit.
void CBusManagePage::takeCurrentPage() {
  if (!m_curPage) return;
  m_curPage->hide();
  m_rightLayout->removeWidget(m_curPage);
  m_curPage = nullptr;
}

// A position without an entry, such as -1, changes nothing. The alarm linkage differs from the
// other kinds: its page goes into the layout hidden, and choosing it a second time closes it.
void CBusManagePage::switchPage(int position) {
  const int kind = entryKind(position);
  if (kind < 0) return;
  if (kind != kAlarmLink) {
    takeCurrentPage();
    QWidget *page = createPage(kind);
    if (!page) return;
    // Comes after createPage, which connects the list to the plan widget, so that the selection
    // made here can reach changeCurrentTask.
    if (kind == kTourPlan && m_taskList) m_taskList->setCurrentIndex(0);
    page->show();
    m_rightLayout->addWidget(page);
    m_curPage = page;
    qCInfo(lcPlans).noquote() << "business entry shown:" << page->objectName();
    traceEntries();
    return;
  }
  // The alarm linkage uses the TV-wall page's decoder settings.
  tvWallPage();
  if (m_curPage) {
    QWidget *was = m_curPage;
    m_curPage->hide();
    m_rightLayout->removeWidget(m_curPage);
    if (was == m_pages[kAlarmLink]) {
      // The alarm linkage was chosen while its own page was current, so the entry is closed. If
      // the tool box reports this as switchPage(-1), that call finds no kind and does nothing.
      m_toolBox->setCurrentItem(-1);
      m_curPage = nullptr;
      return;
    }
  }
  QWidget *page = createPage(kAlarmLink);
  if (!page) {
    // The former page has already left the layout, so it must not stay recorded as current.
    m_curPage = nullptr;
    return;
  }
  emit sig_RefreshAlarmSourceList();
  // Shown by the source list once the operator chooses a source.
  m_rightLayout->addWidget(page);
  m_curPage = page;
  traceEntries();
}

// Several requests before the event loop runs give one trace, as m_tracePending holds back the
// rest.
void CBusManagePage::traceEntries() {
  if (!lcPlans().isDebugEnabled() || m_tracePending) return;
  m_tracePending = true;
  // Once the titles have moved to their places.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the visibility test, or a trace skipped on a hidden page would block all
    // later ones.
    m_tracePending = false;
    if (!isVisible()) return;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
      QWidget *title = m_toolBox->item(it.key());
      if (!title || !title->isVisible()) continue;
      const QPoint at = title->mapToGlobal(QPoint(0, 0));
      qCDebug(lcPlans).noquote() << QStringLiteral("entry %1 %2 %3 %4 %5")
                                        .arg(QLatin1String(kEntryInfo[it.value()].traceWord))
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(title->width())
                                        .arg(title->height());
    }
  });
}

void CBusManagePage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  traceEntries();
}

// Finds the kind by its panel and tells the host, provided the page was created; an entry never
// opened has nothing to leave.
void CBusManagePage::onSwitchPre(QWidget *panel) {
  if (!panel) return;
  for (int kind = 0; kind < kEntryKinds; ++kind) {
    if (panel != m_panels[kind] || HostedByUs(kind)) continue;
    if (m_pages[kind] && g_hosts[kind].leaving) g_hosts[kind].leaving(m_pages[kind]);
  }
}

void CBusManagePage::slot_showBusImage() {
  show();
  m_toolBox->setCurrentItem(0);
  m_toolBox->show();
}
