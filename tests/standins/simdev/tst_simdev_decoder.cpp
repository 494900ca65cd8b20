// The simulated TV-wall decoder: seeded tour and division blocks, what each
// output shows after a write, the control answer and the failure switch.
#include <QtTest>
#include <cstring>

#include "decoder.h"
#include "simclient.h"

using simwire::Fields;
using simwire::Message;

namespace {

// The control commands and answers use these section names. The wall device is the decoder under
// test, with two outputs and no camera channels of its own; cam is the picture source and also the
// example of a device that is no decoder.
const char *const kWorld =
    "[world]\n"
    "main-size = 160x96\n"
    "sub-size = 160x96\n"
    "[device cam]\n"
    "family = Netbridge\n"
    "address = 127.0.1.51\n"
    "password = cam-pass\n"
    "channels = 4\n"
    "[device wall]\n"
    "family = Netbridge\n"
    "address = 127.0.1.52\n"
    "password = wall-pass\n"
    "type = ZUD\n"
    "channels = 0\n"
    "ip-channels = 2\n"
    "decoder-outputs = 2\n"
    "build-date = 2017-03-01\n";

// Reads four bytes in host byte order; memcpy lets the offset be unaligned. The caller keeps at +
// 4 within the block.
int32_t get32(const std::vector<uint8_t> &b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
void put32(std::vector<uint8_t> *b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }

}  // namespace

class TestSimdevDecoder : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startsSeededShowingNothing();
  void aWrittenTourSwitchesTheOutputAndKeepsTheRest();
  void tourSettingsReachTheOutputs_data();
  void tourSettingsReachTheOutputs();
  void divisionWriteChangesTheScreens();
  void failureSwitchRefusesTheDecoderBlocksOnly();
  void otherDevicesAreNoDecoders();

 private:
  // Runs one exchange on m_fd, the connection on which init logs in, so reads and writes belong to
  // that session.
  Message request(uint16_t type, const Fields &f) {
    Message r;
    simtest::roundTrip(m_fd, type, f, &r);
    return r;
  }
  // Asks for size bytes of a block and turns the hex text in the answer's data field back into
  // bytes. Channel -1 means the block that covers all channels. Tests of a refusal pass status and
  // leave the returned bytes aside.
  std::vector<uint8_t> read(int command, int channel, size_t size, int *status = nullptr) {
    Fields f;
    f.set("command", command);
    f.set("channel", channel);
    f.set("size", static_cast<long long>(size));
    const Message r = request(simwire::MsgConfigGet, f);
    if (status) *status = r.status();
    std::vector<uint8_t> block;
    simwire::fromHex(r.fields.text("data"), &block);
    return block;
  }
  int write(int command, int channel, const std::vector<uint8_t> &block) {
    Fields f;
    f.set("command", command);
    f.set("channel", channel);
    f.set("data", simwire::toHex(block.data(), block.size()));
    return request(simwire::MsgConfigSet, f).status();
  }
  std::unique_ptr<simdev::Simulator> m_sim;
  int m_fd = -1;
};

// Every test starts from a new simulator and a new login. When a check in here fails, QtTest skips
// the test function itself.
void TestSimdevDecoder::init() {
  simdev::World w;
  std::string error;
  QVERIFY2(simdev::parseWorld(kWorld, &w, &error), error.c_str());
  m_sim = std::make_unique<simdev::Simulator>(w);
  QVERIFY2(m_sim->start(true, &error), error.c_str());
  m_fd = simtest::connectTo(m_sim->device("wall"));
  Fields login;
  login.set("user", "admin");
  login.set("password", "wall-pass");
  QCOMPARE(request(simwire::MsgLogin, login).status(), 0);
}

// The client side is closed first, while the simulator it is connected to still exists.
void TestSimdevDecoder::cleanup() {
  simwire::closeSocket(m_fd);
  m_sim.reset();
}

