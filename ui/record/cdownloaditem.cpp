/*
 * Builds and drives one row of the download queue: three lines of labels and buttons above a thin
 * progress bar, set up once in the constructor. Data comes in through the text and progress
 * setters and through setItemData, which turns a task state into what the stop control offers and
 * then hands the value to the base item. SetProgress and SetStatusText write to the same label, so
 * the later call decides what it shows. The operator's presses go out as signals that carry the
 * row itself.
 */
#include "cdownloaditem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cinitlanguage.h"

namespace {

constexpr int kRowHeight = 70;
constexpr int kButtonSide = 20;
constexpr int kProgressMax = 1000;
// The queue passes its own state constants through kStateRole, so these four values have to agree
// with them.
constexpr int kLoading = 1;
constexpr int kStopped = 2;
constexpr int kComplete = 3;
constexpr int kFailed = 4;

const char kButtonStyle[] =
    "QToolButton{border:0px;}"
    "QToolButton:hover{border:1px solid #cccccc;border-radius:3px;}"
    "QToolButton:pressed{border:1px inset #cccccc;border-radius:3px;}";

QString IconPath(const char *key) {
  return CAppContext::instance()->iconSetting(QLatin1String(key), QStringLiteral("MainWnd"));
}

QLabel *SmallLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  QFont font = label->font();
  font.setPointSize(9);
  label->setFont(font);
  return label;
}

// addLayout makes the parent layout the owner of the new line, so nobody has to delete it.
QHBoxLayout *Line(QVBoxLayout *parent, const char *name) {
  auto *line = new QHBoxLayout;
  line->setObjectName(QLatin1String(name));
  line->setSpacing(0);
  line->setContentsMargins(6, 0, 6, 0);
  parent->addLayout(line);
  return line;
}

}  // namespace

