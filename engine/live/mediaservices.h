#pragma once
// What the live, talk and playback modules work with. Null members take the
// process-wide ones, so the program passes nothing and tests bind their own
// catalogue, pool, clock and disk.
#include <QString>
#include <functional>

#include "zwritefault.h"

class CClock;
class CDataManager;
class CDecodeChannelPool;
class CSdkManager;

struct MediaServices {
  CDataManager *dataManager = nullptr;
  CSdkManager *sdkManager = nullptr;
  CDecodeChannelPool *pool = nullptr;
  CClock *clock = nullptr;
  // Why nothing more can be written into a folder (read-only, full), None
  // when it can.
  std::function<zplatform::WriteFault(const QString &folder)> writeFault;
  // Shows a finished file (an absolute path) with the desktop's viewer;
  // called on the GUI thread.
  std::function<void(const QString &path)> openFile;

  // The same with every null member filled in.
  MediaServices Resolved() const;
};
