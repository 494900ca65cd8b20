// Construction of the main window: form, skin, texts, connections and the
// start of the dispatch thread and the engine.
#include "cmainwidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <ctime>

#include "calarminfo.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cinboxwaker.h"
#include "cinitlanguage.h"
#include "cmainwidgetform.h"
#include "cmythread.h"
#include "crecordstoptips.h"
#include "cstorageinfodb.h"
#include "cuimodulelink.h"
#include "databasefaultnotice.h"
#include "keptasidenotice.h"
#include "mainlog.h"
#include "systemconfig.h"
#include "tipsdlg.h"
#include "windowplacement.h"
#include "zdynlib.h"

// Set by the full constructor before the form is built; the signals-only constructor leaves it
// alone. CloseOnEndSignals takes null to mean that there is no main window yet and closes the
// login instead.
CMainWidget *g_pMainWidget = nullptr;

namespace {

const char kSkinFile[] = "OEMStyle.conf";
const char kButtonFile[] = "PicSetting.Conf";
// Appended directly to the program folder, hence the leading slash.
const char kLogoFile[] = "/../Resources/DEZErerAdod.uze";
constexpr int kClockTickMs = 1000;

// Qt can copy arguments into a queued call only when their types are registered; without this, an
// emit from another thread would be dropped with a warning. Both constructors call it, and
// registering a type again does no harm.
void RegisterSignalTypes() {
  qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
  qRegisterMetaType<Video_Channel>("Video_Channel");
  qRegisterMetaType<CPlayWndInfo *>("CPlayWndInfo*");
  qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
}

// A system button styled from its picture section; the size comes from the
// section unless the skin's system-button size is given.
void SkinSysButton(QToolButton *button, const QString &section) {
  CAppContext *context = CAppContext::instance();
  int width = 0;
  int height = 0;
  // The border rule is appended last, so it wins over an equal rule in the section's own style.
  button->setStyleSheet(
      context->toolButtonStyle(section, &width, &height, false, false, QLatin1String(kButtonFile)) +
      QStringLiteral("QToolButton{border:0px;border-radius:0px;}"));
  // The style call above reports the picture's size through the two pointers. If either side is 0,
  // the button keeps the size it had.
  if (width > 0 && height > 0) button->setFixedSize(width, height);
}

}  // namespace

// Sets up only the context, clock, waker and dispatcher, with no form, threads or global pointer.
// A method that uses m_ui must not run on such a window unless it tests the pointer first, as
// translation() does.
CMainWidget::CMainWidget(SignalsOnly)
    : QFrame(nullptr),
      m_context(CAppContext::instance()),
      m_clock(CClock::system()),
      m_waker(new CInboxWaker(m_clock)),
      m_dispatcher(new CUiDispatcher(m_context, this)) {
  RegisterSignalTypes();
}

// Members are initialised in the order the class declares them, whatever the order of this list,
// so m_clock must stay declared before m_waker, which is built from it.
CMainWidget::CMainWidget(QWidget *parent)
    : QFrame(parent),
      m_ui(new CMainWidgetForm),
      m_pumpThread(new CMyThread),
      m_drainThread(new CMyThread),
      m_context(CAppContext::instance()),
      m_clock(CClock::system()),
      m_waker(new CInboxWaker(m_clock)),
      m_dispatcher(new CUiDispatcher(m_context, this)) {
  m_backupLink = new CBackupLink(this, this);
  // Pages built below reach the window through this pointer.
  g_pMainWidget = this;
  RegisterSignalTypes();

  // Must come before InitUserPages and InitWidget: the widgets that InitWidget styles and connects
  // are created here.
  m_ui->setupUi(this);
  InitUserPages();
  InitWidget();

  // Done while the window is still hidden, because changing the flags of a visible window hides it
  // again.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  // Centred in the available area, narrowed to it on a small screen.
  setGeometry(CentredInArea(size(), minimumSize().expandedTo(minimumSizeHint()),
                            QGuiApplication::primaryScreen()->availableGeometry()));
  qCInfo(lcMainWindow) << "window placed at" << geometry() << "in"
                       << QGuiApplication::primaryScreen()->availableGeometry();

  m_ui->m_topWidget->installEventFilter(this);
  m_ui->TextLogoWidget->installEventFilter(this);
  m_ui->statusBar->installEventFilter(this);

  // The stop flag and the callback are set before start(), since the new thread may run at once.
  m_pumpStop = false;
  m_pumpThread->SetCallback(&CMainWidget::PumpThreadEntry, this);
  m_pumpThread->start(QThread::InheritPriority);
  InitModules();
  InstallHandles();
  InstallDeviceModels();
  CreatePlaybackDlg();

  // Taken just before the timer starts, so that the first tick already has an earlier time to
  // measure from.
  m_lastClockTick = m_clock->nowMs();
  m_secondTimer = startTimer(kClockTickMs);

  connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainWidget::SavePreview);
  // These connections are of the automatic type: an emit from another thread is queued to the
  // window's thread, the only one that may show widgets.
  connect(this, &CMainWidget::sig_showTipMessage, this, &CMainWidget::slot_showTipMessage);
  connect(this, &CMainWidget::sig_recordStopped, this, &CMainWidget::slot_recordStopped);
  // The record index is made before the notice, which names its file when
  // it could not be read and a new one was made.
  CDataManager::instance()->noteStoreKeptAside(CStorageInfoDb::GetInstance()->KeptAside());
  TellFilesKeptAside();
  connect(m_ui->m_KeyMenu, &QToolButton::clicked, this, &CMainWidget::slot_KeyBtnClick);

  m_bFullScreen = false;
  BackupLaunch(CDataManager::instance()->systemConfig().StartRecordPlan);
  LogLogin();
}

