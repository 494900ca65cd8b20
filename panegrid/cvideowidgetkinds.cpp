// The three pane kinds: live, alarm (stop button) and playback (speed text).
#include <QHBoxLayout>

#include "cpictureicon.h"
#include "cvideopicbutton.h"
#include "cvideowidget.h"

namespace {
constexpr int kPaneButtonMax = 18;
}

CMonitorWidget::CMonitorWidget(QWidget *parent, int index) : CVideoWidget(parent, index) {}

CAlarmWidget::CAlarmWidget(QWidget *parent, int index)
    : CVideoWidget(parent, index), m_stopBtn(new CVideoPicButton(TitleBar())) {
  // The size cap, focus policy and hover style make the button a small flat icon that gains a
  // border under the mouse and takes focus by Tab, not by a click.
  m_stopBtn->setMaximumSize(kPaneButtonMax, kPaneButtonMax);
  m_stopBtn->setFocusPolicy(Qt::TabFocus);
  m_stopBtn->setStyleSheet(
      QStringLiteral("QToolButton{\n\tborder:0px;\n}\nQToolButton:hover{border:1px solid "
                     "#cccccc;border-radius:3px;}"));
  m_stopBtn->setSkin(QStringLiteral("Panegrid_Alarmstop_Btn"), false,
                     QStringLiteral("PicSetting.Conf"));
  titleLayout()->addWidget(m_stopBtn);
  connect(m_stopBtn, &QToolButton::clicked, this, &CAlarmWidget::slot_onStopClick);
}

void CAlarmWidget::slot_onStopClick() {
  // The activation goes out before the button code, so a directly connected receiver knows which
  // pane is current before it handles BTN_STOP.
  emit sig_activWnd(m_index);
  emit sig_OnBtnClick(m_index, BTN_STOP);
}

CPlaybackWidget::CPlaybackWidget(QWidget *parent, int index)
    : CVideoWidget(parent, index), m_configBtn(new CPictureIcon(TitleBar())) {
  // The settings button sits in this bar, so it cannot be seen or clicked until the bar is shown.
  TitleBar()->hide();
  m_speedText = tr("1X");
  m_configBtn->setMaximumSize(kPaneButtonMax, kPaneButtonMax);
  m_configBtn->setFocusPolicy(Qt::TabFocus);
  m_configBtn->setStyleSheet(
      QStringLiteral("QToolButton{border:0px;}QToolButton:hover{border:1px solid "
                     "#cccccc;border-radius:3px;}"));
  m_configBtn->SetIcon(QStringLiteral("configIcon"), false, QStringLiteral("IconSetting.Conf"));
  titleLayout()->addWidget(m_configBtn);
  resize(300, 400);
  connect(m_configBtn, &QToolButton::clicked, this, &CPlaybackWidget::slot_configClicked);
}

// Speeds are in units of 1/1024: 2048 / 1024 gives 2X and 256 / 1024 gives 1/4X. Zero counts as
// normal speed.
QString CPlaybackWidget::SpeedText(int speed) {
  switch (speed) {
    case 1024:
    case 0:
      return tr("1X");
    case 2048:
      return tr("2X");
    case 4096:
      return tr("4X");
    case 8192:
      return tr("8X");
    case 512:
      return tr("1/2X");
    case 256:
      return tr("1/4X");
    case 128:
      return tr("1/8X");
    default:
      // A speed between the listed steps, such as 3072, has no text, and the null string then
      // replaces the one stored before.
      return QString();
  }
}

void CPlaybackWidget::slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) {
  if (type == WND_MSG_SPEED) {
    m_speedText = SpeedText(nParam1);
    // Speed messages end here; the other types go on to the base class.
    return;
  }
  CVideoWidget::slot_wndMesInfo(type, nParam1, strParam2);
}

void CPlaybackWidget::slot_configClicked() {
  emit sig_activWnd(m_index);
  emit sig_OnBtnClick(m_index, BTN_CONFIG);
}
