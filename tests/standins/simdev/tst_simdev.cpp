/*
 * Runs a device simulator inside the test process and checks it over real sockets, with its
 * control port as a second view of the same state. A new simulator is built from the shared world
 * text before a test row runs. A typical test logs in on one connection and, for pictures, talk or
 * playback, opens another that names the session by its token. What arrives on the wire is then
 * compared with what the control port or the simulator's own accessors report. Descriptors go into
 * one shared list that cleanup closes, because a failing check returns from the test at once.
 */
#include <poll.h>
#include <sys/socket.h>

#include <QtTest>
#include <cstring>
#include <memory>

#include "media.h"
#include "simclient.h"
#include "zframe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

using simwire::Fields;
using simwire::Message;

namespace {

// Reads framed units until `count` arrived or the peer stops sending.
std::vector<zframe::Parser::Frame> readFrames(int fd, int count, int timeoutMs = 5000) {
  // The parser lives across receives because a frame may be split over several of them, and one
  // receive may also complete several frames.
  zframe::Parser parser;
  std::vector<zframe::Parser::Frame> out;
  std::vector<uint8_t> buf(65536);
  // The count is looked at only between receives, while the inner loop takes out every complete
  // frame, so the result can hold more than count. It holds fewer when the wait below runs out or
  // the peer closes.
  while (static_cast<int>(out.size()) < count) {
    pollfd p{fd, POLLIN, 0};
    // The timeout starts anew for each wait: it limits the silence between two arrivals, not the
    // length of the whole call. The stall test relies on this to find out when a stream has gone
    // quiet.
    if (::poll(&p, 1, timeoutMs) <= 0) break;
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    // Zero is an orderly close and a negative value an error; both end the reading and keep the
    // frames collected so far.
    if (n <= 0) break;
    parser.feed(buf.data(), static_cast<size_t>(n));
    zframe::Parser::Frame f;
    while (parser.next(&f)) out.push_back(f);
  }
  return out;
}

// Tells whether the peer ends the connection. Bytes still on their way, such as the rest of a
// stream, are read and thrown away, since the close can only be seen behind them.
bool peerClosed(int fd) {
  char b[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Five seconds without a byte or a close count as still open.
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    // A reset gives a negative result and counts as closed just like an orderly end.
    if (n <= 0) return true;
  }
}

}  // namespace

// Qt Test calls the private slots as tests, except that init and cleanup run around every test row
// and a slot ending in _data fills the table for its namesake. No state passes from one row to the
// next through the simulator, so rows may be added or reordered freely.
class TestSimdev : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void loginRepliesWithDeviceIdentity();
  void refusesBadLogins_data();
  void refusesBadLogins();
  void malformedInputGetsAnErrorNotACrash_data();
  void malformedInputGetsAnErrorNotACrash();
  void streamCarriesDecodableH264AndAlaw_data();
  void streamCarriesDecodableH264AndAlaw();
  void streamRefusals_data();
  void streamRefusals();
  void loopsAreEncodedOncePerPicture();
  void cameraPicturesCarryNoiseAndDecode();
  void dropClosesEveryConnectionOfTheDevice();
  void talkChannelsAreReportedAndTalkBytesCounted();
  void stallHoldsFramesUntilReleased();
  void alarmReachesSubscribedSessionsOnly();
  void alarmsOnAreReplayedToANewSubscriberWhenAsked();
  void playbackControlsAreTraced();
  void controlPortAnswers_data();
  void controlPortAnswers();
  void oneMotionProgramRunsAtATime_data();
  void oneMotionProgramRunsAtATime();
  void directoryResolvesIdsAndMapsRelayPorts();
  void worldAlarmsAreRaisedAndCleared();

 private:
  // Only builds the request body. The same two fields serve the device login and the relay login,
  // which differ in the message type they are sent with.
  Fields login(const std::string &user, const std::string &password) {
    Fields f;
    f.set("user", user);
    f.set("password", password);
    return f;
  }
  // Logs in to `dev`; the session token, connection in *fd.
  std::string loginSession(const std::string &dev, const std::string &password, int *fd) {
    *fd = simtest::connectTo(m_sim->device(dev));
    // The result is empty when no reply came. The descriptor has been handed out by then, so the
    // caller has to list it for cleanup even if the login failed.
    Message r;
    if (!simtest::roundTrip(*fd, simwire::MsgLogin, login("admin", password), &r)) return {};
    return r.fields.text("session");
  }
  // Opens a stream on a connection of its own, which is tied to the login by the token alone. The
  // descriptor comes back whether the device accepted or refused, so that refusal tests can watch
  // it being closed; callers judge the outcome by the status in *reply.
  int openStream(const std::string &dev, const std::string &token, int channel, int stream,
                 Message *reply) {
    const int fd = simtest::connectTo(m_sim->device(dev));
    Fields f;
    f.set("session", token);
    f.set("channel", channel);
    f.set("stream", stream);
    // Asks for sound too, so audio frames come interleaved with the pictures on the same
    // connection.
    f.set("audio", 1);
    simtest::roundTrip(fd, simwire::MsgStreamOpen, f, reply);
    return fd;
  }
  // Replaced for each test row, so counters such as encodes, talk bytes and logins start from
  // nothing.
  std::unique_ptr<simdev::Simulator> m_sim;
  // Client descriptors that cleanup must close. Tests add one right after opening it, before the
  // checks that could return early. A test that closes one itself must take it out again.
  std::vector<int> m_fds;
};

