/*
 * Builds the side column of three stacked sections and passes notices, replies and the active
 * window on to the widgets inside them. The constructor creates the sections and their contents,
 * pairs them in a local table and applies titles, widths and event filters from it in one loop.
 * Notices are routed by message code, replies go to the PTZ pad, and the active window goes to
 * both the pad and the tools. Requests in the other direction leave as signals.
 */
#include "crtmonitoroption.h"

#include <QVBoxLayout>
#include <QWheelEvent>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdevicetreewidget.h"
#include "celadtictitle.h"
#include "celasticwnd.h"
#include "cinitlanguage.h"
#include "ctoolswidget.h"
#include "modulemessage.h"
#include "panellayouttrace.h"
#include "ptzcontralwidget.h"

namespace {
constexpr int kRightPtz = 2;
const QString kOemStyle = QStringLiteral("OEMStyle.conf");
}  // namespace

CRTMonitorOption::CRTMonitorOption(QWidget *parent) : QScrollArea(parent) {
  auto *form = new QWidget;
  form->setObjectName(QStringLiteral("CRTMonitorOption"));
  auto *layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Keeps the form between the layout's minimum and maximum size, while setWidgetResizable lets it
  // follow the viewport within those limits.
  layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
  setWidget(form);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);

  CAppContext *ctx = CAppContext::instance();
  // The side width less both margins: 240 with margins of 2 and 2 would give 236. If the result is
  // not positive, neither the panel nor its sections get a fixed width.
  const int width = ctx->m_mainSideWidth - ctx->m_mainSideContentMargins.left -
                    ctx->m_mainSideContentMargins.right;
  if (width > 0) setFixedWidth(width);
  // The selector names the form's object name set above, so the border and background apply to the
  // form and do not spread to the widgets in it.
  setStyleSheet(QStringLiteral("QWidget#CRTMonitorOption{%1 %2}")
                    .arg(ctx->sideBorderStyle(0),
                         ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), kOemStyle)));

  m_deviceSection = new CElasticWnd(form);
  m_ptzSection = new CElasticWnd(form);
  m_toolsSection = new CElasticWnd(form);
  m_ptz = new PTZContralWidget(form);
  m_tools = new CToolsWidget(form);
  m_deviceTree = new CDeviceTreeWidget(form);

  auto title = [](const char *key) {
    // The skin's section band, white title text on it.
    return new CEladticTitle(CInitLanguage::GetInstance()->GetString(QLatin1String(key)), false);
  };
  struct Section {
    CElasticWnd *wnd;
    const char *key;
    QWidget *content;
  } sections[] = {{m_deviceSection, "Right.Device List", m_deviceTree},
                  {m_ptzSection, "Right.PTZ Control", m_ptz},
                  {m_toolsSection, "Right.Tools", m_tools}};
  for (const Section &s : sections) {
    // mid(6) drops the "Right." prefix and the spaces go too, so "Right.Device List" becomes
    // section_DeviceList. A new key needs a prefix of the same length.
    s.wnd->setObjectName(QStringLiteral("section_%1")
                             .arg(QString::fromLatin1(s.key).mid(6).remove(QLatin1Char(' '))));
    if (width > 0) s.wnd->setFixedWidth(width);
    s.wnd->setTitleWidget(title(s.key), true);
    s.wnd->setContentWidget(s.content);
  }
  m_deviceSection->setExpanded(true);
  m_deviceSection->setOpened(true);
  m_ptzSection->setExpanded(true);
  m_toolsSection->setExpanded(false);

  layout->setAlignment(Qt::AlignTop);
  // The tree takes the height the other two leave.
  layout->addWidget(m_deviceSection, 1);
  layout->addWidget(m_ptzSection);
  layout->addWidget(m_toolsSection);
  for (const Section &s : sections) {
    s.wnd->setVisible(true);
    s.wnd->installEventFilter(this);
  }

  connect(m_tools, &CToolsWidget::sig_ShowAlarmpanegrid, this,
          &CRTMonitorOption::slot_ShowAlarmPanegrid);
  // Has to follow the loop above, which makes every section visible. Without the right only the
  // section is hidden; the pad still exists and still receives replies and the active window.
  m_ptzSection->setVisible(CDataManager::instance()->hasRight(kRightPtz));
}

int CRTMonitorOption::OnDeviceEvent(ModuleMessage *body) {
  if (!body) return 0;
  switch (body->code) {
    case UI_INFO_NOTICE:
      break;
    case UI_COLOR:
      m_tools->OnDeviceEvent(body);
      break;
    default:
      m_deviceTree->OnDeviceStateNotice(body);
      break;
  }
  return 0;
}

int CRTMonitorOption::OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply) {
  m_ptz->OnCommandResult(request, reply);
  return 0;
}

// Both get the same window number, so PTZ commands and the tool tabs refer to the same window.
void CRTMonitorOption::SetActiveWindow(int window) {
  if (m_ptz) m_ptz->SetActiveWindow(window);
  if (m_tools) m_tools->SetActiveWindow(window);
}

// The panel keeps no count of its own; it just tells whoever is connected.
void CRTMonitorOption::ChangeWndNum(int count) { emit sig_ChangeWndNum(count); }

void CRTMonitorOption::slot_ShowAlarmPanegrid() { emit sig_ShowAlarmPanegrid(); }

// Receives the events of the three sections and also of the form, because QScrollArea::setWidget
// installs the same filter. The trace covers the whole form whichever of them changed. The base
// call must stay, as QScrollArea uses it to follow size changes of its widget.
bool CRTMonitorOption::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      TracePanelLayout(widget());
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

// Accepting without calling the base class leaves the content where it is and also keeps the event
// from passing to the parent widget.
void CRTMonitorOption::wheelEvent(QWheelEvent *event) { event->accept(); }
