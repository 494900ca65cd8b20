/*
 * Creates the controls that the PTZ set-up dialogs share and sends their requests for one window,
 * device and channel. The controls are only created here; a derived dialog places them and
 * connects the add buttons and the cruise delete. SetTarget has to run before requests are sent. A
 * request slot then calls CheckTarget, fills a message and gives it to Post, and the reply is
 * matched against the same target by TellRefusal and AcceptsReply. Once a target is found to be
 * gone, the request buttons stay grey until SetTarget runs again.
 */
#include "cptzsetupdialogbase.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "celadtictitle.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "crealplayhandle.h"
#include "panellayouttrace.h"
#include "ptzpadcodes.h"
#include "tipsdlg.h"

namespace {
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 20;
// A section title is one line high: a taller one, given the room a window
// has left over, leaves its arrow above its text.
constexpr int kSectionTitleHeight = 20;
constexpr int kRowHeight = 20;
}  // namespace

QString PtzTr(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

void TellPtzRefusal(QWidget *parent, const char *textKey) {
  TipsDlg tips(parent);
  tips.ShowTips(PtzTr(textKey), PtzTr("Prompt"), true, 0);
}

// The scan and pattern buttons are connected here to slots that emit a signal, while preset delete
// and cruise clear post requests of their own.
CPtzSetupDialogBase::CPtzSetupDialogBase(QWidget *parent) : CTitleDialog(parent) {
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
  m_lbScanPattern = Caption("m_lbScanPattern", "PTZ.LineScan/Pattern");
  // The label's font is copied, changed and set again, so the rest of its font stays as it was.
  QFont bold = m_lbScanPattern->font();
  bold.setBold(true);
  m_lbScanPattern->setFont(bold);
  m_lbLineScan = Caption("m_lbLineScan", "PTZ.LineScan");
  m_lbPattern = Caption("m_lbPattern", "PTZ.Pattern");
  m_btnSetLeft = OperateButton("m_btnSetLeft", "PTZ.SetLeft");
  m_btnSetRignt = OperateButton("m_btnSetRignt", "PTZ.SetRight");
  m_btnStartSet = OperateButton("m_btnStartSet", "PTZ.StartSet");
  m_btnStopSet = OperateButton("m_btnStopSet", "PTZ.StopSet");
  connect(m_btnSetLeft, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnbtnSetLeft);
  connect(m_btnSetRignt, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnBtnSetRight);
  connect(m_btnStartSet, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnBtnStartSet);
  connect(m_btnStopSet, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnBtnStopSet);

  m_spinPoint = Spin("m_spinPoint", kMaxPresetNo);
  m_editName = new QLineEdit(this);
  m_editName->setObjectName(QStringLiteral("m_editName"));
  m_spinTrace = Spin("m_spinTrace", kCruiseCount);
  m_btnAddPoint = OperateButton("m_btnAddPoint", "PTZ.Add");
  m_btnDelPoint = OperateButton("m_btnDelPoint", "PTZ.Del");
  m_btnClear = OperateButton("m_btnClear", "PTZ.Clear");
  m_btnAddPoint_2 = OperateButton("m_btnAddPoint_2", "PTZ.Add");
  m_btnDelPoint_2 = OperateButton("m_btnDelPoint_2", "PTZ.Del");
  connect(m_btnDelPoint, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnBtnDelpoint);
  connect(m_btnClear, &QToolButton::clicked, this, &CPtzSetupDialogBase::slot_OnBtnClearTrace);
}

// Numbers start at 1 in these boxes, and so does the value shown; a caller that wants another
// start value sets it afterwards. A maximum of 15 allows 1 to 15.
QSpinBox *CPtzSetupDialogBase::Spin(const char *name, int maximum) {
  auto *spin = new QSpinBox(this);
  spin->setObjectName(QLatin1String(name));
  spin->setRange(1, maximum);
  spin->setValue(1);
  return spin;
}

// The buttons that are enabled and greyed together with the target. The scan and pattern buttons
// are not listed, since they go out as a signal and do not use m_target. A new button that posts a
// request belongs in this list.
QList<QWidget *> CPtzSetupDialogBase::RequestControls() const {
  return {m_btnAddPoint, m_btnDelPoint, m_btnAddPoint_2, m_btnDelPoint_2, m_btnClear};
}

// Needs both a live target and a chosen point, so moving the highlight cannot enable the button
// again after CheckTarget has greyed it.
void CPtzSetupDialogBase::EnableCruiseDelete(bool pointChosen) {
  m_btnDelPoint_2->setEnabled(m_targetShown && pointChosen);
}

// Gives -1 when nothing is highlighted. Table() allows a single whole row to be selected, so all
// marked cells share one row and the first is enough.
int CPtzSetupDialogBase::HighlightedRow(const QTableWidget *table) {
  const QModelIndexList marked = table->selectionModel()->selectedIndexes();
  return marked.isEmpty() ? -1 : marked.first().row();
}

// Serves both setting and deleting a preset; the number comes from m_spinPoint and the name from
// m_editName. Speed and stay are written only when setting: speed 5 and stay 10 put 5 in word 20
// and 10 in word 24. A delete passes 0 for both and leaves those words untouched.
void CPtzSetupDialogBase::PostPresetRequest(int code, int speed, int stay) {
  if (!CheckTarget()) return;
  const int preset = m_spinPoint->value();
  ModuleMessage body = PtzSetupRequest(code, m_target);
  if (code == PTZ_SETUP_SET_PRESET) {
    body.setIntAt(kSetupWord20, speed);
    body.setIntAt(kSetupWord24, stay);
  }
  body.setIntAt(kSetupPreset, preset);
  SetPresetName(&body, PresetRequestName(m_editName->text(), preset));
  Post(&body);
}

// Deletes the number in m_spinPoint, whatever row is highlighted, so a dialog with a list has to
// copy the highlighted number into that box.
void CPtzSetupDialogBase::slot_OnBtnDelpoint() { PostPresetRequest(PTZ_SETUP_DELETE_PRESET, 0, 0); }

// Clears the cruise that m_spinTrace shows at the moment of the click.
void CPtzSetupDialogBase::slot_OnBtnClearTrace() {
  if (!CheckTarget()) return;
  ModuleMessage body = PtzSetupRequest(PTZ_SETUP_CLEAR_CRUISE, m_target);
  body.setIntAt(kSetupWord20, m_spinTrace->value());
  Post(&body);
}

// True only with both messages present. The cruise number is read from m_spinTrace now, not when
// the request was sent, so the operator may have moved on to another cruise in between.
bool CPtzSetupDialogBase::AcceptsReply(const ModuleMessage *request,
                                       const ModuleMessage *reply) const {
  return request && reply && PtzReplyIsFor(*request, *reply, m_target, m_spinTrace->value());
}

// Returns true for a refusal even if the dialog is hidden and nothing is told, so the caller still
// stops handling that reply. A missing message gives false.
bool CPtzSetupDialogBase::TellRefusal(const ModuleMessage *request, const ModuleMessage *reply) {
  if (!request || !reply || !PtzReplyIsRefusalFor(*request, *reply, m_target)) return false;
  if (isVisible()) Tell(PtzChangeFailureKey(reply->result));
  return true;
}

void CPtzSetupDialogBase::Tell(const char *textKey) { TellPtzRefusal(this, textKey); }

CPictureButton *CPtzSetupDialogBase::OperateButton(const char *name, const char *textKey) {
  auto *b = new CPictureButton(this);
  b->setObjectName(QLatin1String(name));
  b->setText(PtzTr(textKey));
  CAppContext::instance()->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                                         QStringLiteral("PicSetting.Conf"));
  b->setFixedSize(kButtonWidth, kButtonHeight);
  return b;
}

