/*
 * Turns the version numbers of binaries into lines of text and shows such text in a modal dialog.
 * GetFileVersionText yields one line per binary or nothing; showText takes the finished text,
 * blocks until the dialog is closed and returns the result.
 */
#include "versiondlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "cinitlanguage.h"
#include "zdynlib.h"
#include "zfileversion.h"

QString GetFileVersionText(const QString &fileName, const QString &prefix) {
  const QString path = fileName.isEmpty() ? zplatform::executablePath() : fileName;
  // The running program is named by its own file, whatever it is called.
  const QString label = fileName.isEmpty() ? QFileInfo(path).fileName() : prefix;
  // Not filled until ReadFileVersion succeeds, so the numbers are read only after it has returned
  // true.
  uint32_t numbers[4];
  // A file without our version record contributes no line.
  if (!zplatform::ReadFileVersion(path, numbers)) return QString();
  // The label is added outside the arg() chain, so a file name containing %1 is not taken for a
  // placeholder. Each line brings its own line end, so results can simply be concatenated.
  return label + QStringLiteral("\t%1.%2.%3.%4\r\n")
                     .arg(numbers[0])
                     .arg(numbers[1])
                     .arg(numbers[2])
                     .arg(numbers[3]);
}

VersionDlg::VersionDlg(QWidget *parent) : CTitleDialog(parent) {
  auto *form = new QWidget(this);
  form->setObjectName(QStringLiteral("VersionDlg"));
  form->setMinimumSize(425, 150);
  form->setMaximumWidth(525);
  auto *grid = new QGridLayout(form);
  grid->setObjectName(QStringLiteral("gridLayout_3"));
  grid->setSpacing(6);
  grid->setContentsMargins(0, 0, 0, 0);
  auto *widget = new QWidget(form);
  widget->setObjectName(QStringLiteral("widget"));
  auto *inner = new QVBoxLayout(widget);
  inner->setContentsMargins(24, 16, 24, 16);
  m_versionInfo = new QLabel(widget);
  m_versionInfo->setObjectName(QStringLiteral("m_versionInfo"));
  m_versionInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_OKBtn = new QToolButton(widget);
  m_OKBtn->setObjectName(QStringLiteral("m_OKBtn"));
  // The size of the button picture of the dialog style: smaller cuts its
  // lower edge off, larger repeats it.
  m_OKBtn->setFixedSize(81, 31);
  inner->addWidget(m_versionInfo, 1);
  inner->addWidget(m_OKBtn, 0, Qt::AlignRight);
  grid->addWidget(widget, 0, 0);
  m_contentLayout->addWidget(form);
  // The flags are changed before the first show, since setWindowFlags hides a window that is
  // already visible.
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

  m_OKBtn->setStyleSheet(dialogButtonStyle());
  m_OKBtn->setText(CInitLanguage::GetInstance()->GetString(QStringLiteral("OK")));
  connect(m_OKBtn, &QToolButton::clicked, this, &VersionDlg::onOkClicked);
}

int VersionDlg::showText(const QString &text) {
  m_versionInfo->setWordWrap(true);
  m_versionInfo->setText(text);
  setTitle(CInitLanguage::GetInstance()->GetString(QStringLiteral("Zorv3 Version Information")));
  return exec();
}

// Ends the exec() in showText with the result Accepted.
void VersionDlg::onOkClicked() { accept(); }
