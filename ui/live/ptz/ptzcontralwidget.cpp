/*
 * Turns clicks on the live page's PTZ controls into SendPtzCommand calls, and turns window changes
 * and replies back into what the controls show. The controls that carry a code stand in m_buttons
 * by PadControl, so the form has to be built before the constructor numbers and connects them. A
 * click passes on its code and state alone; the chosen speed, preset and cruise are kept in
 * CAppContext by their own slots. SetActiveWindow sets the pad from the channel's cached state,
 * and ApplyCommandResult sorts replies by request code to correct toggles, preset names or the
 * set-up dialogs.
 */
#include "ptzcontralwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "cmyslider.h"
#include "cptzbuttons.h"
#include "cptzfuncsetwidgetex.h"
#include "cptzfunctionsetwidget.h"
#include "cpushbutton.h"
#include "crealplayhandle.h"
#include "handleutil.h"
#include "livewndview.h"
#include "panellayouttrace.h"
#include "ptzsetuprequests.h"

namespace {

const QString kOemStyle = QStringLiteral("OEMStyle.conf");
const QString kPictures = QStringLiteral("PicSetting.Conf");
constexpr int kOemDark = 2;
constexpr int kLensButtonSize = 24;
constexpr int kCaptionWidth = 60;
constexpr int kToggleWidth = 31;
constexpr int kToggleHeight = 17;
constexpr int kSpeedMin = 1;
constexpr int kSpeedMax = 15;
constexpr int kSpeedStart = 8;
constexpr int kUnknownManufacturer = 2;  // a device no longer in the catalogue
constexpr int kPtzDirectionRequest = 259;
constexpr int kPtzLensRequest = 260;
constexpr int kPtzOtherRequest = 261;  // the run, preset and switch commands
const char kRefusedText[] = "Tip.The camera did not carry out the PTZ command!";

// Object names of the controls, in PadControl order.
const char *const kControlNames[kPadControls] = {
    "ptzUp",       "ptzDown",      "ptzLeft",       "ptzRight",   "ptzUpLeft",   "ptzUpRight",
    "ptzDownLeft", "ptzDownRight", "ptzZoomAdd",    "ptzZoomDec", "ptzFocusAdd", "ptzFocusDec",
    "ptzIrisAdd",  "ptzIrisDec",   "ptzPresetCall", "ptzCruise",  "ptzWiper",    "ptzLight",
    "ptzCentre",   "ptzScan",      "ptzPattern"};

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

QString Icon(const char *key) {
  return CAppContext::instance()->iconSetting(QLatin1String(key), QStringLiteral("MainWnd"));
}

// The number a combo's text starts with ("7-Gate" 7), 0 without one.
int LeadingNumber(const QString &text) {
  int digits = 0;
  while (digits < text.size() && text.at(digits).isDigit()) ++digits;
  // At most four digits are converted, so the result cannot overflow: "12-Yard" gives 12, while
  // "12345" gives 0, just like text that starts with no digit.
  return digits > 0 && digits < 5 ? text.left(digits).toInt() : 0;
}

// The run toggles the channel's cached PTZ state checks.
PtzRunToggles CachedRunToggles(int device, int channel) {
  int32_t state[4] = {};
  const bool cached =
      CDataManager::instance()->getPtzState(CDataManager::channelKey(device, channel), state) == 0;
  return RunTogglesOf(cached, state[0]);
}

// A missing device yields 2, a code that the preset and set-up logic also branches on, so a caller
// that chooses by manufacturer has to look at `found` first.
int ManufacturerOf(int device, bool *found) {
  DeviceRef dev(device);
  *found = bool(dev);
  return dev ? dev->DevFac : kUnknownManufacturer;
}

}  // namespace

