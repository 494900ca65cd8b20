// libFuzzer target: every XML store loads a hostile file and saves again.
// Input: [store kind][file bytes]; the kind byte picks the store modulo
// their number. Files a failed load moves aside are cleared between inputs.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "storekinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Every save is synced to disk: in memory when the system offers it.
  static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                               ? QStringLiteral("/dev/shm/zorv_fuzz_XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/zorv_fuzz_XXXXXX"));
  if (size < 1 || !dir.isValid()) return 0;
  const auto &kinds = coretest::storeKinds();
  const coretest::StoreKind &kind = kinds[data[0] % kinds.size()];
  const QString path = dir.filePath(QLatin1String(kind.file));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char *>(data + 1), static_cast<qint64>(size - 1));
  }
  int saveRc = 0;
  kind.loadAndSave(QFile::encodeName(path), &saveRc);
  for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
    QFile::remove(dir.filePath(name));
  return 0;
}
