// The LAN search over fifteen loaded adapters (one fixture library staged
// under SDK codes 0-14): code 3 searches only after 11 ended, 5 after 0 and
// 1 after 5; never more than ten searches run at once, the adapters past
// the tenth slot wait for one, and every adapter reports exactly once.
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "csdkmanager.h"
#include "loginworld.h"
#include "stagecatalog.h"

namespace {
// Codes run from 0 to 14; the same count gives the expected reports and, doubled, the expected log
// lines.
constexpr int kAdapters = 15;
}

// The module posts to m_sink and searches through m_sdk, so it is declared last and destroyed
// before both of them.
class TstSearchOrder : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();
  void searchKeepsItsOrderAndItsTenSlots();

 private:
  QTemporaryDir m_root;
  std::unique_ptr<CSdkManager> m_sdk;
  MessageSink m_sink;
  std::unique_ptr<CConfigureMdl> m_module;
};

void TstSearchOrder::initTestCase() {
  const QString bin = Stage(m_root, QStringLiteral("searchorder"));
  QVERIFY(!bin.isEmpty());
  m_sdk = std::make_unique<CSdkManager>(bin);
  m_sdk->LoadAll();
  for (int code = 0; code < kAdapters; ++code) QVERIFY(m_sdk->GetNetSdk(code));
  // The adapters read this variable each time they write a line, so it must be set before the
  // search but may follow the loading.
  qputenv("ZORV_SEARCH_LOG", QFile::encodeName(m_root.filePath("search.log")));
  m_sink.Start(QThread::InheritPriority);
}

// Runs twice when the test passes, once from within it and once from Qt Test, so the second run
// must find nothing to do. After a failed check it is the run that stops the module.
void TstSearchOrder::cleanup() {
  if (!m_module) return;
  m_module->Stop();
  m_module.reset();
}

void TstSearchOrder::cleanupTestCase() {
  m_sink.Stop();
  CDataManager::destroyInstance();
}

void TstSearchOrder::searchKeepsItsOrderAndItsTenSlots() {
  CDataManager *dm = CDataManager::instance();
  // The data manager is one shared instance; results left in it could satisfy the lookups below.
  dm->clearSearchResults();
  CConfigureMdl::Services services;
  services.dataManager = dm;
  services.sdkManager = m_sdk.get();
  m_module = std::make_unique<CConfigureMdl>(&m_sink, services);
  m_module->Start(QThread::InheritPriority);

  ModuleMessage search;
  ClearModuleMessage(&search);
  search.code = 278;
  search.kind = MESSAGE_NOTICE;
  search.setIntAt(20, CConfigureMdl::kSearchAllCode);
  m_module->Post(&search);

  const auto isSearch = [](const ModuleMessage &m) { return m.code == UI_SEARCH_RESULT; };
  ModuleMessage n;
  QVERIFY(m_sink.take(isSearch, &n));
  QCOMPARE(n.intAt(20), -1);  // the announcement: how many will report
  QCOMPARE(n.intAt(16), kAdapters);
  QMap<int, int> reports;
  for (int i = 0; i < kAdapters; ++i) {
    // Reports may come in any order, so they are counted by code. The long wait leaves room for
    // adapters held back by the order or the slots.
    QVERIFY(m_sink.take(isSearch, &n, 20000));
    QCOMPARE(n.result, 0);
    ++reports[n.intAt(20)];
  }
  // A sixteenth report would show up here.
  QVERIFY(!m_sink.take(isSearch, &n, 300));
  cleanup();
  for (int code = 0; code < kAdapters; ++code) {
    QCOMPARE(reports.value(code), 1);
    SearchDeviceInfo found;
    QCOMPARE(dm->firstSearchResult(found, code), 0);
    QCOMPARE(QString::fromLatin1(found.displayText), QStringLiteral("fixture-%1").arg(code));
  }

  // The adapters' own record of when each search ran.
  QFile log(m_root.filePath("search.log"));
  QVERIFY(log.open(QIODevice::ReadOnly));
  QMap<QString, int> lineOf;
  int running = 0, mostRunning = 0, line = 0;
  // The newline that ends the last line leaves an empty piece after the split.
  for (const QByteArray &raw : log.readAll().split('\n')) {
    if (raw.isEmpty()) continue;
    const QString text = QString::fromLatin1(raw);
    QVERIFY2(!lineOf.contains(text), qPrintable(text + " twice"));
    // Lines are appended as things happen, so a line's number stands for its time.
    lineOf[text] = line++;
    // A start adds one and an end takes one away: start, start, end runs 1, 2, 1 and leaves
    // mostRunning at 2.
    running += text.startsWith("start") ? 1 : -1;
    mostRunning = qMax(mostRunning, running);
  }
  // Fifteen starts and fifteen ends make 30 lines. This must hold before the order is checked,
  // because value() gives 0 for a missing text and a lacking "end 11" would pass as the first
  // line.
  QCOMPARE(line, 2 * kAdapters);
  QVERIFY2(mostRunning <= CConfigureMdl::kSearchSlots, qPrintable(QString::number(mostRunning)));
  QVERIFY(lineOf.value("start 3") > lineOf.value("end 11"));
  QVERIFY(lineOf.value("start 5") > lineOf.value("end 0"));
  QVERIFY(lineOf.value("start 1") > lineOf.value("end 5"));
}

QTEST_GUILESS_MAIN(TstSearchOrder)
#include "tst_searchorder.moc"