// The world text goes through the real parser, so a mistake in it fails here with the parser's
// message instead of in some later check.
void TestSimdev::init() {
  simdev::World w;
  std::string error;
  QVERIFY2(simdev::parseWorld(simtest::testWorldText(), &w, &error), error.c_str());
  m_sim = std::make_unique<simdev::Simulator>(w);
  QVERIFY2(m_sim->start(true, &error), error.c_str());
}

// The simulator is taken down first, while clients may still be connected, so its shutdown has to
// cope with open connections in nearly every test.
void TestSimdev::cleanup() {
  m_sim.reset();
  for (int fd : m_fds) simwire::closeSocket(fd);
  // The same test object serves the next row. Old numbers left here would be closed a second time,
  // when they may already belong to a new connection.
  m_fds.clear();
}

void TestSimdev::loginRepliesWithDeviceIdentity() {
  int fd = -1;
  Message r;
  fd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(fd);
  QVERIFY(simtest::roundTrip(fd, simwire::MsgLogin, login("admin", "dvr-pass"), &r));
  // A reply carries the type of its request with the reply bit added.
  QCOMPARE(r.type, uint16_t(simwire::MsgLogin | simwire::kReplyBit));
  // The round trip helper sends sequence 7 with every request, so the device must echo that
  // number.
  QCOMPARE(r.sequence, 7u);
  QCOMPARE(r.status(), 0);
  QVERIFY(!r.fields.text("session").empty());
  QCOMPARE(r.fields.number("channels"), 4LL);
  // The world text says DVR for this device, which goes over the wire as the number 0.
  QCOMPARE(r.fields.number("type"), 0LL);
  QCOMPARE(r.fields.text("model"), std::string("NB-ZT8"));
  QCOMPARE(r.fields.text("family"), std::string("Netbridge"));
  QCOMPARE(r.fields.text("main-size"), std::string("320x180"));
  QVERIFY(!r.fields.has("password"));
  // The request had no "via" field, and the device files such a login as direct.
  QCOMPARE(m_sim->device("dvr")->logins().back().via, std::string("direct"));
  const std::string listed = m_sim->control("logins dvr");
  QVERIFY2(listed.find("via=direct user=admin") != std::string::npos, listed.c_str());
  // The listing names the user but must not give away the password, just as the reply above must
  // not.
  QVERIFY(listed.find("dvr-pass") == std::string::npos);
}

void TestSimdev::refusesBadLogins_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("via");
  QTest::addColumn<QString>("id");
  QTest::addColumn<int>("status");
  QTest::newRow("wrong password") << "admin"
                                  << "nope"
                                  << ""
                                  << "" << int(simwire::StatusBadPassword);
  QTest::newRow("wrong user") << "root"
                              << "dvr-pass"
                              << ""
                              << "" << int(simwire::StatusBadPassword);
  QTest::newRow("empty password") << "admin"
                                  << ""
                                  << ""
                                  << "" << int(simwire::StatusBadPassword);
  // User and password are right from here on, so only the way in or the id can be the cause of the
  // refusal.
  QTest::newRow("unknown via") << "admin"
                               << "dvr-pass"
                               << "carrier-pigeon"
                               << "" << int(simwire::StatusMalformed);
  QTest::newRow("p2p with a foreign id") << "admin"
                                         << "dvr-pass"
                                         << "p2p"
                                         << "P2P-OTHER" << int(simwire::StatusUnknownId);
  // This id does belong to the device, but as its p2p id; its tutk id is TUTK-DVR-1. The two kinds
  // must not stand in for each other.
  QTest::newRow("tutk with the p2p id") << "admin"
                                        << "dvr-pass"
                                        << "tutk"
                                        << "P2P-DVR-1" << int(simwire::StatusUnknownId);
}

void TestSimdev::refusesBadLogins() {
  QFETCH(QString, user);
  QFETCH(QString, password);
  QFETCH(QString, via);
  QFETCH(QString, id);
  QFETCH(int, status);
  const int fd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(fd);
  Fields f = login(user.toStdString(), password.toStdString());
  // An empty column leaves the field out of the request altogether, so the password rows look like
  // ordinary direct logins.
  if (!via.isEmpty()) f.set("via", via.toStdString());
  if (!id.isEmpty()) f.set("id", id.toStdString());
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgLogin, f, &r));
  QCOMPARE(r.status(), status);
  QVERIFY(!r.fields.text("error").empty());
  QVERIFY(!r.fields.has("session"));
  // The order matters: the error reply has to arrive before the close, or the client could not
  // tell a refusal from a lost connection.
  QVERIFY(peerClosed(fd));
  QCOMPARE(m_sim->device("dvr")->sessionCount(), 0);
}

void TestSimdev::malformedInputGetsAnErrorNotACrash_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("expectReply");
  QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
  // The header announces 2147483647 bytes of body and none follow. The device has to judge the
  // length from the header alone; waiting for the body would leave the client without a reply.
  simwire::MsgHeader h{{'Z', 'S', 'I', 'M'}, simwire::MsgLogin, 0, 1, 0x7fffffff};
  QTest::newRow("huge length") << QByteArray(reinterpret_cast<const char *>(&h), sizeof h) << true;
  // The length is honest here: "=x" and two line ends make the 4 bytes announced. Only the field
  // with nothing before its equals sign is malformed.
  simwire::MsgHeader g{{'Z', 'S', 'I', 'M'}, simwire::MsgLogin, 0, 1, 4};
  QTest::newRow("body without key")
      << QByteArray(reinterpret_cast<const char *>(&g), sizeof g) + "=x\n\n"
      << true;
  // A well-formed message with no body, wrong only because nobody has logged in on this
  // connection.
  simwire::MsgHeader k{{'Z', 'S', 'I', 'M'}, simwire::MsgKeyFrame, 0, 1, 0};
  QTest::newRow("request before login")
      << QByteArray(reinterpret_cast<const char *>(&k), sizeof k) << true;
}