PTZContralWidget::PTZContralWidget(QWidget *parent) : QFrame(parent) {
  // Fills all 21 slots of m_buttons: nine from the direction pad, six lens buttons, the preset
  // call and five toggles. The loop below uses each slot without a null check, so a new PadControl
  // needs its button built here first.
  BuildForm();
  CAppContext *ctx = CAppContext::instance();
  for (int i = 0; i < kPadControls; ++i) {
    CPushButton *b = m_buttons[i];
    b->setId(PadControlCode(PadControl(i)));
    b->setObjectName(QLatin1String(kControlNames[i]));
    // The test goes by enum position, from Cruise onwards, so the pad's centre button becomes a
    // toggle too although it is built along with the direction buttons.
    if (IsPadToggle(PadControl(i))) b->setToggleMode(true);
    connect(b, &CPushButton::sig_btnClick, this, &PTZContralWidget::slot_btnClicked);
  }
  // The preset number is kept as item data because the text may later read "7-Door". Cruise items
  // need none: their text stays the bare number.
  for (int i = 1; i <= kPresets; ++i) m_cmbPreset->addItem(QString::number(i), i);
  for (int i = 1; i <= kCruises; ++i) m_cmbCruise->addItem(QString::number(i));
  m_speed->setRange(kSpeedMin, kSpeedMax);
  m_speed->setValue(kSpeedStart);
  // The slider and combos are not connected yet, so setting them calls no slot; the label and the
  // context get their starting values by hand.
  m_speedValue->setNum(kSpeedStart);
  ctx->m_ptzSpeed = kSpeedStart;
  ctx->m_ptzPreset = 1;
  ctx->m_ptzCruise = 1;

  // Both dialogs have to exist before SetActiveWindow runs at the end of the constructor, since it
  // hides them when the window exists.
  m_setup2 = new CPtzFunctionSetWidget(this);
  m_setupEx = new CPtzFuncSetWidgetEx(this);
  connect(m_setup2, &CPtzFunctionSetWidget::sig_btnClicked, this,
          &PTZContralWidget::slot_btnClicked);
  connect(m_setupEx, &CPtzFuncSetWidgetEx::sig_btnClicked, this,
          &PTZContralWidget::slot_btnClicked);

  connect(m_btnConfig, &QToolButton::clicked, this, &PTZContralWidget::slot_btnConfig);
  connect(m_speed, &CMySlider::valueChanged, m_speedValue, qOverload<int>(&QLabel::setNum));
  connect(m_speed, &CMySlider::valueChanged, this, &PTZContralWidget::slot_SpeedValueChange);
  connect(m_cmbPreset, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PTZContralWidget::slot_PointValueChange);
  connect(m_cmbCruise, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &PTZContralWidget::slot_CruiseValueChange);
  // Until a window changes, the pad stands as the active window does: an
  // enabled pad over an empty window would act on nothing without a word.
  SetActiveWindow(ctx->m_activeLiveWnd);
}

void PTZContralWidget::BuildForm() {
  CAppContext *ctx = CAppContext::instance();
  setObjectName(QStringLiteral("PTZContralWidget"));
  if (ctx->oemType() == kOemDark)
    setStyleSheet(
        QStringLiteral("QWidget#PTZContralWidget{background:rgb(0,0,0);};"
                       "QLabel{color:rgb(255,255,255)}"));
  else
    setStyleSheet(QStringLiteral("QWidget#PTZContralWidget{%1}")
                      .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), kOemStyle)));
  setFixedWidth(ctx->m_mainSideWidth - ctx->m_mainSideContentMargins.left -
                ctx->m_mainSideContentMargins.right);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(9, 7, 9, 7);
  layout->setSpacing(5);
  // The pad keeps the side's width (a min-and-max constraint would shrink
  // it to its controls, narrower than the section's title band).
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The builders return layouts without a parent; addLayout hands them to this one, while the
  // widgets in them are already owned by the pad or its children.
  layout->addLayout(BuildPadRow());
  layout->addLayout(BuildSettings());
}

CPushButton *PTZContralWidget::LensButton(PadControl control, const QString &section) {
  int w = kLensButtonSize, h = kLensButtonSize;
  // The size goes in as 24 by 24 and may be changed through the pointers; a width or height of
  // zero or less falls back to 24, so the button cannot vanish.
  const QString style =
      CAppContext::instance()->toolButtonStyle(section, &w, &h, false, false, kPictures);
  auto *b = new CPushButton(this);
  b->setStyleSheet(style);
  b->setFixedSize(w > 0 ? w : kLensButtonSize, h > 0 ? h : kLensButtonSize);
  m_buttons[int(control)] = b;
  return b;
}

