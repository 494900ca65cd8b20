#include "chandlehost.h"

#include "cstorageinfodb.h"
#include "diskhelpers.h"

CHandleHost::~CHandleHost() = default;

int CHandleHost::PostModuleMessage(void *) { return 0; }

int CHandleHost::HasFreeSpace(const QString &folder, unsigned minimumMiB) {
  return ::HasFreeSpace(folder, minimumMiB);
}

void CHandleHost::RequestRecordCleanup(bool wait) {
  CStorageInfoDb::GetInstance()->RequestCleanup(false, wait);
}

bool CHandleHost::AddLocalRecord(const RecordFileInfo &entry) {
  return CStorageInfoDb::GetInstance()->AddRecord(entry);
}
