/*
 * Caches presets, cruises and command state in three maps by channel key, each map with its own
 * lock. The methods ending in Locked expect the caller to hold that lock already, because a QMutex
 * locked twice by one thread hangs. No method holds two locks at once, so a preset leaves the
 * cache in two steps, deletePreset for the list and removePresetFromCruises for the cruises, and a
 * reader may see the state between them.
 */
#include "cptzcache.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstring>

namespace {
// Serves preset lists and cruises alike, since a cruise point is also a PTZ_POINT that carries its
// preset number.
auto byNumber(uint8_t number) {
  return [number](const PTZ_POINT &p) { return p.byPresetNo == number; };
}
}  // namespace

bool CPtzCache::hasPresetList(const QString &key) {
  QMutexLocker lock(&m_presetLock);
  return m_presets.count(key) != 0;
}

// Fills the first nCount points and leaves the rest of the block as it was. True with nCount 0 is
// the answer for a channel known to have no presets.
bool CPtzCache::getPresetList(const QString &key, PTZ_PRESET_LIST *out) {
  QMutexLocker lock(&m_presetLock);
  auto it = m_presets.find(key);
  if (it == m_presets.end() || !out) return false;
  int n = 0;
  for (const PTZ_POINT &p : it->second) {
    if (n == kMaxPresets) break;
    out->points[n++] = p;
  }
  out->nCount = n;
  return true;
}

// Just the low byte of presetNo is compared, so callers pass 0 to 255; 257 would find preset 1.
const PTZ_POINT *CPtzCache::findPresetLocked(const QString &key, int presetNo) const {
  auto it = m_presets.find(key);
  if (it == m_presets.end()) return nullptr;
  auto p =
      std::find_if(it->second.begin(), it->second.end(), byNumber(static_cast<uint8_t>(presetNo)));
  return p == it->second.end() ? nullptr : &*p;
}

const PTZ_POINT *CPtzCache::findPreset(const QString &key, int presetNo) {
  QMutexLocker lock(&m_presetLock);
  return findPresetLocked(key, presetNo);
}

bool CPtzCache::copyPreset(const QString &key, int presetNo, PTZ_POINT *out) {
  QMutexLocker lock(&m_presetLock);
  const PTZ_POINT *p = findPresetLocked(key, presetNo);
  if (!p || !out) return false;
  *out = *p;
  return true;
}

// A block with entries is merged: cached presets that it does not name stay. An empty block, or
// one with a negative count, clears the list.
void CPtzCache::setPresetList(const QString &key, const PTZ_PRESET_LIST &block) {
  const int count = std::clamp(block.nCount, 0, kMaxPresets);
  if (count == 0) {
    QMutexLocker lock(&m_presetLock);
    m_presets[key].clear();  // asked, and the device has none
    return;
  }
  // Each entry under its own lock: readers may see a partly filled list.
  for (int i = 0; i < count; ++i) putPreset(key, block.points[i]);
}

void CPtzCache::putPreset(const QString &key, const PTZ_POINT &point) {
  QMutexLocker lock(&m_presetLock);
  putPresetLocked(key, point);
}

// Overwriting in place keeps the list node, so a pointer from findPreset stays valid and shows the
// new values. A new number goes to the end, or is dropped without notice when the list already
// holds kMaxPresets.
void CPtzCache::putPresetLocked(const QString &key, const PTZ_POINT &point) {
  PointList &list = m_presets[key];
  auto p = std::find_if(list.begin(), list.end(), byNumber(point.byPresetNo));
  if (p != list.end())
    *p = point;
  else if (list.size() < static_cast<size_t>(kMaxPresets))
    list.push_back(point);
}

// Deleting the last preset leaves an empty list under the key, so the channel still counts as
// asked.
void CPtzCache::deletePreset(const QString &key, const PTZ_POINT &point) {
  QMutexLocker lock(&m_presetLock);
  auto it = m_presets.find(key);
  if (it == m_presets.end()) return;
  auto p = std::find_if(it->second.begin(), it->second.end(), byNumber(point.byPresetNo));
  if (p != it->second.end()) it->second.erase(p);
}

// Changes the two parameters of a cached preset and keeps its other fields; a preset that is not
// cached is not added.
void CPtzCache::editPreset(const QString &key, const PTZ_POINT &point) {
  QMutexLocker lock(&m_presetLock);
  auto it = m_presets.find(key);
  if (it == m_presets.end()) return;
  auto p = std::find_if(it->second.begin(), it->second.end(), byNumber(point.byPresetNo));
  if (p == it->second.end()) return;
  p->byParam1 = point.byParam1;
  p->byParam2 = point.byParam2;
}

void CPtzCache::removePresetFromCruises(const QString &key, const PTZ_POINT &point) {
  QMutexLocker lock(&m_cruiseLock);
  auto it = m_cruises.find(key);
  if (it == m_cruises.end()) return;
  // A cruise may visit a preset more than once, so every matching point goes. A cruise emptied
  // this way stays in the map.
  for (auto &cruise : it->second) cruise.second.remove_if(byNumber(point.byPresetNo));
}

// The keys go too, so hasPresetList is false again for every channel.
void CPtzCache::clearPresets() {
  QMutexLocker lock(&m_presetLock);
  m_presets.clear();
}

bool CPtzCache::hasCruiseList(const QString &key) {
  QMutexLocker lock(&m_cruiseLock);
  return m_cruises.count(key) != 0;
}

