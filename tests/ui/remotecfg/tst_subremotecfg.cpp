// The remote-configuration host page: code 0 is answered from the device
// record without a request, other codes wait for their reply (or time out
// on the injected clock), and the Configure stand-in's screens work through
// the page's callbacks.
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <cstring>

#include "cclock.h"
#include "cconfigurelibrary.h"
#include "cdatamanager.h"
#include "csubremotecfg.h"
#include "livetestworld.h"

namespace {

constexpr int kGate = 6;  // "Gate" of the fixture: 4 channels, 2 alarm inputs

struct Posted {
  int code = 0;
  int device = 0;
  int channel = 0;
  int configCode = 0;
  int size = 0;
  int flag = 0;
  void *buffer = nullptr;
};

}  // namespace

class TstSubRemoteCfg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void summaryFillsFortyFourBytesWithoutRequest();
  void summaryOfMissingDeviceFails();
  void readPostsRequestAndReturnsReplyResult_data();
  void readPostsRequestAndReturnsReplyResult();
  void answerOfAnotherIdDoesNotEndTheWait();
  void writePostsRequestWithTheBlock();
  void readWithoutReplyTimesOut();
  void lateReplyAfterTimeOutIsHarmless();
  void standinScreensReadSummaryAndNames();
  void standinScreensKeepReadableTextInADarkHost();
  void standinSummaryNamesTheDeviceKind_data();
  void standinSummaryNamesTheDeviceKind();

 private:
  std::unique_ptr<CSubRemoteCfg> makePage(std::unique_ptr<CConfigureLibrary> library = {});

  std::unique_ptr<livetest::World> m_world;
  CManualClock m_clock{1700000000000};
  QList<Posted> m_posted;
  int m_nextId = 40;
  // What the fake module does once a request is posted (on the GUI thread,
  // from the page's wait loop).
  std::function<void(CSubRemoteCfg *, const Posted &, int id)> m_module;
};

void TstSubRemoteCfg::initTestCase() {
  m_world = std::make_unique<livetest::World>("../../core/datastore/admin_data.xml");
  DEVICE_INFO *gate = CDataManager::instance()->getDevice(kGate);
  QVERIFY(gate);
  ReleaseDevice(gate);
  // What a login would have filled in.
  livetest::World::editDevice(kGate, [](DEVICE_INFO &d) {
    d.AlarmOutChannel = 1;
    d.AudioChannel = 4;
    d.DevFlag = 0x5a;
    d.ExtraChannel = 77;
  });
}

void TstSubRemoteCfg::cleanupTestCase() { m_world.reset(); }

void TstSubRemoteCfg::init() {
  m_posted.clear();
  m_module = nullptr;
}

void TstSubRemoteCfg::cleanup() { m_module = nullptr; }

std::unique_ptr<CSubRemoteCfg> TstSubRemoteCfg::makePage(
    std::unique_ptr<CConfigureLibrary> library) {
  CRemoteCfgRequests requests;
  auto self = std::make_shared<CSubRemoteCfg *>(nullptr);
  auto post = [this, self](Posted p) {
    m_posted << p;
    const int id = ++m_nextId;
    if (m_module) {
      auto module = m_module;
      CSubRemoteCfg *page = *self;
      QTimer::singleShot(0, page, [module, page, p, id] { module(page, p, id); });
    }
    return id;
  };
  requests.read = [post](int device, int channel, int code, int size, void *buffer, int flag) {
    return post(Posted{262, device, channel, code, size, flag, buffer});
  };
  requests.write = [post](int device, int channel, int code, void *buffer, int size) {
    return post(Posted{263, device, channel, code, size, 0, buffer});
  };
  auto page = std::make_unique<CSubRemoteCfg>(nullptr, requests, std::move(library), &m_clock);
  *self = page.get();
  page->setDevice(kGate);
  return page;
}

