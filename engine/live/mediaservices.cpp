/*
 * Completes a partly filled set of services with the process-wide defaults, member by member.
 */
#include "mediaservices.h"

#include <QDesktopServices>
#include <QUrl>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "csdkmanager.h"

MediaServices MediaServices::Resolved() const {
  // Works on a copy: members already set win, and the caller's set stays unchanged.
  MediaServices out = *this;
  if (!out.dataManager) out.dataManager = CDataManager::instance();
  if (!out.sdkManager) out.sdkManager = CSdkManager::GetInstance();
  if (!out.pool) out.pool = CDecodeChannelPool::GetInstance();
  if (!out.clock) out.clock = CClock::system();
  if (!out.writeFault) out.writeFault = &zplatform::folderWriteFault;
  if (!out.openFile)
    out.openFile = [](const QString &path) {
      // As a local-file URL, a '#' in the path is not read as a fragment.
      QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
  return out;
}
