// The window itself: its form, skin, rights, pane registration, wiring,
// page tabs, accordion pages, title bar, full screen and device relays.
#include "cplaybackdlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "cappcontext.h"
#include "cchanneltree.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "cdownloadlist.h"
#include "cinitlanguage.h"
#include "clocalrecordsearch.h"
#include "cmytoolbox.h"
#include "cpanegrid.h"
#include "cpicturebutton.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "ctopmovewiget.h"
#include "localfilefault.h"
#include "recordlog.h"

namespace {

constexpr int kPageTraceDelayMs = 500;
// Event-loop turns a trace waits for the search tree's scroll bar.
constexpr int kTraceWaits = 20;
constexpr int kPaneTraceMs = 500;  // pane states traced for the checks

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr int kPlaybackPage = 1;
constexpr int kRightBits[] = {0, 3, 6, 7};  // any of them shows the business tab
constexpr int kRightPlayback = 1;
constexpr int kRightDeviceManage = 4;
// Width in pixels of the strip at the window's edge that brings hidden bars back in full screen;
// see mouseMoveEvent.
constexpr int kEdge = 3;
// Object names and text keys run in parallel; the index is also the button's id, which
// slot_btnClicked passes on in sig_changeMainPage. Reordering one table alone would put texts on
// the wrong tabs.
constexpr const char *kTabNames[6] = {"tabpage_Monitor",         "tabpage_PlayBack",
                                      "tabpage_PersonnelManage", "tabpage_DevManage",
                                      "tabpage_BusinessManage",  "tabpage_SystemManage"};
constexpr const char *kTabKeys[6] = {"Playback.Monitor",    "Playback.Playback",
                                     "Playback.UserManage", "Playback.DeviceManage",
                                     "Playback.Business",   "Playback.SystemManage"};

}  // namespace

