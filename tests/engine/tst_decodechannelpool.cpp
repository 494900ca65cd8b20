// The decode channel pool over a scripted player: which player a channel
// binds, what it asks of it, and how its pictures reach the panes.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "cclock.h"
#include "cdecodechannelpool.h"
#include "cdisplaytarget.h"
#include "csdkmanager.h"
#include "cwndinfo.h"
#include "modulemessage.h"
#include "newplayer.h"
#include "picturetestutil.h"
#include "sdkexport.h"
#include "stagecatalog.h"

using namespace picturetest;

namespace {
// Both are even, so the chroma planes halve exactly and one picture takes 32 * 24 * 3 / 2 = 1152
// bytes.
constexpr int kW = 32, kH = 24;

// The scripted player filed under `id`.
struct Script {
  const char *(*log)() = nullptr;
  void (*clear)() = nullptr;
  void (*fail)(const char *) = nullptr;
  void (*deliver)(LONG, const char *, LONG, LONG, LONG) = nullptr;
  void (*password)(LONG, LONG) = nullptr;

  // The script's state lives in the player's module and this object holds only pointers into it,
  // so separate Script objects for one player see the same log. The calls go through unchecked
  // pointers; initTestCase makes sure that log is bound for players 0, 4 and 5.
  explicit Script(CPlaySdkInterface *player) {
    void *m = player ? player->Module() : nullptr;
    log = BindSdkExport<decltype(log)>(m, "script_log");
    clear = BindSdkExport<decltype(clear)>(m, "script_clear");
    fail = BindSdkExport<decltype(fail)>(m, "script_fail");
    deliver = BindSdkExport<decltype(deliver)>(m, "script_deliver");
    password = BindSdkExport<decltype(password)>(m, "script_password");
  }
  QString Log() const { return QString::fromUtf8(log()); }
  // A size of zero or more replaces the true buffer length in the call, so a test can announce
  // fewer bytes than the picture needs; the default of -1 passes the whole buffer.
  void Deliver(int port, const std::vector<char> &picture, int w, int h, int size = -1) {
    deliver(port, picture.data(), size < 0 ? LONG(picture.size()) : size, w, h);
  }
};

// Pads the head with 'x' up to the given size, so a head of 5 bytes and a size of 1036 give 1031
// bytes of padding. A head longer than the size is written whole. A failed QVERIFY leaves only
// this helper, and the calling test goes on.
void WriteFile(const QString &path, const QByteArray &head, int size) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QByteArray bytes = head;
  bytes.append(QByteArray(qMax(0, size - head.size()), 'x'));
  file.write(bytes);
}
}  // namespace

// The players are loaded once and shared, while each test gets a new pool. A channel's index is
// also the port number in the player's log, which is how the expected strings tie a call to its
// channel.
class TstDecodeChannelPool : public QObject {
  Q_OBJECT
  QTemporaryDir m_root;
  // Declared before the pool, which is given a raw pointer to it: members are destroyed in reverse
  // order, so the manager outlasts the pool.
  std::unique_ptr<CSdkManager> m_sdk;
  std::unique_ptr<CDecodeChannelPool> m_pool;

  Script Player(int id) { return Script(m_sdk->GetPlaySdk(id)); }
  CDecodeSoftChannel *Channel(int index) {
    return static_cast<CDecodeSoftChannel *>(m_pool->GetChannel(index));
  }

 private slots:
  void initTestCase() {
    // The first call is made here, on the GUI thread, because a QObject belongs to the thread that
    // creates it and a later test calls AddWindow from another one.
    NewPlayer::GetInstance();
    const QString bin = Stage(m_root, QStringLiteral("decodepool"));
    QVERIFY(!bin.isEmpty());
    m_sdk = std::make_unique<CSdkManager>(bin);
    m_sdk->LoadAll();
    for (int id : {0, 4, 5}) QVERIFY(Player(id).log);
  }

