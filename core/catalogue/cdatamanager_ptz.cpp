// The data manager's PTZ preset and cruise cache and its LAN-search results:
// plain forwards to the tables, each behind its own lock.
#include "cdatamanager.h"

// A true answer holds only for the moment of the call, since no lock is kept between this and a
// following getPresetList. Code that needs the block should go by the result of getPresetList
// itself.
bool CDataManager::hasPresetList(const QString &key) { return m_ptzCache.hasPresetList(key); }
bool CDataManager::getPresetList(const QString &key, PTZ_PRESET_LIST &out) {
  return m_ptzCache.getPresetList(key, &out);
}
// The pointer is passed on just as the cache returns it, and this method holds no lock for the
// caller while it is in use. Where other threads may edit or clear the presets, copyPreset fits
// better, as it is given the caller's own PTZ_POINT.
const PTZ_POINT *CDataManager::findPreset(const QString &key, int presetNo) {
  return m_ptzCache.findPreset(key, presetNo);
}
bool CDataManager::copyPreset(const QString &key, int presetNo, PTZ_POINT &out) {
  return m_ptzCache.copyPreset(key, presetNo, &out);
}
void CDataManager::setPresetList(const QString &key, const PTZ_PRESET_LIST &block) {
  m_ptzCache.setPresetList(key, block);
}
void CDataManager::putPreset(const QString &key, const PTZ_POINT &point) {
  m_ptzCache.putPreset(key, point);
}
void CDataManager::deletePreset(const QString &key, const PTZ_POINT &point) {
  m_ptzCache.deletePreset(key, point);
}
void CDataManager::editPreset(const QString &key, const PTZ_POINT &point) {
  m_ptzCache.editPreset(key, point);
}
void CDataManager::removePresetFromCruises(const QString &key, const PTZ_POINT &point) {
  m_ptzCache.removePresetFromCruises(key, point);
}
void CDataManager::clearPresets() { m_ptzCache.clearPresets(); }
bool CDataManager::hasCruiseList(const QString &key) { return m_ptzCache.hasCruiseList(key); }
// The block is untyped, so nothing here can check its layout. The caller must pass the size that
// belongs to the memory behind the pointer.
void CDataManager::setCruiseList(const QString &key, const void *block, size_t blockSize) {
  m_ptzCache.setCruiseList(key, block, blockSize);
}
void CDataManager::addCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req) {
  m_ptzCache.addCruisePoint(key, req);
}
void CDataManager::removeCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req,
                                     int position) {
  m_ptzCache.removeCruisePoint(key, req, position);
}
// There is no return value, so a caller cannot learn from the call itself whether the cruise was
// known. Giving out a defined content beforehand keeps the two cases apart.
void CDataManager::getCruise(const QString &key, int cruiseNo, PTZ_CRUISE &out) {
  m_ptzCache.getCruise(key, cruiseNo, &out);
}
int CDataManager::getCruisePoints(const QString &key, int cruiseNo, std::list<PTZ_POINT> &out) {
  return m_ptzCache.getCruisePoints(key, cruiseNo, &out);
}
void CDataManager::deleteCruise(const QString &key, int cruiseNo) {
  m_ptzCache.deleteCruise(key, cruiseNo);
}
void CDataManager::clearCruises(const QString &key) { m_ptzCache.clearCruises(key); }
void CDataManager::freeCruises() { m_ptzCache.freeCruises(); }
// An array parameter is a plain pointer in C++, so the 4 is not enforced by the compiler. The
// caller must supply room for four int32_t values; the same holds for the values read by
// setPtzState.
int CDataManager::getPtzState(const QString &key, int32_t out[4]) {
  return m_ptzCache.getPtzState(key, out);
}
int CDataManager::setPtzState(const QString &key, const int32_t values[4]) {
  return m_ptzCache.setPtzState(key, values);
}

void CDataManager::clearSearchResults() { m_searchResults.clearSearchResults(); }
void CDataManager::addSearchResult(SearchDeviceInfo info) { m_searchResults.addSearchResult(info); }
int CDataManager::firstSearchResult(SearchDeviceInfo &out, int sdkId) {
  return m_searchResults.firstSearchResult(&out, sdkId);
}
// The data manager keeps no cursor for this walk, unlike firstDevice and nextDevice. Pass the
// sdkId given to firstSearchResult.
int CDataManager::nextSearchResult(SearchDeviceInfo &out, int sdkId) {
  return m_searchResults.nextSearchResult(&out, sdkId);
}
int CDataManager::searchResultToDevice(DEVICE_INFO &device) {
  return m_searchResults.searchResultToDevice(&device);
}
// The one record carries the question in and the answer out, so a caller that still needs its
// original fields should keep a copy.
int CDataManager::findSearchResultByAddress(SearchDeviceInfo &inOut) {
  return m_searchResults.findSearchResultByAddress(&inOut);
}
int CDataManager::updateSearchResultNet(const char *oldAddress, QD_NET_CONFIGURE net) {
  return m_searchResults.updateSearchResultNet(oldAddress, net);
}
int CDataManager::updateSearchResultAddress(const char *oldAddress,
                                            const QD_CONFIG_NET_COMMON &common) {
  return m_searchResults.updateSearchResultAddress(oldAddress, common);
}
