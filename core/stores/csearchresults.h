#pragma once
// Results of the current LAN device search, grouped by the adapter (SDK id)
// that found them. The search threads file results concurrently; the device
// search page lists, converts and patches them on the GUI thread.
#include <QMutex>
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "kvarrecords.h"

class CSearchResultTable {
 public:
  void clearSearchResults();
  void addSearchResult(SearchDeviceInfo info);

  // One shared cursor: only one walk at a time, on the ids it was started on.
  int firstSearchResult(SearchDeviceInfo *out, int sdkId);
  int nextSearchResult(SearchDeviceInfo *out, int sdkId);

  int findSearchResultByAddress(SearchDeviceInfo *inOut);
  int updateSearchResultNet(const char *oldAddress, QD_NET_CONFIGURE net);
  int updateSearchResultAddress(const char *oldAddress, const QD_CONFIG_NET_COMMON &common);

  // Fills a device record (any record with the catalogue's field names) from
  // the first result whose address equals the record's Adress; 0, or -1 and
  // the record untouched.
  template <class Device>
  int searchResultToDevice(Device *dev) {
    QMutexLocker lock(&m_lock);
    const SearchDeviceInfo *found = findLocked(dev->Adress);
    if (!found) return -1;
    copyText(dev->Adress, sizeof dev->Adress, found->address, sizeof found->address);
    copyText(dev->DevName, sizeof dev->DevName, found->displayText, sizeof found->displayText);
    copyText(dev->MAC, sizeof dev->MAC, found->serial, sizeof found->serial);
    copyText(dev->UserName, sizeof dev->UserName, found->user, sizeof found->user);
    copyText(dev->PassWord, sizeof dev->PassWord, found->password, sizeof found->password);
    dev->Port = found->port;
    dev->DevType = found->deviceKind;
    dev->DevFac = found->sdkId;
    return 0;
  }

 private:
  using ResultList = std::vector<SearchDeviceInfo>;

  // Same device: equal address texts (at most 32 bytes).
  static bool sameAddress(const char *a, const char *b);
  static ResultList::iterator findIn(ResultList &list, const char *address);
  SearchDeviceInfo *findLocked(const char *address);
  // Copies a text of at most srcWidth bytes into a field, always terminated.
  static void copyText(char *dst, size_t dstWidth, const char *src, size_t srcWidth) {
    const size_t n = std::min(dstWidth - 1, strnlen(src, srcWidth));
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, dstWidth - n);
  }

  QMutex m_lock;
  std::map<int, ResultList> m_results;
  int m_cursorSdk = 0;
  size_t m_cursor = 0;
};