  void init() {
    m_pool = std::make_unique<CDecodeChannelPool>();
    m_pool->SetSdkManager(m_sdk.get());
    QVERIFY(m_pool->Create(90));
    // Cleared last, so that a log compared in a test holds only what that test caused.
    for (int id : {0, 4, 5}) Player(id).clear();
  }

  void cleanup() {
    m_pool.reset();
    // Lets work that the pool's teardown left in the event queue run before the count; a window
    // still there would carry over into the next test.
    QCoreApplication::processEvents();
    QCOMPARE(NewPlayer::GetInstance()->WindowCount(), 0);
  }

  // A module thread queues a pane's add; the pane is removed on the GUI
  // thread before the add ran (its owner closed first). The late add must
  // not leave a record behind for a target that is gone.
  void removalOnTheGuiThreadOvertakesAQueuedAdd() {
    FakeSink pane(QSize(80, 60));
    auto *target = new CDisplayTarget(pane.Widget());
    NewPlayer *player = NewPlayer::GetInstance();
    std::unique_ptr<QThread> module(QThread::create([&] { player->AddWindow(target); }));
    module->start();
    // wait() blocks without running the event loop, so the add is still queued on the GUI thread
    // when RemoveWindow is called.
    QVERIFY(module->wait(10000));
    player->RemoveWindow(target);
    QCoreApplication::processEvents();
    QCOMPARE(player->FindWindow(target), nullptr);
    QCOMPARE(player->WindowCount(), 0);
    // Only the reference from the construction is left, so the overtaken add kept none; the
    // Release at the end gives up this one.
    QCOMPARE(target->RefCount(), 1);
    // An add after the removal is honoured.
    player->AddWindow(target);
    QCoreApplication::processEvents();
    QVERIFY(player->FindWindow(target));
    player->RemoveWindow(target);
    QCoreApplication::processEvents();
    QCOMPARE(player->WindowCount(), 0);
    target->Release();
  }

  void createKeepsExistingChannels() {
    CDecodeChannelPool pool;
    pool.SetSdkManager(m_sdk.get());
    // One above the 90 that is accepted below: the call is refused as a whole and creates no
    // channels.
    QVERIFY(!pool.Create(91));
    QCOMPARE(pool.Count(), 0);
    QVERIFY(pool.Create(64));
    CDecodeChannel *first = pool.GetChannel(0);
    QVERIFY(first && pool.GetChannel(63) && !pool.GetChannel(64));
    QVERIFY(pool.Create(90));
    // Growing from 64 to 90 adds channels behind the old ones; pointers that callers already hold
    // stay valid.
    QCOMPARE(pool.GetChannel(0), first);
    QCOMPARE(pool.GetChannel(89)->Index(), 89);
    QVERIFY(!pool.GetChannel(90) && !pool.GetChannel(-1));
  }

  void liveIndicesTakeTheLowestFree() {
    int index = -1;
    QCOMPARE(m_pool->TakeFreeIndex(&index), 0);
    QCOMPARE(index, 0);
    QCOMPARE(m_pool->TakeFreeIndex(&index), 0);
    QCOMPARE(index, 0);  // taking does not reserve
    // The flag says whether the index is free: false takes it out of the choice and true gives it
    // back. With 0 to 63 taken the search fails although the pool has 90 channels, so live indices
    // come only from the first 64.
    for (int i = 0; i < 64; ++i) m_pool->SetUsed(i, false);
    QCOMPARE(m_pool->TakeFreeIndex(&index), -1);
    m_pool->SetUsed(37, true);
    QCOMPARE(m_pool->TakeFreeIndex(&index), 0);
    QCOMPARE(index, 37);
  }