// Builds in order of need: form, skin, pages, pane grid, download list, tabs and rights, and
// Connect after them, since it reaches into the pages, the grid and the tab group. The first page
// is selected before Connect, so slot_switPage does not run for it; m_pContent is set by hand
// instead.
CPlayBackDlg::CPlayBackDlg(QWidget *parent)
    : QDialog(parent), m_pMainWidget(parent), m_dayColours(new unsigned[kDayColours]) {
  qRegisterMetaType<RecordList>("RecordList");
  qRegisterMetaType<Series_Play_Info_t>("Series_Play_Info_t");
  qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
  BuildForm();
  // Decided once: turning the debug log on later does not start the pane trace.
  if (lcRecord().isDebugEnabled()) {
    auto *paneTrace = new QTimer(this);
    connect(paneTrace, &QTimer::timeout, this, &CPlayBackDlg::TracePanes);
    paneTrace->start(kPaneTraceMs);
  }
  CAppContext *context = CAppContext::instance();
  context->setButtonSkin(Minibtn, QStringLiteral("MainWig_Min_Btn"),
                         QStringLiteral("PicSetting.Conf"));
  context->setButtonSkin(closeBtn, QStringLiteral("MainWig_Close_Btn"),
                         QStringLiteral("PicSetting.Conf"));
  context->setButtonSkin(maxBtn, QStringLiteral("MainWig_MaxNorm_Chk"),
                         QStringLiteral("PicSetting.Conf"));
  if (context->m_sysButtonWidth > 0 && context->m_sysButtonHeight > 0)
    sysButton->setFixedSize(context->m_sysButtonWidth, context->m_sysButtonHeight);
  if (context->m_sysButtonSingleWidth > 0 && context->m_sysButtonSingleHeight > 0) {
    for (CPictureButton *b : {Minibtn, maxBtn, closeBtn})
      b->setFixedSize(context->m_sysButtonSingleWidth, context->m_sysButtonSingleHeight);
  }
  if (auto *row = qobject_cast<QHBoxLayout *>(sysButton->layout()))
    row->setSpacing(context->m_sysButtonSpace);
  const QString oem = QStringLiteral("OEMStyle.conf");
  ApplySkinLayout();
  m_normalGeometry = parent ? parent->geometry() : geometry();
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(Tr("Tab.Playback"));

  const QString resources =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
  const QPixmap logo(resources + QStringLiteral("/DEZErerAdod.uze"));
  if (!logo.isNull()) {
    TextLogoWidget->setFixedHeight(logo.height());
    m_topWidget->setFixedHeight(logo.height());
  }
  TextLogoWidget->setStyleSheet(
      QStringLiteral("QWidget{background-image:url(%1/DEZErerAdod.uze);}").arg(resources));
  m_topWidget->setStyleSheet(
      QStringLiteral("QWidget#m_topWidget{background-image:url(%1);}")
          .arg(context->iconSetting(QStringLiteral("titleBack"), QStringLiteral("MainWnd"))));
  // The filter on m_topWidget keeps sysButton at its right end, since no layout places it there.
  m_topWidget->installEventFilter(this);
  TextLogoWidget->installEventFilter(this);
  SetTabTexts();
  left->setStyleSheet(QStringLiteral("QWidget#left{%1}")
                          .arg(context->skinValue(QStringLiteral("RarizIzid/MAIN_BKGround"), oem)));
  topWiget->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_topWiget"), oem));
  tabWidget_3->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_tabWidget"), oem));
  statusBar->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_statusBar"), oem));
  m_disPlayWidget->setStyleSheet(
      QStringLiteral("QWidget#m_disPlayWidget{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), oem)));

  m_pToolBox = new CMyToolBox(left);
  leftLayout->addWidget(m_pToolBox);
  m_pSearchResult = new CSearchResultFrame(this);
  m_pSearchResult->hide();
  m_pDevRecordSearch = new CDevRecordSearchWidget(this);
  m_pToolBox->addItem(Tr("Playback.Device record"), m_pDevRecordSearch, 1);
  m_pLocalRecordSearch = new CLocalRecordSearchWidget(this);
  m_pToolBox->addItem(Tr("Playback.Local record"), m_pLocalRecordSearch, 1);
  // An empty page: the download list itself appears in the display area, because slot_switPage
  // treats a page that is neither search widget as the download page.
  m_pToolBox->addItem(Tr("Playback.Download list"), new QWidget(this), 1);
  m_pToolBox->setCurrentItem(0);

  m_pPanegrid = new CPanegrid(this, WND_TYPE_PLAYBACK, kPanes);
  m_pPanegrid->SetShowWndNo(kPanes);
  verticalLayout->addWidget(m_pPanegrid);
  m_pContent = m_pPanegrid;
  m_pDownloadList = new CDownloadList(this);
  m_pDownloadList->hide();
  m_pSearchResult->SetDownloadSink([this](DownloadTask *task) { return AddDownloadTask(task); });

  // Made without a parent, hence deleted in the destructor.
  m_pTabGroup = new QButtonGroup;
  m_pTabGroup->setExclusive(true);
  for (int i = 0; i < 6; ++i) m_pTabGroup->addButton(m_tabs[i], i);
  // A button that is not checkable ignores setChecked, so this order is needed. Being in the
  // exclusive group, the tab then clears tab 0, which BuildForm had checked.
  m_tabs[kPlaybackPage]->setCheckable(true);
  m_tabs[kPlaybackPage]->setChecked(true);
  CDataManager *dm = CDataManager::instance();
  // An administrator keeps all tabs. For others, tab 2 is hidden outright, tabs 1 and 3 follow one
  // right each, and tab 4 shows when at least one of kRightBits is held: right 6 alone is enough.
  // Tabs 0 and 5 are left as they are.
  if (!dm->isAdmin()) {
    m_tabs[2]->hide();
    m_tabs[3]->setVisible(dm->hasRight(kRightDeviceManage));
    m_tabs[1]->setVisible(dm->hasRight(kRightPlayback));
    bool business = false;
    for (int bit : kRightBits) business = business || dm->hasRight(bit);
    m_tabs[4]->setVisible(business);
  }
  for (int i = 0; i < kPanes; ++i) {
    auto *pane = static_cast<QWidget *>(m_pPanegrid->GetHWND(i));
    // winId() makes Qt create the pane's native window now if it has none, so a real handle is
    // bound under index i.
    if (pane) context->bindPlaybackWnd(pane, pane->winId(), i);
  }
  ResetDayColours();
  Connect();
  auto trace = [this] { QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout); };
  connect(m_pDevRecordSearch->Tree(), &QTreeWidget::itemExpanded, this, trace);
  connect(m_pDevRecordSearch->Tree(), &QTreeWidget::itemCollapsed, this, trace);
  connect(m_pDevRecordSearch->Tree()->verticalScrollBar(), &QScrollBar::valueChanged, this, trace);
  connect(m_pPanegrid, &CPanegrid::sig_wndNumberChanged, this, trace);
}

CPlayBackDlg::~CPlayBackDlg() { delete m_pTabGroup; }

// Makes the widgets and their layouts with default sizes; the constructor and ApplySkinLayout then
// replace those that the skin sets. Object names are not decoration: style sheets select by names
// such as left, m_topWidget and m_disPlayWidget.
void CPlayBackDlg::BuildForm() {
  setObjectName(QStringLiteral("CPlayBackDlg"));
  resize(1046, 772);
  m_gridLayout = new QGridLayout(this);
  m_gridLayout->setObjectName(QStringLiteral("m_gridLayout"));
  m_gridLayout->setContentsMargins(1, 1, 1, 1);
  topWiget = new QWidget(this);
  topWiget->setObjectName(QStringLiteral("topWiget"));
  topWiget->setFixedHeight(64);
  auto *topGrid = new QGridLayout(topWiget);
  topGrid->setObjectName(QStringLiteral("gridLayout"));
  topGrid->setSpacing(0);
  topGrid->setContentsMargins(0, 0, 0, 0);
  auto *titleRow = new QHBoxLayout;
  titleRow->setObjectName(QStringLiteral("horizontalLayout_7"));
  titleRow->setSpacing(0);
  TextLogoWidget = new CTopMoveWiget(topWiget);
  TextLogoWidget->setObjectName(QStringLiteral("TextLogoWidget"));
  TextLogoWidget->setFixedSize(400, 40);
  m_topWidget = new CTopMoveWiget(topWiget);
  m_topWidget->setObjectName(QStringLiteral("m_topWidget"));
  m_topWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_topWidget->setMaximumHeight(40);
  titleRow->addWidget(TextLogoWidget);
  titleRow->addWidget(m_topWidget);
  topGrid->addLayout(titleRow, 0, 0);
  sysButton = new QWidget(m_topWidget);
  sysButton->setObjectName(QStringLiteral("sysButton"));
  auto *sysRow = new QHBoxLayout(sysButton);
  sysRow->setObjectName(QStringLiteral("m_sysbtnLayout"));
  sysRow->setSpacing(0);
  sysRow->setContentsMargins(0, 0, 0, 0);
  sysRow->addStretch(1);
  Minibtn = new CPictureButton(sysButton);
  Minibtn->setObjectName(QStringLiteral("Minibtn"));
  Minibtn->setEnabled(false);
  maxBtn = new CPictureButton(sysButton);
  maxBtn->setObjectName(QStringLiteral("maxBtn"));
  maxBtn->setCheckable(true);
  closeBtn = new CPictureButton(sysButton);
  closeBtn->setObjectName(QStringLiteral("closeBtn"));
  for (CPictureButton *b : {Minibtn, maxBtn, closeBtn}) {
    b->setAutoRaise(true);
    sysRow->addWidget(b);
  }
  sysButton->resize(91, 20);

  auto *tabArea = new QWidget(topWiget);
  tabArea->setObjectName(QStringLiteral("tabWidget_2"));
  tabArea->setMinimumWidth(700);
  auto *tabAreaLayout = new QHBoxLayout(tabArea);
  tabAreaLayout->setContentsMargins(0, 0, 0, 0);
  tabAreaLayout->setSpacing(0);
  tabWidget_3 = new QWidget(tabArea);
  tabWidget_3->setObjectName(QStringLiteral("tabWidget_3"));
  tabAreaLayout->addWidget(tabWidget_3);
  auto *tabRow = new QHBoxLayout(tabWidget_3);
  tabRow->setObjectName(QStringLiteral("horizontalLayout_3"));
  tabRow->setSpacing(0);
  tabRow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    m_tabs[i] = new QToolButton(tabWidget_3);
    m_tabs[i]->setObjectName(QLatin1String(kTabNames[i]));
    m_tabs[i]->setMinimumWidth(80);
    m_tabs[i]->setFocusPolicy(Qt::NoFocus);
    m_tabs[i]->setCheckable(i != kPlaybackPage);
    tabRow->addWidget(m_tabs[i]);
  }
  m_tabs[0]->setChecked(true);
  tabRow->addStretch(1);
  tabpage_fullScreen = new QToolButton(tabWidget_3);
  tabpage_fullScreen->setObjectName(QStringLiteral("tabpage_fullScreen"));
  tabpage_fullScreen->setCheckable(true);
  tabpage_fullScreen->setFocusPolicy(Qt::NoFocus);
  tabRow->addWidget(tabpage_fullScreen);
  topGrid->addWidget(tabArea, 1, 0);
  // The grid has the title area in row 0 and the status bar in row 3, both across two columns; row
  // 1 holds the side column and the display area, which ApplySkinLayout may swap.
  m_gridLayout->addWidget(topWiget, 0, 0, 1, 2);

  left = new QWidget(this);
  left->setObjectName(QStringLiteral("left"));
  left->setFixedWidth(250);
  left->setAttribute(Qt::WA_StyledBackground);
  leftLayout = new QVBoxLayout(left);
  leftLayout->setObjectName(QStringLiteral("leftLayout"));
  m_gridLayout->addWidget(left, 1, 0);
  m_disPlayWidget = new QWidget(this);
  m_disPlayWidget->setObjectName(QStringLiteral("m_disPlayWidget"));
  m_disPlayWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_disPlayWidget->setAttribute(Qt::WA_StyledBackground);
  verticalLayout = new QVBoxLayout(m_disPlayWidget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(3);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  m_gridLayout->addWidget(m_disPlayWidget, 1, 1);
  statusBar = new QWidget(this);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  statusBar->setFixedHeight(25);
  m_gridLayout->addWidget(statusBar, 3, 0, 1, 2);
  // Wired by hand. The slot names also fit Qt's on_object_signal pattern, so adding
  // connectSlotsByName could connect them a second time and run each slot twice per click.
  connect(maxBtn, &QToolButton::clicked, this, &CPlayBackDlg::on_maxBtn_clicked);
  connect(closeBtn, &QToolButton::clicked, this, &CPlayBackDlg::on_closeBtn_clicked);
}

// Takes widths, margins and spacing from the skin. m_leftRight 0 leaves the side column on the
// left and ends early; another value swaps the two columns. A side width that is not positive
// leaves the one from BuildForm.
void CPlayBackDlg::ApplySkinLayout() {
  CAppContext *context = CAppContext::instance();
  if (context->m_playbackSideWidth > 0) left->setFixedWidth(context->m_playbackSideWidth);
  const SIDE_MARGINS &m = context->m_playbackSideContentMargins;
  leftLayout->setContentsMargins(m.left, m.top, m.right, m.bottom);
  int l = 0, t = 0, r = 0, b = 0, space = 0;
  context->mainMargins(&l, &t, &r, &b);
  context->mainSpacing(&space);
  m_gridLayout->setContentsMargins(l, t, r, b);
  if (context->m_leftRight == 0) {
    if (context->oemType() == 2) TextLogoWidget->setMinimumSize(465, 40);
    m_gridLayout->setSpacing(space);
    return;
  }
  // Both widgets leave the layout before either goes back, so neither cell is held twice; they
  // stay children of the window and are not destroyed.
  m_gridLayout->removeWidget(left);
  m_gridLayout->removeWidget(m_disPlayWidget);
  m_gridLayout->addWidget(left, 1, 1);
  m_gridLayout->addWidget(m_disPlayWidget, 1, 0);
  m_gridLayout->setHorizontalSpacing(space);
  if (context->oemType() == 1)
    if (auto *row = qobject_cast<QHBoxLayout *>(tabWidget_3->layout())) {
      // The row holds six tabs at 0 to 5, the stretch at 6 and this button at 7. Put back at 6, it
      // stands right after the last tab, with the stretch behind it.
      row->removeWidget(tabpage_fullScreen);
      row->insertWidget(6, tabpage_fullScreen);
    }
}

// Joins the translated message, the path and, for an error other than 0, the system's text for it
// in brackets, each on its own line. It goes out by sig_Messagebox rather than by opening a box
// here.
void CPlayBackDlg::TellLocalFile(const char *key, const QString &path, int error) {
  QString text = Tr(key) + QLatin1Char('\n') + path;
  if (error != 0) text += QStringLiteral("\n(%1)").arg(qt_error_string(error));
  emit sig_Messagebox(Tr("System.Prompt"), text);
}

void CPlayBackDlg::SetTabTexts() {
  for (int i = 0; i < 6; ++i) m_tabs[i]->setText(Tr(kTabKeys[i]));
  tabpage_fullScreen->setText(Tr(m_bFullScreen ? "Tab.ExitFullScreen" : "Tab.FullScreen"));
}

// Gathers the wiring between the playback engine, the pane grid, the two search pages and the
// result list. With the window as receiver or context, Qt drops the engine's connections when the
// window is destroyed, although the handle is a shared instance. To be called once: a second call
// would connect the slots twice.
void CPlayBackDlg::Connect() {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  connect(m_pToolBox, QOverload<QWidget *>::of(&CMyToolBox::currentItemChanged), this,
          &CPlayBackDlg::slot_switPage);
  connect(m_pPanegrid, &CPanegrid::sig_activeWnd, this, &CPlayBackDlg::slot_onActiveWnd);
  connect(m_pTabGroup, &QButtonGroup::idClicked, this, &CPlayBackDlg::slot_btnClicked);
  connect(handle, &CPlaybackHandle::sig_activeWnd, this, &CPlayBackDlg::slot_onActiveWnd);
  connect(handle, &CPlaybackHandle::sig_clipEnded, this, &CPlayBackDlg::FinishClip);
  // Queued: told after the press or the file end that asked for the file.
  connect(
      handle, &CPlaybackHandle::sig_localFileRefused, this,
      [this](int, const QString &path, int fault, int error) {
        TellLocalFile(localFileFaultKey(LocalFileFault(fault)), path, error);
      },
      Qt::QueuedConnection);
  connect(
      handle, &CPlaybackHandle::sig_localFileStopped, this,
      [this](int, const QString &path, int error) {
        TellLocalFile(localFileStoppedKey(), path, error);
      },
      Qt::QueuedConnection);
  // Every file of a list shows that it opens, not only the first.
  connect(handle, &CPlaybackHandle::sig_localFileOpening, this,
          [this](int wnd) { SetPlaybackWndMessage(wnd, Tr("Playback.Opening")); });
  connect(handle, &CPlaybackHandle::sig_resetWndBtnStatus, this,
          &CPlayBackDlg::PostResetWndBtnStatus);
  // Queued: judged on the window's thread, with the device's drop.
  connect(handle, &CPlaybackHandle::sig_startRefused, this, &CPlayBackDlg::OnStartRefused,
          Qt::QueuedConnection);
  connect(tabpage_fullScreen, &QToolButton::clicked, this, &CPlayBackDlg::slot_fullScreen);
  connect(m_pPanegrid, &CPanegrid::sig_SliderMoved, this, &CPlayBackDlg::slot_SliderMoved);
  connect(m_pPanegrid, &CPanegrid::sig_VoiceChanged, this, &CPlayBackDlg::slot_VoiceChange);
  connect(m_pPanegrid, &CPanegrid::sig_OnWndBtnClick, this, &CPlayBackDlg::slot_BtnClicked);
  connect(m_pPanegrid, &CPanegrid::sig_OnRightMouseClick, this, &CPlayBackDlg::slot_OnRBtnWnd);
  connect(m_pPanegrid, &CPanegrid::sig_RectanglePoint, this, &CPlayBackDlg::slot_RectanglePoint);
  connect(m_pPanegrid, &CPanegrid::sig_SelectRegion, this, &CPlayBackDlg::slot_PlaybackRange);
  // The window's own signals lead back to its own slots: a signal emitted on another thread is
  // queued to the window's thread, where widgets may be touched.
  connect(this, &CPlayBackDlg::sig_wndPose, this, &CPlayBackDlg::slot_SetWndPose);
  connect(this, &CPlayBackDlg::sig_Messagebox, this, &CPlayBackDlg::slot_Messagebox);
  connect(this, &CPlayBackDlg::sig_ShowDevRecords, m_pSearchResult,
          &CSearchResultFrame::slot_InsertRecords);
  connect(this, &CPlayBackDlg::sig_ResetWndBtnStatus, this, &CPlayBackDlg::slot_ResetWndBtnStatus);
  connect(this, &CPlayBackDlg::sig_SetSpeedInfo, this, &CPlayBackDlg::slot_SetSpeedInfo);
  connect(this, &CPlayBackDlg::sig_SetWndBtnStatus, this, &CPlayBackDlg::slot_SetWndBtnStatus);
  connect(this, &CPlayBackDlg::sig_SetWndMessage, this, &CPlayBackDlg::slot_SetWndMessage);
  // Queued even within one thread: the slot runs from the event loop, after the emitting code has
  // returned.
  connect(this, &CPlayBackDlg::sig_FlushDownLoadStatus, this,
          &CPlayBackDlg::slot_FlushDownLoadStatus, Qt::QueuedConnection);
  connect(handle, &CPlaybackHandle::sig_downLoadStatus, this,
          [this](int id, int state, const QString &text) {
            PostDownLoadStatus(ulong(id), state, text);
          });
  connect(m_pSearchResult, &CSearchResultFrame::sig_startfilePlayback, this,
          &CPlayBackDlg::slot_StartFilePlayback);
  connect(this, &CPlayBackDlg::sig_ClearSearchResult, m_pSearchResult,
          &CSearchResultFrame::slot_ClearResult);
  connect(m_pDevRecordSearch, &CDevRecordSearchWidget::sig_Searched, m_pSearchResult,
          &CSearchResultFrame::slot_onSearched);
  connect(m_pDevRecordSearch, &CDevRecordSearchWidget::sig_changePlaybakViewType, this,
          &CPlayBackDlg::slot_changePlaybakViewType);
  connect(m_pDevRecordSearch, &CDevRecordSearchWidget::sig_chanelListChange, m_pSearchResult,
          &CSearchResultFrame::slot_chanelListChange);
  connect(m_pDevRecordSearch, &CDevRecordSearchWidget::sig_chanelListChange, this,
          &CPlayBackDlg::slot_chanelListChange);
  connect(m_pDevRecordSearch, &CDevRecordSearchWidget::sig_showSearchResult, this,
          &CPlayBackDlg::slot_ShowSearchResult);
  connect(m_pLocalRecordSearch, &CLocalRecordSearchWidget::sig_ClearResult, this,
          &CPlayBackDlg::sig_ClearSearchResult);
  connect(m_pLocalRecordSearch, &CLocalRecordSearchWidget::sig_InsertRecords, m_pSearchResult,
          &CSearchResultFrame::slot_InsertRecords);
  connect(m_pLocalRecordSearch, &CLocalRecordSearchWidget::sig_Searched, m_pSearchResult,
          &CSearchResultFrame::slot_onSearched);
  connect(m_pLocalRecordSearch, &CLocalRecordSearchWidget::sig_showSearchResult, this,
          &CPlayBackDlg::slot_ShowSearchResult);
  connect(m_pLocalRecordSearch, &CLocalRecordSearchWidget::sig_setWndPose, this,
          &CPlayBackDlg::slot_SetWndPose);
  // The accordion animates a page open: the trace waits for it to settle.
  connect(m_pToolBox, QOverload<QWidget *>::of(&CMyToolBox::currentItemChanged), this,
          [this] { QTimer::singleShot(kPageTraceDelayMs, this, &CPlayBackDlg::TraceLayout); });
  connect(m_pLocalRecordSearch->Tree(), &QTreeWidget::itemExpanded, this,
          [this] { QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout); });
  connect(m_pLocalRecordSearch->Tree()->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout); });
  connect(m_pPanegrid, &CPanegrid::sig_TimerSliderdbClicked, this,
          &CPlayBackDlg::slot_StartTimePlayback);
  connect(m_pPanegrid, &CPanegrid::sig_TimerSliderReleased, this,
          &CPlayBackDlg::slot_SeekTimePlayback);
  connect(m_pSearchResult, &CSearchResultFrame::sig_ShowDevQueryResult, m_pDevRecordSearch,
          &CDevRecordSearchWidget::slot_ShowLastQueryResult);
}