void TstSubRemoteCfg::summaryFillsFortyFourBytesWithoutRequest() {
  auto page = makePage();
  unsigned char buffer[64];
  std::memset(buffer, 0xEE, sizeof buffer);
  QCOMPARE(CSubRemoteCfg::ReadCallback(0, -1, 64, buffer, page.get(), 0), 0);
  QVERIFY(m_posted.isEmpty());
  int32_t words[11];
  std::memcpy(words, buffer, sizeof words);
  const int32_t expected[11] = {4, 2, 1, 4, 0, 0, 0, 0, 0x5a, 77, 0};
  for (int i = 0; i < 11; ++i) QCOMPARE(words[i], expected[i]);
  for (int i = 44; i < 64; ++i) QCOMPARE(int(buffer[i]), 0xEE);  // nothing beyond 44 bytes
}

void TstSubRemoteCfg::summaryOfMissingDeviceFails() {
  auto page = makePage();
  page->setDevice(4242);
  char buffer[44];
  QCOMPARE(page->ReadConfig(0, -1, 44, buffer, 0), -1);
  QVERIFY(m_posted.isEmpty());
  // A library given no page as its user value gets 0 and nothing happens.
  QCOMPARE(CSubRemoteCfg::ReadCallback(0, -1, 44, buffer, nullptr, 0), 0);
}

void TstSubRemoteCfg::readPostsRequestAndReturnsReplyResult_data() {
  QTest::addColumn<int>("result");
  QTest::newRow("success") << 0;
  QTest::newRow("module failure") << -1;
}

void TstSubRemoteCfg::readPostsRequestAndReturnsReplyResult() {
  QFETCH(int, result);
  auto page = makePage();
  m_module = [result](CSubRemoteCfg *p, const Posted &posted, int id) {
    std::memset(posted.buffer, 0x42, size_t(posted.size));  // the module fills the block
    p->OnReadAnswer(id, 0, 0, result);
  };
  char buffer[16];
  std::memset(buffer, 0, sizeof buffer);
  QCOMPARE(CSubRemoteCfg::ReadCallback(5, 2, 16, buffer, page.get(), 9), result);
  QCOMPARE(m_posted.size(), 1);
  const Posted &p = m_posted.first();
  QCOMPARE(p.code, 262);
  QCOMPARE(p.device, kGate);
  QCOMPARE(p.channel, 2);
  QCOMPARE(p.configCode, 5);
  QCOMPARE(p.size, 16);
  QCOMPARE(p.flag, 9);
  // The library's buffer gets the block only when the read succeeded.
  QCOMPARE(buffer[0], result == 0 ? char(0x42) : char(0));
}

void TstSubRemoteCfg::answerOfAnotherIdDoesNotEndTheWait() {
  auto page = makePage();
  m_module = [](CSubRemoteCfg *p, const Posted &, int id) {
    p->OnReadAnswer(id + 100, 0, 0, 7);  // someone else's reply
    QTimer::singleShot(0, p, [p, id] { p->OnReadAnswer(id, 0, 0, 3); });
  };
  char buffer[8];
  QCOMPARE(page->ReadConfig(5, 0, 8, buffer, 0), 3);
}

void TstSubRemoteCfg::writePostsRequestWithTheBlock() {
  auto page = makePage();
  QByteArray seen;
  m_module = [&seen](CSubRemoteCfg *p, const Posted &posted, int id) {
    seen = QByteArray(static_cast<const char *>(posted.buffer), posted.size);
    p->OnWriteAnswer(id, 0, 0, 0);
  };
  char block[6] = {'n', 'a', 'm', 'e', 's', '\0'};
  QCOMPARE(CSubRemoteCfg::WriteCallback(1, -1, block, page.get(), 6), 0);
  QCOMPARE(m_posted.size(), 1);
  QCOMPARE(m_posted.first().code, 263);
  QCOMPARE(m_posted.first().configCode, 1);
  QCOMPARE(m_posted.first().size, 6);
  QCOMPARE(seen, QByteArray("names", 6));
}