  void openFileChoosesThePlayer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("playerId");
    QTest::addColumn<bool>("opened");
    // The number before the underscore is the code, and code 7 normally leads to player 5. A file
    // that begins with 264DV and is longer than 1036 bytes goes to player 0 instead, whatever its
    // code says.
    QTest::newRow("own record file of code 7")
        << "7_20240101.h264" << QByteArray("264DV") << 2000 << 0 << true;
    QTest::newRow("foreign file of code 7")
        << "7_20240101.h264" << QByteArray("abcde") << 2000 << 5 << true;
    QTest::newRow("1036 bytes is not a record file")
        << "7_a.h264" << QByteArray("264DV") << 1036 << 5 << true;
    QTest::newRow("1037 bytes is") << "7_a.h264" << QByteArray("264DV") << 1037 << 0 << true;
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // only "264".
    QTest::newRow("264 and a zero byte")
        << "7_a.h264" << QByteArray("264\0V", 5) << 2000 << 5 << true;
    // The extension wins over the code in the name: the 7 would lead to player 5, yet an avi goes
    // to player 0.
    QTest::newRow("avi has code 0") << "7_clip.avi" << QByteArray() << 10 << 0 << true;
    QTest::newRow("AVI in capitals is avi") << "7_clip.AVI" << QByteArray() << 10 << 0 << true;
    // Code 3 maps to no other id, so the channel asks for player 3; there is none, and the open
    // fails while the id stays 3.
    QTest::newRow("code without decode id is itself")
        << "3_a.h264" << QByteArray() << 10 << 3 << false;
    QTest::newRow("no code") << "clip.h264" << QByteArray() << 10 << 0 << true;
    QTest::newRow("self-drawing player") << "8_a.h264" << QByteArray() << 10 << 4 << true;
    // With its folder, a path of more than 255 bytes: handed on whole.
    QTest::newRow("name of 245 characters")
        << QString(240, QLatin1Char('n')) + QStringLiteral(".h264") << QByteArray("264DV") << 2000
        << 0 << true;
  }
  void openFileChoosesThePlayer() {
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QFETCH(int, size);
    QFETCH(int, playerId);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + name;
    WriteFile(path, head, size);
    CDecodeSoftChannel *channel = Channel(76);
    QCOMPARE(channel->OpenFile(0, 0, path.toUtf8().constData()), opened);
    QCOMPARE(channel->PlayerId(), playerId);
    QCOMPARE(channel->IsStreamOpen(), opened);
    // The log is read only for an opened file, since the row that fails names player 3, which has
    // no script to ask. It is compared before CloseFile can add to it.
    if (opened) {
      QCOMPARE(Player(playerId).Log(), QStringLiteral("OpenFileEx(76,%1,display);").arg(path));
      QVERIFY(channel->CloseFile(0));
      QVERIFY(!channel->IsStreamOpen());
    }
  }

  void openStreamTakesTheDecodeIdAndMode_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("playerId");
    QTest::addColumn<QString>("log");
    // The last argument in the log is the mode, 0 for live and 1 for playback. The code is
    // translated as for files, so 7 opens player 5 and 0 opens player 0.
    QTest::newRow("live of code 7") << 7 << true << 5 << "OpenStreamEx(3,7680000,0);";
    QTest::newRow("playback of code 0") << 0 << false << 0 << "OpenStreamEx(3,7680000,1);";
  }
  void openStreamTakesTheDecodeIdAndMode() {
    QFETCH(int, fac);
    QFETCH(bool, live);
    QFETCH(int, playerId);
    QFETCH(QString, log);
    CDecodeSoftChannel *channel = Channel(3);
    QVERIFY(channel->OpenStream(0, fac, live));
    QCOMPARE(channel->PlayerId(), playerId);
    QVERIFY(channel->OpenStream(0, fac, live));  // already open: nothing reopened
    QCOMPARE(Player(playerId).Log(), log);
    QVERIFY(channel->CloseStream(0));
    QVERIFY(channel->CloseStream(0));  // closed: nothing asked
    QCOMPARE(Player(playerId).Log(), log + "CloseStream(3);");
  }

  void aPortThatFailedToOpenDoesNotStart() {
    Player(0).fail("OpenStreamEx");
    CDecodeSoftChannel *channel = Channel(4);
    QVERIFY(!channel->OpenStream(0, 0, true));
    // The failed open leaves the channel without an open stream, so StartPlay is refused before it
    // reaches the player and the log keeps its single entry.
    QVERIFY(!channel->StartPlay(nullptr));
    QCOMPARE(Player(0).Log(), QStringLiteral("OpenStreamEx(4,7680000,0);"));
  }

  void withoutItsPlayerEveryOperationFails() {
    CDecodeSoftChannel *channel = Channel(5);
    QVERIFY(!channel->OpenStream(0, 3, true));  // code 3 has no player
    // The id is kept although no player answers to it. The calls below fail or return zero on
    // their own, and the empty logs show that no other player was asked instead.
    QCOMPARE(channel->PlayerId(), 3);
    QVERIFY(!channel->StartPlay(nullptr));
    QVERIFY(!channel->PlayPause(0, true));
    QVERIFY(!channel->InputData(0, "abc", 3, 0));
    QCOMPARE(channel->GetVolume(0), 0);
    QCOMPARE(channel->GetPlayPos(0), 0.0f);
    QVERIFY(channel->CloseStream(0));  // nothing open
    for (int id : {0, 4, 5}) QCOMPARE(Player(id).Log(), QString());
  }

  void resetBufferNeedsBothKinds() {
    CDecodeSoftChannel *channel = Channel(6);
    QVERIFY(channel->OpenStream(0, 0, true));
    Player(0).clear();
    QVERIFY(channel->ResetBuffer(0));
    Player(0).fail("ResetBuffer3");
    QVERIFY(!channel->ResetBuffer(0));
    // The first reset asks for both kinds. In the second, ResetBuffer3 fails and ResetBuffer1 is
    // not asked any more, hence three entries and not four.
    QCOMPARE(Player(0).Log(), QStringLiteral("ResetBuffer3(6);ResetBuffer1(6);ResetBuffer3(6);"));
  }

  void talkAudioUndoesTheStepsBeforeAFailure_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("log");
    // The five steps in their order. Port 99 lies beyond the 90 channels, so talk audio does not
    // take a port that a channel uses.
    const QString all =
        "OpenStream(99,1024000);SetStreamOpenMode(99,0);SetDisplayBuf(99,6);StartPlay(99,0);"
        "PlaySound(99);";
    QTest::newRow("every step") << "" << true << all;
    // Only what succeeded is undone, in reverse order: nothing after a failed open, CloseStream
    // after a failed mode or start, and StopPlay before CloseStream once playing has begun.
    QTest::newRow("open fails") << "OpenStream" << false << "OpenStream(99,1024000);";
    QTest::newRow("mode fails")
        << "SetStreamOpenMode" << false
        << "OpenStream(99,1024000);SetStreamOpenMode(99,0);CloseStream(99);";
    QTest::newRow("start fails") << "StartPlay" << false
                                 << "OpenStream(99,1024000);SetStreamOpenMode(99,0);"
                                    "SetDisplayBuf(99,6);StartPlay(99,0);CloseStream(99);";
    QTest::newRow("sound fails") << "PlaySound" << false << all + "StopPlay(99);CloseStream(99);";
  }
  void talkAudioUndoesTheStepsBeforeAFailure() {
    QFETCH(QString, failing);
    QFETCH(bool, opened);
    QFETCH(QString, log);
    // Code 7's decode id is 5; code 3 has none, and talk takes no fallback.
    if (!failing.isEmpty()) Player(5).fail(failing.toUtf8().constData());
    QCOMPARE(m_pool->OpenTalkAudio(99, 7), opened);
    QCOMPARE(Player(5).Log(), log);
    QVERIFY(!m_pool->OpenTalkAudio(99, 3));
  }

  void decodePasswordNoticeIsNotRepeatedWithinTenSeconds() {
    // A clock moved by hand makes the ten-second limit testable without waiting.
    CManualClock clock(1700000000000LL);
    QList<QByteArray> notices;
    m_pool->SetClock(&clock);
    m_pool->SetNoticePoster([&notices](const void *body) {
      // Copies the body, because the pointer is only known to be good during the call and the
      // notices are read after it.
      notices << QByteArray(static_cast<const char *>(body), kModuleBodySize);
      return 0;
    });
    Script player = Player(0);
    player.password(12, -7);
    // Exactly 10 s later still counts as within the limit, so the repeat is dropped. The first
    // call, port 13, code -8 and its repeat after 11 s make the four notices expected below.
    clock.advance(10000);
    player.password(12, -7);  // same code within 10 s
    player.password(13, -7);  // another port
    player.password(12, -8);  // another code
    clock.advance(11000);
    player.password(12, -8);
    QCOMPARE(notices.size(), 4);
    const auto *body = reinterpret_cast<const ModuleMessage *>(notices.first().constData());
    QCOMPARE(body->code, int32_t(UI_DECODE_PASSWORD));
    QCOMPARE(body->kind, int32_t(MESSAGE_NOTICE));
    // The notice carries the port at offset 16 and the player's code at offset 40.
    QCOMPARE(body->intAt(16), 12);
    QCOMPARE(body->intAt(40), -7);
    QCOMPARE(body->id, 0);
  }

  void picturesReachEveryShownPaneAtItsSize() {
    // The last one takes braces because hidden(QSize()) would declare a function. Its invalid size
    // stands for a pane that shows nothing.
    FakeSink big(QSize(80, 60)), small(QSize(20, 10)), hidden{QSize()};
    CDecodeSoftChannel *channel = Channel(7);
    for (FakeSink *sink : {&big, &small, &hidden}) channel->AddDisplay(sink->Widget(), nullptr);
    channel->AddDisplay(big.Widget(), nullptr);  // one target per pane
    QCOMPARE(channel->DisplayCount(), 3);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    // The pictures are checked straight after the call, with no events processed in between: a
    // delivery on this thread draws before it returns.
    Player(0).Deliver(7, Solid(kW, kH, kRed), kW, kH);
    QCOMPARE(big.Shown().size(), QSize(80, 60));
    QCOMPARE(small.Shown().size(), QSize(20, 10));
    QVERIFY(Near(big.At(40, 30), Qt::red));
    QCOMPARE(hidden.Swaps(), 0);  // nothing converted for a pane that shows nothing
    Player(0).Deliver(7, Solid(kW, kH, kBlue), kW, kH);
    QVERIFY(Near(small.At(10, 5), Qt::blue));
    // The result is the number of panes left, so removing the same pane again below still gives 2.
    QCOMPARE(channel->RemoveDisplay(small.Widget(), nullptr), 2);
    // A pane taken off the channel keeps no picture of it (its page may show
    // a message there by now) ...
    QVERIFY(small.Shown().isNull());
    QCOMPARE(channel->RemoveDisplay(small.Widget(), nullptr), 2);
    Player(0).Deliver(7, Solid(kW, kH, kRed), kW, kH);
    QVERIFY(small.Shown().isNull());  // ... and gets none of its later ones
    QVERIFY(Near(big.At(10, 5), Qt::red));
  }

  void shortPicturesAreDroppedNotRead() {
    FakeSink sink;
    CDecodeSoftChannel *channel = Channel(8);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    const std::vector<char> red = Solid(kW, kH, kRed);
    // One byte less than the 1152 needed; the next call has enough bytes but no width.
    Player(0).Deliver(8, red, kW, kH, kW * kH * 3 / 2 - 1);
    Player(0).Deliver(8, red, 0, kH);
    QCOMPARE(sink.Swaps(), 0);
    // An odd size needs its rounded-up chroma planes.
    const std::vector<char> odd = Solid(kW + 1, kH + 1, kRed);
    // For 33 x 25 the plain formula gives 825 * 3 / 2 = 1237 bytes, but with chroma planes of 17 x
    // 13 the picture needs 825 + 2 * 221 = 1267, so this one is too short.
    Player(0).Deliver(8, odd, kW + 1, kH + 1, (kW + 1) * (kH + 1) * 3 / 2);
    QCOMPARE(sink.Swaps(), 0);
    Player(0).Deliver(8, odd, kW + 1, kH + 1);
    QCOMPARE(sink.Swaps(), 1);
  }

  void zoomShowsOnlyTheChosenQuarter() {
    FakeSink sink(QSize(64, 48));
    CDecodeSoftChannel *channel = Channel(9);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    const auto four = Quadrants(kW, kH, kRed, kGreen, kBlue, kWhite);
    Player(0).Deliver(9, four, kW, kH);
    // The bottom-right quarter of the pane, in pane coordinates.
    channel->SetZoomRect(sink.Widget(), QPoint(32, 24), QPoint(64, 48), true);
    Player(0).Deliver(9, four, kW, kH);
    const QImage shown = sink.Shown();
    // Sampling every seventh pixel in both directions is enough to catch a zoom that lets another
    // quadrant in; the message names the pixel that failed.
    for (int y = 0; y < shown.height(); y += 7)
      for (int x = 0; x < shown.width(); x += 7)
        QVERIFY2(Near(shown.pixelColor(x, y), Qt::white),
                 qPrintable(QString("%1,%2").arg(x).arg(y)));
    // A second zoom request returns to the whole picture.
    channel->SetZoomRect(sink.Widget(), QPoint(0, 0), QPoint(32, 24), true);
    Player(0).Deliver(9, four, kW, kH);
    QVERIFY(Near(sink.At(5, 5), Qt::red));
    QVERIFY(Near(sink.At(60, 44), Qt::white));
  }

  void pausedPaneIsRedrawnFromItsLastPicture() {
    FakeSink sink;
    CDecodeSoftChannel *channel = Channel(10);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    Player(0).Deliver(10, Solid(kW, kH, kGreen), kW, kH);
    QVERIFY(channel->PlayPause(0, true));
    CWndInfo *window = nullptr;
    // The pause reaches the window through the event loop, which QTRY_VERIFY keeps running; the
    // window is looked up anew on each try.
    QTRY_VERIFY((window = FirstWindow()) && window->State() == CWndInfo::kPaused);
    QTRY_VERIFY(window->IsRedrawTimerRunning());
    // Wiping the frame and changing the size means that a correct picture afterwards can only come
    // from a redraw of the kept one. The tick is called directly, so the test need not wait for
    // the timer.
    sink.ClearFrame();
    sink.SetSize(QSize(40, 30));
    window->OnRedrawTick();
    QCOMPARE(sink.Shown().size(), QSize(40, 30));
    QVERIFY(Near(sink.At(20, 15), Qt::green));
    // A picture that arrives while paused (a single step) is kept for the redraw.
    Player(0).Deliver(10, Solid(kW, kH, kBlue), kW, kH);
    sink.ClearFrame();
    window->OnRedrawTick();
    QVERIFY(Near(sink.At(20, 15), Qt::blue));
    QVERIFY(channel->PlayPause(0, false));
    QTRY_VERIFY(window->State() == CWndInfo::kPlaying && !window->IsRedrawTimerRunning());
  }

  void selfDrawingPlayersDoNotToggleTheWindows() {
    FakeSink sink;
    CDecodeSoftChannel *channel = Channel(11);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 8, true));  // code 8 decodes with player 4
    // The window handle is only passed on as a number: 0x77 shows up as 119 in the log. Nothing in
    // this test reads through it.
    QVERIFY(channel->StartPlay(reinterpret_cast<void *>(uintptr_t(0x77))));
    QVERIFY(channel->PlayPause(0, true));
    QVERIFY(channel->IsPaused());
    QCoreApplication::processEvents();
    // The channel counts as paused, but the window stays in kPlaying even after the events have
    // run, because player 4 is asked to pause its own drawing.
    QCOMPARE(FirstWindow()->State(), int(CWndInfo::kPlaying));
    QCOMPARE(Player(4).Log(),
             QStringLiteral("OpenStreamEx(11,7680000,0);StartPlay(11,119);PlayPause(11,1);"));
  }

  void windowAdoptsSizesOnlyWhilePlaying() {
    FakeSink sink;
    CDecodeSoftChannel *channel = Channel(12);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    CWndInfo *window = FirstWindow();
    // The frame size counts luma and chroma: 352 * 288 * 3 / 2 = 152064, and 704 * 576 * 3 / 2 =
    // 608256 once the first picture has set the size.
    QCOMPARE(window->FrameSize(), 152064);  // 352 x 288 until the first picture
    Player(0).Deliver(12, Solid(704, 576, kRed), 704, 576);
    QCOMPARE(window->FrameSize(), 608256);
    QVERIFY(channel->PlayPause(0, true));
    QTRY_COMPARE(window->State(), int(CWndInfo::kPaused));
    Player(0).Deliver(12, Solid(kW, kH, kBlue), kW, kH);
    QCOMPARE(window->Width(), 704);         // ignored while paused
    QVERIFY(Near(sink.At(5, 5), Qt::red));  // smaller than the window: not drawn
  }

  void zoomCornersAreClampedAndStopStopsDrawing() {
    FakeSink sink;
    CDecodeSoftChannel *channel = Channel(13);
    channel->AddDisplay(sink.Widget(), nullptr);
    QVERIFY(channel->OpenStream(0, 0, true));
    QVERIFY(channel->StartPlay(nullptr));
    Player(0).Deliver(13, Solid(kW, kH, kRed), kW, kH);
    // The second corner lies above and left of the first and outside the pane; such a pair must
    // leave the zoom off rather than select an area outside the picture.
    channel->SetZoomRect(sink.Widget(), QPoint(10, 10), QPoint(-5, -3), true);
    QVERIFY(!FirstWindow()->ZoomInForce());
    // Only the window is stopped. The channel's stream stays open and its player goes on
    // delivering, so the window itself has to refuse the next picture.
    NewPlayer::GetInstance()->StopWindow(TargetOfFirstWindow());
    QVERIFY(sink.Shown().isNull());  // the stopped pane keeps no picture
    Player(0).Deliver(13, Solid(kW, kH, kBlue), kW, kH);
    QVERIFY(sink.Shown().isNull());  // and is drawn no more
  }

  void releaseClosesOpenPortsBeforeDeletingChannels() {
    auto *pool = CDecodeChannelPool::GetInstance();
    pool->SetSdkManager(m_sdk.get());
    QVERIFY(pool->Create(90));
    QVERIFY(pool->GetChannel(20)->OpenStream(0, 0, true));
    QVERIFY(pool->GetChannel(21)->OpenStream(0, 7, true));
    // Drops the entries of the two opens, so the logs below hold only what the release asks for.
    // They can still be read then, because the players belong to m_sdk and not to the pool.
    Player(0).clear();
    Player(5).clear();
    CDecodeChannelPool::ReleaseInstance();
    // Each open port gets StopPlay before CloseStream, even though StartPlay was not called on it
    // here.
    QCOMPARE(Player(0).Log(), QStringLiteral("StopPlay(20);CloseStream(20);"));
    QCOMPARE(Player(5).Log(), QStringLiteral("StopPlay(21);CloseStream(21);"));
  }

 private:
  // Windows are found as children of the NewPlayer object. cleanup checks that none is left over,
  // so in a test with one pane the first is that pane's. Before a window exists the result is
  // null, which the QTRY loop above relies on.
  CWndInfo *FirstWindow() {
    const QList<CWndInfo *> windows = NewPlayer::GetInstance()->findChildren<CWndInfo *>();
    return windows.isEmpty() ? nullptr : windows.first();
  }
  CDisplayTarget *TargetOfFirstWindow() {
    CWndInfo *window = FirstWindow();
    // A window is filed under its display target, so its key is what StopWindow takes to find it.
    return window ? window->Key() : nullptr;
  }
};

QTEST_MAIN(TstDecodeChannelPool)
#include "tst_decodechannelpool.moc"