// Once per login: the next load finds the files written in their place.
// The notice's link opens the folder of the last file it names.
void CMainWidget::TellFilesKeptAside() {
  // Shown once the window is up, beside it rather than in its way. The text
  // is made then, so that it also names preview.xml, which LoadPreview reads
  // after the window was shown.
  // The record index stays in place when something outside it stops it;
  // the log's own fault was told by the login.
  const CStorageInfoDb *index = CStorageInfoDb::GetInstance();
  // Read now and captured by value, while the list of files kept aside is made only when the
  // queued call runs.
  const QString indexFault =
      DatabaseFaultNotice(FaultyDatabase::RecordIndex, index->Fault(), index->FileName());
  // Queued although this is already the GUI thread, so it runs from the event loop after the
  // constructor has returned. With this window as context, the call is dropped if the window is
  // destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, indexFault] {
        QStringList lines{KeptAsideNotice(CDataManager::instance()), indexFault};
        // Either part may be empty. Removing empty strings avoids a blank line when only one part
        // has text, and shows no tip at all when neither has.
        lines.removeAll(QString());
        if (!lines.isEmpty()) emit sig_showTipMessage(lines.join(QLatin1Char('\n')));
      },
      Qt::QueuedConnection);
}

// Gives null for a page outside 0 to 5, so the result must be tested when the page number is not
// known to be good.
QToolButton *CMainWidget::TabButton(int page) const {
  return page >= 0 && page < 6 ? m_tabButtons[page] : nullptr;
}

