// Pictures through the real player stand-in into a Panegrid pane, on a real
// (virtual) X display: what the operator sees in the pane.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QtTest>
#include <cstring>

#include "cdecodechannelpool.h"
#include "cpanegrid.h"
#include "csdkmanager.h"
#include "cwndinfo.h"
#include "newplayer.h"
#include "picturetestutil.h"
#include "playerfixture.h"
#include "testmedia.h"
#include "testutil.h"

using namespace picturetest;

namespace {
constexpr int kW = 320, kH = 240;
constexpr int kWaitMs = 15000;  // upper bound only

// A framed stream of `frames` pictures painted by `paint`, one key frame each
// five pictures.
std::vector<uint8_t> Stream(int frames, const std::vector<char> &picture) {
  testmedia::ClipParams clip;
  clip.width = kW;
  clip.height = kH;
  clip.frames = frames;
  clip.gop = 5;
  clip.draw = [&picture](int, uint8_t *const planes[3], const int strides[3], int w, int h) {
    const int cw = w / 2, ch = h / 2;
    for (int y = 0; y < h; ++y)
      std::memcpy(planes[0] + y * strides[0], picture.data() + y * w, size_t(w));
    for (int y = 0; y < ch; ++y) {
      std::memcpy(planes[1] + y * strides[1], picture.data() + w * h + y * cw, size_t(cw));
      std::memcpy(planes[2] + y * strides[2], picture.data() + w * h + cw * ch + y * cw,
                  size_t(cw));
    }
  };
  return playertest::framedStream(testmedia::encodeClip(clip), kW, kH);
}
}  // namespace

class TstPicturePath : public QObject {
  Q_OBJECT
  std::unique_ptr<CSdkManager> m_sdk;
  std::unique_ptr<CDecodeChannelPool> m_pool;
  std::unique_ptr<CPanegrid> m_grid;
  CDecodeChannel *m_channel = nullptr;
  QWidget *m_pane = nullptr;

  void Feed(const std::vector<uint8_t> &stream) {
    QVERIFY(m_channel->InputData(0, reinterpret_cast<const char *>(stream.data()),
                                 int(stream.size()), 0));
  }
  // The pane's pixel as the X server shows it.
  QColor ScreenPixel(QPoint local) {
    const QPoint global = m_pane->mapToGlobal(local);
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return shot.isNull() ? QColor() : shot.pixelColor(0, 0);
  }
  QPoint Centre() const { return QPoint(m_pane->width() / 2, m_pane->height() / 2); }
  void Screenshot(const QString &name) {
    QDir().mkpath(QStringLiteral(ZORV_SCREENSHOT_DIR));
    QGuiApplication::primaryScreen()
        ->grabWindow(m_grid->winId())
        .save(QStringLiteral(ZORV_SCREENSHOT_DIR "/picturepath_%1.png").arg(name));
  }

 private slots:
  void initTestCase() {
    testutil::useStagedSkin();
    NewPlayer::GetInstance();
    m_sdk = std::make_unique<CSdkManager>(QStringLiteral(ZORV_RUN_DIR "/bin"));
    m_sdk->LoadPlaySdks();
    QVERIFY(m_sdk->GetPlaySdk(0));
    m_pool = std::make_unique<CDecodeChannelPool>();
    m_pool->SetSdkManager(m_sdk.get());
    QVERIFY(m_pool->Create(90));
    // The bar shows the texts an operator reads, not raw language keys.
    CPanegrid::SetLanguageFile(QStringLiteral(ZORV_RUN_DIR "/Language/English.ini"));
    m_grid = std::make_unique<CPanegrid>(nullptr, WND_TYPE_MONITOR, 4);
    m_grid->resize(640, 520);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->SetShowWndNo(4);
    m_pane = static_cast<QWidget *>(m_grid->GetHWND(1));
    m_channel = m_pool->GetChannel(0);
    m_channel->AddDisplay(m_pane, nullptr);
    QVERIFY(m_channel->OpenStream(0, 0, true));
    QVERIFY(m_channel->StartPlay(nullptr));
  }

  void cleanupTestCase() {
    m_pool.reset();  // stops and closes the port first
    QCoreApplication::processEvents();
    m_grid.reset();
  }

  void solidPicturesTurnThePaneRedThenBlue() {
    Feed(Stream(10, Solid(kW, kH, kRed)));
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(Centre()), Qt::red), kWaitMs);
    Screenshot(QStringLiteral("red"));
    Feed(Stream(10, Solid(kW, kH, kBlue)));
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(Centre()), Qt::blue), kWaitMs);
  }

  void zoomShowsOnlyTheChosenQuarter() {
    const auto four = Quadrants(kW, kH, kRed, kGreen, kBlue, kWhite);
    Feed(Stream(5, four));
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(QPoint(8, 8)), Qt::red), kWaitMs);
    const QPoint end(m_pane->width(), m_pane->height());
    m_channel->SetZoomRect(m_pane, QPoint(end.x() / 2, 0), QPoint(end.x(), end.y() / 2), true);
    Feed(Stream(5, four));
    // The top-right quarter (green) fills the pane, away from its edges too.
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(QPoint(8, 8)), Qt::green), kWaitMs);
    Screenshot(QStringLiteral("zoom"));
    for (const QPoint &p : {Centre(), QPoint(end.x() - 8, end.y() - 8), QPoint(8, end.y() - 8),
                            QPoint(3, end.y() / 2)})
      QVERIFY(Near(ScreenPixel(p), Qt::green));
    m_channel->SetZoomRect(m_pane, QPoint(), QPoint(), true);  // back to the whole picture
  }

  void pausedPaneIsRedrawnFromItsLastPicture() {
    // One picture: once it shows, nothing else is on its way.
    Feed(Stream(1, Solid(kW, kH, kGreen)));
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(QPoint(8, 8)), Qt::green), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        Near(ScreenPixel(QPoint(m_pane->width() - 8, m_pane->height() - 8)), Qt::green), kWaitMs);
    QVERIFY(m_channel->PlayPause(0, true));
    CWndInfo *window = NewPlayer::GetInstance()->findChild<CWndInfo *>();
    QVERIFY(window);
    QTRY_COMPARE(window->State(), int(CWndInfo::kPaused));
    // The pane loses its picture (as a reset would) and gets a new size.
    FrameSinkOf(m_pane)->ClearFrame();
    m_grid->resize(700, 560);
    QTRY_VERIFY(!Near(ScreenPixel(Centre()), Qt::green));
    window->OnRedrawTick();  // the once-a-second redraw
    QTRY_VERIFY_WITH_TIMEOUT(Near(ScreenPixel(Centre()), Qt::green), kWaitMs);
    QVERIFY(m_channel->PlayPause(0, false));
  }
};

QTEST_MAIN(TstPicturePath)
#include "tst_picturepath.moc"
