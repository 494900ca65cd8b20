// A local record file in the playback window, offscreen, through the real
// player stand-in and decode channels: a clip made at test time with
// libavcodec is chosen for pane 2 and plays there, a snapshot of it lands
// in the picture folder under the pane's name at the clip's size, and two
// presses of "faster" show speed 4096.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cpanegrid.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "liveworld.h"
#include "netbridgeharness.h"
#include "testmedia.h"

namespace {

constexpr int kPane = 2;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kWaitMs = 20000;  // upper bound only

bool Shaded(const QImage &image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(image.width() / 4, image.height() / 4);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

class TstPlaybackDlgLocal : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void chosenClipPlaysSnapshotsAndSpeedsUp();

 private:
  QImage grab();

  LiveWorld m_w;
  QTemporaryDir m_dir;
  QString m_clip;
  std::unique_ptr<CPlayBackDlg> m_dlg;
};

void TstPlaybackDlgLocal::initTestCase() {
  QString error;
  QVERIFY2(m_w.start(SmallWorld(), &error), qPrintable(error));
  CPlaybackHandle::GetInstance()->SetDecodePool(m_w.pool());
  testmedia::ClipParams clip;
  clip.width = kWidth;
  clip.height = kHeight;
  clip.frames = 250;
  clip.gop = 25;
  m_clip = m_dir.filePath(QStringLiteral("gate.avi"));
  QVERIFY(testmedia::writeAviFile(m_clip.toStdString(), testmedia::encodeClip(clip), kWidth,
                                  kHeight, clip.fps));
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  storage.PicturePath = m_dir.filePath(QStringLiteral("pictures"));
  storage.PicBMP = 0;
  m_dlg.reset(new CPlayBackDlg(nullptr));
  m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  m_dlg->resize(1046, 772);
  m_dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TstPlaybackDlgLocal::cleanupTestCase() {
  CPlaybackHandle::GetInstance()->StopAllWindows();
  m_dlg.reset();
  CPlaybackHandle::GetInstance()->SetDecodePool(nullptr);
}

QImage TstPlaybackDlgLocal::grab() {
  auto *pane = static_cast<QWidget *>(m_dlg->Panegrid()->GetHWND(kPane));
  return pane ? pane->grab().toImage() : QImage();
}

void TstPlaybackDlgLocal::chosenClipPlaysSnapshotsAndSpeedsUp() {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  QCOMPARE(int(CAppContext::instance()->m_activePlaybackWnd), kPane);
  m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);

  // Two pictures half a second apart: shaded, and not the same.
  QImage first;
  QTRY_VERIFY_WITH_TIMEOUT((first = grab(), Shaded(first)), kWaitMs);
  QTest::qWait(500);
  QImage second = grab();
  QVERIFY(Shaded(second));
  QVERIFY2(first != second, "the pane shows a still picture");

  m_dlg->slot_BtnClicked(kPane, BTN_CAPTURE);
  const QDir pictures(CDataManager::instance()->systemConfig().Storage.PicturePath);
  QTRY_VERIFY_WITH_TIMEOUT(
      !pictures.entryList({QStringLiteral("WndNo_2CapTime_*.jpg")}, QDir::Files).isEmpty(),
      kWaitMs);
  const QString shot = pictures.filePath(
      pictures.entryList({QStringLiteral("WndNo_2CapTime_*.jpg")}, QDir::Files).first());
  QVERIFY(QRegularExpression(QStringLiteral("WndNo_2CapTime_\\d{8}_\\d{6}\\.jpg$"))
              .match(shot)
              .hasMatch());
  QImage picture;
  QTRY_VERIFY_WITH_TIMEOUT(picture.load(shot), kWaitMs);
  QCOMPARE(picture.size(), QSize(kWidth, kHeight));

  m_dlg->slot_BtnClicked(kPane, BTN_FAST);
  m_dlg->slot_BtnClicked(kPane, BTN_FAST);
  QCOMPARE(wnd->nSpeed, 4096);
  QVERIFY2(m_dlg->Panegrid()->GetSpeedInfo().contains(QLatin1Char('4')),
           qPrintable(m_dlg->Panegrid()->GetSpeedInfo()));
}

QTEST_MAIN(TstPlaybackDlgLocal)
#include "tst_playbackdlg_local.moc"