void TestSimdev::malformedInputGetsAnErrorNotACrash() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, expectReply);
  const int fd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(fd);
  // Sends the bytes raw, since the message helper would put a proper header around them.
  QVERIFY(simwire::sendAll(fd, bytes.constData(), size_t(bytes.size())));
  Message r;
  // The answer must still be a proper message, even to bytes that were none.
  QCOMPARE(simwire::readMessage(fd, &r, 5000), expectReply);
  QVERIFY(r.status() > 0);
  QVERIFY(!r.fields.text("error").empty());
  QVERIFY(peerClosed(fd));
  // The device still serves.
  int again = -1;
  // A new login on a new connection shows that the bad input cost only the connection it came on.
  QVERIFY(!loginSession("dvr", "dvr-pass", &again).empty());
  m_fds.push_back(again);
}

void TestSimdev::streamCarriesDecodableH264AndAlaw_data() {
  QTest::addColumn<int>("stream");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  // The sizes are main-size and sub-size of the test world; stream 0 is the main one and 1 the sub
  // one.
  QTest::newRow("main") << 0 << 320 << 180;
  QTest::newRow("sub") << 1 << 160 << 96;
}

void TestSimdev::streamCarriesDecodableH264AndAlaw() {
  QFETCH(int, stream);
  QFETCH(int, width);
  QFETCH(int, height);
  int sfd = -1;
  const std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  QVERIFY(!token.empty());
  Message r;
  const int fd = openStream("dvr", token, 2, stream, &r);
  m_fds.push_back(fd);
  QCOMPARE(r.status(), 0);
  QCOMPARE(r.fields.number("width"), (long long)width);
  // A picture comes every 40 ms at 25 a second, and 320 bytes of G.711 at 8000 samples a second
  // last 40 ms too. The two kinds therefore come in equal numbers, and 60 frames should hold 30 of
  // each.
  const auto frames = readFrames(fd, 60);
  QCOMPARE(int(frames.size()), 60);

  av_log_set_level(AV_LOG_ERROR);
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  QVERIFY(codec);
  AVCodecContext *c = avcodec_alloc_context3(codec);
  QVERIFY(avcodec_open2(c, codec, nullptr) >= 0);
  AVPacket *pkt = av_packet_alloc();
  AVFrame *pic = av_frame_alloc();
  int video = 0, audio = 0, decoded = 0;
  uint32_t lastSeq = 0;
  for (const auto &f : frames) {
    if (f.header.kind == zframe::KindAudio) {
      ++audio;
      QCOMPARE(int(f.header.codec), int(zframe::CodecG711A));
      QCOMPARE(int(f.header.sampleRate), 8000);
      QCOMPARE(int(f.payload.size()), 320);
      continue;
    }
    QCOMPARE(int(f.header.codec), int(zframe::CodecH264));
    QCOMPARE(int(f.header.width), width);
    QCOMPARE(int(f.header.height), height);
    // A decoder can only start at a key frame, so a new viewer must be given one first, wherever
    // the loop stands.
    if (video == 0) QVERIFY(f.header.flags & zframe::FlagKeyFrame);
    // Audio frames left the loop body above, so this follows the numbering of the pictures alone:
    // no gap and no repeat between two of them.
    if (video > 0) QCOMPARE(f.header.sequence, lastSeq + 1);
    lastSeq = f.header.sequence;
    ++video;
    // Annex-B: every unit starts with a start code.
    QVERIFY(f.payload.size() > 4 && f.payload[0] == 0 && f.payload[1] == 0);
    // The packet only borrows the payload, which stays owned by the frame list; FFmpeg's field is
    // not const, hence the cast.
    pkt->data = const_cast<uint8_t *>(f.payload.data());
    pkt->size = int(f.payload.size());
    QVERIFY(avcodec_send_packet(c, pkt) >= 0);
    // One packet need not give one picture: the decoder may hold pictures back or hand out
    // several, so everything ready is taken after each packet.
    while (avcodec_receive_frame(c, pic) >= 0) {
      QCOMPARE(pic->width, width);
      QCOMPARE(pic->height, height);
      ++decoded;
    }
  }
  // The null packet tells the decoder that the stream has ended, and it then gives up the pictures
  // it held back. Without this the decoded count could fall short of the pictures sent.
  avcodec_send_packet(c, nullptr);
  while (avcodec_receive_frame(c, pic) >= 0) ++decoded;
  av_frame_free(&pic);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  QCOMPARE(video, 30);
  QCOMPARE(audio, 30);
  // Every picture received must also have decoded, so a damaged one shows up as a lower count.
  QCOMPARE(decoded, video);
}

void TestSimdev::streamRefusals_data() {
  QTest::addColumn<bool>("validSession");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("stream");
  QTest::addColumn<int>("status");
  // The device has 4 channels, numbered 0 to 3, which makes 4 the first number out of range.
  QTest::newRow("channel past the last") << true << 4 << 0 << int(simwire::StatusNoChannel);
  QTest::newRow("negative channel") << true << -1 << 0 << int(simwire::StatusNoChannel);
  QTest::newRow("huge channel") << true << 1000000 << 0 << int(simwire::StatusNoChannel);
  QTest::newRow("no such stream") << true << 0 << 2 << int(simwire::StatusNoStream);
  // Channel and stream are valid in this row, so the status can only be about the token.
  QTest::newRow("unknown session") << false << 0 << 0 << int(simwire::StatusNotLoggedIn);
}