void TstSubRemoteCfg::readWithoutReplyTimesOut() {
  auto page = makePage();
  // The module never answers; time runs past the wait.
  m_module = [this](CSubRemoteCfg *, const Posted &, int) {
    m_clock.advance(CSubRemoteCfg::kReplyWaitMs + 1);
  };
  char buffer[8] = {};
  QCOMPARE(page->ReadConfig(5, 0, 8, buffer, 0), CSubRemoteCfg::kReplyTimedOut);
  QCOMPARE(buffer[0], char(0));
}

void TstSubRemoteCfg::lateReplyAfterTimeOutIsHarmless() {
  auto page = makePage();
  Posted late;
  int lateId = 0;
  m_module = [&](CSubRemoteCfg *, const Posted &posted, int id) {
    late = posted;
    lateId = id;
    m_clock.advance(CSubRemoteCfg::kReplyWaitMs + 1);
  };
  char buffer[8] = {};
  QCOMPARE(page->ReadConfig(5, 0, 8, buffer, 0), CSubRemoteCfg::kReplyTimedOut);
  // The module fills the block it was given after the host gave up: that
  // block is still the page's, and the library's buffer stays untouched.
  std::memset(late.buffer, 0x11, size_t(late.size));
  page->OnReadAnswer(lateId, 0, 0, 0);
  QCOMPARE(buffer[0], char(0));
  // The next read waits for its own reply again.
  m_module = [](CSubRemoteCfg *p, const Posted &, int id) { p->OnReadAnswer(id, 0, 0, 0); };
  QCOMPARE(page->ReadConfig(5, 0, 8, buffer, 0), 0);
}

// The stand-in's screens against a device as Netbridge answers it: names
// are read with code 1 and written through the channel set-up block (code
// 42, 32 entries of 168 bytes, the name first), read, changed and written
// back whole. A saved name reads back; the other fields are kept.
void TstSubRemoteCfg::standinScreensReadSummaryAndNames() {
  auto library = std::make_unique<CConfigureLibrary>(QStringLiteral(ZORV_RUN_DIR "/bin"));
  QVERIFY(library->IsLoaded());
  constexpr int kEntry = 168;
  QByteArray setup(32 * kEntry, '\0');
  for (int i = 0; i < 32; ++i) {
    qstrncpy(setup.data() + i * kEntry, QByteArray("Door ") + QByteArray::number(i + 1), 32);
    setup[i * kEntry + 40] = char(0x5a);  // a field of the device's own
  }
  QList<int> codes;
  m_module = [&](CSubRemoteCfg *p, const Posted &posted, int id) {
    codes << posted.configCode;
    if (posted.code == 262 && posted.configCode == DEV_CONFIG_CHANNEL_NAMES) {
      auto *block = static_cast<QD_CHANNELNAME_CFG *>(posted.buffer);
      for (int i = 0; i < 32; ++i)
        qstrncpy(block->entries[i].name, setup.constData() + i * kEntry, 32);
      p->OnReadAnswer(id, 0, 0, 0);
    } else if (posted.configCode == 42 && posted.size == setup.size()) {
      if (posted.code == 262) {
        std::memcpy(posted.buffer, setup.constData(), size_t(setup.size()));
        p->OnReadAnswer(id, 0, 0, 0);
      } else {
        std::memcpy(setup.data(), posted.buffer, size_t(setup.size()));
        p->OnWriteAnswer(id, 0, 0, 0);
      }
    } else if (posted.code == 262) {
      p->OnReadAnswer(id, 0, 0, -1);  // a code the device does not serve
    } else {
      p->OnWriteAnswer(id, 0, 0, -1);
    }
  };
  auto page = makePage(std::move(library));
  page->resize(640, 480);
  page->show(true);
  auto *table = page->findChild<QTableWidget *>(QStringLiteral("ConfigureNameTable"));
  auto *read = page->findChild<QPushButton *>(QStringLiteral("ConfigureReadNames"));
  auto *save = page->findChild<QPushButton *>(QStringLiteral("ConfigureSaveNames"));
  QVERIFY(table && read && save);
  QVERIFY(m_posted.isEmpty());  // the summary came from the record
  read->click();
  QCOMPARE(table->rowCount(), 4);  // the summary's channel count
  QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Door 3"));
  table->item(2, 0)->setText(QStringLiteral("Stairs"));
  save->click();
  QCOMPARE(codes, (QList<int>{DEV_CONFIG_CHANNEL_NAMES, 42, 42}));
  QCOMPARE(m_posted.last().code, 263);
  QVERIFY(!page->findChild<QLabel *>(QStringLiteral("ConfigureStatus"))->text().contains("error"));
  QCOMPARE(int(setup[2 * kEntry + 40]), 0x5a);
  table->item(2, 0)->setText(QString());
  read->click();
  QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Stairs"));
  QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Door 2"));
}

