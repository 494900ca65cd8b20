/*
 * Builds the playback bar: a row of buttons with a volume slider, above a row that shows either
 * the progress slider or the 24-hour time line. Button clicks meet in OnWndBtnClicked, which turns
 * the sender into a button type and emits wndBtnClicked; slider changes leave through signals of
 * their own. In the other direction the owner pushes state in through setWndBtnState,
 * SetToolBtnEnable, SetProgressValue and the time line calls. A pressed flag, shared by the
 * progress slots and SetProgressValue, keeps playback updates from pulling the slider away during
 * a drag.
 */
#include "cplaybacktoolbar.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>
#include <vector>

#include "ciniTextfile.h"
#include "clinsliderwidget.h"
#include "cpanegridstyle.h"
#include "cpictureicon.h"
#include "cplaybacksliderwidget.h"
#include "cvideopicbutton.h"
#include "panegridlog.h"

namespace {
constexpr int kButton = 27;
constexpr int kButtonMinHeight = 23;
constexpr int kUpperRowHeight = 27;
constexpr int kLowerRowHeight = 85;
// The progress slider counts in thousandths of its length, so 500 is the middle.
constexpr int kProgressMax = 1000;
constexpr int kVolumeMin = 1;
constexpr int kVolumeMax = 10;
constexpr int kAudioSliderWidth = 70;
const QRgb kNoRecordGrey = qRgb(128, 128, 128);
const char *const kPicFile = "PicSetting.Conf";
const char *const kIconFile = "IconSetting.Conf";

// The layout is made without a parent; the addLayout call that places it in the button row also
// takes ownership.
QHBoxLayout *row(const char *name, int spacing) {
  auto *layout = new QHBoxLayout;
  layout->setObjectName(QLatin1String(name));
  layout->setSpacing(spacing);
  return layout;
}
}  // namespace

