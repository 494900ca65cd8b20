// The main window's small windows: notice pop-ups and the version dialog.
#include <QGuiApplication>
#include <QScreen>

#include "cmainwidget.h"
#include "ctipmessagewidget.h"
#include "versiondlg.h"
#include "zdynlib.h"

void CMainWidget::slot_showTipMessage(QString text) {
  auto *tip = new CTipMessageWidget(this);
  tip->setText(text);
  // Just outside the visible area; the pop-up rises from there.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  tip->move(screen.right(), screen.bottom());
  tip->show();
}

void CMainWidget::ShowVersion() {
  VersionDlg dialog;
  const QString dir = zplatform::executableDir();
  const QString text =
      GetFileVersionText(QString(), QString()) +
      GetFileVersionText(dir + QStringLiteral("/Archivist3"), QStringLiteral("Archivist3")) +
      GetFileVersionText(dir + QStringLiteral("/SDK/Player/libFenwyx.so"),
                         QStringLiteral("Fenwyx"));
  dialog.showText(text.trimmed());
}