// SetFullScreen comes after show() and settles the final size: with false it takes the main
// widget's geometry when there is one. The title area is shown explicitly, since an earlier spell
// in full screen may have hidden it and entering full screen does not bring it back.
void CPlayBackDlg::ShowPlaybackDlg(QRect geometry, bool fullScreen) {
  setGeometry(geometry);
  show();
  SetFullScreen(fullScreen);
  topWiget->show();
  qCInfo(lcRecord, "playback window shown");
  QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
}

void CPlayBackDlg::SetFullScreenBtnState(bool checked) {
  maxBtn->setChecked(checked);
  maxBtn->setState(checked ? 4 : 0);
}

// Leaving the window stops the panes and hides it along with the result list before the page
// change is announced. The playback tab is checked again last, so the window shows its own tab
// when it returns; setChecked emits no idClicked, so this does not call the slot again.
void CPlayBackDlg::slot_btnClicked(int id) {
  if (id == kPlaybackPage) return;
  StopAllPanes();
  hide();
  m_pSearchResult->hide();
  emit sig_changeMainPage(id);
  m_tabs[kPlaybackPage]->setChecked(true);
}

// verticalLayout holds one content widget at a time. The old one is hidden as well as removed,
// because removeWidget leaves it a visible child of the display area. Going from one search page
// to the other takes the pane grid out and puts the same grid back.
void CPlayBackDlg::slot_switPage(QWidget *page) {
  if (m_pContent) {
    m_pContent->hide();
    verticalLayout->removeWidget(m_pContent);
  }
  if (page == m_pDevRecordSearch || page == m_pLocalRecordSearch) {
    verticalLayout->addWidget(m_pPanegrid);
    m_pPanegrid->show();
    m_pContent = m_pPanegrid;
    UpdateViewType();
  } else {
    verticalLayout->addWidget(m_pDownloadList);
    m_pDownloadList->show();
    m_pContent = m_pDownloadList;
  }
}

