/*
 * Lists the monitor scheme's tasks as rows with an on/off toggle and runs the chosen one through
 * the project runner. A toggle click sends the row's position to slot_changeTourPlan, which stops
 * what other rows show as running, finds the task at that position and starts it. The running
 * task's name is kept in the shared run state, so LoadTasks can mark the right row again after the
 * list is rebuilt. Rows are rebuilt whenever the page is shown, and positions hold as long as the
 * scheme keeps its task order.
 */
#include "ctourplanlist.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cprocessmonitorproject.h"
#include "xmlmonitorscheme.h"

namespace {

// Holds the task's place in the scheme, counted from 0; it is how a row and its task find each
// other.
constexpr int kPositionRole = Qt::UserRole;
constexpr int kRightMonitorPlan = 0;
constexpr int kOemDark = 2;
constexpr int kToggleWidth = 31;
constexpr int kToggleHeight = 17;
constexpr int kToggleRightGap = 5;

const char kItemStyle[] =
    "QToolButton#CTourPlanListItem{border:0px;background:qlineargradient(spread:pad, x1:0, y1:0, "
    "x2:0, y2:1,stop:0 rgba(250, 250, 250, 255), stop:1 rgba(197, 197, 197, "
    "255));}QToolButton#CTourPlanListItem:hover{background:qlineargradient(spread:pad, x1:0, "
    "y1:0, x2:0, y2:1,stop:0 rgba(67, 168, 208, 255), stop:1 rgba(52, 105, 178, "
    "255));}QToolButton#CTourPlanListItem:checked{background:qlineargradient(spread:pad, x1:0, "
    "y1:0, x2:0, y2:1,stop:0 rgba(50, 150, 190, 255), stop:1 rgba(40, 90, 150, 255));}";

// Writes the flag and the name together so they cannot disagree; an empty name means that no tour
// runs.
void SetRunning(const QString &name) {
  APP_RUN_STATE &state = CAppContext::instance()->m_runState;
  state.tourRunning = name.isEmpty() ? 0 : 1;
  state.tourName = name;
}

}  // namespace

// ---- CTourPlanListItem

CTourPlanListItem::CTourPlanListItem(QWidget *parent) : CMyListItem(parent) {
  setObjectName(QStringLiteral("CTourPlanListItem"));
  // The row itself never becomes checked; the on/off state lives in the toggle button placed on
  // it.
  setCheckable(false);
  resize(257, 21);
  setFixedHeight(19);
  setStyleSheet(QLatin1String(kItemStyle));
  m_BtnExecute = new QToolButton(this);
  m_BtnExecute->setObjectName(QStringLiteral("m_BtnExecute"));
  m_BtnExecute->setFixedSize(kToggleWidth, kToggleHeight);
  m_BtnExecute->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  m_BtnExecute->setCheckable(true);
  m_BtnExecute->setStyleSheet(
      QStringLiteral("QToolButton{border:0px;background-image:url(../Resources/icons/off.png);}"
                     "QToolButton:checked{background-image:url(../Resources/icons/on.png);}")
          .replace(QStringLiteral("../Resources"), CAppContext::instance()->resourcesDir()));
  // clicked is raised by the user and not by setChecked, so setExecuting can change the toggle
  // without starting or stopping a tour.
  connect(m_BtnExecute, &QToolButton::clicked, this, &CTourPlanListItem::slot_executeTourChanged);
}

bool CTourPlanListItem::isExecuting() const { return m_BtnExecute->isChecked(); }

void CTourPlanListItem::setExecuting(bool on) { m_BtnExecute->setChecked(on); }

void CTourPlanListItem::slot_executeTourChanged(bool on) {
  emit sig_TourChanged(itemData(kPositionRole).toInt(), on);
}

