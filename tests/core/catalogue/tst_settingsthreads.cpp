// The settings page replaces the settings record while module threads read
// paths and flags out of it: every read sees one whole record, never half of
// the old and half of the new. Run under ThreadSanitizer by run_tsan.sh too.
#include <QtTest>
#include <atomic>
#include <thread>

#include "cdatamanager.h"

namespace {

const int kRounds = 20000;

// Two records whose storage paths all carry the same tag, long enough that
// each assignment frees and allocates text.
SYSTEM_CONFIG taggedConfig(const QString &tag) {
  SYSTEM_CONFIG config;
  const QString stem = QStringLiteral("/srv/%1/").arg(tag).repeated(8);
  config.Storage.PicturePath = stem + QStringLiteral("pictures");
  config.Storage.HandleRecordPath = stem + QStringLiteral("manual");
  config.Storage.RemoteRecordPath = stem + QStringLiteral("remote");
  config.Storage.BackupRecordPath = stem + QStringLiteral("backup");
  config.Storage.MiniLimitSpace = tag == QLatin1String("a") ? 100 : 200;
  config.Quvio.ServerIP = stem + QStringLiteral("relay");
  return config;
}

bool sameTag(const QString &a, const QString &b) { return a.left(8) == b.left(8); }

}  // namespace

class TestSettingsThreads : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { CDataManager::destroyInstance(); }

  void storageReadsSeeOneWholeRecordDuringReplaces() {
    CDataManager *dm = CDataManager::instance();
    const SYSTEM_CONFIG a = taggedConfig(QStringLiteral("a"));
    const SYSTEM_CONFIG b = taggedConfig(QStringLiteral("b"));
    dm->replaceSettings(a);
    std::atomic<bool> stop{false};
    std::thread page([&] {
      for (int i = 0; !stop.load(); ++i) dm->replaceSettings(i % 2 ? a : b);
    });
    int torn = 0;
    for (int i = 0; i < kRounds; ++i) {
      STORAGE_CONFIG storage;
      dm->getStorageConfig(storage);
      const bool whole =
          sameTag(storage.PicturePath, storage.HandleRecordPath) &&
          sameTag(storage.PicturePath, storage.RemoteRecordPath) &&
          sameTag(storage.PicturePath, storage.BackupRecordPath) &&
          storage.MiniLimitSpace == (storage.PicturePath.startsWith("/srv/a/") ? 100 : 200);
      if (!whole) ++torn;
      const SYSTEM_CONFIG snapshot = dm->settingsSnapshot();
      if (!sameTag(snapshot.Quvio.ServerIP, snapshot.Storage.PicturePath)) ++torn;
    }
    stop = true;
    page.join();
    QCOMPARE(torn, 0);
  }
};

QTEST_GUILESS_MAIN(TestSettingsThreads)
#include "tst_settingsthreads.moc"