void CPlayBackDlg::slot_ShowSearchResult() {
  m_pSearchResult->show();
  m_pSearchResult->raise();
  // Positions are logged on a later turn of the event loop, once the list has been shown and laid
  // out; nothing but the debug log depends on this.
  QTimer::singleShot(0, this, [this] {
    const QRect r = m_pSearchResult->frameGeometry();
    qCDebug(lcRecord, "result list at %d %d size %d %d", r.x(), r.y(), r.width(), r.height());
    for (QWidget *button : {static_cast<QWidget *>(m_pSearchResult->SelectAllButton()),
                            static_cast<QWidget *>(m_pSearchResult->PlayAllButton())}) {
      if (!button->isVisible()) continue;
      const QPoint g = button->mapToGlobal(button->rect().center());
      qCDebug(lcRecord, "%s at %d %d",
              button == m_pSearchResult->SelectAllButton() ? "select all" : "play selected", g.x(),
              g.y());
    }
    QTableWidget *table = m_pSearchResult->Table();
    for (int row = 0; row < table->rowCount(); ++row) {
      auto *cell = qobject_cast<COpratingCell *>(table->cellWidget(row, 2));
      if (!cell || !cell->PlayButton()->isVisible()) continue;
      const QRect shown = table->viewport()->rect();
      const QPoint c =
          cell->PlayButton()->mapTo(table->viewport(), cell->PlayButton()->rect().center());
      if (!shown.contains(c)) continue;
      const QPoint g = table->viewport()->mapToGlobal(c);
      qCDebug(lcRecord, "play link %d at %d %d", row + 1, g.x(), g.y());
      if (QToolButton *down = cell->DownloadButton()) {
        const QPoint d =
            table->viewport()->mapToGlobal(down->mapTo(table->viewport(), down->rect().center()));
        qCDebug(lcRecord, "download link %d at %d %d", row + 1, d.x(), d.y());
      }
    }
  });
}