QLayout *PTZContralWidget::BuildPadRow() {
  m_pad = new CPTZButtons(this);
  m_buttons[int(PadControl::Up)] = m_pad->m_btnUp;
  m_buttons[int(PadControl::Down)] = m_pad->m_btnDown;
  m_buttons[int(PadControl::Left)] = m_pad->m_btnLeft;
  m_buttons[int(PadControl::Right)] = m_pad->m_btnRight;
  m_buttons[int(PadControl::UpLeft)] = m_pad->m_btnUpLeft;
  m_buttons[int(PadControl::UpRight)] = m_pad->m_btnUpRight;
  m_buttons[int(PadControl::DownLeft)] = m_pad->m_btnDownLeft;
  m_buttons[int(PadControl::DownRight)] = m_pad->m_btnDownRight;
  m_buttons[int(PadControl::Centre)] = m_pad->m_btnCenter;

  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 3);
  row->setSpacing(2);
  row->addWidget(m_pad);
  auto *lens = new QGridLayout;
  lens->setContentsMargins(0, 0, 10, 0);
  lens->setVerticalSpacing(5);
  const QString add = QStringLiteral("PTZ_Camera_operation_ADD");
  const QString dec = QStringLiteral("PTZ_Camera_operation_DEL");
  // Each row names its own pair of controls, so the order on screen (zoom, iris, focus) need not
  // follow the enum, where focus comes before iris.
  struct Line {
    const char *icon;
    PadControl plus, minus;
  } lines[] = {{"zoom", PadControl::ZoomAdd, PadControl::ZoomDec},
               {"aperture", PadControl::IrisAdd, PadControl::IrisDec},
               {"focus", PadControl::FocusAdd, PadControl::FocusDec}};
  int r = 0;
  for (const Line &line : lines) {
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(Icon(line.icon)));
    lens->addWidget(picture, r, 0, Qt::AlignCenter);
    lens->addWidget(LensButton(line.plus, add), r, 1);
    lens->addWidget(LensButton(line.minus, dec), r, 2);
    ++r;
  }
  row->addLayout(lens);
  return row;
}

CPushButton *PTZContralWidget::Toggle(PadControl control) {
  auto *b = new CPushButton(this);
  // Needed for the style sheet below: its :checked rule swaps the "off" picture for the "on" one.
  b->setCheckable(true);
  b->setFixedSize(kToggleWidth, kToggleHeight);
  b->setStyleSheet(QStringLiteral("QToolButton{border:1px; background-image:url(%1);} "
                                  "QToolButton:checked{ background-image:url(%2);}")
                       .arg(Icon("off"), Icon("on")));
  m_buttons[int(control)] = b;
  return b;
}

QLayout *PTZContralWidget::BuildSettings() {
  auto *grid = new QGridLayout;
  auto caption = [this](const char *key, bool fixed) {
    auto *label = new QLabel(Tr(key), this);
    if (fixed) label->setFixedWidth(kCaptionWidth);
    return label;
  };
  // Speed.
  m_speed = new CMySlider(this);
  m_speed->setBtnVisible(false);
  m_speedValue = new QLabel(this);
  m_speedValue->setFixedSize(30, 16);
  grid->addWidget(caption("PTZ.Speed", true), 0, 0);
  grid->addWidget(m_speed, 0, 1, 1, 2);
  grid->addWidget(m_speedValue, 0, 3);
  // Presets.
  m_cmbPreset = new QComboBox(this);
  m_cmbPreset->setObjectName(QStringLiteral("m_cmbPreset"));
  MakeNumberCombo(m_cmbPreset);
  auto *call = new CPushButton(this);
  call->setIcon(QIcon(Icon("preset_jump")));
  call->setStyleSheet(QStringLiteral("border-radius:3px"));
  m_buttons[int(PadControl::PresetCall)] = call;
  grid->addWidget(caption("PTZ.Prepoint", true), 1, 0);
  grid->addWidget(m_cmbPreset, 1, 1, 1, 2);
  grid->addWidget(call, 1, 3);
  // Cruises.
  m_cmbCruise = new QComboBox(this);
  m_cmbCruise->setObjectName(QStringLiteral("m_cmbCruise"));
  MakeNumberCombo(m_cmbCruise);
  // Not entered in m_buttons, as it sends no PTZ code; the constructor connects it to
  // slot_btnConfig separately.
  m_btnConfig = new CPushButton(this);
  m_btnConfig->setObjectName(QStringLiteral("m_btnConfig"));
  m_btnConfig->setIcon(QIcon(Icon("config")));
  m_btnConfig->setStyleSheet(
      QStringLiteral("border-top-right-radius:3px;border-bottom-right-radius:3px;"));
  grid->addWidget(caption("PTZ.LoopPoint", true), 2, 0);
  grid->addWidget(m_cmbCruise, 2, 1);
  grid->addWidget(Toggle(PadControl::Cruise), 2, 2);
  grid->addWidget(m_btnConfig, 2, 3);
  // Scan and pattern, light and wiper.
  grid->addWidget(caption("PTZ.Scan", true), 3, 0);
  grid->addWidget(Toggle(PadControl::Scan), 3, 1);
  grid->addWidget(caption("PTZ.Pattern", false), 3, 2);
  grid->addWidget(Toggle(PadControl::Pattern), 3, 3);
  grid->addWidget(caption("PTZ.Light", false), 4, 0);
  grid->addWidget(Toggle(PadControl::Light), 4, 1);
  grid->addWidget(caption("PTZ.Wiper", false), 4, 2);
  grid->addWidget(Toggle(PadControl::Wiper), 4, 3);
  return grid;
}