void TestSimdev::streamRefusals() {
  QFETCH(bool, validSession);
  QFETCH(int, channel);
  QFETCH(int, stream);
  QFETCH(int, status);
  int sfd = -1;
  std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  // Takes the place of the token just issued. The login itself stays open, which shows that a
  // session elsewhere does not help a stream request that fails to name it.
  if (!validSession) token = "0123456789abcdef";
  Message r;
  const int fd = openStream("dvr", token, channel, stream, &r);
  m_fds.push_back(fd);
  QCOMPARE(r.status(), status);
  QVERIFY(!r.fields.text("error").empty());
  QVERIFY(peerClosed(fd));
}

void TestSimdev::loopsAreEncodedOncePerPicture() {
  int sfd = -1;
  const std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  // Six viewers of one channel and stream, two of another channel.
  const int channels[] = {0, 0, 0, 0, 0, 0, 1, 1};
  for (int ch : channels) {
    Message r;
    const int fd = openStream("dvr", token, ch, 1, &r);
    m_fds.push_back(fd);
    QCOMPARE(r.status(), 0);
    // Waiting for frames makes sure the loop for this viewer exists and is running before the
    // counts are taken.
    QCOMPARE(int(readFrames(fd, 2).size()), 2);
  }
  // Two different pictures were asked for, channel 0 and channel 1 of the sub stream, so the six
  // and the two viewers each share one encoding.
  QCOMPARE(m_sim->loops().encodeCount(), 2);
  // The descriptors are still open, so all eight streams count as running.
  QCOMPARE(m_sim->device("dvr")->streamCount(), 8);
}

// Camera pictures change in every frame where the plain ones hardly do, so
// each of their frames carries several times the bytes; they decode whole.
void TestSimdev::cameraPicturesCarryNoiseAndDecode() {
  std::string error;
  // A key frame every 10 frames, so of the 20 encoded here numbers 0 and 10 are key frames. Both
  // loops use the same key except for the camera flag.
  simdev::LoopKey key{320, 180, 25, 10, "CAM"};
  const auto plain = simdev::encodeLoop(key, 20, &error);
  key.camera = true;
  const auto camera = simdev::encodeLoop(key, 20, &error);
  QVERIFY2(plain && camera, error.c_str());
  QCOMPARE(int(camera->frames.size()), 20);
  size_t plainBytes = 0, cameraBytes = 0;
  for (int i = 1; i < 20; ++i) {
    // Key frames hold a whole picture and are large in either loop, which would blur the
    // comparison. Without frames 0 and 10 there are 18 left on each side.
    if (i % 10 == 0) continue;  // key frames
    plainBytes += plain->frames[size_t(i)].data.size();
    cameraBytes += camera->frames[size_t(i)].data.size();
  }
  QVERIFY2(cameraBytes > 4 * plainBytes,
           qPrintable(QStringLiteral("%1 against %2").arg(cameraBytes).arg(plainBytes)));

  av_log_set_level(AV_LOG_ERROR);
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext *c = avcodec_alloc_context3(codec);
  QVERIFY(avcodec_open2(c, codec, nullptr) >= 0);
  AVPacket *pkt = av_packet_alloc();
  AVFrame *pic = av_frame_alloc();
  int decoded = 0;
  for (const auto &f : camera->frames) {
    pkt->data = const_cast<uint8_t *>(f.data.data());
    pkt->size = int(f.data.size());
    // A refused packet stops the feeding but not the test, so the decoder is still released below
    // and the missing pictures show in the final count.
    if (avcodec_send_packet(c, pkt) < 0) break;
    while (avcodec_receive_frame(c, pic) >= 0) ++decoded;
  }
  // Fetches the pictures the decoder still holds; the count of 20 includes them.
  avcodec_send_packet(c, nullptr);
  while (avcodec_receive_frame(c, pic) >= 0) ++decoded;
  av_frame_free(&pic);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  QCOMPARE(decoded, 20);
}

// A device reports its talk channels at login; the control port tells how
// many G.711 bytes talking clients sent it.
void TestSimdev::talkChannelsAreReportedAndTalkBytesCounted() {
  int sfd = -1;
  Message r;
  sfd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(sfd);
  QVERIFY(simtest::roundTrip(sfd, simwire::MsgLogin, login("admin", "dvr-pass"), &r));
  QCOMPARE(r.fields.number("talk-channels"), 1LL);
  const std::string token = r.fields.text("session");
  // Read before any talk, so the number at the end can only come from the frames sent below.
  QCOMPARE(m_sim->control("talk dvr"), std::string("OK 0\n"));
  const int fd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(fd);
  Fields f;
  f.set("session", token);
  // Talk runs on its own connection and, like a stream, names the session by token instead of
  // logging in again.
  QVERIFY(simtest::roundTrip(fd, simwire::MsgTalkOpen, f, &r));
  QCOMPARE(r.status(), 0);
  std::vector<uint8_t> out;
  const std::vector<uint8_t> samples(320, 0xd5);
  for (uint32_t i = 0; i < 3; ++i) {
    // Zeroed first, so the header fields not set below go out as 0.
    zframe::Header h{};
    std::memcpy(h.magic, zframe::kMagic, sizeof h.magic);
    h.version = zframe::kVersion;
    h.kind = zframe::KindAudio;
    h.codec = zframe::CodecG711A;
    h.sequence = i;
    // Must match the bytes appended behind the header, as the receiver finds the next frame by it.
    h.payloadSize = uint32_t(samples.size());
    h.sampleRate = 8000;
    zframe::append(out, h, samples.data());
  }
  QVERIFY(simwire::sendAll(fd, out.data(), out.size()));
  // Three frames of 320 bytes make 960: payload counts, headers do not. The check is repeated for
  // a while, because sending returns before the device has read everything.
  QTRY_COMPARE(m_sim->control("talk dvr"), std::string("OK 960\n"));
}

