/*
 * Lets the operator choose between laying out the wall and configuring tours, and shows the tree
 * that goes with the choice. The checked state of the two buttons is the mode: showModel reads it
 * to pick the decoder or the channel model, so a click handler sets the buttons first, then calls
 * showModel, then emits editModeChanged. Both models live as long as the panel and are merely
 * swapped in the one tree view. With info logging on, showModel also writes the screen positions
 * of buttons and rows to the log.
 */
#include "ctvwalloption.h"

#include <QGridLayout>
#include <QLoggingCategory>
#include <QToolButton>
#include <QTreeView>

#include "cinitlanguage.h"
#include "cmydevicelistmodemodel.h"

Q_DECLARE_LOGGING_CATEGORY(lcTvWall)

namespace {
const char kButtonStyle[] =
    "QToolButton{max-width:253px;padding:0px 3px;border:1px outset rgb(158,158,158);"
    "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(250,250,250,255),"
    "stop:1 rgba(197,197,197,255));}"
    "QToolButton:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    "stop:0 rgba(67,168,208,255),stop:1 rgba(52,105,178,255));}"
    "QToolButton:checked{border:1px inset rgb(158,158,158);"
    "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgba(50,150,190,255),"
    "stop:1 rgba(40,90,150,255));}";
}  // namespace

CTVWallOption::CTVWallOption(QWidget *parent) : QWidget(parent) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CTVWallOption"));
  resize(195, 300);
  setStyleSheet(QLatin1String(kButtonStyle));
  auto *grid = new QGridLayout(this);
  grid->setSpacing(0);
  grid->setContentsMargins(0, 0, 0, 0);
  auto makeButton = [this](const char *name) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setMinimumHeight(26);
    return b;
  };
  m_TVWallEditModeBtn = makeButton("m_TVWallEditModeBtn");
  // showModel at the end of the constructor reads this state, so the panel opens with the decoder
  // tree.
  m_TVWallEditModeBtn->setChecked(true);
  m_MonitorPlanModeBtn = makeButton("m_MonitorPlanModeBtn");
  m_deviceTree = new QTreeView(this);
  m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
  m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The tree is a source of drags and takes no drops itself.
  m_deviceTree->setDragDropMode(QAbstractItemView::DragOnly);
  m_deviceTree->setDragEnabled(true);
  m_deviceTree->setHeaderHidden(true);
  grid->addWidget(m_TVWallEditModeBtn, 0, 0);
  grid->addWidget(m_MonitorPlanModeBtn, 0, 1);
  grid->addWidget(m_deviceTree, 1, 0, 1, 2);
  CInitLanguage *language = CInitLanguage::GetInstance();
  m_TVWallEditModeBtn->setText(language->GetString(QStringLiteral("TVWall.TVWallConfig")));
  m_MonitorPlanModeBtn->setText(language->GetString(QStringLiteral("TVWall.TourConfig")));
  // The view does not own its model, so both are children of the panel and survive being swapped
  // out.
  m_decoders = new CMyDeviceListModeModel(CMyDeviceListModeModel::kDecoders, this);
  m_channels = new CMyDeviceListModeModel(
      CMyDeviceListModeModel::kDevices | CMyDeviceListModeModel::kChannels, this);
  // The slot names fit Qt's pattern for automatic connection. Calling connectSlotsByName on this
  // panel as well would run the slots twice for one click.
  connect(m_TVWallEditModeBtn, &QToolButton::clicked, this,
          &CTVWallOption::on_m_TVWallEditModeBtn_clicked);
  connect(m_MonitorPlanModeBtn, &QToolButton::clicked, this,
          &CTVWallOption::on_m_MonitorPlanModeBtn_clicked);
  showModel();
}

void CTVWallOption::showModel() {
  m_deviceTree->setModel(m_TVWallEditModeBtn->isChecked() ? m_decoders : m_channels);
  // A view forgets which rows were open when it gets another model, so they are opened again after
  // the switch.
  m_deviceTree->expandAll();
  // What follows is tracing. The category starts at warning level, so it is skipped unless info is
  // turned on, and positions mean nothing while the panel is hidden.
  if (!lcTvWall().isInfoEnabled() || !isVisible()) return;
  // Where the rows and buttons are on the screen (checks drag from them).
  const QPoint tour = m_MonitorPlanModeBtn->mapToGlobal(m_MonitorPlanModeBtn->rect().center());
  const QPoint layout = m_TVWallEditModeBtn->mapToGlobal(m_TVWallEditModeBtn->rect().center());
  qCInfo(lcTvWall).noquote()
      << QStringLiteral("button layout %1 %2").arg(layout.x()).arg(layout.y());
  qCInfo(lcTvWall).noquote() << QStringLiteral("button tour %1 %2").arg(tour.x()).arg(tour.y());
  QAbstractItemModel *model = m_deviceTree->model();
  // Depth first: a device's channels follow it.
  QList<QModelIndex> pending{QModelIndex()};
  // The list starts with the invalid index, which stands for the root and is not logged. Taking A
  // from (A, B) puts its children in front and gives (a1, a2, B).
  while (!pending.isEmpty()) {
    const QModelIndex parent = pending.takeFirst();
    if (parent.isValid()) {
      const QPoint at =
          m_deviceTree->viewport()->mapToGlobal(m_deviceTree->visualRect(parent).center());
      // Blanks in the name become underscores, so a log line splits cleanly at its spaces.
      qCInfo(lcTvWall).noquote() << QStringLiteral("row %1 %2 %3")
                                        .arg(
                                            parent.data().toString().simplified().replace(' ', '_'))
                                        .arg(at.x())
                                        .arg(at.y());
    }
    // Counting down while prepending leaves the children in their row order.
    for (int r = model->rowCount(parent) - 1; r >= 0; --r)
      pending.prepend(model->index(r, 0, parent));
  }
}

void CTVWallOption::on_m_TVWallEditModeBtn_clicked() {
  // A click toggles a checkable button by itself, so clicking the active mode would switch it off;
  // setting both states restores the pair. The signal goes out in that case too.
  m_TVWallEditModeBtn->setChecked(true);
  m_MonitorPlanModeBtn->setChecked(false);
  showModel();
  emit editModeChanged(EDITMODE_LAYOUT);
}

void CTVWallOption::on_m_MonitorPlanModeBtn_clicked() {
  m_TVWallEditModeBtn->setChecked(false);
  m_MonitorPlanModeBtn->setChecked(true);
  showModel();
  emit editModeChanged(EDITMODE_TOUR);
}

// Runs at each showing of the panel, so branches the operator had folded are open again
// afterwards.
void CTVWallOption::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // After the event: the rows have their places once the panel is shown.
  QMetaObject::invokeMethod(this, &CTVWallOption::showModel, Qt::QueuedConnection);
}
