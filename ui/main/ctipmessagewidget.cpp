#include "ctipmessagewidget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "cinitlanguage.h"
#include "mainlog.h"
#include "pathtext.h"

namespace {
// The form's sizes: the text area and the room around it.
const QSize kContentSize(300, 160);
const QSize kTextSize(300, 80);
}  // namespace

CTipMessageWidget::CTipMessageWidget(QWidget *parent) : CTitleDialog(parent) {
  auto *content = new QWidget(this);
  m_content = content;
  content->setObjectName(QStringLiteral("CPtzFunctionSetWidgetback"));
  content->setMinimumSize(kContentSize);
  content->resize(kContentSize);
  textEdit = new QTextEdit(content);
  textEdit->setObjectName(QStringLiteral("textEdit"));
  textEdit->setGeometry(QRect(QPoint(0, 30), kTextSize));
  textEdit->setFixedSize(kTextSize);
  textEdit->setReadOnly(true);
  textEdit->setStyleSheet(QStringLiteral("border:0px;\nbackground:rgba(221, 218, 217, 0)"));
  m_contentLayout->addWidget(content);
  content->setWindowTitle(QStringLiteral("CTipMessageWidget"));

  // Like the other notices, the pop-up names itself in its title strip.
  setTitle(CInitLanguage::GetInstance()->GetString(QStringLiteral("System.Prompt")));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
  textEdit->setAlignment(Qt::AlignJustify);

  connect(&m_timer, &QTimer::timeout, this, &CTipMessageWidget::slot_TimerOut);
  connect(textEdit, &QTextEdit::selectionChanged, this, &CTipMessageWidget::slot_OpenUrl);
  m_screenRect = QGuiApplication::primaryScreen()->availableGeometry();
  m_lastPointer = QCursor::pos();
  if (!m_timer.isActive()) m_timer.start(kTickMs);
}

void CTipMessageWidget::setText(const QString &text) {
  m_text = text;
  // A path the notice names must read as it is: the text area widens to
  // hold each path on one line, up to the screen's width, and grows down to
  // show every line.
  textEdit->ensurePolished();
  QTextDocument *document = textEdit->document();
  const int frame = 2 * textEdit->frameWidth();
  const int margins = frame + 2 * int(std::ceil(document->documentMargin()));
  // What the screen leaves for the text beside the form, the title strip
  // (23) and the border (1 on each side, none above).
  const QSize room = m_screenRect.size() - kContentSize - QSize(2, 23 + 1) + kTextSize;
  const int width =
      qBound(kTextSize.width(), WidestPathWidth(text, document->defaultFont()) + margins,
             qMax(kTextSize.width(), room.width()));
  textEdit->setFontUnderline(true);
  textEdit->setTextColor(Qt::blue);
  textEdit->setText(
      KeepPathsWhole(text, document->defaultFont(), width - margins, textEdit->wordWrapMode()));
  document->setTextWidth(width - frame);
  const int needed = int(std::ceil(document->size().height())) + frame;
  const int height = qBound(kTextSize.height(), needed, qMax(kTextSize.height(), room.height()));
  // A scroll bar shown while the text was laid out narrower would stay and
  // narrow it again.
  textEdit->setVerticalScrollBarPolicy(needed <= height ? Qt::ScrollBarAlwaysOff
                                                        : Qt::ScrollBarAsNeeded);
  textEdit->setFixedSize(width, height);
  m_content->setMinimumSize(kContentSize + QSize(width, height) - kTextSize);
  m_content->resize(m_content->minimumSize());
}

void CTipMessageWidget::slot_TimerOut() {
  // Only a pointer that the operator moves onto the notice keeps it: one at
  // rest that the notice rose or opened under (a wide notice on a scaled
  // screen covers most of it) does not.
  const QPoint pointer = QCursor::pos();
  if (pointer != m_lastPointer) m_pointerInside = frameGeometry().contains(pointer);
  m_lastPointer = pointer;
  // Worked out whole each step, so that the last one sets the notice on
  // the screen's bottom edge whatever its height.
  if (m_step <= kRiseSteps) Seat(m_ownRect.height() * m_step / kRiseSteps);
  ++m_step;
  if (m_step >= kCloseStep && !m_pointerInside) {
    hide();
    m_timer.stop();
    accept();
    emit sig_TipMessageClose();
  }
}

void CTipMessageWidget::Seat(int shown) {
  move(m_screenRect.x() + qMax(0, m_screenRect.width() - m_ownRect.width()),
       m_screenRect.y() + m_screenRect.height() - shown);
}

void CTipMessageWidget::ShowAgain() {
  raise();
  // Still rising: it seats itself, and its stay has not begun.
  if (m_step <= kRiseSteps) return;
  // The new text may have made it taller or wider: its layout would grow
  // it only later, down and right off the screen; it takes its size now and
  // is seated whole.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  resize(size().expandedTo(minimumSizeHint()));
  m_ownRect = geometry();
  Seat(m_ownRect.height());
  m_step = kRiseSteps + 1;
  qCDebug(lcMainWindow, "notice shown again: its stay starts anew");
}

QString CTipMessageWidget::PathOfText(const QString &text) {
  // A notice may say what happened above the path it names.
  const QString line = text.section(QLatin1Char('\n'), -1);
  const int slash = line.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? line : line.left(slash);
}

void CTipMessageWidget::slot_OpenUrl() {
  // A path that does not exist opens nothing.
  QDesktopServices::openUrl(QUrl::fromLocalFile(PathOfText(m_text)));
  done(0);
}

void CTipMessageWidget::slot_Closewindow() {
  hide();
  done(0);
  emit sig_TipMessageClose();
}

void CTipMessageWidget::enterEvent(QEvent *event) {
  // The notice coming under a pointer at rest is no operator's doing.
  if (QCursor::pos() != m_lastPointer) {
    m_pointerInside = true;
    qCDebug(lcMainWindow, "pointer on the notice: it stays");
  }
  CTitleDialog::enterEvent(event);
}

void CTipMessageWidget::leaveEvent(QEvent *event) {
  m_pointerInside = false;
  qCDebug(lcMainWindow, "pointer off the notice");
  CTitleDialog::leaveEvent(event);
}

void CTipMessageWidget::resizeEvent(QResizeEvent *event) {
  m_ownRect = geometry();
  CTitleDialog::resizeEvent(event);
}