void CTourPlanListItem::paintEvent(QPaintEvent *event) {
  // Drawn as a row button draws its title, in colours that stay readable
  // on this row's own light and blue gradients.
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.setPen(underMouse() ? QColor(Qt::white) : QColor(31, 42, 56));
  // The title's rectangle ends at the toggle's left edge, so the text is aligned in the space that
  // is left. It is painted after the base class, which would otherwise draw its background over
  // it.
  painter.drawText(QRect(kTitleX, 0, m_BtnExecute->x() - kTitleX, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title());
}
// The three mouse handlers go straight to QToolButton and so pass over whatever CMyListItem does
// with these events.
void CTourPlanListItem::mousePressEvent(QMouseEvent *event) { QToolButton::mousePressEvent(event); }
void CTourPlanListItem::mouseMoveEvent(QMouseEvent *event) { QToolButton::mouseMoveEvent(event); }
void CTourPlanListItem::mouseReleaseEvent(QMouseEvent *event) {
  QToolButton::mouseReleaseEvent(event);
}

void CTourPlanListItem::resizeEvent(QResizeEvent *event) {
  QToolButton::resizeEvent(event);
  // Keeps the toggle 5 pixels from the right edge and centred in height: a row 257 wide and 19
  // high puts it at x = 257 - 31 - 5 = 221 and y = 1.
  m_BtnExecute->move(width() - m_BtnExecute->width() - kToggleRightGap,
                     (height() - m_BtnExecute->height()) / 2);
}

// ---- CTourPlanList

CTourPlanList::CTourPlanList(QWidget *parent) : CMyCtrlList(parent) {}

CTourPlanList::~CTourPlanList() { clear(); }

CTourPlanListItem *CTourPlanList::tourItem(int index) const {
  // The cast is unchecked, so nothing but CTourPlanListItem rows may be added to this list;
  // LoadTasks adds just those.
  return static_cast<CTourPlanListItem *>(item(index));
}

void CTourPlanList::slot_itemUpdate() {
  // Without the right the list is left as it stands, neither cleared nor filled.
  if (!CDataManager::instance()->hasRight(kRightMonitorPlan)) return;
  // LoadTasks appends, so without this clear a second update would show the tasks twice.
  clear();
  LoadTasks();
}

void CTourPlanList::LoadTasks() {
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (!scheme) return;
  const QString running = CAppContext::instance()->m_runState.tourName;
  int position = 0;
  // FirstTask and NextTask walk a cursor held by the scheme. slot_changeTourPlan counts through
  // the same walk, so both loops must number tasks alike.
  for (XMLTask *task = scheme->FirstTask(); task; task = scheme->NextTask(), ++position) {
    auto *row = new CTourPlanListItem(this);
    const QString name = QString::fromUtf8(task->GetName());
    row->setTitle(name);
    // The match is by name, so tasks that share the running name would all show as on.
    row->setExecuting(!running.isEmpty() && name == running);
    row->setItemData(kPositionRole, position);
    connect(row, &CTourPlanListItem::sig_TourChanged, this, &CTourPlanList::slot_changeTourPlan);
    addItem(row);
  }
}

void CTourPlanList::StopRunner() {
  if (CProjectCommandHandler *handler = CProjectCommandHandler::GetInstance())
    handler->Project()->Stop();
  // Runs even when there is no handler to stop, so the run state is cleared in either case.
  SetRunning(QString());
}

void CTourPlanList::slot_changeTourPlan(int position, bool on) {
  if (!on) {
    StopRunner();
    return;
  }
  // One tour runs at a time: other rows that show as on are switched off first. setExecuting
  // raises no signal, so the runner has to be stopped here by hand, before the new task is set.
  for (int i = 0; i < count(); ++i) {
    CTourPlanListItem *row = tourItem(i);
    if (row->itemData(kPositionRole).toInt() == position || !row->isExecuting()) continue;
    row->setExecuting(false);
    StopRunner();
  }
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (!scheme) return;
  int at = 0;
  for (XMLTask *task = scheme->FirstTask(); task; task = scheme->NextTask(), ++at) {
    // Position 2 passes over tasks 0 and 1 and starts the third; a position beyond the last task
    // starts nothing.
    if (at != position) continue;
    CProcessMonitorProject *runner = CProjectCommandHandler::GetInstance()->Project();
    runner->SetScheme(task, true);
    runner->Start();
    // Recorded so that the next LoadTasks can find the running row, whose widget will by then be a
    // new one.
    SetRunning(QString::fromUtf8(task->GetName()));
    return;
  }
}

// ---- CPlanTaskContralWidget

CPlanTaskContralWidget::CPlanTaskContralWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CPlanTaskContralWidget"));
  resize(240, 130);
  setMinimumSize(240, 115);
  setMaximumSize(255, 1000);
  CAppContext *ctx = CAppContext::instance();
  if (ctx->oemType() == kOemDark)
    setStyleSheet(QStringLiteral("background:rgb(0,0,0);"));
  else
    setStyleSheet(QStringLiteral("border:0px solid rgb(0,0,0);%1")
                      .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                          QStringLiteral("OEMStyle.conf"))));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 0, 0);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  m_list = new CTourPlanList(this);
  layout->addWidget(m_list);
}

void CPlanTaskContralWidget::showEvent(QShowEvent *event) {
  // Rebuilding at each showing picks up changes to the scheme. It does not touch the runner, so a
  // tour goes on while its row is replaced.
  m_list->slot_itemUpdate();
  QWidget::showEvent(event);
}