// The screens are readable inside the main window, whose style sheet gives
// every label of its pages light text: the screens' own text stays dark on
// their light ground.
void TstSubRemoteCfg::standinScreensKeepReadableTextInADarkHost() {
  auto library = std::make_unique<CConfigureLibrary>(QStringLiteral(ZORV_RUN_DIR "/bin"));
  QVERIFY(library->IsLoaded());
  QWidget host;
  host.setObjectName(QStringLiteral("CMainWidget"));
  host.setStyleSheet(
      QStringLiteral("QWidget#CMainWidget{background-color:#1e2633;color:#e6ebf2;}"
                     "QWidget#CMainWidget QLabel{color:#e6ebf2;font-size:16px;}"));
  auto page = makePage(std::move(library));
  page->setParent(&host);
  host.resize(640, 480);
  page->resize(640, 480);
  host.show();
  page->show(true);
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  const QList<QLabel *> labels = page->findChildren<QLabel *>();
  QVERIFY(!labels.isEmpty());
  for (QLabel *label : labels) {
    if (!label->isVisible()) continue;
    label->ensurePolished();
    const QColor text = label->palette().color(QPalette::WindowText);
    QVERIFY2(text.lightness() < 100, qPrintable(label->text() + " " + text.name()));
  }
}

QTEST_MAIN(TstSubRemoteCfg)

// The device page shows the operator the kind of the device by its name; a
// kind the screens do not know keeps its number.
void TstSubRemoteCfg::standinSummaryNamesTheDeviceKind_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("shown");
  QTest::newRow("DVR") << 1 << "DVR";
  QTest::newRow("IP camera") << 2 << "IP camera";
  QTest::newRow("decoder") << 4 << "Decoder";
  QTest::newRow("unknown") << 6 << "6";
}
void TstSubRemoteCfg::standinSummaryNamesTheDeviceKind() {
  QFETCH(int, kind);
  QFETCH(QString, shown);
  auto library = std::make_unique<CConfigureLibrary>(QStringLiteral(ZORV_RUN_DIR "/bin"));
  QVERIFY(library->IsLoaded());
  int before = 0;
  livetest::World::editDevice(kGate, [&](DEVICE_INFO &d) {
    before = d.DevType;
    d.DevType = kind;
  });
  auto page = makePage(std::move(library));
  page->resize(640, 480);
  page->show(true);
  livetest::World::editDevice(kGate, [&](DEVICE_INFO &d) { d.DevType = before; });
  auto *summary = page->findChild<QWidget *>(QStringLiteral("ConfigureSummary"));
  QVERIFY(summary);
  auto *form = qobject_cast<QFormLayout *>(summary->layout());
  QVERIFY(form);
  auto *label = qobject_cast<QLabel *>(form->itemAt(5, QFormLayout::FieldRole)->widget());
  QVERIFY(label);
  QCOMPARE(label->text(), shown);
}

#include "tst_subremotecfg.moc"