void TestSimdev::dropClosesEveryConnectionOfTheDevice() {
  int sfd = -1;
  const std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  Message r;
  const int fd = openStream("dvr", token, 0, 1, &r);
  m_fds.push_back(fd);
  // A frame has to arrive before the drop, so the stream is known to be running when it is cut.
  QVERIFY(!readFrames(fd, 1).empty());
  int other = -1;
  QVERIFY(!loginSession("nvr", "nvr-pass", &other).empty());
  m_fds.push_back(other);
  // The two are the login connection and the stream connection of the dvr. The nvr's login is open
  // as well but must not be counted or closed.
  QCOMPARE(m_sim->control("drop dvr"), std::string("OK dropped 2\n"));
  QVERIFY(peerClosed(sfd));
  QVERIFY(peerClosed(fd));
  // Other devices keep their sessions; the dropped one accepts new logins.
  Message k;
  QVERIFY(simtest::roundTrip(other, simwire::MsgKeepAlive, Fields(), &k));
  QCOMPARE(k.status(), 0);
  int again = -1;
  QVERIFY(!loginSession("dvr", "dvr-pass", &again).empty());
  m_fds.push_back(again);
}

void TestSimdev::stallHoldsFramesUntilReleased() {
  int sfd = -1;
  const std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  Message r;
  const int fd = openStream("dvr", token, 1, 0, &r);
  m_fds.push_back(fd);
  QCOMPARE(int(readFrames(fd, 2).size()), 2);
  QCOMPARE(m_sim->control("stall dvr 1 main on"), std::string("OK\n"));
  // Frames sent before the stall may still sit in the socket buffers. The 1000 is merely out of
  // reach: reading goes on until 300 ms pass in silence, more than seven frame times at 25 a
  // second.
  readFrames(fd, 1000, 300);  // drains what was under way
  // With the backlog gone, 400 ms without a frame shows that the stream is held, while the
  // connection stays open for the release.
  QCOMPARE(int(readFrames(fd, 1, 400).size()), 0);
  QCOMPARE(m_sim->control("stall dvr 1 main off"), std::string("OK\n"));
  const auto after = readFrames(fd, 2);
  QCOMPARE(int(after.size()), 2);
}

void TestSimdev::alarmReachesSubscribedSessionsOnly() {
  int fd = -1;
  QVERIFY(!loginSession("dvr", "dvr-pass", &fd).empty());
  m_fds.push_back(fd);
  // The alarm is accepted although nobody listens; the number tells how many sessions were told.
  QCOMPARE(m_sim->control("alarm dvr 5 4 on"), std::string("OK sent 0\n"));
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgAlarmSubscribe, Fields(), &r));
  QCOMPARE(r.status(), 0);
  // Channel 40 is fine on a device with 4 channels: alarm channels are not bounded by the picture
  // channels.
  QCOMPARE(m_sim->control("alarm dvr 40 4 on"), std::string("OK sent 1\n"));
  Message e;
  // The event comes unasked on the login connection. It has to be read here, or the next round
  // trip would take it for its own reply.
  QVERIFY(simwire::readMessage(fd, &e, 5000));
  QCOMPARE(e.type, uint16_t(simwire::MsgAlarmEvent));
  QCOMPARE(e.fields.number("channel"), 40LL);
  QCOMPARE(e.fields.number("type"), 4LL);
  QCOMPARE(e.fields.number("active"), 1LL);
  QVERIFY(simtest::roundTrip(fd, simwire::MsgAlarmUnsubscribe, Fields(), &r));
  QCOMPARE(m_sim->control("alarm dvr 5 4 off"), std::string("OK sent 0\n"));
}

// A device that reports its alarm state a moment after the subscription:
// the alarm on before it is told, one cleared meanwhile not at all.
void TestSimdev::alarmsOnAreReplayedToANewSubscriberWhenAsked() {
  QCOMPARE(m_sim->control("alarm-replay dvr on"), std::string("OK\n"));
  QCOMPARE(m_sim->control("alarm dvr 5 4 on"), std::string("OK sent 0\n"));
  QCOMPARE(m_sim->control("alarm dvr 6 1 on"), std::string("OK sent 0\n"));
  QCOMPARE(m_sim->control("alarm dvr 6 1 off"), std::string("OK sent 0\n"));
  int fd = -1;
  QVERIFY(!loginSession("dvr", "dvr-pass", &fd).empty());
  m_fds.push_back(fd);
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgAlarmSubscribe, Fields(), &r));
  QCOMPARE(r.status(), 0);
  // First the replayed alarm, then the new one raised inside the loop. Had the cleared alarm on
  // channel 6 been replayed too, it would arrive where channel 40 is expected and fail the check.
  for (long long channel : {5LL, 40LL}) {
    Message e;
    QVERIFY(simwire::readMessage(fd, &e, 5000));
    QCOMPARE(e.type, uint16_t(simwire::MsgAlarmEvent));
    QCOMPARE(e.fields.number("channel"), channel);
    QCOMPARE(e.fields.number("type"), 4LL);
    QCOMPARE(e.fields.number("active"), 1LL);
    // The replay is over once it came: a new alarm marks what follows it.
    if (channel == 5) QCOMPARE(m_sim->control("alarm dvr 40 4 on"), std::string("OK sent 1\n"));
  }
  // After unsubscribing, clearing the alarms reports 0 sent again.
  QVERIFY(simtest::roundTrip(fd, simwire::MsgAlarmUnsubscribe, Fields(), &r));
  QCOMPARE(m_sim->control("alarm-replay dvr off"), std::string("OK\n"));
  QCOMPARE(m_sim->control("alarm dvr 5 4 off"), std::string("OK sent 0\n"));
  QCOMPARE(m_sim->control("alarm dvr 40 4 off"), std::string("OK sent 0\n"));
}