void TestSimdevDecoder::startsSeededShowingNothing() {
  QCOMPARE(m_sim->control("decoder wall"),
           std::string("OK 2 screens=1\noutput=0 enable=0 mode=0 shows=none\n"
                       "output=1 enable=0 mode=0 shows=none\n"));
  const std::vector<uint8_t> tour = read(simdev::kDecoderTourCommand, 1, simdev::kDecoderTourBytes);
  QCOMPARE(tour.size(), simdev::kDecoderTourBytes);
  QCOMPARE(get32(tour, 20), 4);          // entries of the newer layout
  QCOMPARE(get32(tour, 8), 0x20 << 24);  // stay 0, decode policy 0, video and audio
  // Entries begin after the 24-byte head, so these are bytes 193 and 631 of the first entry. 631
  // is the last byte before the preset at 632.
  QCOMPARE(tour[24 + 193], simdev::kDecoderKeptByte);
  QCOMPARE(tour[24 + 631], simdev::kDecoderKeptByte);
}

// Starts from the block as read, changes only the fields needed to show one camera, and writes the
// whole block back.
void TestSimdevDecoder::aWrittenTourSwitchesTheOutputAndKeepsTheRest() {
  const simdev::Device *cam = m_sim->device("cam");
  std::vector<uint8_t> tour = read(simdev::kDecoderTourCommand, 1, simdev::kDecoderTourBytes);
  put32(&tour, 0, 1);   // enabled
  // The index counts from 0, so 1 selects the entry at 24 + 732 = 756.
  put32(&tour, 12, 1);  // the second entry
  const size_t entry = 24 + 732;
  tour[entry] = 1;
  // The text is copied without its terminating zero, so where it ends depends on the bytes the
  // seeded block already has behind it.
  std::memcpy(tour.data() + entry + 129, cam->boundAddress().c_str(), cam->boundAddress().size());
  put32(&tour, entry + 648, cam->boundPort());
  put32(&tour, entry + 652, 2);
  QCOMPARE(write(simdev::kDecoderTourCommand, 1, tour), 0);
  const std::string answer = m_sim->control("decoder wall");
  QVERIFY2(answer.find("output=0 enable=0 mode=0 shows=none\n") != std::string::npos,
           answer.c_str());
  // The write names no device, only an address, a port and channel 2. The answer says cam:2, so
  // the simulator has to find the device by its listening address.
  const std::string shows = "output=1 enable=1 mode=0 shows=cam:2 address=" + cam->boundAddress() +
                            ":" + std::to_string(cam->boundPort()) + "\n";
  QVERIFY2(answer.find(shows) != std::string::npos, answer.c_str());
  // The all-channels block holds the write at output 1's place.
  const std::vector<uint8_t> all =
      read(simdev::kDecoderTourCommand, -1, simdev::kDecoderTourBytes * 32);
  // The comparison covers the whole block, so bytes that the control answer never mentions must
  // also come back as written.
  QVERIFY(std::equal(tour.begin(), tour.end(), all.begin() + simdev::kDecoderTourBytes));
  // Several cameras in turn show none of them alone.
  put32(&tour, 4, 1);
  // Offset 4 is the mode. The entry for cam is still filled in, yet with mode 1 the output must
  // report shows=none.
  QCOMPARE(write(simdev::kDecoderTourCommand, 1, tour), 0);
  QVERIFY(m_sim->control("decoder wall").find("output=1 enable=1 mode=1 shows=none") !=
          std::string::npos);
}

void TestSimdevDecoder::tourSettingsReachTheOutputs_data() {
  QTest::addColumn<bool>("newer");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("blockBytes");
  QTest::addColumn<QList<int>>("offsets");  // used, stream, preset, preset enable, transport
  // Offsets count from the start of an entry. The 24-byte head is the same in both layouts; only
  // the place of the entry's fields differs.
  QTest::newRow("newer") << true << simdev::kDecoderTourCommand << int(simdev::kDecoderTourBytes)
                         << QList<int>{0, 728, 632, 636, 640};
  QTest::newRow("older") << false << simdev::kDecoderTourOldCommand
                         << int(simdev::kDecoderTourOldBytes) << QList<int>{0, 180, 184, 188, 192};
}

