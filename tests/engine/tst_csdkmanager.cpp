/*
 * Checks how the SDK manager reads its catalogue, which entries it keeps, what it reports and
 * which libraries it loads. Each test prepares a temporary program folder, mostly through Stage,
 * and builds a manager on it. The constructor already reads SDK/SDKInfo.xml into records, whereas
 * adapters and players exist only after LoadAll. An error found while reading is held back until a
 * reporter is set. The temporary folder is declared before the manager so that it outlives it.
 */
#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

#include "csdkmanager.h"
#include "failingreads.h"
#include "fixture_state.h"
#include "sdkexport.h"
#include "stagecatalog.h"

namespace {

// A std::map runs in ascending key order, so the expected lists are written sorted whatever the
// order in the catalogue.
QList<int> Keys(const std::map<int, SdkInfoRecord> &records) {
  QList<int> keys;
  for (const auto &r : records) keys << r.first;
  return keys;
}

QList<int> Keys(const std::map<int, PlaySdkInfoRecord> &records) {
  QList<int> keys;
  for (const auto &r : records) keys << r.first;
  return keys;
}

// The position of the iteration is kept in the manager: FirstNetSdk starts again and NextNetSdk
// moves on, so two walks over the same manager cannot be nested.
QList<int> LoadedNet(CSdkManager &manager) {
  QList<int> codes;
  for (CNetSdkInterface *a = manager.FirstNetSdk(); a; a = manager.NextNetSdk()) codes << a->Fac();
  return codes;
}

QList<int> LoadedPlay(CSdkManager &manager) {
  QList<int> ids;
  for (CPlaySdkInterface *p = manager.FirstPlaySdk(); p; p = manager.NextPlaySdk()) ids << p->Id();
  return ids;
}

}  // namespace