CPlaybackToolBar::CPlaybackToolBar(QWidget *parent) : QWidget(parent) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CPlaybackToolBar"));
  // A plain QWidget subclass does not paint a style sheet background by itself; without this
  // attribute the one set further down would not show.
  setAttribute(Qt::WA_StyledBackground, true);
  resize(719, 125);
  setMinimumHeight(30);
  setMaximumHeight(125);
  setWindowTitle(tr("CPlaybackToolBar"));

  auto *vertical = new QVBoxLayout(this);
  vertical->setObjectName(QStringLiteral("verticalLayout"));
  vertical->setSpacing(2);
  // Only the top and bottom margins become 2; the sides keep what the style gives. In height the
  // bar needs 2 + 27 + 2 + 85 + 2 = 118, which fits under the maximum of 125.
  const QMargins defaults = vertical->contentsMargins();
  vertical->setContentsMargins(defaults.left(), 2, defaults.right(), 2);

  auto *upper = new QWidget(this);
  upper->setObjectName(QStringLiteral("widget_2"));
  upper->setFixedHeight(kUpperRowHeight);
  auto *buttons = new QHBoxLayout(upper);
  buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
  buttons->setSpacing(9);
  buttons->setContentsMargins(buttons->contentsMargins().left(), 0, 0, 0);

  // Makes a button 27 wide whose height may shrink to minHeight but not grow past 27. It takes no
  // focus, so a click leaves the keyboard focus where it was.
  const auto picButton = [upper](const char *name, bool checkable, int minHeight) {
    auto *b = new CVideoPicButton(upper);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(kButton, minHeight);
    b->setMaximumSize(kButton, kButton);
    return b;
  };
  m_playBtn = picButton("m_playBtn", true, kButton);
  m_slowBtn = picButton("m_slowBtn", false, kButton);
  m_stopBtn = picButton("m_stopBtn", false, kButtonMinHeight);
  m_quickBtn = picButton("m_quickBtn", false, kButtonMinHeight);
  m_openBtn = picButton("m_openBtn", false, kButtonMinHeight);
  m_screenshotBtn = picButton("m_screenshotBtn", false, kButton);
  m_saveBtn = picButton("m_saveBtn", true, kButtonMinHeight);
  m_audioBtn = new CPictureIcon(upper);
  m_audioBtn->setObjectName(QStringLiteral("m_audioBtn"));
  m_audioBtn->setCheckable(true);
  m_audioBtn->setFocusPolicy(Qt::NoFocus);
  m_audioBtn->setMaximumSize(kButton, kButton);
  m_audioSlider = new QSlider(Qt::Horizontal, upper);
  m_audioSlider->setObjectName(QStringLiteral("m_audioSlider"));
  m_audioSlider->setFixedWidth(kAudioSliderWidth);
  m_audioSlider->setMaximumHeight(kButton);
  m_audioSlider->setRange(kVolumeMin, kVolumeMax);
  // Without tracking, valueChanged waits until the handle is let go, so one drag sends one
  // voiceChanged instead of one for each step.
  m_audioSlider->setTracking(false);
  m_audioSlider->setFocusPolicy(Qt::NoFocus);
  const auto wideButton = [upper](const char *name) {
    auto *b = new CVideoPicButton(upper);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(kButton, kButton);
    b->setMaximumHeight(kButton);
    return b;
  };
  m_typeBtn = wideButton("m_typeBtn");
  m_btn4 = wideButton("m_btn4");
  m_btn8 = wideButton("m_btn8");

  buttons->addWidget(m_playBtn);
  QHBoxLayout *speed = row("horizontalLayout", 3);
  speed->addWidget(m_slowBtn);
  speed->addWidget(m_stopBtn);
  speed->addWidget(m_quickBtn);
  buttons->addLayout(speed);
  QHBoxLayout *files = row("horizontalLayout_2", 3);
  files->addWidget(m_openBtn);
  files->addWidget(m_screenshotBtn);
  files->addWidget(m_saveBtn);
  buttons->addLayout(files);
  QHBoxLayout *sound = row("horizontalLayout_3", 3);
  sound->addWidget(m_audioBtn);
  sound->addWidget(m_audioSlider);
  buttons->addLayout(sound);
  buttons->addWidget(m_typeBtn);
  buttons->addWidget(m_btn4);
  buttons->addWidget(m_btn8);
  // The stretching spacer takes the spare width and keeps the buttons together at the left.
  buttons->addItem(new QSpacerItem(212, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  vertical->addWidget(upper);

  auto *lower = new QWidget(this);
  lower->setObjectName(QStringLiteral("widget"));
  lower->setFixedHeight(kLowerRowHeight);
  auto *lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setObjectName(QStringLiteral("verticalLayout_2"));
  lowerLayout->setSpacing(0);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  m_fileTypeWidget = new CLinSliderWidget(lower);
  m_fileTypeWidget->setObjectName(QStringLiteral("m_fileTypeWidget"));
  m_fileTypeWidget->setFixedHeight(kLowerRowHeight);
  auto *emptyLayout = new QVBoxLayout(m_fileTypeWidget);  // holds nothing: the slider places itself
  emptyLayout->setObjectName(QStringLiteral("verticalLayout_3"));
  emptyLayout->setSpacing(6);
  emptyLayout->setContentsMargins(11, 11, 11, 11);
  m_timerTypeWidget = new CPlaybackSliderWidget(lower);
  m_timerTypeWidget->setObjectName(QStringLiteral("m_timerTypeWidget"));
  // Replaces the larger maximum height the time line sets for itself. Both lower widgets are as
  // high as the row, which works because SetViewType shows one of them at a time.
  m_timerTypeWidget->setFixedHeight(kLowerRowHeight);
  lowerLayout->addWidget(m_fileTypeWidget);
  lowerLayout->addWidget(m_timerTypeWidget);
  vertical->addWidget(lower);

  // Style, pictures, ranges and the watched buttons.
  m_progressPressed = false;
  // The configured text is placed between the braces as the rule's declarations. The selector
  // names this object, so the rule does not reach the child widgets, and it depends on the object
  // name being CPlaybackToolBar.
  setStyleSheet(
      QStringLiteral("QWidget#CPlaybackToolBar{%1}")
          .arg(CPanegridStyle::GetInstance()->ReadConfValue(
              QStringLiteral("/RarizIzid/SUB_BKGround"), QStringLiteral("OEMStyle.conf"))));
  const QString picFile = QLatin1String(kPicFile);
  m_playBtn->setSkin(QStringLiteral("Panegrid_playpause_Chk"), true, picFile);
  m_slowBtn->setSkin(QStringLiteral("Panegrid_slow_Btn"), true, picFile);
  m_stopBtn->setSkin(QStringLiteral("Panegrid_stop2_Btn"), true, picFile);
  m_quickBtn->setSkin(QStringLiteral("Panegrid_fast_Btn"), true, picFile);
  m_openBtn->setSkin(QStringLiteral("Panegrid_open_Btn"), true, picFile);
  m_screenshotBtn->setSkin(QStringLiteral("Panegrid_playshot_Btn"), true, picFile);
  m_saveBtn->setSkin(QStringLiteral("Panegrid_save_Chk"), true, picFile);
  m_typeBtn->setSkin(QStringLiteral("Panegrid_Switch_bar"), true, picFile);
  m_btn4->setSkin(QStringLiteral("Panegrid_4_PLAYBACK"), true, picFile);
  m_btn8->setSkin(QStringLiteral("Panegrid_8_PLAYBACK"), true, picFile);
  m_audioBtn->SetIcon(QStringLiteral("unaudio"), false, QLatin1String(kIconFile));
  // The skin applies from the next state change on: show the normal state now.
  for (CVideoPicButton *b : {m_playBtn, m_slowBtn, m_stopBtn, m_quickBtn, m_openBtn,
                             m_screenshotBtn, m_saveBtn, m_typeBtn, m_btn4, m_btn8}) {
    b->setState(0);
  }
  // These two are connected below like the rest, but stay hidden until something shows them.
  m_btn4->hide();
  m_btn8->hide();
  m_fileTypeWidget->setRange(0, kProgressMax);
  // The audio button and the two hidden ones are left out; ToolTipFor has no text for them either.
  // The element type is spelled out because the list mixes widget classes.
  for (QWidget *b : std::vector<QWidget *>{m_quickBtn, m_slowBtn, m_playBtn, m_stopBtn, m_openBtn,
                                           m_screenshotBtn, m_saveBtn, m_typeBtn}) {
    b->installEventFilter(this);
  }

  for (QToolButton *b : std::vector<QToolButton *>{m_playBtn, m_slowBtn, m_stopBtn, m_quickBtn,
                                                   m_openBtn, m_screenshotBtn, m_saveBtn,
                                                   m_audioBtn, m_typeBtn, m_btn4, m_btn8}) {
    // clicked comes from the user's click and not from setChecked, so setWndBtnState can change a
    // button without reporting it back as a click.
    connect(b, &QToolButton::clicked, this, &CPlaybackToolBar::OnWndBtnClicked);
  }
  connect(m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::voiceChanged);
  // Press and release together bracket a drag: the press blocks SetProgressValue, the release
  // lifts the block and reports the position.
  connect(m_fileTypeWidget, &CLinSliderWidget::sliderReleased, this,
          &CPlaybackToolBar::slot_onBtnRelease);
  connect(m_fileTypeWidget, &CLinSliderWidget::sliderPressed, this,
          &CPlaybackToolBar::slot_sliderPresed);
  // The time line's signals are passed straight on; the receiver fetches the time itself through
  // GetSelectedTime.
  connect(m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderMoved, this,
          &CPlaybackToolBar::sig_TimerSliderMoved);
  connect(m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderDbClicked, this,
          &CPlaybackToolBar::sig_TimerSliderDbClicked);
  // Comes after both lower widgets exist, as it sets the visibility of each; the bar starts with
  // the time line.
  SetViewType(PLAYBACK_VIEW_TIMELINE);
  qCDebug(lcPanegrid) << "CPlaybackToolBar():" << this;
}

CPlaybackToolBar::~CPlaybackToolBar() { qCDebug(lcPanegrid) << "~CPlaybackToolBar"; }

// Finds the button through sender(), so it has to run from a signal; an unknown sender returns
// without emitting. The audio and switch buttons also change the bar itself, and do so before the
// emit, so a receiver already sees the new state.
void CPlaybackToolBar::OnWndBtnClicked() {
  const QObject *from = sender();
  Btn_type_EX value;
  if (from == m_audioBtn) {
    // Qt has toggled the button by the time clicked arrives, so isChecked is the new state; the
    // call brings the icon and the volume slider in line with it.
    setWndBtnState(BTN_AUDIO, m_audioBtn->isChecked());
    value = BTN_AUDIO;
  } else if (from == m_typeBtn) {
    // View type 0 goes to the time line and any other value goes back to the progress slider.
    SetViewType(m_viewType == 0 ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS);
    value = BTN_SWITCH_BAR;
  } else if (from == m_playBtn) {
    value = BTN_PLAY_PAUSE;
  } else if (from == m_slowBtn) {
    value = BTN_SLOW;
  } else if (from == m_stopBtn) {
    value = BTN_STOP;
  } else if (from == m_quickBtn) {
    value = BTN_FAST;
  } else if (from == m_openBtn) {
    value = BTN_OPEN_FILE;
  } else if (from == m_screenshotBtn) {
    value = BTN_CAPTURE;
  } else if (from == m_saveBtn) {
    value = BTN_RECORD;
  } else if (from == m_btn4) {
    value = BTN_PLAYBACK4;
  } else if (from == m_btn8) {
    value = BTN_PLAYBACK8;
  } else {
    return;
  }
  emit wndBtnClicked(value);
}

// Brings a button in line with its pane's state. For record and capture -1 means unavailable and
// disables the button, and no other value enables it again here: that is left to SetToolBtnEnable.
// Audio and play treat any value but 0 as on. Types without a case are ignored.
void CPlaybackToolBar::setWndBtnState(Btn_type_EX type, int state) {
  switch (type) {
    case BTN_RECORD:
      if (state == -1) {
        m_saveBtn->setBtnEnabled(false);
      } else {
        m_saveBtn->setChecked(state != 0);
      }
      break;
    case BTN_AUDIO:
      // Icon, check mark and volume slider change together, so the slider can be used only while
      // the sound is shown as on.
      m_audioBtn->SetIcon(state != 0 ? QStringLiteral("audio") : QStringLiteral("unaudio"), false,
                          QLatin1String(kIconFile));
      m_audioBtn->setChecked(state != 0);
      m_audioSlider->setEnabled(state != 0);
      break;
    case BTN_CAPTURE:
      // -1: no picture to take (the button comes back with the bar).
      if (state == -1) m_screenshotBtn->setBtnEnabled(false);
      break;
    case BTN_PLAY_PAUSE:
      m_playBtn->setChecked(state != 0);
      break;
    default:
      break;
  }
}

// Switches the bar between a playing pane and an idle one. Going idle first clears what the last
// playback left behind: check marks, progress, time and recorded periods. The open and switch
// buttons are not touched, so a file can still be opened while nothing plays.
void CPlaybackToolBar::SetToolBtnEnable(bool playing, bool audio) {
  if (!playing) {
    m_saveBtn->setChecked(false);
    m_playBtn->setChecked(false);
    m_fileTypeWidget->setValue(0);
    // Passes through the time line's own check, so it has no effect while the user holds one of
    // its lines.
    SetTimerSliderPose(0, 0, 0);
    // A whole day of the no-record colour. The time line copies it, so the vector may go at the
    // end of the block.
    const std::vector<QRgb> grey(CPlaybackSliderWidget::kSecondsPerDay, kNoRecordGrey);
    SetTimerPeriod(grey.data());
  }
  // Unchecks the button and shows the muted icon; disabling alone would leave it looking switched
  // on.
  if (!audio) setWndBtnState(BTN_AUDIO, 0);
  for (CVideoPicButton *b :
       {m_playBtn, m_stopBtn, m_quickBtn, m_slowBtn, m_saveBtn, m_screenshotBtn}) {
    b->setBtnEnabled(playing);
  }
  m_audioBtn->setEnabled(audio);
  m_audioSlider->setEnabled(audio);
  m_fileTypeWidget->setEnabled(playing);
}

// QSlider limits the value to 1 to 10, so 0 becomes 1. A value that differs from the current one
// also emits voiceChanged, just as a change by the user does.
void CPlaybackToolBar::setVoiceValue(int volume) { m_audioSlider->setValue(volume); }

void CPlaybackToolBar::SetProgressValue(int position) {
  // Never move the slider under the user's hand.
  if (!m_progressPressed) m_fileTypeWidget->setValue(position);
}

void CPlaybackToolBar::slot_sliderPresed() { m_progressPressed = true; }

void CPlaybackToolBar::slot_onBtnRelease() {
  // Cleared before the emit, so a receiver that answers with SetProgressValue is not blocked.
  m_progressPressed = false;
  emit playposeChanged(m_fileTypeWidget->value());
}

// Shows one lower widget and hides the other; any type other than PLAYBACK_VIEW_TIMELINE gives the
// progress slider.
void CPlaybackToolBar::SetViewType(int type) {
  m_viewType = type;
  m_fileTypeWidget->setVisible(type != PLAYBACK_VIEW_TIMELINE);
  m_timerTypeWidget->setVisible(type == PLAYBACK_VIEW_TIMELINE);
}

void CPlaybackToolBar::GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2,
                                       short &s2) const {
  m_timerTypeWidget->GetSelectedTime(h1, m1, s1, h2, m2, s2);
}