// The steps build on each other: the tab table is filled first because translation() reads it, and
// the skin's button sizes come after the picture styles so that they take precedence. It needs the
// form, and can return early when the user folder is missing.
void CMainWidget::InitWidget() {
  m_tabButtons[kMonitor] = m_ui->tabpage_Monitor;
  m_tabButtons[kPlayback] = m_ui->tabpage_PlayBack;
  m_tabButtons[kUserManage] = m_ui->tabpage_PersonnelManage;
  m_tabButtons[kDeviceManage] = m_ui->tabpage_DevManage;
  m_tabButtons[kBusiness] = m_ui->tabpage_BusinessManage;
  m_tabButtons[kSystemManage] = m_ui->tabpage_SystemManage;
  translation();
  SetStyle();

  const QString programDir = zplatform::executableDir();
  const QPixmap logo(programDir + QLatin1String(kLogoFile));
  // A logo that loads fixes both the label's size and the height of the top strip; otherwise the
  // form's sizes stay.
  if (!logo.isNull()) {
    m_ui->TextLogoWidget->setFixedSize(logo.width(), logo.height());
    m_ui->m_topWidget->setFixedHeight(logo.height());
  }
  m_ui->TextLogoWidget->setStyleSheet(QStringLiteral("QWidget{background-image:url(%1%2);}")
                                          .arg(programDir, QLatin1String(kLogoFile)));

  QDir users(programDir);
  // Without the folder the rest of this method is skipped: window title, skin, tab connections,
  // alarm widgets, map and rights. m_userFolderMissing records that, since the constructor itself
  // carries on.
  if (!users.cd(QStringLiteral("../User"))) {
    m_userFolderMissing = true;
    TipsDlg tips;
    tips.ShowTips(Translate(QStringLiteral("Tip.Can't find the user!")),
                  Translate(QStringLiteral("System.Prompt")), true, 0);
    return;
  }
  // A successful cd changes the directory object itself, so the path is now relative to ../User.
  const QSettings global(users.absoluteFilePath(QStringLiteral("Config.ini")),
                         QSettings::IniFormat);
  setWindowTitle(global.value(QStringLiteral("Basic/Title")).toString());

  CAppContext *context = m_context;
  setWindowIcon(QIcon(context->iconSetting(QStringLiteral("IPC"), QStringLiteral("MainWnd"))));
  m_ui->m_topWidget->setStyleSheet(
      QStringLiteral("QWidget#m_topWidget{ background-image:url(%1);}")
          .arg(context->iconSetting(QStringLiteral("titleBack"), QStringLiteral("MainWnd"))));
  const QString skin = QLatin1String(kSkinFile);
  m_ui->tabWidget->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_tabWidget"), skin));
  m_ui->topWiget->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_topWiget"), skin));
  m_ui->statusBar->setStyleSheet(
      context->skinValue(QStringLiteral("/RarizIzid/mainwidget_statusBar"), skin));
  m_ui->OptionWidget->setStyleSheet(
      QStringLiteral("QWidget#OptionWidget{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), skin)));

  SkinSysButton(m_ui->Minibtn, QStringLiteral("MainWig_Min_Btn"));
  SkinSysButton(m_ui->closeBtn, QStringLiteral("MainWig_Close_Btn"));
  SkinSysButton(m_ui->maxBtn, QStringLiteral("MainWig_MaxNorm_Chk"));
  SkinSysButton(m_ui->m_KeyMenu, QStringLiteral("MainWig_MenuNorm_Chk"));
  if (context->m_sysButtonWidth > 0 && context->m_sysButtonHeight > 0)
    m_ui->sysButton->setFixedSize(context->m_sysButtonWidth, context->m_sysButtonHeight);
  // Replaces the picture sizes set by SkinSysButton above, but for three buttons only; m_KeyMenu
  // keeps its picture size.
  if (context->m_sysButtonSingleWidth > 0 && context->m_sysButtonSingleHeight > 0) {
    for (QToolButton *button : {m_ui->Minibtn, m_ui->maxBtn, m_ui->closeBtn})
      button->setFixedSize(context->m_sysButtonSingleWidth, context->m_sysButtonSingleHeight);
  }
  m_ui->m_sysbtnLayout->setSpacing(context->m_sysButtonSpace);

  // The window opens on the monitor page, so its tab is made bold and current by hand before that
  // page is first shown.
  QFont bold = m_ui->tabpage_Monitor->font();
  bold.setBold(true);
  m_ui->tabpage_Monitor->setFont(bold);
  m_curTabButton = m_ui->tabpage_Monitor;
  intPageMonitor();

  connect(m_ui->tabpage_Monitor, &QToolButton::clicked, this, &CMainWidget::intPageMonitor);
  connect(m_ui->tabpage_PlayBack, &QToolButton::clicked, this, &CMainWidget::intPlayback);
  connect(m_ui->tabpage_PersonnelManage, &QToolButton::clicked, this,
          &CMainWidget::intPagePersManage);
  connect(m_ui->tabpage_DevManage, &QToolButton::clicked, this, &CMainWidget::intPageDevManage);
  connect(m_ui->tabpage_BusinessManage, &QToolButton::clicked, this,
          &CMainWidget::intPageBusManage);
  connect(m_ui->tabpage_SystemManage, &QToolButton::clicked, this, &CMainWidget::intPageSysManage);
  connect(m_ui->m_btnFullScreen, &QToolButton::clicked, this,
          &CMainWidget::on_m_btnFullScreen_clicked);
  connect(m_ui->Minibtn, &QToolButton::clicked, this, &CMainWidget::on_Minibtn_clicked);
  connect(m_ui->maxBtn, &QToolButton::clicked, this, &CMainWidget::on_maxBtn_clicked);
  // A lambda is needed because clicked carries only the checked state. The second argument is true
  // for the operator's click, where CloseOnEndSignals passes false.
  connect(m_ui->closeBtn, &QToolButton::clicked, this,
          [this](bool checked) { on_closeBtn_clicked(checked, true); });
  CreateAlarmWidgets();

  InitEmap();
  ApplyRights();
}

void CMainWidget::SetStyle() {
  CAppContext *context = m_context;
  const QString skin = QLatin1String(kSkinFile);
  m_ui->CenterWidget->setStyleSheet(
      QStringLiteral("QWidget#CenterWidget{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), skin)));
  // A width of 0 or less leaves the form's own width in place.
  if (context->m_mainSideWidth > 0) m_ui->OptionWidget->setFixedWidth(context->m_mainSideWidth);
  const SIDE_MARGINS &side = context->m_mainSideContentMargins;
  m_ui->vLayout_option->setContentsMargins(side.left, side.top, side.right, side.bottom);

  // Start at zero, so that a value the context does not fill in is still defined.
  int left = 0, top = 0, right = 0, bottom = 0, space = 0;
  context->mainMargins(&left, &top, &right, &bottom);
  context->mainSpacing(&space);
  if (context->m_leftRight != 0) {
    // Side panel on the right: centre first.
    m_ui->horizontalLayout->removeWidget(m_ui->OptionWidget);
    m_ui->horizontalLayout->removeWidget(m_ui->CenterWidget);
    // Taking a widget out of a layout does not delete it or change its parent, so adding both
    // again only swaps their order. The stretch of 1 gives the centre the spare width.
    m_ui->horizontalLayout->addWidget(m_ui->CenterWidget, 1);
    m_ui->horizontalLayout->addWidget(m_ui->OptionWidget);
    if (context->oemType() == 1) {
      m_ui->horizontalLayout_3->removeWidget(m_ui->m_btnFullScreen);
      // Index 6 counts the items left after the removal, so the button must be taken out first.
      m_ui->horizontalLayout_3->insertWidget(6, m_ui->m_btnFullScreen);
    }
  } else if (context->oemType() == 2) {
    // Reached only with the side panel on the left. InitWidget calls SetStyle before it loads the
    // logo, so the fixed size of a loaded logo replaces this minimum.
    m_ui->TextLogoWidget->setMinimumSize(465, 40);
  }
  m_ui->horizontalLayout->setContentsMargins(left, top, right, bottom);
  m_ui->horizontalLayout->setSpacing(space);
  // The window's own background shows in the spacing between the panels.
  setStyleSheet(QStringLiteral("QFrame#CMainWidget{border: 1px solid %1 %2}")
                    .arg(context->m_borderColorText.isEmpty() ? QStringLiteral("rgb(183,192,204);")
                                                              : context->m_borderColorText,
                         context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), skin)));
}

// Sets texts only and reads the present state, so it can be called again whenever the language or
// the full-screen state changes.
void CMainWidget::translation() {
  // The keys stand in page order: entry i must belong to the button in m_tabButtons[i], so a
  // change to the page numbers has to be made here too.
  static const char *const kTabKeys[6] = {"Tab.Monitor",      "Tab.Playback", "Tab.UserManage",
                                          "Tab.DeviceManage", "Tab.Business", "Tab.SystemManage"};
  for (int i = 0; i < 6; ++i)
    if (m_tabButtons[i]) m_tabButtons[i]->setText(Translate(QLatin1String(kTabKeys[i])));
  // The label names what a click will do, so it offers the exit while the window is full screen.
  if (m_ui)
    m_ui->m_btnFullScreen->setText(Translate(m_bFullScreen ? QStringLiteral("Tab.ExitFullScreen")
                                                           : QStringLiteral("Tab.FullScreen")));
}

QString CMainWidget::Translate(const QString &key) {
  return CInitLanguage::GetInstance()->GetString(key);
}

// Builds an operation record by hand and sends it through the same emitter that CMainHandleHost
// uses for the request handles' records.
void CMainWidget::LogLogin() {
  ModuleMessage body;
  // Cleared first, so that the parts not written below hold no leftover stack contents.
  ClearModuleMessage(&body);
  body.code = UI_INFO_NOTICE;
  body.kind = MESSAGE_NOTICE;
  // The type, time and text sit at byte offsets 20, 44 and 56; whoever reads the record must use
  // the same offsets, so they can't be moved here alone.
  SetModuleMessageInt(&body, 20, kOperationLogType);
  // The field is 32 bits wide, so the time in seconds is narrowed explicitly.
  SetModuleMessageInt(&body, 44, static_cast<int32_t>(std::time(nullptr)));
  // For a user named op1 the text is the translated phrase followed directly by [op1].
  const QString text = Translate(QStringLiteral("Tip.Login System")) +
                       tr("[%1]").arg(CDataManager::instance()->userName());
  // The limit is the room left after offset 56, in UTF-8 bytes and not characters. The temporary
  // from toUtf8 lives until the end of this statement, long enough for the call to read it.
  SetModuleMessageText(&body, 56, kModuleBodySize - 56, text.toUtf8().constData());
  EmitInsertOperateInfo(body);
}
