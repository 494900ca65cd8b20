/*
 * Collects the devices that a search finds in one list per SDK id and lets a caller walk one list
 * at a time. Adding applies duplicate rules that depend on the SDK id. The update methods find a
 * device by its old address and change both the address text and the vendor bytes, so that the two
 * agree. Public methods take m_lock themselves, while findLocked and findIn rely on the caller
 * holding it.
 */
#include "csearchresults.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QStringList>

namespace {
constexpr size_t kAddressWidth = sizeof(SearchDeviceInfo::address);
// These two adapters can report the same device; the first one wins, and a
// device that adapter 11 reported is not listed again under adapter 3.
constexpr int kSdkListedOnce = 1;
constexpr int kSdkShadowed = 3;
constexpr int kSdkShadowing = 11;
// Results of SDK id 0 keep their first answer.
constexpr int kSdkKeepFirst = 0;
}  // namespace

// An address that fills its field has no terminating zero, so the comparison stops at the field's
// width.
bool CSearchResultTable::sameAddress(const char *a, const char *b) {
  return std::strncmp(a, b, kAddressWidth) == 0;
}

CSearchResultTable::ResultList::iterator CSearchResultTable::findIn(ResultList &list,
                                                                    const char *address) {
  return std::find_if(list.begin(), list.end(), [address](const SearchDeviceInfo &r) {
    return sameAddress(r.address, address);
  });
}

// Searches the lists of all SDK ids. The pointer leads into the table, so it is used under the
// lock only.
SearchDeviceInfo *CSearchResultTable::findLocked(const char *address) {
  for (auto &entry : m_results) {
    auto it = findIn(entry.second, address);
    if (it != entry.second.end()) return &*it;
  }
  return nullptr;
}

void CSearchResultTable::clearSearchResults() {
  QMutexLocker lock(&m_lock);
  m_results.clear();
  m_cursor = 0;
}

// A second answer from one address replaces the first in place under id 2 and is ignored under id
// 0. Under id 1 it is dropped as soon as any list has the address.
void CSearchResultTable::addSearchResult(SearchDeviceInfo info) {
  QMutexLocker lock(&m_lock);
  const int sdk = info.sdkId;
  if (sdk == kSdkListedOnce) {
    if (findLocked(info.address)) return;
    m_results[sdk].push_back(info);
    return;
  }
  if (sdk == kSdkShadowed) {
    auto shadow = m_results.find(kSdkShadowing);
    if (shadow != m_results.end() && findIn(shadow->second, info.address) != shadow->second.end())
      return;
  }
  ResultList &list = m_results[sdk];
  auto it = findIn(list, info.address);
  if (it == list.end())
    list.push_back(info);
  else if (sdk != kSdkKeepFirst)
    *it = info;
}

// Starts a walk that nextSearchResult continues. The table has a single cursor, so starting on
// another SDK id ends the walk before it; a failed start leaves the cursor alone.
int CSearchResultTable::firstSearchResult(SearchDeviceInfo *out, int sdkId) {
  QMutexLocker lock(&m_lock);
  auto it = m_results.find(sdkId);
  if (it == m_results.end() || it->second.empty()) return -1;
  m_cursorSdk = sdkId;
  m_cursor = 0;
  if (out) *out = it->second.front();
  return 0;
}

int CSearchResultTable::nextSearchResult(SearchDeviceInfo *out, int sdkId) {
  QMutexLocker lock(&m_lock);
  auto it = m_results.find(sdkId);
  if (it == m_results.end()) return -1;
  if (m_cursorSdk != sdkId) return -1;
  // With two entries the cursor goes from 0, handed out by firstSearchResult, to 1 and then to 2,
  // where -1 is returned. It stops at the size, so further calls do not move it.
  if (m_cursor < it->second.size()) ++m_cursor;
  if (m_cursor >= it->second.size()) return -1;
  if (out) *out = it->second[m_cursor];
  return 0;
}

// The address in *inOut is the search key; on success the whole record is overwritten, on failure
// nothing is.
int CSearchResultTable::findSearchResultByAddress(SearchDeviceInfo *inOut) {
  QMutexLocker lock(&m_lock);
  if (!inOut) return -1;
  const SearchDeviceInfo *found = findLocked(inOut->address);
  if (!found) return -1;
  *inOut = *found;
  return 0;
}

int CSearchResultTable::updateSearchResultNet(const char *oldAddress, QD_NET_CONFIGURE net) {
  QMutexLocker lock(&m_lock);
  if (!oldAddress) return -1;
  SearchDeviceInfo *r = findLocked(oldAddress);
  if (!r) return -1;
  copyText(r->address, sizeof r->address, net.address, sizeof net.address);
  r->port = net.port;
  // The vendor block has its own copy of the port and of the address, the latter as four bytes
  // with the first number first.
  std::memcpy(r->vendor + kSearchNetPortOffset, &net.port, sizeof net.port);
  const QStringList parts =
      QString::fromLatin1(net.address, int(strnlen(net.address, sizeof net.address))).split('.');
  // A text with fewer than four parts leaves the remaining address bytes as they were.
  for (int i = 0; i < 4 && i < parts.size(); ++i)
    r->vendor[kSearchNetAddressOffset + i] = static_cast<uint8_t>(parts[i].toInt());
  return 0;
}

int CSearchResultTable::updateSearchResultAddress(const char *oldAddress,
                                                  const QD_CONFIG_NET_COMMON &common) {
  QMutexLocker lock(&m_lock);
  if (!oldAddress) return -1;
  SearchDeviceInfo *r = findLocked(oldAddress);
  if (!r) return -1;
  // Starts zeroed, so the text is a valid empty string even if the conversion writes nothing.
  char text[INET_ADDRSTRLEN] = {};
  in_addr addr;
  // The value is taken over unswapped, so common.ip must be in network byte order.
  addr.s_addr = common.ip;
  inet_ntop(AF_INET, &addr, text, sizeof text);
  copyText(r->address, sizeof r->address, text, sizeof text);
  // The leading bytes of common become the whole vendor block, so that struct must be at least as
  // large as the block.
  std::memcpy(r->vendor, &common, sizeof r->vendor);
  return 0;
}