void CPlaybackToolBar::SetTimerSliderPose(short hour, short minute, short second) {
  m_timerTypeWidget->SetTimerSliderPose(hour, minute, second);
}

void CPlaybackToolBar::SetTimerPeriod(const QRgb *colours) {
  m_timerTypeWidget->SetTimerPeriod(colours);
}

QString CPlaybackToolBar::ToolTipFor(QObject *button) const {
  // The speed text comes from a callback that may be unset; the slow and fast tips then end after
  // their label.
  const QString speed = m_speedText ? m_speedText() : QString();
  if (button == m_playBtn) {
    // The tip names what a click will do, so a checked button, which is playing, offers pause.
    return translate(m_playBtn->isChecked() ? QStringLiteral("Wnd.Pause")
                                            : QStringLiteral("Wnd.Play"));
  }
  if (button == m_slowBtn) return translate(QStringLiteral("Wnd.Slow:")) + speed;
  if (button == m_quickBtn) return translate(QStringLiteral("Wnd.Quick:")) + speed;
  if (button == m_stopBtn) return translate(QStringLiteral("Wnd.Stop"));
  if (button == m_openBtn) return translate(QStringLiteral("Wnd.Open"));
  if (button == m_screenshotBtn) return translate(QStringLiteral("Wnd.Snap"));
  if (button == m_saveBtn) return translate(QStringLiteral("Wnd.Record"));
  if (button == m_typeBtn) return translate(QStringLiteral("Wnd.Switch Bar"));
  // An empty text tells eventFilter to show no tip.
  return QString();
}

bool CPlaybackToolBar::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Enter) {
    // An Enter can come late, to a button whose window has gone (the window
    // system's, or Qt's own after a window over it hid): a tip shown then
    // stands alone on the screen, and the window it shows keeps the
    // application from quitting.
    const auto *button = qobject_cast<const QWidget *>(watched);
    const QString tip = button && button->isVisible() ? ToolTipFor(watched) : QString();
    if (!tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip);
  } else if (event->type() == QEvent::Leave) {
    QToolTip::hideText();
  }
  // The event is only watched, not consumed: the base class result lets the button still receive
  // its Enter and Leave and change its look.
  return QWidget::eventFilter(watched, event);
}
