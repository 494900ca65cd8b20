/*
 * Reads the staged catalogue through CSdkManager and compares it with fixed expectations and with
 * the files on disk. The first test needs only the constructor, which already fills the records.
 * The second calls LoadAll and then expects an adapter exactly where a library file is present, so
 * a build with some libraries left out still passes.
 */
#include <QFileInfo>
#include <QtTest>

#include "csdkmanager.h"
#include "sdkexport.h"
#include "zdynlib.h"

// The catalogue staged beside the program: it names the three adapters and
// the player, and binds each of them whose library has been built.
class TstStagedCatalog : public QObject {
  Q_OBJECT
 private slots:
  void namesTheAdaptersAndThePlayer() {
    // The two literals are joined by the compiler, so ZORV_RUN_DIR must be defined as a quoted
    // string.
    CSdkManager manager(QStringLiteral(ZORV_RUN_DIR "/bin"));
    QVERIFY(manager.IsComplete());
    const struct {
      int fac;
      const char *path;
      const char *info;
    } adapters[] = {{0, "Netbridge/libNetbridge.so", "Dev.Netbridge"},
                    {4, "Hcbridge/libHcbridge.so", "Dev.Hcbridge"},
                    {13, "Modelbridge/libModelbridge.so", "Dev.Modelbridge"}};
    QCOMPARE(manager.NetRecords().size(), size_t(3));
    for (const auto &a : adapters) {
      // Checked first because at() throws on a missing key, which would end the test without
      // naming the failed check.
      QVERIFY(manager.NetRecords().count(a.fac));
      const SdkInfoRecord &record = manager.NetRecords().at(a.fac);
      QCOMPARE(QByteArray(record.path), QByteArray(a.path));
      QCOMPARE(QByteArray(record.Info), QByteArray(a.info));
      QCOMPARE(record.decode, 0);
    }
    QCOMPARE(manager.PlayRecords().size(), size_t(1));
    QCOMPARE(QByteArray(manager.PlayRecords().at(0).path), QByteArray("Player/libFenwyx.so"));
  }

  void bindsEveryBuiltLibrary() {
    CSdkManager manager(QStringLiteral(ZORV_RUN_DIR "/bin"));
    manager.LoadAll();
    for (const auto &item : manager.NetRecords()) {
      const QString file = manager.SdkFolder() + "/" + QString::fromUtf8(item.second.path);
      const bool built = QFileInfo(zplatform::resolveLibraryPath(file)).isFile();
      // Compared both ways: a library that is present must be bound, and an absent one must give
      // null.
      QCOMPARE(manager.GetNetSdk(item.first) != nullptr, built);
      QCOMPARE(manager.GetDecodeId(item.first), 0);
      if (built) {
        CNetSdkInterface *adapter = manager.GetNetSdk(item.first);
        QVERIFY(ResolveSdkExport(adapter->Module(), "Kvar_InitSDK"));
        // An unknown name must give null, otherwise the successful lookup above would prove
        // nothing.
        QVERIFY(!ResolveSdkExport(adapter->Module(), "Kvar_NoSuchExport"));
      }
    }
    for (const auto &item : manager.PlayRecords()) {
      const QString file = manager.SdkFolder() + "/" + QString::fromUtf8(item.second.path);
      const bool built = QFileInfo(file).isFile();
      QCOMPARE(manager.GetPlaySdk(item.first) != nullptr, built);
      if (built)
        QVERIFY(ResolveSdkExport(manager.GetPlaySdk(item.first)->Module(), "PlayApi_InputData"));
    }
  }
};

QTEST_GUILESS_MAIN(TstStagedCatalog)
#include "tst_stagedcatalog.moc"
