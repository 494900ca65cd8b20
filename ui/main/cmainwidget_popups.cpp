// The main window's small windows: notice pop-ups and the version dialog.
#include <QGuiApplication>
#include <QScreen>

#include "cemapdlg.h"
#include "cmainwidget.h"
#include "crecordstoptips.h"
#include "ctipmessagewidget.h"
#include "versiondlg.h"
#include "zdynlib.h"

namespace {

CTipMessageWidget *ShowTip(QWidget *parent, const QString &text) {
  auto *tip = new CTipMessageWidget(parent);
  tip->setText(text);
  // Just outside the visible area; the pop-up rises from there.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  tip->move(screen.right(), screen.bottom());
  tip->show();
  return tip;
}

}  // namespace

void CMainWidget::slot_showTipMessage(QString text) { ShowTip(this, text); }

void CMainWidget::slot_recordStopped(QString told, QString channel) {
  if (!m_recordStopTips)
    m_recordStopTips = std::make_unique<CRecordStopTips>(
        [this](const QString &text) { return ShowTip(this, text); });
  m_recordStopTips->Tell(told, channel);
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

// The e-map window: built hidden, sized like the main window; the live
// tools, the editor and the alarm linkage reach it through the window.
void CMainWidget::InitEmap() {
  m_emapDlg = new CEMapDlg(this);
  CEMapDlg::setMainWindowMap(m_emapDlg);
  m_emapDlg->resize(size());
  m_emapDlg->hide();
  connect(this, &CMainWidget::sig_DelDevice, m_emapDlg, &CEMapDlg::slot_DelDevice);
  connect(this, &CMainWidget::sig_DelGroupOrg, m_emapDlg, &CEMapDlg::slot_DelGroupOrg);
  connect(this, &CMainWidget::sig_ShowEmap, this, &CMainWidget::slot_ShowEmap);
}

void CMainWidget::slot_ShowEmap() {
  if (m_emapDlg) m_emapDlg->setVisible(true);
}
