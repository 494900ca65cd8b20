/*
 * Builds the live grid's button bar and turns clicks and slider moves into signals, without
 * touching any pane itself. Most button clicks meet in one slot that identifies the sender and
 * emits a button type, while a split choice goes through an action group and carries its number in
 * the action's data. State flows back through the public setters, which change icons and check
 * marks. The bar also watches its own width and switches between text and picture-only buttons.
 * The constructor must finish the controls before any of this works, since the other methods use
 * the record's pointers unchecked.
 */
#include "cmonitortoolbar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "ciniTextfile.h"
#include "cpanegridstyle.h"
#include "cpictureicon.h"
#include "panegridlog.h"

namespace {
constexpr int kSplitValues[9] = {1, 4, 6, 8, 9, 16, 25, 36, 64};
constexpr int kButtonSplits = 6;  // the first six have buttons, the rest are menu entries
constexpr int kVolumeMin = 1;
constexpr int kVolumeMax = 10;
constexpr int kVolumeSliderWidth = 100;
constexpr int kVoiceSliderHeight = 100;
constexpr int kWideButtonExtra = 30;
const char *const kIconFile = "IconSetting.Conf";
const char *const kPicFile = "PicSetting.Conf";
}  // namespace

// The slider is created without a parent; adding it to the layout installed on this menu makes the
// menu its parent and owner.
CVoiceControl::CVoiceControl(QWidget *parent) : QMenu(parent), m_slider(new QSlider(Qt::Vertical)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  m_slider->setFixedHeight(kVoiceSliderHeight);
  m_slider->setFocusPolicy(Qt::NoFocus);
  m_slider->setRange(kVolumeMin, kVolumeMax);
  layout->addWidget(m_slider);
}