// checked is the state after the press. The current geometry is saved before the change, for the
// next press to restore; availableGeometry leaves the task bar uncovered.
void CPlayBackDlg::on_maxBtn_clicked(bool checked) {
  if (checked) {
    m_normalGeometry = geometry();
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  } else {
    setGeometry(m_normalGeometry);
  }
}

void CPlayBackDlg::on_closeBtn_clicked() {
  StopAllPanes();
  hide();
}

// Of the two callers of SetFullScreen here, only this slot announces the change; ShowPlaybackDlg
// calls it directly and emits nothing.
void CPlayBackDlg::slot_fullScreen(bool on) {
  emit sig_fullScreen(on);
  SetFullScreen(on);
}

// Entering hides the side column at once, while the title area stays until the pointer leaves it;
// leaving brings both back, whichever of them the filter had hidden. setChecked emits no clicked,
// so the button does not start this again.
void CPlayBackDlg::SetFullScreen(bool on) {
  // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
  // see the pointer reach an edge. The children track too, since moves over them reach the window
  // only if they get the events and pass them up.
  for (QWidget *w : {static_cast<QWidget *>(this), m_disPlayWidget,
                     static_cast<QWidget *>(m_pPanegrid), static_cast<QWidget *>(m_pDownloadList)})
    w->setMouseTracking(on);
  tabpage_fullScreen->setChecked(on);
  if (on) {
    // Installing the filter again on the same widget does not double it, so two calls in a row act
    // as one. m_topWidget is not in this list: its filter must survive leaving full screen.
    for (QWidget *w : {m_disPlayWidget, topWiget, left, static_cast<QWidget *>(m_pDownloadList)})
      w->installEventFilter(this);
    showFullScreen();
    m_bFullScreen = true;
    tabpage_fullScreen->setText(Tr("Tab.ExitFullScreen"));
    left->hide();
  } else {
    for (QWidget *w : {m_disPlayWidget, topWiget, left, static_cast<QWidget *>(m_pDownloadList)})
      w->removeEventFilter(this);
    showNormal();
    if (m_pMainWidget) setGeometry(m_pMainWidget->geometry());
    m_bFullScreen = false;
    tabpage_fullScreen->setText(Tr("Tab.FullScreen"));
    left->show();
    topWiget->show();
  }
}

