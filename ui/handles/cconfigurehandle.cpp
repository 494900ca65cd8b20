#include "cconfigurehandle.h"

#include "chandlehost.h"

namespace {
CConfigureHandle *g_configureHandle = nullptr;
}

CConfigureHandle *CConfigureHandle::GetInstance() {
  if (!g_configureHandle) g_configureHandle = new CConfigureHandle;
  return g_configureHandle;
}

void CConfigureHandle::ReleaseInstance() {
  delete g_configureHandle;
  g_configureHandle = nullptr;
}

CConfigureHandle::CConfigureHandle() = default;
CConfigureHandle::~CConfigureHandle() = default;

void CConfigureHandle::SetHost(CHandleHost *host) { m_host = host; }

int CConfigureHandle::Post(ModuleMessage *body) {
  if (m_host) m_host->PostModuleMessage(body);
  return body->id;
}
