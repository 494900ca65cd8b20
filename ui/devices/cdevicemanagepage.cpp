/*
 * Builds the page in the constructor and afterwards passes events between its two halves. Choosing
 * a tool-box entry goes through switchPage to CDeviceAddPage::ShowPage, and a group chosen in the
 * tree reaches the device page directly through a connection. Search progress travels as a signal,
 * while network replies and relays are plain calls.
 */
#include "cdevicemanagepage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdeviceaddpage.h"
#include "cgroupmanagerwidget.h"
#include "cmytoolbox.h"
#include "devicepagerules.h"

CDeviceManagePage::CDeviceManagePage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CDeviceManagePage"));
  resize(766, 563);
  horizontalLayout = new QHBoxLayout(this);
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  option = new QWidget(this);
  option->setObjectName(QStringLiteral("option"));
  option->setMinimumSize(210, 0);
  // Equal minimum and maximum widths pin the column to 210 pixels; 16777215 is Qt's
  // QWIDGETSIZE_MAX, so the height stays free.
  option->setMaximumSize(210, 16777215);
  // A plain widget paints its style-sheet background only when asked to.
  option->setAttribute(Qt::WA_StyledBackground);
  optionLayout = new QVBoxLayout(option);
  optionLayout->setSpacing(0);
  optionLayout->setContentsMargins(0, 0, 1, 0);
  widget_2 = new QWidget(this);
  widget_2->setObjectName(QStringLiteral("widget_2"));
  pageLayout = new QVBoxLayout(widget_2);
  pageLayout->setSpacing(0);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->addWidget(option);
  horizontalLayout->addWidget(widget_2);

  CAppContext *context = CAppContext::instance();
  option->setStyleSheet(QStringLiteral("QWidget#option{%1}")
                            .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                                    QStringLiteral("OEMStyle.conf"))));
  m_toolBox = new CMyToolBox(this);
  m_groupWidget = new CGroupManagerWidget(this);
  m_toolBox->addItem(DevText("Dev.Device Group"), m_groupWidget, 0);
  optionLayout->addWidget(m_toolBox);
  // Needs both layouts, the tool box and the group tree to exist, since it uses them unchecked.
  OEMInterFaceTweaks();
  connect(m_toolBox, QOverload<int>::of(&CMyToolBox::currentItemChanged), this,
          &CDeviceManagePage::switchPage);
  m_addPage = new CDeviceAddPage(this);
  pageLayout->addWidget(m_addPage);
  // Comes after m_addPage is created because switchPage, connected above, uses that pointer
  // without a check.
  m_toolBox->setCurrentItem(0);
  connect(this, &CDeviceManagePage::sig_searchResult, m_addPage,
          &CDeviceAddPage::slot_searchResult);
  connect(m_groupWidget, &CGroupManagerWidget::sig_selOrg, m_addPage, &CDeviceAddPage::slot_selOrg);
}

CDeviceManagePage::~CDeviceManagePage() = default;

void CDeviceManagePage::setRelays(const CDeviceRelays &relays) { m_addPage->setRelays(relays); }

// Emitting from the dispatch thread makes Qt queue the call, so slot_searchResult runs in the
// thread that owns the add page; OnChangeNetReply below is a direct call and runs in the caller's
// thread.
void CDeviceManagePage::OnSearchProgress(int a, int b, int c) { emit sig_searchResult(a, b, c); }

void CDeviceManagePage::OnChangeNetReply(const ModuleMessage *request, const ModuleMessage *reply) {
  if (m_addPage) m_addPage->OnChangeNetReply(request, reply);
}

void CDeviceManagePage::switchPage(int index) { m_addPage->ShowPage(index); }

void CDeviceManagePage::OEMInterFaceTweaks() {
  CAppContext *context = CAppContext::instance();
  const int width = context->m_playbackSideWidth;
  const SIDE_MARGINS &m = context->m_playbackSideContentMargins;
  // A skin without the metric keeps the form's width.
  if (width > 0) {
    option->setFixedWidth(width);
    // The children give up the side margins: width 240 with margins 5 and 5 leaves 230.
    m_groupWidget->setFixedWidth(width - m.left - m.right);
    m_toolBox->setFixedWidth(width - m.left - m.right);
  }
  optionLayout->setContentsMargins(m.left, m.top, m.right, m.bottom);
  if (context->m_leftRight != 0) {
    // removeWidget only takes the widgets out of the layout; they keep their parent and can be
    // added again in reverse order.
    horizontalLayout->removeWidget(option);
    horizontalLayout->removeWidget(widget_2);
    horizontalLayout->addWidget(widget_2);
    horizontalLayout->addWidget(option);
  }
  horizontalLayout->setSpacing(context->m_mainSpacing);
}