// Serves the pad and both set-up dialogs. The outcome is not known here: it arrives later through
// OnCommandResult, which is where a toggle that the click has already flipped gets corrected.
void PTZContralWidget::slot_btnClicked(int code, int state) {
  CRealPlayHandle::GetInstance()->SendPtzCommand(code, state, 0);
}

void PTZContralWidget::MakeNumberCombo(QComboBox *combo) {
  combo->setEditable(true);
  // A typed number chooses that item (named presets read "7-Gate"); other
  // text adds no item and changes nothing.
  combo->setInsertPolicy(QComboBox::NoInsert);
  connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
    // Relies on item i standing for number i + 1. Typing "12" selects index 11; "0" or plain text
    // gives -1 and a number above the item count falls outside the range, so the choice stays as
    // it was.
    const int index = LeadingNumber(combo->currentText()) - 1;
    if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
    // Runs in both cases: an accepted "7" becomes the full "7-Gate", and rejected input is
    // replaced by the text of the item still chosen.
    combo->setEditText(combo->itemText(combo->currentIndex()));
  });
}

void PTZContralWidget::slot_SpeedValueChange(int value) {
  CAppContext::instance()->m_ptzSpeed = value;
}

void PTZContralWidget::slot_PointValueChange(int index) {
  if (index < 0) return;
  // Read from the item data, not the text, which may carry a name after the number.
  CAppContext::instance()->m_ptzPreset = m_cmbPreset->itemData(index).toInt();
}

void PTZContralWidget::slot_CruiseValueChange(int) {
  CAppContext::instance()->m_ptzCruise = m_cmbCruise->currentText().toInt();
}

void PTZContralWidget::EnableControls(bool enable, int manufacturer) {
  // Splits the controls into two groups. With `enable` true and manufacturer 1, the pad, lens,
  // preset call and set-up buttons work while the five toggles are greyed; with `enable` false
  // both groups are off. The centre button is in neither list.
  const PtzEnable e = PtzEnableOf(enable, manufacturer);
  m_pad->setEnabled(e.moves);
  for (PadControl c :
       {PadControl::ZoomAdd, PadControl::ZoomDec, PadControl::FocusAdd, PadControl::FocusDec,
        PadControl::IrisAdd, PadControl::IrisDec, PadControl::PresetCall})
    button(c)->setEnabled(e.moves);
  m_btnConfig->setEnabled(e.moves);
  for (PadControl c : {PadControl::Cruise, PadControl::Scan, PadControl::Pattern, PadControl::Light,
                       PadControl::Wiper})
    button(c)->setEnabled(e.toggles);
}

void PTZContralWidget::ShowRunToggles(const PtzRunToggles &t) {
  // An unknown mode leaves the toggles alone instead of clearing them. Otherwise all four are set,
  // which also unchecks the one shown before, as at most one run mode is active.
  if (!t.changed) return;
  button(PadControl::Scan)->emitChecked(t.scan);
  button(PadControl::Pattern)->emitChecked(t.pattern);
  button(PadControl::Cruise)->emitChecked(t.cruise);
  button(PadControl::Centre)->emitChecked(t.centre);
}

void PTZContralWidget::SetActiveWindow(int window) {
  const LiveWndView wnd = ReadLiveWnd(window);
  if (wnd.exists && wnd.live) {
    bool found = false;
    EnableControls(true, ManufacturerOf(wnd.device, &found));
    // Clears the previous channel's toggles first. If the cached mode is an unknown one, the call
    // below changes nothing, and without this step the old channel's run would still be shown.
    ShowRunToggles(RunTogglesOf(false, 0));
    int32_t state[4] = {};
    const bool cached = CDataManager::instance()->getPtzState(
                            CDataManager::channelKey(wnd.device, wnd.channel), state) == 0;
    if (cached) {
      ShowRunToggles(RunTogglesOf(true, state[0]));
      const PtzSwitches s = SwitchesOf(state);
      button(PadControl::Light)->emitChecked(s.light);
      button(PadControl::Wiper)->emitChecked(s.wiper);
    } else {
      button(PadControl::Light)->emitChecked(false);
      button(PadControl::Wiper)->emitChecked(false);
    }
  } else if (wnd.exists) {
    EnableControls(false, 0);
    ShowRunToggles(RunTogglesOf(false, 0));
    button(PadControl::Light)->emitChecked(false);
    button(PadControl::Wiper)->emitChecked(false);
  }
  // An open set-up dialog serves the channel it was opened for, so it closes when the pad turns to
  // a window. For a window that does not exist, only the preset texts below are reset.
  if (wnd.exists) {
    m_setup2->hide();
    m_setupEx->hide();
  }
  RefreshPresetNames(window, true);
}