bool CPlayBackDlg::eventFilter(QObject *watched, QEvent *event) {
  // Keeps the buttons one pixel from the right end: at a width of 646 and a button block of 91, x
  // is 554.
  if (watched == m_topWidget && event->type() == QEvent::Resize)
    sysButton->move(m_topWidget->width() - sysButton->width() - 1, 0);
  // In full screen the bars vanish as the pointer leaves them. The event still goes on to the base
  // class; nothing is swallowed here.
  if (m_bFullScreen && event->type() == QEvent::Leave && (watched == topWiget || watched == left))
    static_cast<QWidget *>(watched)->hide();
  return QDialog::eventFilter(watched, event);
}

void CPlayBackDlg::mouseMoveEvent(QMouseEvent *event) {
  // Brings back the bars that eventFilter hides. With kEdge 3 the top strip is y 0 to 2; for a
  // side column on the right in a window 1000 wide, x must be above 997.
  if (m_bFullScreen) {
    if (event->pos().y() < kEdge) topWiget->show();
    const bool leftSide = CAppContext::instance()->m_leftRight == 0;
    if (leftSide ? event->pos().x() < kEdge : event->pos().x() > width() - kEdge) left->show();
  }
  QDialog::mouseMoveEvent(event);
}

// Each call serves one tree: a nonzero toLocal adds to the local search alone, zero to the device
// search alone. The layout trace is left out while the window is hidden.
void CPlayBackDlg::slot_InsertDev(long device, int toLocal) {
  if (toLocal != 0) {
    m_pLocalRecordSearch->AddDevice(int(device));
    return;
  }
  if (!m_pDevRecordSearch) return;
  m_pDevRecordSearch->AddDevice(int(device));
  if (isVisible()) QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
}