CDownloadListItem::CDownloadListItem(QWidget *parent) : CMyListItem(parent) {
  setObjectName(QStringLiteral("CDownloadListItem"));
  setFixedHeight(kRowHeight);
  setCheckable(true);
  setChecked(false);
  // Must come before the lines below, which use the labels, buttons and bar that it creates.
  BuildForm();
  m_lbComplete->setText(
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Has Completed:")));
  m_ProgressBar->setRange(0, kProgressMax);
  m_ProgressBar->setValue(0);
  setStyleSheet(CAppContext::instance()->skinValue(QStringLiteral("/RarizIzid/download_item"),
                                                   QStringLiteral("OEMStyle.conf")));
  SetStopIcon(false);
  m_lbIcon->setPixmap(QPixmap(IconPath("camera_gray")));
  m_btnDelete->setIcon(QIcon(IconPath("close_gray")));
  // Lets eventFilter see the delete control's mouse presses before the button does.
  m_btnDelete->installEventFilter(this);
  // Connects on_m_btnStop_clicked to the child whose object name is m_btnStop. It has to run after
  // BuildForm has created and named the children; renaming the button or the slot alone breaks the
  // link without a compile error.
  QMetaObject::connectSlotsByName(this);
}

void CDownloadListItem::BuildForm() {
  m_vItemLayout = new QVBoxLayout(this);
  m_vItemLayout->setObjectName(QStringLiteral("m_vItemLayout"));
  m_vItemLayout->setSpacing(0);
  m_vItemLayout->setContentsMargins(0, 0, 0, 0);

  QHBoxLayout *first = Line(m_vItemLayout, "horizontalLayout");
  m_lbIcon = new QLabel(this);
  m_lbIcon->setObjectName(QStringLiteral("m_lbIcon"));
  m_lbIcon->setFixedSize(kButtonSide, kButtonSide);
  m_lbCamera = new QLabel(this);
  m_lbCamera->setObjectName(QStringLiteral("m_lbCamera"));
  m_lbCamera->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  m_lbCamera->setMargin(0);
  m_btnStop = new QToolButton(this);
  m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
  m_btnStop->setFixedSize(kButtonSide, kButtonSide);
  // Being checkable, the button passes its new state to the slot: checked means stopped, unchecked
  // means running again.
  m_btnStop->setCheckable(true);
  m_btnStop->setStyleSheet(QLatin1String(kButtonStyle));
  m_btnDelete = new QToolButton(this);
  m_btnDelete->setObjectName(QStringLiteral("m_btnDelete"));
  m_btnDelete->setFixedSize(kButtonSide, kButtonSide);
  m_btnDelete->setStyleSheet(QLatin1String(kButtonStyle));
  first->addWidget(m_lbIcon);
  first->addWidget(m_lbCamera);
  first->addWidget(m_btnStop);
  first->addWidget(m_btnDelete);

  QHBoxLayout *second = Line(m_vItemLayout, "horizontalLayout_2");
  m_lbSartTime = SmallLabel(this, "m_lbSartTime");
  m_lbTo = SmallLabel(this, "m_lbTo");
  m_lbTo->setMaximumWidth(15);
  m_lbTo->setText(QStringLiteral(" -  "));
  m_lbEndTime = SmallLabel(this, "m_lbEndTime");
  second->addWidget(m_lbSartTime);
  second->addWidget(m_lbTo);
  second->addWidget(m_lbEndTime);
  second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  QHBoxLayout *third = Line(m_vItemLayout, "horizontalLayout_3");
  m_lbComplete = SmallLabel(this, "m_lbComplete");
  m_lbPercentage = SmallLabel(this, "m_lbPercentage");
  m_lbPercentage->setText(QStringLiteral("0%"));
  third->addWidget(m_lbComplete);
  third->addWidget(m_lbPercentage);
  third->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

  m_ProgressBar = new QProgressBar(this);
  m_ProgressBar->setObjectName(QStringLiteral("m_ProgressBar"));
  m_ProgressBar->setMaximumHeight(4);
  m_ProgressBar->setTextVisible(false);
  m_ProgressBar->setStyleSheet(QStringLiteral(
      "QProgressBar{border:0px;}QProgressBar::chunk{background-color:rgb(0,190,0);width:5px;}"));
  m_vItemLayout->addWidget(m_ProgressBar);
}

void CDownloadListItem::SetStopIcon(bool blocked) {
  m_btnStop->setIcon(QIcon(IconPath(blocked ? "block" : "stop")));
}

void CDownloadListItem::SetCamera(const QString &text) { m_lbCamera->setText(text); }
void CDownloadListItem::SetStartTime(const QString &text) { m_lbSartTime->setText(text); }
void CDownloadListItem::SetEndTime(const QString &text) { m_lbEndTime->setText(text); }

// A value outside 0 to 1000 changes the text but leaves the bar where it was.
void CDownloadListItem::SetProgress(int thousandths) {
  m_lbComplete->show();
  // Dividing by 10.0 keeps the tenth, and the 'g' format drops trailing zeros: 505 gives "50.5%"
  // and 1000 gives "100%".
  m_lbPercentage->setText(QString::number(thousandths / 10.0, 'g', 6) + QLatin1Char('%'));
  if (thousandths >= 0 && thousandths <= kProgressMax) m_ProgressBar->setValue(thousandths);
}

void CDownloadListItem::SetStatusText(const QString &text) {
  // "Done:" goes with a share only: "Done: Failed" or "Done: Waiting..." reads wrong.
  m_lbComplete->setVisible(text.endsWith(QLatin1Char('%')));
  m_lbPercentage->setText(text);
  // Only this exact text moves the bar; after a word such as "Failed" it keeps its last value.
  if (text == QLatin1String("100%")) m_ProgressBar->setValue(m_ProgressBar->maximum());
}

// Reacts to kStateRole if the value converts to a number; other roles, such as the task id, are
// just stored.
void CDownloadListItem::setItemData(int role, const QVariant &value) {
  bool ok = false;
  const int state = value.toInt(&ok);
  if (role == kStateRole && ok) {
    // A waiting row has nothing to stop yet, so its control is disabled, as it is after the end.
    m_btnStop->setEnabled(state == kLoading || state == kStopped);
    // A download that has ended can never be stopped or resumed again: its
    // row offers the delete control alone, not a greyed stop that looks
    // like one. The empty control keeps its place, so that the delete
    // controls of all rows stay in one column on one row background.
    if (state == kComplete || state == kFailed) m_btnStop->setIcon(QIcon());
  }
  // Done for every role and value, since the queue reads the task id back through itemData.
  CMyListItem::setItemData(role, value);
}

QString CDownloadListItem::StatusText() const { return m_lbPercentage->text(); }
int CDownloadListItem::Progress() const { return m_ProgressBar->value(); }
QString CDownloadListItem::CameraText() const { return m_lbCamera->text(); }
QString CDownloadListItem::StartText() const { return m_lbSartTime->text(); }
QString CDownloadListItem::CompleteLabelText() const { return m_lbComplete->text(); }
// Asks isHidden, not isVisible, because isVisible is also false as long as the row or its window
// is not on screen.
bool CDownloadListItem::CompleteLabelShown() const { return !m_lbComplete->isHidden(); }

// One press sends both signals with opposite values: checking the button gives pause(true) and
// start(false), unchecking it pause(false) and start(true).
void CDownloadListItem::on_m_btnStop_clicked(bool checked) {
  SetStopIcon(checked);
  emit pause(checked, this);
  emit start(!checked, this);
}

// Removal is asked for on the left button's press, not on its release. Returning true keeps that
// press from the button itself; other events take the usual way.
bool CDownloadListItem::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_btnDelete && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    emit remove(this);
    return true;
  }
  return CMyListItem::eventFilter(watched, event);
}

// This handler and the four below name QToolButton on purpose: calling CMyListItem here would
// bring back that class's own drawing and mouse handling.
void CDownloadListItem::paintEvent(QPaintEvent *event) { QToolButton::paintEvent(event); }
void CDownloadListItem::mousePressEvent(QMouseEvent *event) { QToolButton::mousePressEvent(event); }
void CDownloadListItem::mouseReleaseEvent(QMouseEvent *event) {
  QToolButton::mouseReleaseEvent(event);
}
void CDownloadListItem::mouseMoveEvent(QMouseEvent *event) { QToolButton::mouseMoveEvent(event); }
void CDownloadListItem::resizeEvent(QResizeEvent *event) { QToolButton::resizeEvent(event); }
