// LAN device search of the configuration module: one worker per adapter,
// a few adapters after another in a fixed order, the rest side by side.
#include <QLoggingCategory>
#include <cstring>
#include <memory>
#include <vector>

#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cmythread.h"
#include "cnetsdkinterface.h"
#include "csdkmanager.h"
#include "searchcopy.h"

Q_DECLARE_LOGGING_CATEGORY(lcConfigure)

namespace {
constexpr int kSearchCodeOffset = 20;
constexpr int kExpectedOffset = 16;
constexpr int kNoSlot = -1;
}  // namespace

void CConfigureMdl::SendSearchNotice(int result, int expected, int code) {
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.code = UI_SEARCH_RESULT;
  notice.kind = MESSAGE_NOTICE;
  notice.source = MODULE_CONFIGURE;
  notice.destination = MODULE_UI;
  notice.result = result;
  notice.setIntAt(kExpectedOffset, expected);
  notice.setIntAt(kSearchCodeOffset, code);
  Send(&notice);
}

void CConfigureMdl::WaitSlot(int slot) {
  if (slot != kNoSlot && m_searchWorkers[size_t(slot)]) m_searchWorkers[size_t(slot)]->wait();
}

// Starts the adapter's search in the next slot. Past the tenth adapter of a
// search the slots are taken again from the first on, each once its earlier
// worker has ended, so no adapter is written past the slots or dropped.
int CConfigureMdl::StartSearch(CNetSdkInterface *adapter, int *slot) {
  const int index = m_nextSlot++ % kSearchSlots;
  CMyThread *&worker = m_searchWorkers[size_t(index)];
  if (worker) {
    worker->wait();
    delete worker;
  }
  m_searchJobs[size_t(index)] = SearchJob{this, adapter};
  worker = new CMyThread;
  worker->SetCallback(&CConfigureMdl::SearchWorker, &m_searchJobs[size_t(index)]);
  worker->start(QThread::InheritPriority);
  if (slot) *slot = index;
  return index;
}

int CConfigureMdl::SearchDevices(ModuleMessage *notice) {
  const int code = notice->intAt(kSearchCodeOffset);
  const bool all = code == kSearchAllCode;
  std::vector<CNetSdkInterface *> taken;
  for (CNetSdkInterface *a = m_sdkManager->FirstNetSdk(); a; a = m_sdkManager->NextNetSdk())
    if (all || a->Fac() == code) taken.push_back(a);
  // Only adapters that will report are announced; with none the device
  // page is told at once that nothing will come.
  SendSearchNotice(0, int(taken.size()), -1);

  m_nextSlot = 0;
  const bool both3And11 = m_sdkManager->GetNetSdk(3) && m_sdkManager->GetNetSdk(11);
  CNetSdkInterface *aside1 = nullptr, *aside3 = nullptr, *aside5 = nullptr;
  int slot0 = kNoSlot, slot11 = kNoSlot, slot5 = kNoSlot;
  for (CNetSdkInterface *a : taken) {
    const int fac = a->Fac();
    if (fac == 5) {
      aside5 = a;
    } else if (fac == 1) {
      aside1 = a;
    } else if (fac == 3 && both3And11) {
      aside3 = a;
    } else {
      int slot = kNoSlot;
      StartSearch(a, &slot);
      if (fac == 0) slot0 = slot;
      if (fac == 11) slot11 = slot;
    }
  }
  if (aside3) {
    WaitSlot(slot11);
    StartSearch(aside3, nullptr);
  }
  if (aside5) {
    WaitSlot(slot0);
    StartSearch(aside5, &slot5);
  }
  if (aside1) {
    WaitSlot(slot5);
    StartSearch(aside1, nullptr);
  }
  return 0;
}

int CConfigureMdl::SearchWorker(void *argument) {
  const SearchJob job = *static_cast<SearchJob *>(argument);
  int result = -1;
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  std::memset(found.data(), 0, found.size() * sizeof(SearchDeviceInfo));
  int32_t count = 0;
  if (job.adapter->SearchDevice(found.data(), &count, kSearchWaitMs)) {
    CDataManager *dm = job.module->m_dataManager;
    CopySearchResults(found.data(), count,
                      [dm](const SearchDeviceInfo &copy) { dm->addSearchResult(copy); });
    result = 0;
  }
  qCDebug(lcConfigure) << "search of adapter" << job.adapter->Fac() << "found" << count;
  job.module->SendSearchNotice(result, 0, job.adapter->Fac());
  return 0;
}