// flags is a bit mask: 2 for the local tree, 1 for the device tree, 3 for both. Only the bit of
// value 1 ends playback from the device; taking a device out of the local tree leaves the panes
// alone.
void CPlayBackDlg::slot_DelGroupDev(long device, long group, int flags) {
  if (flags & 2) m_pLocalRecordSearch->RemoveDevice(int(device), int(group));
  if (!(flags & 1) || !m_pDevRecordSearch) return;
  m_pDevRecordSearch->RemoveDevice(int(device), int(group));
  if (isVisible()) QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
  FailPanesOfLostDevice(int(device));
}

// Looks through the panes for playback from the device and for starts that were refused because of
// its drop. In sync mode the first match stops the whole group and ends the search; otherwise each
// matching pane is handled on its own.
void CPlayBackDlg::FailPanesOfLostDevice(int device) {
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  const bool sync = handle->SyncMode();
  for (int i = 0; i < kPanes; ++i) {
    CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(i);
    bool shows = false;
    int playId = 0;
    {
      // State and play id are read together under the lock, which is released at the end of the
      // block: the lambda below takes the same lock again.
      CPlayWndInfo::Guard guard(wnd);
      shows = wnd->nState == 2 && wnd->lDevID == device;
      playId = wnd->nPlayID;
    }
    // A start the drop refused freed its pane before the drop reached here.
    const bool refused = !shows && TakeRefusal(i, device, &playId);
    if (!shows && !refused) continue;
    if (sync) {
      // A device that went offline left the tree: the group stops, and the
      // operator learns whose drop stopped it (its playback's fault, coming
      // later, finds the panes free and is not told again).
      StopGroupAndTell(device, playId);
      // One stop covers the group, so looking further would tell the operator again.
      return;
    }
    // The pane is already free, so there is nothing to stop and the check simply answers true.
    if (refused) {
      StopFailedPlayback(i, device, playId, [] { return true; });
      continue;
    }
    // A pane of its own fails with its device: told once, as its fault
    // would be (that fault, coming later, finds the pane free).
    StopFailedPlayback(i, device, playId, [handle, wnd, i, playId] {
      // Stopping comes first and outside the lock. The answer is true when the pane no longer
      // holds the play id read above: with 17 before and 0 after, true; with 17 still there, or
      // with no id to begin with, false.
      handle->StopWindow(i);
      CPlayWndInfo::Guard guard(wnd);
      return playId != 0 && wnd->nPlayID != playId;
    });
  }
}