void CPtzCache::setCruiseList(const QString &key, const void *block, size_t blockSize) {
  // Clearing comes before the block is checked, so a null or too short block leaves the channel as
  // not asked yet.
  clearCruises(key);
  if (!block || blockSize < sizeof(PTZ_CRUISE_LIST_HEAD)) return;
  PTZ_CRUISE_LIST_HEAD head;
  std::memcpy(&head, block, sizeof head);
  // The size check above keeps this subtraction from wrapping. A head that claims 10 records in a
  // block with room for 3 gives a count of 3.
  const size_t fits = (blockSize - sizeof head) / sizeof(PTZ_CRUISE);
  const size_t count = std::min<size_t>(head.nCount, fits);
  if (count == 0) {
    QMutexLocker lock(&m_cruiseLock);
    m_cruises[key];  // asked, and the device has none
    return;
  }
  const char *records = static_cast<const char *>(block) + sizeof head;
  for (size_t i = 0; i < count; ++i) {
    PTZ_CRUISE cruise;
    // Copying each record out avoids reading a PTZ_CRUISE at an address that may not be aligned
    // for it.
    std::memcpy(&cruise, records + i * sizeof(PTZ_CRUISE), sizeof cruise);
    const int points = std::min<int>(cruise.byPointCount, kMaxCruisePoints);
    for (int k = 0; k < points; ++k) {
      // The lock is taken anew for each point, so a reader can meet a cruise that is partly
      // filled.
      QMutexLocker lock(&m_cruiseLock);
      addCruisePointLocked(key, cruise.byCruiseNo, cruise.points[k]);
    }
  }
}

// Creates the channel and the cruise when absent, then appends; the same preset may stand in a
// cruise several times.
void CPtzCache::addCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req) {
  QMutexLocker lock(&m_cruiseLock);
  addCruisePointLocked(key, req.wCruiseNo, req.point);
}

void CPtzCache::addCruisePointLocked(const QString &key, uint16_t cruiseNo,
                                     const PTZ_POINT &point) {
  PointList &points = m_cruises[key][cruiseNo];
  // A cruise record holds 64 points; more could never be handed back.
  if (points.size() < static_cast<size_t>(kMaxCruisePoints)) points.push_back(point);
}

// Position -1 removes the first point with the request's preset number; other positions are
// indexes from 0, and one out of range changes nothing. With presets 5, 7, 5 a request for 5 at -1
// removes the first, and position 2 removes the last.
void CPtzCache::removeCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req,
                                  int position) {
  QMutexLocker lock(&m_cruiseLock);
  auto it = m_cruises.find(key);
  if (it == m_cruises.end()) return;
  auto cruise = it->second.find(req.wCruiseNo);
  if (cruise == it->second.end()) return;
  PointList &points = cruise->second;
  if (position == -1) {
    auto p = std::find_if(points.begin(), points.end(), byNumber(req.point.byPresetNo));
    if (p != points.end()) points.erase(p);
  } else if (position >= 0 && static_cast<size_t>(position) < points.size()) {
    points.erase(std::next(points.begin(), position));
  }
}

// Appends from out->byPointCount onwards, so the caller sets that count to 0 beforehand. An
// unknown cruise leaves *out unchanged, and the cruise number in it is not filled in.
void CPtzCache::getCruise(const QString &key, int cruiseNo, PTZ_CRUISE *out) {
  QMutexLocker lock(&m_cruiseLock);
  auto it = m_cruises.find(key);
  if (it == m_cruises.end() || !out) return;
  auto cruise = it->second.find(static_cast<uint16_t>(cruiseNo));
  if (cruise == it->second.end()) return;
  for (const PTZ_POINT &p : cruise->second) {
    if (out->byPointCount >= kMaxCruisePoints) break;
    out->points[out->byPointCount++] = p;
  }
}

// Returns 0 for an unknown cruise as well as for an empty one; *out is left alone in the first
// case and emptied in the second. A null out just asks for the count.
int CPtzCache::getCruisePoints(const QString &key, int cruiseNo, std::list<PTZ_POINT> *out) {
  QMutexLocker lock(&m_cruiseLock);
  auto it = m_cruises.find(key);
  if (it == m_cruises.end()) return 0;
  auto cruise = it->second.find(static_cast<uint16_t>(cruiseNo));
  if (cruise == it->second.end()) return 0;
  if (out) *out = cruise->second;
  return static_cast<int>(cruise->second.size());
}

// The channel key stays even when its last cruise goes, whereas clearCruises drops the key and
// makes the channel count as not asked.
void CPtzCache::deleteCruise(const QString &key, int cruiseNo) {
  QMutexLocker lock(&m_cruiseLock);
  auto it = m_cruises.find(key);
  if (it != m_cruises.end()) it->second.erase(static_cast<uint16_t>(cruiseNo));
}

void CPtzCache::clearCruises(const QString &key) {
  QMutexLocker lock(&m_cruiseLock);
  m_cruises.erase(key);
}

void CPtzCache::freeCruises() {
  QMutexLocker lock(&m_cruiseLock);
  m_cruises.clear();
}

// Returns -1 and leaves out untouched until setPtzState has stored values for the key.
int CPtzCache::getPtzState(const QString &key, int32_t out[4]) {
  QMutexLocker lock(&m_stateLock);
  auto it = m_states.find(key);
  if (it == m_states.end()) return -1;
  std::copy(it->second.begin(), it->second.end(), out);
  return 0;
}

int CPtzCache::setPtzState(const QString &key, const int32_t values[4]) {
  QMutexLocker lock(&m_stateLock);
  std::copy(values, values + 4, m_states[key].begin());
  return 0;
}