// The control port shows each running playback as its controls left it:
// speed steps from normal (bounded to 16 times either way) and pause.
void TestSimdev::playbackControlsAreTraced() {
  QCOMPARE(m_sim->control("playbacks dvr"), std::string("OK 0\n"));
  int sfd = -1;
  const std::string token = loginSession("dvr", "dvr-pass", &sfd);
  m_fds.push_back(sfd);
  const int fd = simtest::connectTo(m_sim->device("dvr"));
  m_fds.push_back(fd);
  Fields open;
  open.set("session", token);
  open.set("channel", 1);
  // The span asked for is 3600 seconds, one hour, so the playback does not run out during the
  // test.
  open.set("start", 1796342400);
  open.set("end", 1796342400 + 3600);
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgPlaybackOpen, open, &r));
  QCOMPARE(r.status(), 0);
  QTRY_COMPARE(m_sim->control("playbacks dvr"),
               std::string("OK 1\nchannel=1 speed=0 paused=0\n"));
  // Playback controls are sent without reading a reply, so their effect is looked up on the
  // control port, with retries until it shows.
  auto control = [&](int code, int value) {
    Fields f;
    f.set("code", code);
    f.set("value", value);
    return simwire::sendMessage(fd, simwire::MsgPlaybackControl, 0, f);
  };
  QVERIFY(control(3, 2));
  QTRY_COMPARE(m_sim->control("playbacks dvr"),
               std::string("OK 1\nchannel=1 speed=2 paused=0\n"));
  QVERIFY(control(0, 0));
  // Nine steps backwards end at -4, the bound, since four doublings make 16 times. The pause sent
  // just before stays in force: speed and pause are kept apart.
  QVERIFY(control(4, 9));
  QTRY_COMPARE(m_sim->control("playbacks dvr"),
               std::string("OK 1\nchannel=1 speed=-4 paused=1\n"));
  QVERIFY(control(1, 0));
  // Value 0 brings the speed from -4 straight back to 0, so a control sets the step and does not
  // add to the current one.
  QVERIFY(control(3, 0));
  QTRY_COMPARE(m_sim->control("playbacks dvr"),
               std::string("OK 1\nchannel=1 speed=0 paused=0\n"));
  simwire::closeSocket(fd);
  // The descriptor was the last one added and is closed already. Left in the list, cleanup would
  // close that number again.
  m_fds.pop_back();
  QTRY_COMPARE(m_sim->control("playbacks dvr"), std::string("OK 0\n"));
}

// A camera runs one cruise, pattern or scan at a time: one that starts ends
// the one running; one refused ends nothing. Steps, in each family's own
// command numbers: "record" records a pattern, "pattern" runs it, "cruise"
// runs route 0, "scanNN" sends PTZ command NN, "scan-stopNN" the same with
// its stop flag.
void TestSimdev::oneMotionProgramRunsAtATime_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QString>("running");  // the control port's words
  // The track value reads 0 with no pattern recorded, 2 with one recorded but not running, and 3
  // while it runs. Here the cruise ends the pattern but the recording remains, hence 2.
  QTest::newRow("hc: pattern, then cruise") << "hc"
                                            << "record pattern cruise"
                                            << "cruising=1 track=2 scanning=0";
  QTest::newRow("hc: cruise, then pattern") << "hc"
                                            << "record cruise pattern"
                                            << "cruising=0 track=3 scanning=0";
  QTest::newRow("hc: pattern, then auto-pan") << "hc"
                                              << "record pattern scan20"
                                              << "cruising=0 track=2 scanning=1";
  QTest::newRow("hc: auto-pan, then cruise") << "hc"
                                             << "scan20 cruise"
                                             << "cruising=1 track=0 scanning=0";
  QTest::newRow("hc: auto-pan stopped") << "hc"
                                        << "scan20 scan-stop20"
                                        << "cruising=0 track=0 scanning=0";
  // Nothing was recorded, so the pattern is refused and the cruise must go on.
  QTest::newRow("hc: a pattern never recorded ends no cruise") << "hc"
                                                               << "cruise pattern"
                                                               << "cruising=1 track=0 scanning=0";
  QTest::newRow("dvr: cruise, then scan") << "dvr"
                                          << "cruise scan24"
                                          << "cruising=0 track=0 scanning=1";
  QTest::newRow("dvr: auto-pan, then cruise") << "dvr"
                                              << "scan20 cruise"
                                              << "cruising=1 track=0 scanning=0";
  // This family ends a scan with a command number of its own, 25, where the hc rows send the
  // starting command again with the stop flag.
  QTest::newRow("dvr: scan stopped") << "dvr"
                                     << "scan24 scan25"
                                     << "cruising=0 track=0 scanning=0";
  // Command 20 means no scan in this family, so it must neither start one nor end the cruise.
  QTest::newRow("mb: its switches are no scan") << "mb"
                                                << "cruise scan20"
                                                << "cruising=1 track=0 scanning=0";
}

