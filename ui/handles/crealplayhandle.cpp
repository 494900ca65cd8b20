// The live handle's instance, wiring and parked opens.
#include "crealplayhandle.h"

#include <QMutexLocker>

#include "chandlehost.h"
#include "cpanegrid.h"

namespace {
// Holds the live handle's shared instance, its wiring and the parked opens. SaveOpenRequest files
// a copy of a body under a new number, and TakeOpenRequest hands it back for that number;
// m_parkLock guards the map for both.
CRealPlayHandle *g_realPlayHandle = nullptr;
}

CRealPlayHandle *CRealPlayHandle::GetInstance() {
  if (!g_realPlayHandle) g_realPlayHandle = new CRealPlayHandle;
  return g_realPlayHandle;
}

void CRealPlayHandle::ReleaseInstance() {
  delete g_realPlayHandle;
  // A later GetInstance then builds a new handle, which has no host until SetHost is called again.
  g_realPlayHandle = nullptr;
}

CRealPlayHandle::CRealPlayHandle() = default;
CRealPlayHandle::~CRealPlayHandle() = default;

void CRealPlayHandle::SetHost(CHandleHost *host) { m_host = host; }

void CRealPlayHandle::SetLiveGrid(CPanegrid *grid) { m_liveGrid = grid; }

void CRealPlayHandle::Post(ModuleMessage *body) {
  if (m_host) m_host->PostModuleMessage(body);
}

int CRealPlayHandle::SaveOpenRequest(ModuleMessage body) {
  QMutexLocker lock(&m_parkLock);
  const int number = m_parkSeq.increment();
  m_parked[number] = body;
  return number;
}

int CRealPlayHandle::TakeOpenRequest(int number, ModuleMessage *out) {
  QMutexLocker lock(&m_parkLock);
  auto it = m_parked.find(number);
  if (it == m_parked.end()) return -1;
  if (out) *out = it->second;
  // Each number is good for one take: a second one gets -1.
  m_parked.erase(it);
  return 0;
}
