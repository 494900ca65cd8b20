/*
 * Gives the host its working defaults: disk space, cleanup and record entries go to the disk
 * helper and the storage index, and a stopped recording becomes a tip message.
 */
#include "chandlehost.h"

#include "cstorageinfodb.h"
#include "diskhelpers.h"
#include "writefaulttext.h"

CHandleHost::~CHandleHost() = default;

int CHandleHost::PostModuleMessage(void *) { return 0; }

int CHandleHost::HasFreeSpace(const QString &folder, unsigned minimumMiB) {
  // The leading :: picks the free function; without it this would call itself endlessly.
  return ::HasFreeSpace(folder, minimumMiB);
}

void CHandleHost::RequestRecordCleanup(bool wait) {
  CStorageInfoDb::GetInstance()->RequestCleanup(false, wait);
}

void CHandleHost::EmitRecordStopped(const QString &told, const QString &channel) {
  EmitShowTipMessage(RecordsStoppedMessage(told, QStringList{channel}));
}

bool CHandleHost::AddLocalRecord(const RecordFileInfo &entry) {
  return CStorageInfoDb::GetInstance()->AddRecord(entry);
}