QLabel *CPtzSetupDialogBase::Caption(const char *name, const char *textKey) {
  auto *label = new QLabel(PtzTr(textKey), this);
  label->setObjectName(QLatin1String(name));
  return label;
}

CEladticTitle *CPtzSetupDialogBase::SectionTitle(QWidget *parent, const char *textKey) {
  auto *title = new CEladticTitle(parent);
  // Fitted to its text with the arrow right after it.
  title->setTitleText(PtzTr(textKey));
  title->setFixedHeight(kSectionTitleHeight);
  return title;
}

// An empty key gives a column without a heading and is not looked up.
QTableWidget *CPtzSetupDialogBase::Table(const char *name, const QStringList &headerKeys) {
  auto *table = new QTableWidget(this);
  table->setObjectName(QLatin1String(name));
  table->setColumnCount(headerKeys.size());
  QStringList headers;
  for (const QString &key : headerKeys)
    headers << (key.isEmpty() ? QString() : PtzTr(key.toLatin1().constData()));
  table->setHorizontalHeaderLabels(headers);
  // HighlightedRow relies on whole rows and a single selection. Editing is off because the dialogs
  // read numbers back from the cell text to build requests.
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(true);
  table->setStyleSheet(
      QStringLiteral("QTableWidget{alternate-background-color: rgb(223,223,225);background: "
                     "rgb(239,239,241);}"));
  // The hidden vertical header still sets the height of the rows.
  table->verticalHeader()->setDefaultSectionSize(kRowHeight);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  // The last column takes what is left; nothing scrolls sideways.
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return table;
}

