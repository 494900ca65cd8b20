#pragma once
// What the live and talk modules work with. Null members take the
// process-wide ones, so the program passes nothing and tests bind their own
// catalogue, pool, clock and disk.
#include <QString>
#include <functional>

class CClock;
class CDataManager;
class CDecodeChannelPool;
class CSdkManager;

struct MediaServices {
  CDataManager *dataManager = nullptr;
  CSdkManager *sdkManager = nullptr;
  CDecodeChannelPool *pool = nullptr;
  CClock *clock = nullptr;
  // Free MiB of the file system holding a folder; false when unknown.
  std::function<bool(const QString &folder, unsigned *freeMiB)> freeSpace;

  // The same with every null member filled in.
  MediaServices Resolved() const;
};
