#include "ctipmessagewidget.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "cinitlanguage.h"
#include "mainlog.h"

CTipMessageWidget::CTipMessageWidget(QWidget *parent) : CTitleDialog(parent) {
  auto *content = new QWidget(this);
  content->setObjectName(QStringLiteral("CPtzFunctionSetWidgetback"));
  content->setMinimumSize(300, 160);
  content->resize(300, 160);
  textEdit = new QTextEdit(content);
  textEdit->setObjectName(QStringLiteral("textEdit"));
  textEdit->setGeometry(0, 30, 300, 80);
  textEdit->setFixedSize(300, 80);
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
  if (!m_timer.isActive()) m_timer.start(kTickMs);
}

void CTipMessageWidget::setText(const QString &text) {
  textEdit->setFontUnderline(true);
  textEdit->setTextColor(Qt::blue);
  textEdit->setText(text);
}

void CTipMessageWidget::slot_TimerOut() {
  if (m_step <= kRiseSteps)
    move(m_screenRect.right() - m_ownRect.width(),
         m_screenRect.bottom() - (m_ownRect.height() / kRiseSteps) * m_step);
  ++m_step;
  if (m_step >= kCloseStep && !m_pointerInside) {
    hide();
    m_timer.stop();
    accept();
    emit sig_TipMessageClose();
  }
}

QString CTipMessageWidget::PathOfText(const QString &text) {
  // A notice may say what happened above the path it names.
  const QString line = text.section(QLatin1Char('\n'), -1);
  const int slash = line.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? line : line.left(slash);
}

void CTipMessageWidget::slot_OpenUrl() {
  // A path that does not exist opens nothing.
  QDesktopServices::openUrl(QUrl::fromLocalFile(PathOfText(textEdit->toPlainText())));
  done(0);
}

void CTipMessageWidget::slot_Closewindow() {
  hide();
  done(0);
  emit sig_TipMessageClose();
}

void CTipMessageWidget::enterEvent(QEvent *event) {
  m_pointerInside = true;
  qCDebug(lcMainWindow, "pointer on the notice: it stays");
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
