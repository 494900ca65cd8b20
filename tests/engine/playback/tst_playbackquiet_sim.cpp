// The quiet that ends a playback counts from its last new picture, not from
// its last bytes: a playback started on a simulated device whose own stream
// is held back gets a stand-in stream fed through the adapter's stream
// callback, second by second of the test's clock, into the player
// stand-in. Bytes that bring no new picture (sound alone after a moment of
// pictures, or from the start) end or fail the playback once the quiet has
// lasted; pictures keep it playing, whether their time moves, stays stuck
// at one time or is not told. A step of the wall clock either way, as a
// time sync makes, changes none of that.
#include <QMutex>
#include <QtTest>
#include <cstring>
#include <vector>

#include "cdecodechannelpool.h"
#include "cplaybackchannel.h"
#include "iplaybacklistener.h"
#include "liveworld.h"
#include "media.h"
#include "netbridgeharness.h"
#include "playbackprogress.h"
#include "timeplayinfo.h"
#include "zframe.h"

namespace {

constexpr int32_t kStart = 1797120000 + 10 * 3600;  // 2026-12-13 10:00:00 UTC
constexpr int32_t kSeconds = 1800;
constexpr int kWindow = 7;
constexpr int kPicturesPerSecond = 3;
constexpr qint64 kDayMs = 24 * 3600 * 1000LL;
constexpr qint64 kHourMs = 3600 * 1000LL;
constexpr int kStepSecond = 2;  // when the wall clock steps, if it does

// What the stand-in stream sends each second after its first.
enum Stream {
  kPicturesThenSound = 0,  // pictures of the span's first second, then sound alone
  kSoundOnly = 1,          // sound alone from the start: no picture, no frame time
  kTimeMoving = 2,         // pictures whose time moves with the clock
  kPicturesNoTime = 3,     // pictures that tell no time
  kTimeStuck = 4,          // pictures every second, all stamped with the span's start
};
// How the playback stands after three quiet times of that stream.
enum Outcome { kPlays = 0, kEnds = 1, kFails = 2 };

struct Events : IPlaybackListener {
  void OnPlaybackEvent(int type, CPlaybackChannel *, int value) override {
    QMutexLocker lock(&mutex);
    seen.append(qMakePair(type, value));
  }
  // The events that end a playback: a failure, or the end of its span.
  QList<QPair<int, int>> ends() {
    QMutexLocker lock(&mutex);
    QList<QPair<int, int>> out;
    for (const auto &e : seen)
      if (e.first == PLAYBACK_EVENT_STALLED || e.second == kStart + kSeconds) out.append(e);
    return out;
  }
  QMutex mutex;
  QList<QPair<int, int>> seen;
};

// Framed units as the device stream carries them, fed to the channel the
// way the adapter's stream callback does.
class StandInStream {
 public:
  StandInStream(CPlaybackChannel *channel, int handle) : m_channel(channel), m_handle(handle) {
    std::string error;
    m_loop = simdev::encodeLoop(simdev::LoopKey{160, 128, 25, 25, "quiet", false}, 25, &error);
  }
  bool ok() const { return m_loop && !m_loop->frames.empty(); }

  // The next pictures of the loop, each stamped `stampMs` (0: no time).
  void pictures(int count, int64_t stampMs) {
    for (int i = 0; i < count; ++i) {
      const simdev::EncodedFrame &f = m_loop->frames[m_next++ % m_loop->frames.size()];
      zframe::Header h =
          zframe::makeHeader(zframe::KindVideo, zframe::CodecH264, uint32_t(f.data.size()));
      h.flags = f.key ? zframe::FlagKeyFrame : 0;
      h.width = uint16_t(m_loop->width);
      h.height = uint16_t(m_loop->height);
      h.sequence = m_sequence++;
      h.timestampMs = stampMs;
      h.sampleRate = uint16_t(m_loop->fps);
      send(h, f.data.data());
    }
  }
  // A second of sound.
  void sound() {
    const std::vector<uint8_t> &tone = simdev::toneLoop();
    zframe::Header h =
        zframe::makeHeader(zframe::KindAudio, zframe::CodecG711A, uint32_t(tone.size()));
    h.sequence = m_sequence++;
    h.sampleRate = uint16_t(simdev::kAudioRate);
    send(h, tone.data());
  }

 private:
  void send(const zframe::Header &h, const uint8_t *payload) {
    std::vector<uint8_t> bytes;
    zframe::append(bytes, h, payload);
    CPlaybackChannel::StreamDataCallback(m_handle, 0, reinterpret_cast<const char *>(bytes.data()),
                                         int32_t(bytes.size()), m_channel);
  }

  CPlaybackChannel *m_channel;
  int m_handle;
  std::shared_ptr<const simdev::VideoLoop> m_loop;
  size_t m_next = 0;
  uint32_t m_sequence = 0;
};

}  // namespace

class TstPlaybackQuietSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup();
  void quietCountsFromTheLastNewPicture_data();
  void quietCountsFromTheLastNewPicture();

 private:
  LiveWorld m_w;
  int m_device = -1;
};

void TstPlaybackQuietSim::initTestCase() {
  simdev::World world = SmallWorld();
  simdev::DeviceDef nb = NetbridgeDef("nb");
  nb.records.push_back({0, kStart, kStart + kSeconds, 1});
  world.devices.push_back(nb);
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_device = m_w.addLoggedIn("nb", kNetbridgeFac);
  QVERIFY(m_device > 0);
}