void PTZContralWidget::ResetPresetTexts() {
  for (int i = 0; i < m_cmbPreset->count(); ++i)
    m_cmbPreset->setItemText(i, QString::number(i + 1));
}

// With `request` true a missing list is asked for from the device, and the names follow when the
// reply comes. The reply handler passes false, so a reply that left no list in the cache cannot
// set off another request.
void PTZContralWidget::RefreshPresetNames(int window, bool request) {
  const LiveWndView wnd = ReadLiveWnd(window);
  if (!wnd.exists || !wnd.live) {
    ResetPresetTexts();
    return;
  }
  CDataManager *dm = CDataManager::instance();
  const QString key = CDataManager::channelKey(wnd.device, wnd.channel);
  const bool cached = dm->hasPresetList(key);
  bool found = false;
  const int manufacturer = ManufacturerOf(wnd.device, &found);
  if (!found) {
    ResetPresetTexts();
    return;
  }
  if (manufacturer != 2) return;
  if (!cached && request) {
    ModuleMessage body = NewBody(PTZ_SETUP_READ_PRESETS, MESSAGE_REQUEST);
    // ApplyCommandResult reads the channel and device back from these same offsets to find the
    // window a reply belongs to.
    body.setIntAt(16, wnd.channel);
    body.setIntAt(kDeviceIdOffset, wnd.device);
    if (CHandleHost *host = CRealPlayHandle::GetInstance()->Host()) host->PostModuleMessage(&body);
    return;
  }
  auto list = std::make_unique<PTZ_PRESET_LIST>();
  if (!dm->getPresetList(key, *list)) return;
  // The count comes from the record, so it is clamped before it drives the loop over the points.
  const int count = qBound(0, int(list->nCount), kMaxPresets);
  if (count == 0) {
    ResetPresetTexts();
    return;
  }
  for (int i = 0; i < count; ++i) {
    const PTZ_POINT &p = list->points[i];
    // Presets count from 1 and items from 0: preset 7 names item 6, whatever its place in the
    // list. Number 0 gives -1 and is skipped.
    const int index = p.byPresetNo - 1;
    if (index < 0 || index >= m_cmbPreset->count()) continue;
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // still read correctly.
    const QString name = QString::fromUtf8(p.szName, int(qstrnlen(p.szName, sizeof p.szName)));
    m_cmbPreset->setItemText(index, PresetItemText(p.byPresetNo, name));
  }
}

void PTZContralWidget::slot_btnConfig() {
  const int window = CAppContext::instance()->m_activeLiveWnd;
  const LiveWndView wnd = ReadLiveWnd(window);
  if (!wnd.exists || !wnd.live) return;
  bool found = false;
  const int manufacturer = ManufacturerOf(wnd.device, &found);
  // Without this check a device gone from the catalogue would open the dialog for code 2, the
  // fallback ManufacturerOf returns.
  if (!found) return;
  if (manufacturer == 2) {
    m_setup2->SetChannelInfo(window, wnd.device, wnd.channel);
    m_setup2->show();
    m_setup2->raise();
  } else {
    m_setupEx->SetChannelInfo(window, wnd.device, wnd.channel);
    m_setupEx->show();
    m_setupEx->raise();
  }
}

void PTZContralWidget::OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply) {
  if (!request || !reply) return;
  // Copied because the pointers need only be valid during this call, while the queued lambda runs
  // later. With `this` as its context, the lambda is dropped if the pad is destroyed first.
  const ModuleMessage req = *request;
  const ModuleMessage rep = *reply;
  QMetaObject::invokeMethod(
      this, [this, req, rep] { ApplyCommandResult(req, rep); }, Qt::QueuedConnection);
}