// The head's stay time, decode policy and audio/video, and the shown
// entry's stream, preset and transport, as the decoder record holds them.
void TestSimdevDecoder::tourSettingsReachTheOutputs() {
  QFETCH(bool, newer);
  QFETCH(int, command);
  QFETCH(int, blockBytes);
  QFETCH(QList<int>, offsets);
  // Takes a copy of the seeded all-channels block and decodes it directly, without a write through
  // the connection, so both layouts can be tried in one way.
  std::vector<uint8_t> all = simdev::decoderBlocks()[{command, -1}];
  const size_t base = size_t(blockBytes);  // output 1
  put32(&all, base + 0, 1);
  // The low 24 bits hold the stay time, the next four the policy and the top four audio and video.
  // 86400 is 0x15180, so the word is 0x1E015180; the policy bits 0xE are read as a signed four-bit
  // number, which gives -2. The shift binds before the OR.
  put32(&all, base + 8, 86400 | 0x1E << 24);  // a day; policy -2 (0xE), audio 1
  // The head's entry index at offset 12 is left as seeded, so the values go into the first entry.
  const size_t entry = base + 24;
  all[entry + size_t(offsets[0])] = 1;
  put32(&all, entry + size_t(offsets[1]), 1);
  put32(&all, entry + size_t(offsets[2]), 12);
  put32(&all, entry + size_t(offsets[3]), 1);
  put32(&all, entry + size_t(offsets[4]), 1);
  const std::vector<simdev::DecoderOutput> outputs = simdev::decoderOutputs(all, newer, 2);
  QCOMPARE(int(outputs.size()), 2);
  const simdev::DecoderOutput &o = outputs[1];
  QVERIFY(o.showing);
  QCOMPARE(o.stayTime, 86400);
  QCOMPARE(o.decodePolicy, -2);
  QCOMPARE(o.audioVideo, 1);
  QCOMPARE(o.stream, 1);
  QCOMPARE(o.preset, 12);
  QVERIFY(o.presetEnable);
  QCOMPARE(o.transport, 1);
  // Output 0 was not touched: its seeded word 0x20000000 has 2 in the top four bits. This shows
  // that the changes stayed within output 1's block.
  QCOMPARE(outputs[0].audioVideo, 2);  // as seeded
}

void TestSimdevDecoder::divisionWriteChangesTheScreens() {
  std::vector<uint8_t> division =
      read(simdev::kDecoderDivisionCommand, -1, simdev::kDecoderDivisionBytes);
  QCOMPARE(get32(division, 4), 0);
  QCOMPARE(get32(division, 8), 1);
  // Both fields change in one write, 0 to 2 and 1 to 3, and the screen count goes from 1 to 4. The
  // test does not tell which of the two sets the count.
  put32(&division, 4, 2);
  put32(&division, 8, 3);
  QCOMPARE(write(simdev::kDecoderDivisionCommand, -1, division), 0);
  // rfind with position 0 matches only at the very start, so this is a test for the prefix.
  QVERIFY(m_sim->control("decoder wall").rfind("OK 2 screens=4\n", 0) == 0);
}

void TestSimdevDecoder::failureSwitchRefusesTheDecoderBlocksOnly() {
  QCOMPARE(m_sim->control("decoder wall fail on"), std::string("OK\n"));
  int status = 0;
  read(simdev::kDecoderTourCommand, 0, simdev::kDecoderTourBytes, &status);
  QCOMPARE(status, int(simwire::StatusBusy));
  // The block has the full size, so the refusal comes from the switch and not from a wrong length.
  QCOMPARE(write(simdev::kDecoderDivisionCommand, -1,
                 std::vector<uint8_t>(simdev::kDecoderDivisionBytes, 0)),
           int(simwire::StatusBusy));
  read(31, -1, 64, &status);  // another block is served
  QCOMPARE(status, 0);
  QCOMPARE(m_sim->control("decoder wall fail off"), std::string("OK\n"));
  // The same read that was refused above works again, so the switch leaves nothing behind on this
  // connection.
  read(simdev::kDecoderTourCommand, 0, simdev::kDecoderTourBytes, &status);
  QCOMPARE(status, 0);
}

// Both ways of asking must agree: the control port answers with an error, and the device object
// lists no outputs.
void TestSimdevDecoder::otherDevicesAreNoDecoders() {
  QCOMPARE(m_sim->control("decoder cam"), std::string("ERR not a decoder\n"));
  QVERIFY(m_sim->device("cam")->decoderOutputs().empty());
}

QTEST_GUILESS_MAIN(TestSimdevDecoder)
#include "tst_simdev_decoder.moc"