void TstPlaybackQuietSim::cleanup() {
  m_w.login().device("nb").setStall(-1, -1, false);
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("nb").playbackCount(), 0, 20000);
}

void TstPlaybackQuietSim::quietCountsFromTheLastNewPicture_data() {
  QTest::addColumn<int>("stream");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<qint64>("wallStepMs");
  QTest::newRow("pictures in the first second, then sound alone")
      << int(kPicturesThenSound) << int(kEnds) << 0LL;
  QTest::newRow("frame time stuck at the span's start") << int(kTimeStuck) << int(kPlays) << 0LL;
  QTest::newRow("bytes with no frame time") << int(kSoundOnly) << int(kFails) << 0LL;
  QTest::newRow("frame time moving") << int(kTimeMoving) << int(kPlays) << 0LL;
  QTest::newRow("pictures decoded, no frame time") << int(kPicturesNoTime) << int(kPlays) << 0LL;
  QTest::newRow("frame time moving, wall clock a day forward")
      << int(kTimeMoving) << int(kPlays) << kDayMs;
  QTest::newRow("frame time moving, wall clock an hour back")
      << int(kTimeMoving) << int(kPlays) << -kHourMs;
  QTest::newRow("pictures then sound, wall clock a day forward")
      << int(kPicturesThenSound) << int(kEnds) << kDayMs;
  QTest::newRow("pictures then sound, wall clock an hour back")
      << int(kPicturesThenSound) << int(kEnds) << -kHourMs;
  QTest::newRow("frame time stuck, wall clock a day forward")
      << int(kTimeStuck) << int(kPlays) << kDayMs;
  QTest::newRow("bytes with no frame time, wall clock an hour back")
      << int(kSoundOnly) << int(kFails) << -kHourMs;
}

void TstPlaybackQuietSim::quietCountsFromTheLastNewPicture() {
  QFETCH(int, stream);
  QFETCH(int, outcome);
  QFETCH(qint64, wallStepMs);
  Events events;
  CPlaybackChannel channel(&events, m_w.services());
  LiveWorld::Pane &pane = m_w.newPane();
  Time_Play_Info_t t;
  std::memset(&t, 0, sizeof t);
  t.nReqId = 500 + stream;
  t.nStartTime = kStart;
  t.nPlayTime = kStart;
  t.nEndTime = kStart + kSeconds;
  t.nDevId = m_device;
  t.nWndIndex = kWindow;
  t.widgetToken = pane.token;
  // The device's own stream sends nothing: what comes is the stand-in's.
  m_w.login().device("nb").setStall(-1, -1, true);
  const int handle = channel.PlayByTime(false, &t);
  QVERIFY(handle != 0);
  CDecodeChannel *decoder = m_w.pool()->GetChannel(CDecodeChannelPool::kPlaybackFirst + kWindow);
  QVERIFY(decoder);
  StandInStream feed(&channel, handle);
  QVERIFY(feed.ok());

  int endSecond = -1;
  for (int second = 0; second <= 3 * int(kQuietEndSeconds); ++second) {
    const uint64_t before = decoder->PicturesReceived();
    const bool sendPictures = stream == kTimeMoving || stream == kPicturesNoTime ||
                              stream == kTimeStuck || (stream == kPicturesThenSound && second == 0);
    if (sendPictures) {
      const int64_t stamp = stream == kPicturesNoTime ? 0 : int64_t(kStart) * 1000;
      feed.pictures(kPicturesPerSecond, stream == kTimeMoving ? stamp + second * 1000 : stamp);
      QVERIFY2(QTest::qWaitFor([&] { return decoder->PicturesReceived() > before; }, 10000),
               "the stand-in's pictures were not decoded");
    } else {
      feed.sound();
    }
    // The channel's worker looks at the pictures before the clock moves on.
    QTest::qWait(50);
    if (endSecond < 0 && !events.ends().isEmpty()) endSecond = second;
    if (second == kStepSecond) m_w.clock().stepWall(wallStepMs);
    m_w.clock().advance(1000);
  }
  if (outcome != kPlays)
    QTRY_VERIFY2_WITH_TIMEOUT(!events.ends().isEmpty(), "the playback never ended", 5000);
  else
    QTest::qWait(200);
  const QList<QPair<int, int>> ends = events.ends();
  if (outcome == kPlays) {
    QVERIFY2(ends.isEmpty(), qPrintable(QStringLiteral("ended: event %1, value %2")
                                            .arg(ends.value(0).first)
                                            .arg(ends.value(0).second)));
  } else {
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().first,
             outcome == kFails ? int(PLAYBACK_EVENT_STALLED) : int(PLAYBACK_EVENT_POSITION));
    // Not before the quiet has lasted, counted from the last new picture
    // (the first second's) or the start.
    QVERIFY2(endSecond < 0 || endSecond > int(kQuietEndSeconds),
             qPrintable(QStringLiteral("ended %1 s after the start").arg(endSecond)));
  }
  channel.Stop();
}

QTEST_GUILESS_MAIN(TstPlaybackQuietSim)
#include "tst_playbackquiet_sim.moc"