void TestSimdev::oneMotionProgramRunsAtATime() {
  QFETCH(QString, device);
  QFETCH(QString, steps);
  QFETCH(QString, running);
  const std::string dev = device.toStdString();
  // The test world names its passwords after the devices, such as hc-pass for hc; a device added
  // to the rows has to follow that.
  const std::string password = dev + "-pass";
  int fd = -1;
  const std::string token = loginSession(dev, password, &fd);
  m_fds.push_back(fd);
  QVERIFY(!token.empty());
  // Tells only whether a reply came, not what its status was. A step the device refuses therefore
  // passes here, and its effect, or the lack of one, is judged by the final state.
  auto send = [fd](uint16_t type, Fields f) {
    f.set("channel", 0);
    Message r;
    return simtest::roundTrip(fd, type, f, &r);
  };
  auto ptz = [&](int command, int stop) {
    Fields f;
    f.set("command", command);
    f.set("value1", 0);
    f.set("stop", stop);
    return send(simwire::MsgPtz, f);
  };
  auto track = [&](int action) {
    Fields f;
    f.set("action", action);
    return send(simwire::MsgHcTrack, f);
  };
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step == QLatin1String("record")) {
      // Recording takes two requests, action 0 to begin and action 1 to finish; action 2 below
      // runs the result.
      QVERIFY(track(0) && track(1));
    } else if (step == QLatin1String("pattern")) {
      QVERIFY(track(2));
    } else if (step == QLatin1String("cruise")) {
      QVERIFY(ptz(28, 0));
    } else if (step.startsWith(QLatin1String("scan-stop"))) {
      // Drops the 9 letters of "scan-stop", so "scan-stop20" gives 20. This branch has to come
      // before the plain scan one, whose prefix matches these steps as well.
      QVERIFY(ptz(step.mid(9).toInt(), 1));
    } else {
      QVERIFY(step.startsWith(QLatin1String("scan")));
      QVERIFY(ptz(step.mid(4).toInt(), 0));
    }
  }
  // Asks for channel 0, the one every step above was sent to.
  const QString state = QString::fromStdString(m_sim->control("ptz " + dev + " 0"));
  QStringList words;
  for (const QString &word : state.simplified().split(QLatin1Char(' ')))
    if (word.startsWith(QLatin1String("cruising=")) || word.startsWith(QLatin1String("track=")) ||
        word.startsWith(QLatin1String("scanning=")))
      words << word;
  // Only the three words about motion programs are compared, in the order the port prints them, so
  // position or preset values cannot disturb the result.
  QCOMPARE(words.join(QLatin1Char(' ')), running);
}

void TestSimdev::controlPortAnswers_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QByteArray>("answer");
  // Answers are compared as beginnings, so this row needs just the device count and the first
  // device of the list.
  QTest::newRow("list") << QByteArray("list") << QByteArray("OK 4\ndvr Netbridge");
  QTest::newRow("unknown command")
      << QByteArray("explode dvr") << QByteArray("ERR unknown command");
  QTest::newRow("unknown device") << QByteArray("drop nope") << QByteArray("ERR unknown device");
  QTest::newRow("alarm channel out of range")
      << QByteArray("alarm dvr 64 1 on") << QByteArray("ERR bad channel");
  QTest::newRow("alarm without state") << QByteArray("alarm dvr 1 1") << QByteArray("ERR usage");
  QTest::newRow("alarm replay without state")
      << QByteArray("alarm-replay dvr") << QByteArray("ERR usage");
  QTest::newRow("stall bad stream")
      << QByteArray("stall dvr 0 third on") << QByteArray("ERR bad stream");
  // A channel never moved: this is the full line, which fixes the resting value of each word.
  QTest::newRow("ptz state") << QByteArray("ptz dvr 1")
                             << QByteArray(
                                    "OK pan=0 tilt=0 zoom=0 focus=0 iris=0 last=-1 preset=-1 "
                                    "cruising=0 presets= route=-1 points=0 track=0 scanning=0\n");
  QTest::newRow("ptz bad channel") << QByteArray("ptz dvr 99") << QByteArray("ERR usage");
  // The line is refused for its length, yet the quit that follows must still be understood, as the
  // test also expects the goodbye.
  QTest::newRow("overlong line") << QByteArray(2000, 'x') << QByteArray("ERR line too long");
}

void TestSimdev::controlPortAnswers() {
  QFETCH(QByteArray, line);
  QFETCH(QByteArray, answer);
  const int fd = simwire::tcpConnect(m_sim->controlAddress(), m_sim->controlPort(), 3000);
  m_fds.push_back(fd);
  QVERIFY(fd >= 0);
  // The quit makes the port close the connection, and that is what ends the reading loop below;
  // there is no timeout in the loop itself.
  const QByteArray out = line + "\nquit\n";
  QVERIFY(simwire::sendAll(fd, out.constData(), size_t(out.size())));
  QByteArray got;
  char b[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    got.append(b, int(n));
  }
  QVERIFY2(got.startsWith(answer), got.constData());
  // The goodbye must come last in every row, so an error on one line does not end the
  // conversation.
  QVERIFY(got.endsWith("BYE\n"));
}