CMonitorToolBar::CMonitorToolBar(QWidget *parent) : QFrame(parent), m_ui(new MonitorToolBarForm) {
  const CPanegridStyle *style = CPanegridStyle::GetInstance();
  MonitorToolBarForm &ui = *m_ui;
  const auto makeIcon = [this] {
    auto *b = new CPictureIcon(this);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  ui.stopBtn = makeIcon();
  ui.captureBtn = makeIcon();
  ui.recordAllBtn = makeIcon();
  ui.stopAllBtn = makeIcon();
  ui.audioBtn = makeIcon();
  // A checkable button flips before clicked is emitted, so OnWndBtnClicked already reads the new
  // state from isChecked().
  ui.audioBtn->setCheckable(true);
  // Pressed while any pane records: a press then stops what runs.
  ui.recordAllBtn->setCheckable(true);
  ui.volumeBtn = makeIcon();
  ui.voiceMenu = new CVoiceControl;
  // The menu was made without a parent, so this gives it an owner. Passing its own window flags
  // keeps it a pop-up; setParent with the parent alone would turn it into an ordinary child
  // widget.
  ui.voiceMenu->setParent(this, ui.voiceMenu->windowFlags());
  ui.volumeBtn->setMenu(ui.voiceMenu);
  ui.volumeBtn->setPopupMode(QToolButton::InstantPopup);
  ui.volumeSlider = new QSlider(Qt::Horizontal, this);
  ui.volumeSlider->setFocusPolicy(Qt::NoFocus);
  ui.volumeSlider->setRange(kVolumeMin, kVolumeMax);
  ui.volumeSlider->setFixedWidth(kVolumeSliderWidth);

  ui.splitGroup = new QActionGroup(this);
  ui.splitGroup->setExclusive(true);
  // Creating an action with the group as its parent also adds it to the group, so all nine splits
  // exclude one another, whether shown as button or menu entry.
  for (int i = 0; i < 9; ++i) {
    // Buttons show only their picture; the menu entries show their number.
    auto *action = new QAction(i < kButtonSplits ? QString() : QString::number(kSplitValues[i]),
                               ui.splitGroup);
    action->setCheckable(true);
    // The split number travels with the action; onFrameButtonClick reads it back from here, so the
    // entry's text is free to change.
    action->setData(kSplitValues[i]);
    ui.splitActions[i] = action;
  }
  const auto makeTool = [this] {
    auto *b = new QToolButton(this);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  for (int i = 0; i < kButtonSplits; ++i) {
    ui.splitBtns[i] = makeTool();
    // The default action drives the button: a click triggers the action, and the action's check
    // mark and text show on the button.
    ui.splitBtns[i]->setDefaultAction(ui.splitActions[i]);
  }
  ui.moreBtn = makeTool();
  ui.moreMenu = new QMenu(ui.moreBtn);
  for (int i = kButtonSplits; i < 9; ++i) ui.moreMenu->addAction(ui.splitActions[i]);
  ui.moreBtn->setMenu(ui.moreMenu);
  ui.moreBtn->setPopupMode(QToolButton::InstantPopup);
  ui.prevBtn = makeTool();
  ui.nextBtn = makeTool();

  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(style->BarPlace);
  for (QWidget *w : {static_cast<QWidget *>(ui.stopBtn), static_cast<QWidget *>(ui.captureBtn),
                     static_cast<QWidget *>(ui.recordAllBtn), static_cast<QWidget *>(ui.stopAllBtn),
                     static_cast<QWidget *>(ui.audioBtn), static_cast<QWidget *>(ui.volumeBtn),
                     static_cast<QWidget *>(ui.volumeSlider)}) {
    layout->addWidget(w);
  }
  // The stretch takes the spare width, which keeps the pane controls at the left and the split and
  // paging buttons at the right.
  layout->addStretch(1);
  for (QToolButton *b : ui.splitBtns) layout->addWidget(b);
  layout->addWidget(ui.moreBtn);
  layout->addWidget(ui.prevBtn);
  layout->addWidget(ui.nextBtn);

  // Icons, fonts, sizes and style sheets.
  ui.stopBtn->SetIcon(QStringLiteral("stop"), false, QLatin1String(kIconFile));
  ui.captureBtn->SetIcon(QStringLiteral("snapshot"), false, QLatin1String(kIconFile));
  ui.recordAllBtn->SetIcon(QStringLiteral("record"), false, QLatin1String(kIconFile));
  ui.stopAllBtn->SetIcon(QStringLiteral("unrecord"), false, QLatin1String(kIconFile));
  ui.audioBtn->SetIcon(QStringLiteral("unaudio"), false, QLatin1String(kIconFile));
  QFont bold = ui.stopBtn->font();
  bold.setBold(true);
  for (CPictureIcon *b : {ui.stopBtn, ui.captureBtn, ui.recordAllBtn, ui.stopAllBtn, ui.audioBtn}) {
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFont(bold);
  }
  for (CPictureIcon *b : {ui.stopBtn, ui.captureBtn, ui.audioBtn, ui.volumeBtn}) {
    b->setMinimumWidth(style->stopbtnMinWidth);
    b->setMaximumWidth(style->stopbtnMaxWidth);
    b->setFixedHeight(style->stopbtnHeight);
  }
  for (CPictureIcon *b : {ui.recordAllBtn, ui.stopAllBtn}) {
    b->setMinimumWidth(style->stopbtnMinWidth + kWideButtonExtra);
    b->setMaximumWidth(style->stopbtnMaxWidth + kWideButtonExtra);
    b->setFixedHeight(style->stopbtnHeight);
  }
  // The order must match the first six entries of kSplitValues, because the same index picks the
  // button, its action and its style group.
  static const char *const groups[] = {"Panegrid_Wnd1_Chk", "Panegrid_Wnd4_Chk",
                                       "Panegrid_Wnd6_Chk", "Panegrid_Wnd8_Chk",
                                       "Panegrid_Wnd9_Chk", "Panegrid_Wnd16_Chk"};
  for (int i = 0; i < kButtonSplits; ++i) {
    ui.splitBtns[i]->setStyleSheet(
        style->ButtonStyleSheet(QLatin1String(groups[i]), false, QLatin1String(kPicFile)));
  }
  ui.moreBtn->setStyleSheet(
      style->ButtonStyleSheet(QStringLiteral("Panegrid_WndM_Chk"), true, QLatin1String(kPicFile)));
  ui.prevBtn->setStyleSheet(style->ButtonStyleSheet(QStringLiteral("Panegrid_prive_Chk"), false,
                                                    QLatin1String(kPicFile)));
  ui.nextBtn->setStyleSheet(
      style->ButtonStyleSheet(QStringLiteral("Panegrid_next_Chk"), false, QLatin1String(kPicFile)));
  for (QToolButton *b : {ui.splitBtns[0], ui.splitBtns[1], ui.splitBtns[2], ui.splitBtns[3],
                         ui.splitBtns[4], ui.splitBtns[5], ui.moreBtn, ui.prevBtn, ui.nextBtn}) {
    b->setFixedSize(style->OneScreenbtnWidth, style->OneScreenbtnHeight);
  }
  // An explicit hide survives the bar being shown, and a hidden widget takes no room in the
  // layout. The enabled state is still kept in step with audio elsewhere.
  ui.volumeBtn->hide();
  ui.volumeBtn->setEnabled(false);
  setFixedHeight(style->BarHeight);
  setStyleSheet(style->m_monitorBarStyle);

  // Texts.
  ui.stopBtn->setText(translate(QStringLiteral("Panegrid.Stop")));
  ui.captureBtn->setText(translate(QStringLiteral("Panegrid.Capture")));
  ui.recordAllBtn->setText(translate(QStringLiteral("Panegrid.AllRecord")));
  ui.stopAllBtn->setText(translate(QStringLiteral("Panegrid.StopAllRecord")));
  ui.audioBtn->setText(translate(QStringLiteral("Panegrid.Audio")));
  // The tool tips copy the texts, so the texts must be set first; in the compact look the tips are
  // what still names the buttons.
  for (CPictureIcon *b : {ui.stopBtn, ui.captureBtn, ui.recordAllBtn, ui.stopAllBtn, ui.audioBtn}) {
    b->setToolTip(b->text());
  }

  // The group's triggered signal comes from a user's choice, not from setChecked, so SetShowWndNo
  // can mark a split without emitting changePageNum again.
  connect(ui.splitGroup, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
  for (QToolButton *b :
       {static_cast<QToolButton *>(ui.stopBtn), static_cast<QToolButton *>(ui.captureBtn),
        static_cast<QToolButton *>(ui.recordAllBtn), static_cast<QToolButton *>(ui.stopAllBtn),
        static_cast<QToolButton *>(ui.audioBtn), ui.prevBtn, ui.nextBtn}) {
    connect(b, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
  }
  // Both volume sliders feed the same signal. valueChanged also fires when code moves a slider, so
  // setVoiceValue can lead to voiceChanged as well.
  connect(ui.volumeSlider, &QSlider::valueChanged, this, &CMonitorToolBar::voiceChanged);
  connect(ui.voiceMenu->Slider(), &QSlider::valueChanged, this, &CMonitorToolBar::voiceChanged);
  qCDebug(lcPanegrid) << "CMonitorToolBar():" << this;
}

// Only the record of pointers is freed here; the controls belong to the bar through Qt's parent
// links and are deleted by the base class afterwards.
CMonitorToolBar::~CMonitorToolBar() {
  delete m_ui;
  qCDebug(lcPanegrid) << "~CMonitorToolBar():";
}

void CMonitorToolBar::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  // A narrow grid cannot hold the texts: below that width the buttons would
  // overlap, so they fall back to their pictures.
  if (!m_compact) m_fullWidth = layout()->sizeHint().width();
  // The width is measured only while texts show, because the compact layout asks for less and
  // would make the bar flip back and forth. With a measured width of 900, a bar 899 wide goes
  // compact and one 900 wide shows texts again.
  SetCompact(event->size().width() < m_fullWidth);
}

// Returning early when nothing changes spares a new layout pass on each resize step.
void CMonitorToolBar::SetCompact(bool compact) {
  if (compact == m_compact) return;
  m_compact = compact;
  const CPanegridStyle *style = CPanegridStyle::GetInstance();
  MonitorToolBarForm &ui = *m_ui;
  for (CPictureIcon *b : {ui.stopBtn, ui.captureBtn, ui.recordAllBtn, ui.stopAllBtn, ui.audioBtn}) {
    b->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  }
  const int wide = compact ? 0 : kWideButtonExtra;
  for (CPictureIcon *b : {ui.stopBtn, ui.captureBtn, ui.audioBtn}) {
    // The button height serves as the least width here, so a picture-only button can shrink to a
    // square.
    b->setMinimumWidth(compact ? style->stopbtnHeight : style->stopbtnMinWidth);
  }
  for (CPictureIcon *b : {ui.recordAllBtn, ui.stopAllBtn}) {
    b->setMinimumWidth(compact ? style->stopbtnHeight : style->stopbtnMinWidth + wide);
  }
  ui.volumeSlider->setFixedWidth(compact ? kVolumeSliderWidth / 2 : kVolumeSliderWidth);
}

void CMonitorToolBar::onFrameButtonClick(QAction *action) {
  // A split chosen from the menu leaves no default action checked: mark the
  // menu's button as for a split set from outside.
  SetShowWndNo(action->data().toInt());
  emit changePageNum(action->data().toInt());
}

// One slot serves seven buttons and relies on sender(), so it must be reached through a signal; a
// direct call finds no match and emits nothing.
void CMonitorToolBar::OnWndBtnClicked() {
  const QObject *from = sender();
  const MonitorToolBarForm &ui = *m_ui;
  if (from == ui.stopBtn) {
    emit wndBtnClicked(BTN_STOP);
  } else if (from == ui.captureBtn) {
    emit wndBtnClicked(BTN_CAPTURE);
  } else if (from == ui.recordAllBtn) {
    // The press toggled the look; what runs after it is told back
    // (setWndBtnState), not guessed here.
    ui.recordAllBtn->setChecked(!ui.recordAllBtn->isChecked());
    emit wndBtnClicked(BTN_RECORD);
  } else if (from == ui.stopAllBtn) {
    setWndBtnState(BTN_STOP_ALL_RECORD, 0);
    emit wndBtnClicked(BTN_STOP_ALL_RECORD);
  } else if (from == ui.audioBtn) {
    // The icon and the volume button follow the new check state before the press is reported, so a
    // listener that answers with setWndBtnState has the last word.
    setWndBtnState(BTN_AUDIO, ui.audioBtn->isChecked());
    emit wndBtnClicked(BTN_AUDIO);
  } else if (from == ui.prevBtn) {
    emit wndBtnClicked(BTN_PREV_PAGE);
  } else if (from == ui.nextBtn) {
    emit wndBtnClicked(BTN_NEXT_PAGE);
  }
}

void CMonitorToolBar::setWndBtnState(Btn_type_EX type, int state) {
  const QString file = QLatin1String(kIconFile);
  MonitorToolBarForm &ui = *m_ui;
  switch (type) {
    case BTN_RECORD:
      if (state != 0) {
        ui.recordAllBtn->SetIcon(QStringLiteral("record"), false, file);
      } else {
        ui.stopAllBtn->SetIcon(QStringLiteral("unrecord"), false, file);
      }
      // Pressed while any pane records, not only the active one.
      ui.recordAllBtn->setChecked(state != 0);
      break;
    case BTN_STOP_ALL_RECORD:
      ui.stopAllBtn->SetIcon(QStringLiteral("unrecord"), false, file);
      break;
    case BTN_AUDIO:
      ui.audioBtn->SetIcon(state != 0 ? QStringLiteral("audio") : QStringLiteral("unaudio"), false,
                           file);
      // setChecked does not emit clicked, so a state told from outside cannot come back as a
      // button press.
      ui.audioBtn->setChecked(state != 0);
      ui.volumeBtn->setEnabled(state != 0);
      break;
    default:
      break;
  }
}

// Both sliders are kept on the same value, and each clamps it to the range 1 to 10: a 15 becomes
// 10, a 0 becomes 1. A slider that already holds the value stays silent.
void CMonitorToolBar::setVoiceValue(int v) {
  m_ui->volumeSlider->setValue(v);
  m_ui->voiceMenu->Slider()->setValue(v);
}

void CMonitorToolBar::SetShowWndNo(int n) {
  MonitorToolBarForm &ui = *m_ui;
  // The earlier mark is removed first, since the menu's button is outside the action group and
  // would otherwise stay pressed beside the new one.
  if (m_checkedBtn) {
    m_checkedBtn->setCheckable(true);
    m_checkedBtn->setChecked(false);
  }
  // The index found by value decides which button is marked: 6 is at index 2 and marks the third
  // split button, while 25 is at index 6, past the buttons, and marks the menu's button. Its
  // action is checked in either case.
  for (int i = 0; i < 9; ++i) {
    if (kSplitValues[i] != n) continue;
    ui.splitActions[i]->setChecked(true);
    QToolButton *button = i < kButtonSplits ? ui.splitBtns[i] : ui.moreBtn;
    // A tool button without a default action is not checkable at first, and setChecked has no
    // effect on such a button.
    button->setCheckable(true);
    button->setChecked(true);
    m_checkedBtn = button;
    return;
  }
  // 49 has no action in the table, so the loop finds nothing and only the menu's button can be
  // marked for it.
  if (n == 49) {
    ui.moreBtn->setCheckable(true);
    ui.moreBtn->setChecked(true);
    m_checkedBtn = ui.moreBtn;
  }
}

// The two record buttons stay enabled whatever the active pane does, because they stand for the
// whole grid; the others follow that pane's playing and audio state.
void CMonitorToolBar::SetToolBtnEnable(bool playing, bool audio) {
  MonitorToolBarForm &ui = *m_ui;
  ui.stopBtn->setEnabled(playing);
  ui.captureBtn->setEnabled(playing);
  ui.recordAllBtn->setEnabled(true);
  ui.stopAllBtn->setEnabled(true);
  ui.audioBtn->setEnabled(audio);
  ui.volumeBtn->setEnabled(audio);
}
