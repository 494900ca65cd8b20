/*
 * Lays out the tool box page with two window buttons and the backup switch, and turns clicks into
 * signals without carrying them out itself. The switch follows the program-wide backupState:
 * slot_ChangeStoragePlan picks its signal from that state, and slot_ChangeBackUpBtn then sets the
 * switch from it again. The owner therefore has to call slot_ChangeBackUpBtn or RefreshState once
 * the state changes, or the switch goes on showing the earlier one.
 */
#include "ctoolsmorewidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"

namespace {

constexpr int kOemDark = 2;
constexpr int kRightBackup = 3;
constexpr int kRightAlarmLinkage = 6;
constexpr int kRightEmap = 7;
constexpr int kBackupIdle = 0;
constexpr int kBackupRecording = 2;

const char kWindowButtonStyle[] =
    "QToolButton{border:1px solid #cccccc;\nborder-radius:3px;\nbackground:qlineargradient("
    "spread:pad, x1:0, y1:0, x2:0, y2:1,\nstop:0 rgba(250, 250, 250, 255), stop:1 rgba(197, 197, "
    "197, 255));}\n\nQToolButton:pressed{\nborder-style:inset;\nbackground:qlineargradient("
    "spread:pad, x1:0, y1:0, x2:0, y2:1,\nstop:0 rgba(50, 150, 190, 255), stop:1 rgba(40, 90, "
    "150, 255));}";

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

}  // namespace

CToolsMoreWidget::CToolsMoreWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CToolsMoreWidget"));
  CAppContext *ctx = CAppContext::instance();
  resize(241, 130);
  setMinimumHeight(115);
  // This replaces the width of 241 from resize: the page is as wide as the side panel less its
  // left and right margins.
  setFixedWidth(ctx->m_mainSideWidth - ctx->m_mainSideContentMargins.left -
                ctx->m_mainSideContentMargins.right);
  m_lbEMap = new QLabel(Tr("Tools.E-Map"), this);
  m_lbAlarmLink = new QLabel(Tr("Tools.AlarmLink:"), this);
  m_lbRdPlan = new QLabel(Tr("Tools.TimeRecord"), this);
  auto windowButton = [this, ctx](const char *icon) {
    auto *b = new QToolButton(this);
    b->setFixedSize(31, 20);
    b->setStyleSheet(QLatin1String(kWindowButtonStyle));
    b->setIcon(QIcon(ctx->iconSetting(QLatin1String(icon), QStringLiteral("MainWnd"))));
    return b;
  };
  m_btnEmap = windowButton("map");
  m_btnAlarm = windowButton("alarm");
  m_btnStoragePlan = new CPictureButton(this);
  m_btnStoragePlan->setCheckable(true);
  if (ctx->oemType() == kOemDark) {
    setStyleSheet(QStringLiteral("color:rgb(255,255,255);"));
    const QString dir = ctx->buttonsDir();
    m_btnStoragePlan->setPictures(
        {dir + QStringLiteral("/off.png"), dir + QStringLiteral("/off.png"),
         dir + QStringLiteral("/off.png"), dir + QStringLiteral("/off.png"),
         dir + QStringLiteral("/on.png"), dir + QStringLiteral("/on.png"),
         dir + QStringLiteral("/on.png"), dir + QStringLiteral("/on.png")});
  } else {
    ctx->setButtonSkin(m_btnStoragePlan, QStringLiteral("MainWig_onOFF_Chk"),
                       QStringLiteral("PicSetting.Conf"));
  }
  auto *holder = new QWidget(this);
  // The holder is placed by hand and sits in no layout of the page, so the grid keeps this
  // rectangle when the page is resized.
  holder->setGeometry(30, 20, 171, 99);
  auto *grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 6, 0);
  grid->addWidget(m_lbEMap, 0, 0);
  grid->addWidget(m_btnEmap, 0, 1);
  grid->addWidget(m_lbAlarmLink, 1, 0);
  grid->addWidget(m_btnAlarm, 1, 1);
  grid->addWidget(m_lbRdPlan, 2, 0);
  grid->addWidget(m_btnStoragePlan, 2, 1);

  CDataManager *dm = CDataManager::instance();
  // Rights are read once, while the page is built; nothing in this class looks at them again.
  m_btnEmap->setEnabled(dm->hasRight(kRightEmap));
  m_btnAlarm->setEnabled(dm->hasRight(kRightAlarmLinkage));
  m_btnStoragePlan->setBtnEnabled(dm->hasRight(kRightBackup));

  connect(m_btnEmap, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowEmap);
  connect(m_btnAlarm, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowAlarmPanegrid);
  // clicked comes from the user and not from setChecked, so slot_ChangeBackUpBtn can set the
  // switch without launching or pausing the backup.
  connect(m_btnStoragePlan, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ChangeStoragePlan);
}

void CToolsMoreWidget::slot_ShowEmap() { emit sig_showEmap(); }

void CToolsMoreWidget::slot_ShowAlarmPanegrid() { emit sig_showAlarmPanegrid(); }

void CToolsMoreWidget::slot_ChangeStoragePlan(bool) {
  // The choice rests on the state and not on the clicked flag, which Qt has already flipped: 0
  // launches, 2 pauses, 1 and 3 start, and another value sends nothing.
  switch (CAppContext::instance()->m_runState.backupState) {
    case kBackupIdle:
      emit sig_backupLaunch(true);
      break;
    case kBackupRecording:
      emit sig_backupPause();
      break;
    case 1:
    case 3:
      emit sig_backupStart();
      break;
    default:
      break;
  }
  // The switch shows the program's state, whatever the click did to it.
  slot_ChangeBackUpBtn();
}

void CToolsMoreWidget::slot_ChangeBackUpBtn() {
  // State 2 alone shows as on. After a click at state 0 the switch drops back to off unless the
  // launch signal's handler has already set 2.
  m_btnStoragePlan->setChecked(CAppContext::instance()->m_runState.backupState == kBackupRecording);
}

// The window number is ignored because the backup state belongs to the whole program, not to a
// window.
void CToolsMoreWidget::RefreshState(int) { slot_ChangeBackUpBtn(); }