void TestSimdev::directoryResolvesIdsAndMapsRelayPorts() {
  const int fd = simwire::tcpConnect(m_sim->directoryAddress(), m_sim->directoryPort(), 3000);
  m_fds.push_back(fd);
  Fields f;
  f.set("id", "P2P-DVR-1");
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgP2PResolve, f, &r));
  QCOMPARE(r.status(), 0);
  // Ports differ from run to run, so the answer is compared with the port the device really got.
  QCOMPARE(r.fields.number("port"), (long long)m_sim->device("dvr")->boundPort());
  f.set("id", "NOBODY");
  QVERIFY(simtest::roundTrip(fd, simwire::MsgP2PResolve, f, &r));
  QCOMPARE(r.status(), int(simwire::StatusUnknownId));
  Fields serial;
  serial.set("serial", "HC-0043");
  QVERIFY(simtest::roundTrip(fd, simwire::MsgDdnsResolve, serial, &r));
  QCOMPARE(r.status(), 0);
  QCOMPARE(r.fields.number("port"), (long long)m_sim->device("hc")->boundPort());
  serial.set("serial", "");
  QVERIFY(simtest::roundTrip(fd, simwire::MsgDdnsResolve, serial, &r));
  QCOMPARE(r.status(), int(simwire::StatusUnknownId));

  f.set("id", "P2P-DVR-1");
  // The id is valid, but mapping needs a relay login first. Unlike a device, the directory keeps
  // the connection after a refusal, and the next requests go over the same one.
  QVERIFY(simtest::roundTrip(fd, simwire::MsgRelayMap, f, &r));
  QCOMPARE(r.status(), int(simwire::StatusNotLoggedIn));
  QVERIFY(simtest::roundTrip(fd, simwire::MsgRelayLogin, login("relay", "wrong"), &r));
  QCOMPARE(r.status(), int(simwire::StatusBadPassword));
  // These are relay-user and relay-password of the world, separate from the login of any device.
  QVERIFY(simtest::roundTrip(fd, simwire::MsgRelayLogin, login("relay", "relay-secret"), &r));
  QCOMPARE(r.status(), 0);
  QVERIFY(simtest::roundTrip(fd, simwire::MsgRelayMap, f, &r));
  QCOMPARE(r.status(), 0);
  const uint16_t port = uint16_t(r.fields.number("port"));
  QVERIFY(port > 0);

  // The mapped port leads to the dvr itself, so the client logs in there with the device's
  // password, not the relay's.
  const int mapped = simwire::tcpConnect("127.0.0.1", port, 3000);
  m_fds.push_back(mapped);
  QVERIFY(simtest::roundTrip(mapped, simwire::MsgLogin, login("admin", "dvr-pass"), &r));
  QCOMPARE(r.status(), 0);
  // The client sent no "via" field; the device knows the login came through the relay from the
  // path it took.
  QCOMPARE(m_sim->device("dvr")->logins().back().via, std::string("relay"));

  // Mappings end with the relay connection that made them.
  QCOMPARE(m_sim->relayMappings(), 1);
  // Ends the connection but keeps the descriptor, which stays in the list for cleanup to close.
  // The client on the mapped port is still connected and must not keep the mapping alive.
  simwire::shutdownSocket(fd);
  QTRY_COMPARE(m_sim->relayMappings(), 0);
  // A negative descriptor means the connection failed, so the port itself must stop answering too,
  // not just leave the count.
  QTRY_VERIFY(simwire::tcpConnect("127.0.0.1", port, 1000) < 0);
}

void TestSimdev::worldAlarmsAreRaisedAndCleared() {
  simdev::World w;
  std::string error;
  // The alarm line gives channel 0, type 5 and a period of 1 second, the values checked on the
  // events below.
  QVERIFY2(simdev::parseWorld("[device cam]\npassword = p\nalarm = 0 5 1\n", &w, &error),
           error.c_str());
  // A second simulator beside the one from init. It is local, so it goes down when the test
  // returns, before cleanup closes the client's descriptor.
  simdev::Simulator sim(w);
  QVERIFY2(sim.start(true, &error), error.c_str());
  const int fd = simtest::connectTo(sim.device("cam"));
  m_fds.push_back(fd);
  Message r;
  QVERIFY(simtest::roundTrip(fd, simwire::MsgLogin, login("admin", "p"), &r));
  QVERIFY(simtest::roundTrip(fd, simwire::MsgAlarmSubscribe, Fields(), &r));
  // A one-second period: both states arrive within a few seconds.
  QSet<long long> states;
  // A set, so the same state seen twice does not end the loop; it runs until two different values
  // have come.
  while (states.size() < 2) {
    Message e;
    QVERIFY(simwire::readMessage(fd, &e, 5000));
    if (e.type != simwire::MsgAlarmEvent) continue;
    QCOMPARE(e.fields.number("channel"), 0LL);
    QCOMPARE(e.fields.number("type"), 5LL);
    // A missing field is entered as -1 and not as 0, so it cannot pass for a cleared alarm; the
    // last check would then fail.
    states.insert(e.fields.number("active", -1));
  }
  QVERIFY(states.contains(0) && states.contains(1));
}

// No window system is needed, but an application object is there for the retrying checks, which
// process events while they wait.
QTEST_GUILESS_MAIN(TestSimdev)
#include "tst_simdev.moc"