void CPtzSetupDialogBase::showEvent(QShowEvent *event) {
  CTitleDialog::showEvent(event);
  TracePanelLayout(this);
}

void CPtzSetupDialogBase::LayOutAgain() {
  // A hidden window lays itself out again only once shown, and keeps the
  // sizes of what it showed last until then: each container is laid out
  // here, innermost first, for the sizes to count only what shows now.
  QList<QWidget *> containers = findChildren<QWidget *>();
  // findChildren lists a parent before its children, so with the dialog put in front the reverse
  // walk meets the innermost widgets first and the dialog last.
  containers.prepend(this);
  for (auto it = containers.crbegin(); it != containers.crend(); ++it) {
    if (!(*it)->layout()) continue;
    (*it)->layout()->invalidate();
    (*it)->layout()->activate();
    (*it)->updateGeometry();
  }
}

// Points the dialog at another channel and makes its request buttons usable again. Call it before
// anything that uses Key() or posts a request.
void CPtzSetupDialogBase::SetTarget(int window, long device, int channel) {
  m_target.window = window;
  m_target.device = int(device);
  m_target.channel = channel;
  m_targetShown = true;
  // This also enables the cruise delete, so a derived dialog has to call EnableCruiseDelete
  // afterwards to match its highlight, as CPtzFunctionSetWidget does through LoadTour.
  for (QWidget *w : RequestControls()) w->setEnabled(true);
  setTitle(QStringLiteral("%1 - %2").arg(PtzTr("PTZ.Setup"),
                                         CDataManager::instance()->channelTitle(device, channel)));
}

// Looks at the request alone, so it can be used for a refused change, whose reply AcceptsReply is
// not asked about.
bool CPtzSetupDialogBase::RequestIsMine(const ModuleMessage *request) const {
  return request && PtzRequestIsFor(*request, m_target, m_spinTrace->value());
}

// The cache key follows m_target, so it changes with each SetTarget.
QString CPtzSetupDialogBase::Key() const {
  return CDataManager::channelKey(m_target.device, m_target.channel);
}

// Asked at the moment of sending, because the device can go away while the dialog is open. On
// failure the buttons are greyed and the caller must send nothing; clearing m_targetShown keeps
// EnableCruiseDelete from undoing that.
bool CPtzSetupDialogBase::CheckTarget() {
  if (PtzTargetIsLive(m_target)) return true;
  m_targetShown = false;
  for (QWidget *w : RequestControls()) w->setEnabled(false);
  return false;
}

// Without a host the request is dropped without a message. Callers pass a local variable, so the
// pointer is valid only until their slot returns.
void CPtzSetupDialogBase::Post(ModuleMessage *body) {
  if (CHandleHost *host = CRealPlayHandle::GetInstance()->Host()) host->PostModuleMessage(body);
}

// Line-scan limits (42, 43) and pattern recording (46, 47) act on the active
// window through the pad, like its own buttons.
void CPtzSetupDialogBase::slot_OnbtnSetLeft() { emit sig_btnClicked(PTZ_VENDOR_42, 0); }
void CPtzSetupDialogBase::slot_OnBtnSetRight() { emit sig_btnClicked(PTZ_VENDOR_43, 0); }
void CPtzSetupDialogBase::slot_OnBtnStartSet() { emit sig_btnClicked(PTZ_TRACK_RECORD_START, 0); }
void CPtzSetupDialogBase::slot_OnBtnStopSet() { emit sig_btnClicked(PTZ_TRACK_RECORD_STOP, 0); }