void PTZContralWidget::ApplyCommandResult(const ModuleMessage &request,
                                          const ModuleMessage &reply) {
  const int code = request.code;
  if (code >= PTZ_SETUP_READ_PRESETS && code <= PTZ_SETUP_CLEAR_CRUISE) {
    m_setup2->OnCommandResult(&request, &reply);
    m_setupEx->OnCommandResult(&request, &reply);
    // The later codes in this range concern cruises, which leave the preset names as they are.
    if (code > PTZ_SETUP_DELETE_PRESET) return;
    CPlayWndInfo *shown =
        CAppContext::instance()->findLiveWnd(request.intAt(kDeviceIdOffset), request.intAt(16));
    if (!shown) return;
    // The number is copied out under the guard, and the block ends there so the lock is released
    // before RefreshPresetNames reads the window again.
    int window;
    {
      CPlayWndInfo::Guard guard(shown);
      window = shown->nWndNo;
    }
    // The combo shows the active window's names only; another channel's names are picked up when
    // SetActiveWindow turns to it.
    if (window == CAppContext::instance()->m_activeLiveWnd) RefreshPresetNames(window, false);
    return;
  }
  if (code == kPtzDirectionRequest || code == kPtzLensRequest) {
    ApplyMoveResult(request, reply);
    return;
  }
  if (code != kPtzOtherRequest) return;
  // The run commands whose outcome the cached mode records: a refused one
  // leaves the mode the camera last took.
  switch (request.intAt(20)) {
    case PTZ_RUN_CRUISE:
    case PTZ_AUTO_PAN_START:
    case PTZ_AUTO_PAN_STOP:
    case PTZ_VENDOR_44:
    case PTZ_VENDOR_45:
    case PTZ_TRACK_RUN:
    case PTZ_TRACK_STOP:
      ShowRunToggles(CachedRunToggles(request.intAt(kDeviceIdOffset), request.intAt(16)));
      break;
    default:
      break;
  }
  const PtzOutcome outcome = PtzOutcomeOf(reply.result);
  // Unlike a held move, a refused command is told as well as one that found the device away.
  if (outcome != PtzOutcome::Done) TellCommandFailed(request, outcome);
}

void PTZContralWidget::ApplyMoveResult(const ModuleMessage &request, const ModuleMessage &reply) {
  // A move the camera took may have ended what it ran: the toggles show the
  // state cached after it, when the pad still shows that channel.
  const LiveWndView wnd = ReadLiveWnd(CAppContext::instance()->m_activeLiveWnd);
  const int device = request.intAt(kDeviceIdOffset);
  const int channel = request.intAt(16);
  if (reply.result == 0 && wnd.live && wnd.device == device && wnd.channel == channel)
    ShowRunToggles(CachedRunToggles(device, channel));
  // Take sees every move reply, whichever channel the pad shows now, because it carries the
  // start's outcome over to the stop. A nonzero value at offset 48 marks the stop.
  if (m_moves.Take(request.intAt(48) != 0, reply.result) == PtzOutcome::Away)
    Tell(kPtzDeviceAwayKey);
}

void PTZContralWidget::Tell(const char *textKey) {
  qCInfo(lcLivePanel, "PTZ pad tells %s", textKey);
  // The set-up dialogs stay on top: their line-scan and pattern buttons'
  // refusals are told over them.
  QWidget *over = m_setupEx->isVisible()  ? static_cast<QWidget *>(m_setupEx)
                  : m_setup2->isVisible() ? static_cast<QWidget *>(m_setup2)
                                          : this;
  TellPtzRefusal(over, textKey);
}

void PTZContralWidget::TellCommandFailed(const ModuleMessage &request, PtzOutcome outcome) {
  const int command = request.intAt(20);
  // A failed switch leaves the lamp or wiper as it was, so the toggle goes to the opposite of what
  // was asked: a failed PTZ_AUX_OFF checks it again, a failed PTZ_AUX_ON unchecks it. This is done
  // only while the active window shows that channel, as the toggle otherwise speaks for another
  // one; the prompt appears either way.
  if (command == PTZ_AUX_ON || command == PTZ_AUX_OFF) {
    const LiveWndView wnd = ReadLiveWnd(CAppContext::instance()->m_activeLiveWnd);
    if (wnd.live && wnd.device == request.intAt(kDeviceIdOffset) &&
        wnd.channel == request.intAt(16))
      button(PadSwitchOf(request.intAt(24)))->emitChecked(command == PTZ_AUX_OFF);
  }
  Tell(outcome == PtzOutcome::Away ? kPtzDeviceAwayKey : kRefusedText);
}
