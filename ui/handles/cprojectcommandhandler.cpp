// The runner's operations on the live windows, through the live handle.
#include "cappcontext.h"
#include "chandlehost.h"
#include "cprocessmonitorproject.h"
#include "crealplayhandle.h"

namespace {
// Carries out the runner's operations: the state of a live window is read from its record, while
// opens and closes go to the live handle. The shared instance is made on first use and owns the
// runner, whose thread calls back into it.
CProjectCommandHandler *g_commandHandler = nullptr;
}

CProjectCommandHandler *CProjectCommandHandler::GetInstance() {
  if (!g_commandHandler) g_commandHandler = new CProjectCommandHandler;
  return g_commandHandler;
}

void CProjectCommandHandler::ReleaseInstance() {
  delete g_commandHandler;
  g_commandHandler = nullptr;
}

CProjectCommandHandler::CProjectCommandHandler(CRealPlayHandle *handle, CClock *clock)
    : m_handle(handle), m_project(this, clock) {}

// The runner's thread calls this object's methods, and Stop itself closes channels through them,
// so both must finish while the handler is still whole.
CProjectCommandHandler::~CProjectCommandHandler() { m_project.Stop(); }

CRealPlayHandle *CProjectCommandHandler::Handle() const {
  return m_handle ? m_handle : CRealPlayHandle::GetInstance();
}

bool CProjectCommandHandler::IsWindowBusy(int window) {
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  // A window without a record counts as busy, which makes the runner pass it over.
  if (!record) return true;
  CPlayWndInfo::Guard guard(record);
  if (record->nState == 0) return false;
  // State 1 opened as kSchemeWnd is the runner's own picture and free to tour; state 1 of another
  // kind, or any other nonzero state, keeps the runner out.
  return !(record->nState == 1 && record->nOpenType == CRealPlayHandle::kSchemeWnd);
}

void CProjectCommandHandler::CloseWindows(int count) {
  // The grid first shows the task's windows, then they are emptied.
  if (CHandleHost *host = Handle()->Host()) host->EmitChangeWndNum(count);
  for (int w = 0; w < count; ++w) Handle()->CloseVideo(w, CRealPlayHandle::kLiveWnd);
}

void CProjectCommandHandler::GetWindowChannel(std::string *out, int window) {
  out->clear();
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return;
  CPlayWndInfo::Guard guard(record);
  *out = std::to_string(unsigned(record->lDevID)) + ":" + std::to_string(record->nChannel);
}

int CProjectCommandHandler::OpenChannel(XMLChannel *channel, int window) {
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return -1;
  // A channel already showing is not opened again, and the result is 0 all the same.
  if (!record->isShowing(channel->GetId(), channel->GetNo()))
    Handle()->OpenVideo(channel->GetId(), channel->GetNo(), channel->GetSubStream(), record->nWndNo,
                        CRealPlayHandle::kSchemeWnd, 1, 0, 0, 0, 0);
  return 0;
}

int CProjectCommandHandler::CloseChannel(int device, int channel, int window) {
  CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(window);
  if (!record) return 0;
  bool userOpened;
  {
    CPlayWndInfo::Guard guard(record);
    // Spares a window that plays this very channel through an open of another kind than
    // kSchemeWnd. The guard covers only this reading and is released before CloseVideo.
    userOpened = record->nState == 1 && record->nOpenType != CRealPlayHandle::kSchemeWnd &&
                 record->lDevID == device && record->nChannel == channel;
  }
  if (!userOpened) Handle()->CloseVideo(window, CRealPlayHandle::kLiveWnd);
  return 0;
}