class TstCSdkManager : public QObject {
  Q_OBJECT
 private slots:
  void catalogueEntriesKeptReportedAndLoaded_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("netKept");
    QTest::addColumn<QList<int>>("playKept");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QList<int>>("netLoaded");
    QTest::addColumn<QList<int>>("playLoaded");
    using L = QList<int>;
    QTest::newRow("complete catalogue")
        << "complete" << L{0, 4} << L{0} << false << L{0, 4} << L{0};
    // A missing library is noticed only on loading, so the record stays and nothing is reported;
    // the rows below drop entries already while reading.
    QTest::newRow("missing library stays, fails to load")
        << "missing_dll" << L{0} << L{0} << false << L{} << L{};
    QTest::newRow("missing Filepath file drops the entry")
        << "missing_filepath" << L{} << L{} << true << L{} << L{};
    QTest::newRow("adapter without decode dropped")
        << "missing_decode" << L{4} << L{0} << true << L{4} << L{0};
    QTest::newRow("player without Dirpath dropped")
        << "player_without_dirpath" << L{0} << L{8} << true << L{0} << L{8};
    QTest::newRow("paths leaving SDK refused")
        << "paths_leaving_sdk" << L{} << L{} << true << L{} << L{};
    QTest::newRow("Number limits, later duplicate wins")
        << "number_and_duplicates" << L{2, 3} << L{0} << false << L{2} << L{0};
    QTest::newRow("no entries, no message") << "no_entries" << L{} << L{} << false << L{} << L{};
    QTest::newRow("no PlaySDK: nothing read") << "no_playsdk" << L{} << L{} << false << L{} << L{};
    // A catalogue that cannot be parsed leaves no records and is reported, unlike the two rows
    // above, which end up just as empty without an error.
    QTest::newRow("malformed catalogue") << "not_xml" << L{} << L{} << true << L{} << L{};
  }
  void catalogueEntriesKeptReportedAndLoaded() {
    QFETCH(QString, fixture);
    QFETCH(QList<int>, netKept);
    QFETCH(QList<int>, playKept);
    QFETCH(bool, reported);
    QFETCH(QList<int>, netLoaded);
    QFETCH(QList<int>, playLoaded);
    QTemporaryDir root;
    const QString bin = Stage(root, fixture);
    QVERIFY(!bin.isEmpty());
    CSdkManager manager(bin);
    QCOMPARE(Keys(manager.NetRecords()), netKept);
    QCOMPARE(Keys(manager.PlayRecords()), playKept);
    // IsComplete turns false in exactly the cases that are reported.
    QCOMPARE(manager.IsComplete(), !reported);

    int reports = 0;
    QString text, title;
    // The catalogue was read before this reporter existed, so setting it has to deliver the
    // pending error at once.
    manager.SetErrorReporter([&](const QString &t, const QString &p, const QString &) {
      ++reports;
      text = t;
      title = p;
    });
    QCOMPARE(reports, reported ? 1 : 0);
    if (reported) {
      QCOMPARE(text, QStringLiteral("System.An error is accured on loading SDK!"));
      QCOMPARE(title, QStringLiteral("System.Prompt"));
    }

    manager.LoadAll();
    QCOMPARE(LoadedNet(manager), netLoaded);
    QCOMPARE(LoadedPlay(manager), playLoaded);
    QCOMPARE(manager.NetSdkCount(), netLoaded.size());
    QCOMPARE(reports, reported ? 1 : 0);  // the same folder is not read again
  }

  void decodeIdsChooseThePlayer() {
    QTemporaryDir root;
    CSdkManager manager(Stage(root, QStringLiteral("complete")));
    QCOMPARE(manager.GetDecodeId(0), -1);  // not before the adapters load
    manager.LoadAll();
    // Here -1 is the value from the catalogue, while for 9 and 42 it means that no such adapter
    // exists; the result alone does not tell the two apart.
    QCOMPARE(manager.GetDecodeId(0), -1);
    QCOMPARE(manager.GetDecodeId(4), 0);
    QCOMPARE(manager.GetDecodeId(9), -1);
    QCOMPARE(manager.GetDecodeId(42), -1);
    // decode -1: the player filed under the adapter's own code.
    QVERIFY(manager.GetPlaySdk(0));
    // GetPlaySdk looks up a player by its own id and does not follow the decode value: adapter 4
    // decodes with player 0, yet no player is filed under 4.
    QVERIFY(!manager.GetPlaySdk(4));
    QVERIFY(manager.GetNetSdk(0) && manager.GetNetSdk(4));
    QVERIFY(!manager.GetNetSdk(1));
    QVERIFY(manager.HasNetSdk(4) && !manager.HasPlaySdk(4));
  }

  void decodeValueKeptWhenTheLibraryFailsAndBeyondTenCodes() {
    QTemporaryDir root;
    const QString bin = Stage(root, QStringLiteral("number_and_duplicates"));
    CSdkManager manager(bin);
    manager.LoadAll();
    // Decode values come from the records and stay available even when the library does not load,
    // as for code 3 below.
    QCOMPARE(manager.GetDecodeId(2), 1);
    QCOMPARE(manager.GetDecodeId(3), 0);  // "abc" reads as 0; its library is missing
    QVERIFY(!manager.GetNetSdk(3));
    // Two entries share code 2; the path and text of the later one replace those of the earlier.
    QCOMPARE(QByteArray(manager.NetRecords().at(2).path), QByteArray("Second/libSecond.so"));
    QCOMPARE(QByteArray(manager.NetRecords().at(2).Info), QByteArray("Dev.Second"));
  }

  void adaptersStartWithTheirCodeAndTheRelaySettings() {
    QTemporaryDir root;
    CSdkManager manager(Stage(root, QStringLiteral("complete")));
    // Set before LoadAll, because the adapters receive the relay values when they are started.
    manager.SetRelaySettingsProvider([] {
      RelayServerSettings relay;
      relay.address = "127.0.0.9";
      relay.port = 8020;
      relay.type = 3;
      return relay;
    });
    manager.LoadAll();
    // The fixture adapter exports its own state. Binding through the module the manager loaded
    // reads the very copy that was started.
    auto state = BindSdkExport<FixtureStateFn>(manager.GetNetSdk(0)->Module(), "fixture_state");
    QVERIFY(state);
    QCOMPARE(state()->initSdkId, 0);
    QCOMPARE(QByteArray(state()->p2pAddress), QByteArray("127.0.0.9"));
    QCOMPARE(state()->p2pPort, 8020);
    QCOMPARE(state()->p2pKind, 3);
  }

  void keptAdaptersBecomeDeviceTypes() {
    QTemporaryDir root;
    const QString bin = Stage(root, QStringLiteral("missing_decode"));
    CSdkManager manager(bin);
    QMap<int, QByteArray> types;
    // Setting the sink passes on the records already kept, so the types arrive without LoadAll.
    manager.SetDeviceTypeSink([&](int fac, const DeviceTypeInfo &type) {
      QVERIFY(type.valid);
      QCOMPARE(type.fac, fac);
      types[fac] = QByteArray(type.Info);
    });
    // The entry for code 0 was dropped while reading, so it must not appear as a device type
    // either.
    QCOMPARE(types, (QMap<int, QByteArray>{{4, "Dev.Hcbridge"}}));
  }

  void iterationEndsWithNullAndStaysThere() {
    QTemporaryDir root;
    CSdkManager manager(Stage(root, QStringLiteral("complete")));
    // Records exist by now but no adapter is loaded, and the iteration covers loaded adapters
    // only.
    QVERIFY(!manager.FirstNetSdk());
    QVERIFY(!manager.NextNetSdk());
    manager.LoadAll();
    QCOMPARE(manager.FirstNetSdk()->Fac(), 0);
    QCOMPARE(manager.NextNetSdk()->Fac(), 4);
    QVERIFY(!manager.NextNetSdk());
    // Going past the end again must not wrap round to the first adapter.
    QVERIFY(!manager.NextNetSdk());
    QCOMPARE(manager.FirstPlaySdk()->Id(), 0);
    QVERIFY(!manager.NextPlaySdk());
  }

  void movedProgramFolderIsReadAgainAndReported() {
    QTemporaryDir first, second;
    const QString good = Stage(first, QStringLiteral("complete"));
    const QString bad = Stage(second, QStringLiteral("missing_decode"));
    QString current = good;
    // The manager asks this function for the program folder again on LoadAll, so changing current
    // moves the program under a manager that already exists.
    CSdkManager manager(good, [&current] { return current; });
    int reports = 0;
    manager.SetErrorReporter([&](const QString &, const QString &, const QString &) { ++reports; });
    QCOMPARE(reports, 0);
    current = bad;
    manager.LoadAll();
    QCOMPARE(manager.ApplicationFolder(), bad);
    QCOMPARE(manager.SdkFolder(), bad + QStringLiteral("/SDK"));
    QCOMPARE(reports, 1);
    // The adapter records of the first folder are replaced: code 0, kept there, is gone after the
    // second read.
    QCOMPARE(Keys(manager.NetRecords()), QList<int>({4}));
    // Player records of the first read stay; the second read's fac 0 replaces it.
    QCOMPARE(Keys(manager.PlayRecords()), QList<int>({0}));
    QCOMPARE(LoadedNet(manager), QList<int>({4}));
  }

  void symbolicLinkOutOfTheSdkFolderIsRefused() {
    QTemporaryDir root;
    const QString bin = Stage(root, QStringLiteral("complete"));
    const QString outside = root.path() + QStringLiteral("/planted.so");
    QVERIFY(
        QFile::copy(qEnvironmentVariable("ZORV_ENGINE_PLUGIN_DIR") + "/libNetFull.so", outside));
    // The link takes the name the catalogue lists, so the path as written stays inside SDK and
    // only resolving the link shows that it leads out.
    const QString link = bin + QStringLiteral("/SDK/Netbridge/libNetbridge.so");
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(outside, link));
    int reports = 0;
    CSdkManager manager(bin);
    manager.SetErrorReporter([&](const QString &, const QString &, const QString &) { ++reports; });
    QCOMPARE(reports, 1);
    // The entry is already dropped on reading, before any library is opened.
    QCOMPARE(Keys(manager.NetRecords()), QList<int>({4}));
    manager.LoadAll();
    QVERIFY(!manager.GetNetSdk(0));
  }

  void longTextsAreCutAndLongPathsRefused() {
    QTemporaryDir root;
    const QString bin = root.path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin + QStringLiteral("/SDK")));
    const QByteArray longInfo = QByteArray(300, 'i');
    const QByteArray utf8Info = QByteArray(254, 'u') + "\xC3\xA9";  // "é" across byte 255
    // 263 bytes with the suffix. A path is refused where a text is cut, since a shortened path
    // would name another file.
    const QByteArray longPath = QByteArray(260, 'p') + ".so";
    QFile catalog(bin + QStringLiteral("/SDK/SDKInfo.xml"));
    QVERIFY(catalog.open(QIODevice::WriteOnly));
    catalog.write(
        "<NetSDK><Total Number=\"3\">"
        "<NetSDKName path=\"A/libA.so\" fac=\"1\" Dirpath=\"A\" Info=\"" +
        longInfo +
        "\" decode=\"0\"/>"
        "<NetSDKName path=\"B/libB.so\" fac=\"2\" Dirpath=\"B\" Info=\"" +
        utf8Info +
        "\" decode=\"0\"/>"
        "<NetSDKName path=\"" +
        longPath +
        "\" fac=\"3\" Dirpath=\"C\" decode=\"0\"/>"
        "</Total></NetSDK><PlaySDK/>");
    catalog.close();
    CSdkManager manager(bin);
    // None of these libraries exists on disk; codes 1 and 2 are kept all the same, and only the
    // overlong path costs code 3 its place.
    QCOMPARE(Keys(manager.NetRecords()), QList<int>({1, 2}));
    QCOMPARE(QByteArray(manager.NetRecords().at(1).Info), longInfo.left(255));
    // The two-byte character would take bytes 255 and 256. Cutting at 255 would leave half of it,
    // so it goes entirely and 254 bytes remain.
    QCOMPARE(QByteArray(manager.NetRecords().at(2).Info), utf8Info.left(254));
    QVERIFY(!manager.IsComplete());
  }

  void damagedCatalogueIsNamedAndKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray good =
        "<NetSDK><Total Number=\"1\"><NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"4\" "
        "Dirpath=\"Hcbridge\" Info=\"Dev.Hcbridge\" decode=\"0\"/></Total></NetSDK>"
        "<PlaySDK><Total Number=\"0\"/></PlaySDK>";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // The length is given because the content holds zero bytes, at which the plain constructor
    // would stop.
    QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QByteArray utf16("\xff\xfe", 2);
    // Byte order mark, then each ASCII character followed by a zero byte: the same catalogue as
    // UTF-16 little endian. It counts as damaged although its text is intact.
    for (char c : good) utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16") << utf16;
    // 100000 opening tags and no closing one; the parser has to give up with a report as for the
    // other rows.
    QTest::newRow("nested too deep") << QByteArray(100000, '<').replace('<', "<a>");
  }

  void damagedCatalogueIsNamedAndKeptAside() {
    QFETCH(QByteArray, content);
    QTemporaryDir root;
    // The staged libraries are all in place, so only the replaced catalogue can cause the error.
    const QString bin = Stage(root, QStringLiteral("complete"));
    const QString catalog = bin + QStringLiteral("/SDK/SDKInfo.xml");
    QFile file(catalog);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    CSdkManager manager(bin);
    QStringList reports;
    manager.SetErrorReporter([&](const QString &text, const QString &, const QString &named) {
      QCOMPARE(text, QStringLiteral("System.An error is accured on loading SDK!"));
      reports << named;
    });
    // Exactly one report, with the path of the catalogue as its third argument.
    QCOMPARE(reports, QStringList{catalog});
    QVERIFY(manager.NetRecords().empty());
    QVERIFY(!QFile::exists(catalog));
    QFile aside(catalog + QStringLiteral(".bad"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The damaged file is moved to the .bad name byte for byte, so whoever repairs it still has
    // the original content.
    QCOMPARE(aside.readAll(), content);
    manager.LoadAll();
    QCOMPARE(manager.NetSdkCount(), 0);
  }

  void catalogueTheDiskFailsToReadIsNamedWithTheError_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("read");
    // Two failed reads and then a good one: the manager has to try again by itself and report
    // nothing. With -1 the failure does not pass.
    QTest::newRow("passing") << 2 << true;
    QTest::newRow("lasting") << -1 << false;
  }
  // No damage: the catalogue stays as it is, and the operator is told which
  // file could not be read and why, not only that loading failed.
  void catalogueTheDiskFailsToReadIsNamedWithTheError() {
    QFETCH(int, failures);
    QFETCH(bool, read);
    QTemporaryDir root;
    const QString bin = Stage(root, QStringLiteral("complete"));
    const QString catalog = bin + QStringLiteral("/SDK/SDKInfo.xml");
    QFile file(catalog);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    std::unique_ptr<CSdkManager> manager;
    {
      // Reads fail only within this block, where the constructor reads the catalogue. The manager
      // lives on outside it, and the checks below see the real file.
      coretest::FailingReadsOf disk(catalog, failures);
      manager.reset(new CSdkManager(bin));
    }
    QStringList reports;
    manager->SetErrorReporter([&](const QString &text, const QString &, const QString &named) {
      QCOMPARE(text, QStringLiteral("System.An error is accured on loading SDK!"));
      reports << named;
    });
    // The report carries the path together with the EIO text, whereas for a damaged file it is the
    // path alone.
    QCOMPARE(reports, read ? QStringList() : QStringList{ReadFailureText(catalog, EIO)});
    QCOMPARE(Keys(manager->NetRecords()), read ? QList<int>({0, 4}) : QList<int>());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // A failed read says nothing about the content, so the file must not be moved aside as
    // damaged.
    QVERIFY(!QFile::exists(catalog + QStringLiteral(".bad")));
  }

  void numbersOutsideIntDropTheEntry() {
    QTemporaryDir root;
    const QString bin = Stage(root, QStringLiteral("complete"));
    QFile catalog(bin + QStringLiteral("/SDK/SDKInfo.xml"));
    QVERIFY(catalog.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first three entries differ from the good one only in their numbers. 4294967300 is 2^32 +
    // 4 and would wrap to the valid code 4; -2147483649 is one below the smallest int; the third
    // has a good code but a decode value that does not fit. The adapters' oversized Number does
    // not keep code 4 out, while the players' negative one admits no player.
    catalog.write(
        "<NetSDK><Total Number=\"99999999999999999999\">"
        "<NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"4294967300\" Dirpath=\"Hcbridge\" "
        "Info=\"Dev.Wrapped\" decode=\"0\"/>"
        "<NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"-2147483649\" Dirpath=\"Hcbridge\" "
        "Info=\"Dev.Wrapped\" decode=\"0\"/>"
        "<NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"5\" Dirpath=\"Hcbridge\" "
        "Info=\"Dev.Wrapped\" decode=\"9999999999\"/>"
        "<NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"4\" Dirpath=\"Hcbridge\" "
        "Info=\"Dev.Hcbridge\" decode=\"-1\"/>"
        "</Total></NetSDK>"
        "<PlaySDK><Total Number=\"-99999999999\">"
        "<PlaySDKName path=\"Player/libPlayer.so\" fac=\"0\" Dirpath=\"Player\"/>"
        "</Total></PlaySDK>");
    catalog.close();
    CSdkManager manager(bin);
    QCOMPARE(Keys(manager.NetRecords()), QList<int>({4}));
    QVERIFY(manager.PlayRecords().empty());
    QVERIFY(!manager.IsComplete());
    // The start value tells a report with an empty file name from no report at all.
    QString named = QStringLiteral("unset");
    manager.SetErrorReporter(
        [&](const QString &, const QString &, const QString &file) { named = file; });
    // Dropped entries are reported without a file name; the catalogue itself could be read.
    QVERIFY(named.isEmpty());
  }

  void catalogueInTheCurrentDirectoryIsIgnored() {
    QTemporaryDir root;
    const QString planted = Stage(root, QStringLiteral("complete"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(planted));
    // First use of the shared instance in this program, made while the current directory holds a
    // complete catalogue, so any lookup relative to that directory would find entries.
    CSdkManager *manager = CSdkManager::GetInstance();
    manager->LoadAll();
    // Restored before the checks: a failing check returns at once and would leave the process
    // inside a folder that is about to be removed.
    QDir::setCurrent(before);
    QCOMPARE(manager->ApplicationFolder(), QCoreApplication::applicationDirPath());
    QVERIFY(manager->NetRecords().empty());
    QCOMPARE(manager->NetSdkCount(), 0);
    QVERIFY(!manager->GetPlaySdk(0));
    QCOMPARE(CSdkManager::GetInstance(), manager);
  }
};

QTEST_GUILESS_MAIN(TstCSdkManager)
#include "tst_csdkmanager.moc"