void CPlayBackDlg::slot_EditGroup(long group, int flags) {
  if (flags & 2) m_pLocalRecordSearch->RenameGroup(int(group));
  if ((flags & 1) && m_pDevRecordSearch) m_pDevRecordSearch->RenameGroup(int(group));
}

void CPlayBackDlg::slot_UpDateDevice(long device) {
  m_pLocalRecordSearch->RefreshDevice(int(device));
}

// Debug trace of where the operator's targets are on the screen, for the
// checks that drive the window as an operator does.
void CPlayBackDlg::TraceLayout() {
  // Returns before asking the widgets for any place, as that would force pending layouts in normal
  // use.
  if (!lcRecord().isDebugEnabled() || !isVisible()) return;
  QTreeWidget *tree = m_pDevRecordSearch->Tree();
  // Asking for a row's place lays out what the tree has pending; a scroll
  // bar that the new rows call for (or no longer need) comes or goes only
  // after that, queued, and moves the channel boxes by its width: the
  // trace waits for it.
  if (QTreeWidgetItem *first = tree->topLevelItem(0)) tree->visualItemRect(first);
  QScrollBar *bar = tree->verticalScrollBar();
  const bool barWanted = bar->maximum() > bar->minimum();
  // Wanted and shown differ while the change is still queued. The trace then tries again on the
  // next turn, at most kTraceWaits times in a row, and after that logs the places as they are; the
  // counter goes back to 0 for the next trace.
  if (tree->isVisible() && tree->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
      barWanted != bar->isVisible() && m_traceWaits < kTraceWaits) {
    ++m_traceWaits;
    QTimer::singleShot(0, this, &CPlayBackDlg::TraceLayout);
    return;
  }
  m_traceWaits = 0;
  // Each trace replaces the one before: what scrolled out is not listed.
  qCDebug(lcRecord, "layout trace begins");
  TraceTreeRows();
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem *item = *it;
    // The rectangle is empty for rows under a collapsed parent; other rows count only if their
    // centre lies in the viewport.
    const QRect r = tree->visualItemRect(item);
    if (r.isEmpty() || !tree->viewport()->rect().contains(r.center())) continue;
    const int id = item->data(0, CChannelTree::kIdRole).toInt();
    // Rows of other types are logged without a box to aim at: the point is 40 pixels from the
    // row's left edge, at half its height.
    if (item->type() != 1) {
      const QPoint c = tree->viewport()->mapToGlobal(QPoint(r.left() + 40, r.center().y()));
      qCDebug(lcRecord, "tree row %d %d at %d %d", item->data(0, CChannelTree::kKindRole).toInt(),
              id, c.x(), c.y());
      continue;
    }
    QWidget *box = tree->itemWidget(item, 1);
    if (!box) continue;
    // Asks the style where the indicator is drawn, since the box widget can be larger than it and
    // its centre could lie beside the mark.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QPoint c = box->mapToGlobal(indicator.center());
    qCDebug(lcRecord, "channel box %d %d at %d %d",
            item->data(0, CChannelTree::kDeviceRole).toInt(), id, c.x(), c.y());
  }
  // Takes null and hidden widgets and logs nothing for them, so the findChild results below go in
  // unchecked.
  auto trace = [](const char *what, QWidget *w) {
    if (!w || !w->isVisible()) return;
    const QPoint o = w->mapToGlobal(QPoint(0, 0));
    qCDebug(lcRecord, "%s at %d %d size %d %d", what, o.x(), o.y(), w->width(), w->height());
  };
  trace("search tree scroll bar", bar);
  trace("picture choice", m_pDevRecordSearch->PictureChoice());
  trace("search button", m_pDevRecordSearch->SearchButton());
  trace("result button", m_pDevRecordSearch->ResultButton());
  // Found by object name: renaming one of these widgets in the pane grid makes its line vanish
  // from the trace without an error.
  auto *dayLine = m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_dayWidget"));
  trace("day line", dayLine);
  // Its colour bar (the line's one frame) takes the double clicks: second t
  // of the day lies t / 86400 of the bar's width from its left edge.
  if (dayLine)
    trace("day bar", dayLine->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly));
  trace("play button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_playBtn")));
  trace("stop button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_stopBtn")));
  trace("fast button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_quickBtn")));
  trace("slow button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_slowBtn")));
  trace("open button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_openBtn")));
  trace("clip button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_saveBtn")));
  trace("snapshot button", m_pPanegrid->findChild<QWidget *>(QStringLiteral("m_screenshotBtn")));
  trace("pane 0", static_cast<QWidget *>(m_pPanegrid->GetHWND(0)));
  TraceLocalLayout();
}
