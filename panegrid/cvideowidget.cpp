/*
 * Builds a pane from a title bar and a video surface and carries messages between the surface and
 * the parent grid. Events from the surface are forwarded, some with the pane's index added, so the
 * grid can tell its panes apart. Calls such as SendMessageInfo and Reset emit signals that the
 * pane has connected to its own slots. Called from another thread, they are therefore queued and
 * run on the pane's thread, which needs their argument types registered with Qt.
 */
#include "cvideowidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "cpanegridstyle.h"
#include "panegridlog.h"
#include "qmylabel.h"
#include "qsubwidget.h"

namespace {
constexpr int kTitleHeight = 12;
}

CVideoWidget::CVideoWidget(QWidget *parent, int index) : QFrame(parent), m_index(index) {
  setObjectName(QStringLiteral("CVideoWidget"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setStyleSheet(CPanegridStyle::GetInstance()->m_titleStyle);

  m_titleBar = new QWidget(this);
  // Style sheet selectors match object names, so a rename here can lose the styling.
  m_titleBar->setObjectName(QStringLiteral("TitleWidget"));
  m_titleBar->setFixedHeight(kTitleHeight);
  m_titleLayout = new QHBoxLayout(m_titleBar);
  m_titleLayout->setContentsMargins(0, 0, 0, 0);
  m_titleLayout->setSpacing(0);
  m_titleLabel = new QLabel(m_titleBar);
  m_titleLayout->addWidget(m_titleLabel);
  // Widgets that a derived class appends to the title layout land at the right edge, after this
  // stretch.
  m_titleLayout->addStretch();

  m_surface = new QSubWidget(this, index);
  m_surface->setObjectName(QStringLiteral("SubWidget"));

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_titleBar);
  auto *inner = new QVBoxLayout;
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  inner->addWidget(m_surface);
  layout->addLayout(inner);

  connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
  connect(m_surface, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
  connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
  // The parent must declare these signals and slots with exactly these signatures: string-based
  // connections are checked at run time, and a mismatch gives only a warning and a dead link.
  // Without a parent the pane still handles its own messages.
  if (parent) {
    connect(m_surface, SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)), parent,
            SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)));
    // The two names differ in the case of one letter, and the strings must keep that.
    connect(m_surface, SIGNAL(sig_selectRegion(int, QPoint, QPoint)), parent,
            SIGNAL(sig_SelectRegion(int, QPoint, QPoint)));
    connect(m_surface, SIGNAL(sig_sendMouseMsg(int, int, QPoint)), parent,
            SIGNAL(sig_sendMouseMsg(int, int, QPoint)));
    connect(this, SIGNAL(sig_activWnd(int)), parent, SLOT(slot_setActiveWnd(int)));
    connect(this, SIGNAL(sig_OnBtnClick(int, Btn_type_EX)), parent,
            SLOT(slot_OnWndBtnClicked(int, Btn_type_EX)));
    connect(this, SIGNAL(sig_dbWndclick(int, int)), parent, SLOT(slot_dbWndClick(int, int)));
    connect(this, SIGNAL(sig_sendPtzCommand(int, int, int)), parent,
            SIGNAL(sig_SendPtzCommand(int, int, int)));
    connect(this, SIGNAL(sig_OnMouseRightBtnClick(int)), parent, SLOT(slot_OnRightMouseClick(int)));
    connect(this, SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)), parent,
            SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)));
  }
  // String-based, so the most derived override of the virtual slots runs.
  connect(this, SIGNAL(sig_setBtnCheck(Btn_type_EX, bool)), this,
          SLOT(slot_setBtnCheck(Btn_type_EX, bool)));
  connect(this, SIGNAL(sig_resetWnd()), this, SLOT(slot_resetWnd()));
  connect(this, SIGNAL(sig_wndMesInfo(WndMessage_type, int, QString)), this,
          SLOT(slot_wndMesInfo(WndMessage_type, int, QString)));
  // RenderLabel() goes through m_surface, so this has to follow its creation.
  connect(RenderLabel(), &QMyLabel::sig_sendClose, this, &CVideoWidget::slot_SendClose);
}

CVideoWidget::~CVideoWidget() { qCDebug(lcPanegrid) << "~CVideoWidget():" << m_index; }

QMyLabel *CVideoWidget::RenderLabel() const { return m_surface->RenderLabel(); }

QString CVideoWidget::TitleText() const { return m_titleLabel->text(); }

// Pane and surface each hold the flag; changing one alone would let them disagree.
void CVideoWidget::SetActive(bool active) {
  m_active = active;
  m_surface->SetActive(active);
  m_surface->update();
}

// Empty unless a derived class fills m_speedText.
QString CVideoWidget::GetSpeedInfo() { return m_speedText; }

void CVideoWidget::SendMessageInfo(WndMessage_type type, int value, const QString &text) {
  emit sig_wndMesInfo(type, value, text);
}

void CVideoWidget::SetBtnState(Btn_type_EX type, bool on) { emit sig_setBtnCheck(type, on); }

void CVideoWidget::Reset() { emit sig_resetWnd(); }

void CVideoWidget::SetMouseMode(int mode) { m_surface->SetMouseMode(mode); }

void CVideoWidget::SetCursorCode(int code) { m_surface->SetZoneCursor(code); }

// Does nothing here, but is already connected, so a derived class with a button only has to
// override it.
void CVideoWidget::slot_setBtnCheck(Btn_type_EX, bool) {}

// Both title halves are cleared along with the joined text, because the next title message joins
// them again and an old half would come back.
void CVideoWidget::slot_resetWnd() {
  m_surface->Clear();
  m_title.clear();
  m_title2.clear();
  m_title1.clear();
  m_titleLabel->setText(m_title);
  m_speedText.clear();
}

// The title arrives in two halves, in either order, and each message replaces its own half. "Cam
// 1" and then " main" show "Cam 1 main"; no separator is added. Other types are ignored here and
// left to overrides.
void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, QString strParam2) {
  switch (type) {
    case WND_MSG_TITLE:
    case WND_MSG_TITLE2:
      (type == WND_MSG_TITLE ? m_title1 : m_title2) = strParam2;
      m_title = m_title1 + m_title2;
      m_titleLabel->setText(m_title);
      break;
    case WND_MSG_TEXT:
      m_surface->SetMessage(strParam2);
      break;
    default:
      break;
  }
}

void CVideoWidget::slot_onMousePress(QSubWidget *surface) { emit sig_activWnd(surface->Index()); }

// The surface sends no pane number, so the index is put in front of its code and type.
void CVideoWidget::slot_sendPtzCommand(int code, int type) {
  emit sig_sendPtzCommand(m_index, code, type);
}

void CVideoWidget::slot_OnMouseRightClick() {
  // Activation comes first, so the grid has been told of the new active pane when it handles the
  // right click.
  emit sig_activWnd(m_index);
  emit sig_OnMouseRightBtnClick(m_index);
}

// The index passed in is ignored in favour of the pane's own.
void CVideoWidget::slot_dbVideoWidget(int, int flag) { emit sig_dbWndclick(m_index, flag); }

// A close from the render label is sent as a click on the stop button, so the grid handles both in
// one place.
void CVideoWidget::slot_SendClose() { emit sig_OnBtnClick(m_index, BTN_STOP); }
