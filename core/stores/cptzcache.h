#pragma once
// Per-channel cache of a camera's presets and cruises and of the state of its
// PTZ run commands. Filled by the configuration module when a device answers,
// read by the PTZ pad; nothing of it is stored on disk. A key present with an
// empty list means "asked, has none"; an absent key means "not asked yet".
#include <QMutex>
#include <QString>
#include <array>
#include <cstdint>
#include <list>
#include <map>

#include "kvarapi.h"

#pragma pack(push, 1)

// Adds or removes one point of a cruise.
struct PTZ_CRUISE_POINT_REQ {
  uint8_t byReserved[2];
  uint16_t wCruiseNo;
  PTZ_POINT point;
  uint8_t byPad;
};
static_assert(sizeof(PTZ_CRUISE_POINT_REQ) == 42, "cruise point request is 42 bytes");
static_assert(offsetof(PTZ_CRUISE_POINT_REQ, point) == 4, "point at 4");

#pragma pack(pop)

class CPtzCache {
 public:
  // Presets.
  bool hasPresetList(const QString &key);
  bool getPresetList(const QString &key, PTZ_PRESET_LIST *out);
  // The cached point itself, or null. Only for the configuration module's
  // thread, the one writer: anywhere else the node may be erased or replaced
  // as soon as the lock is released, so other readers use copyPreset.
  const PTZ_POINT *findPreset(const QString &key, int presetNo);
  // Copies the cached point into *out under the lock; false when not cached.
  bool copyPreset(const QString &key, int presetNo, PTZ_POINT *out);
  void setPresetList(const QString &key, const PTZ_PRESET_LIST &block);
  void putPreset(const QString &key, const PTZ_POINT &point);
  void deletePreset(const QString &key, const PTZ_POINT &point);
  void editPreset(const QString &key, const PTZ_POINT &point);
  void removePresetFromCruises(const QString &key, const PTZ_POINT &point);
  void clearPresets();

  // Cruises. The reply block is bounded by its size in bytes: a count that
  // claims more records than the block holds is cut.
  bool hasCruiseList(const QString &key);
  void setCruiseList(const QString &key, const void *block, size_t blockSize);
  void addCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req);
  void removeCruisePoint(const QString &key, const PTZ_CRUISE_POINT_REQ &req, int position);
  void getCruise(const QString &key, int cruiseNo, PTZ_CRUISE *out);
  int getCruisePoints(const QString &key, int cruiseNo, std::list<PTZ_POINT> *out);
  void deleteCruise(const QString &key, int cruiseNo);
  void clearCruises(const QString &key);
  void freeCruises();

  // State of the PTZ run commands; four values the cache does not interpret.
  int getPtzState(const QString &key, int32_t out[4]);
  int setPtzState(const QString &key, const int32_t values[4]);

 private:
  using PointList = std::list<PTZ_POINT>;  // nodes do not move: findPreset hands them out
  using CruiseMap = std::map<uint16_t, PointList>;

  const PTZ_POINT *findPresetLocked(const QString &key, int presetNo) const;
  void putPresetLocked(const QString &key, const PTZ_POINT &point);
  void addCruisePointLocked(const QString &key, uint16_t cruiseNo, const PTZ_POINT &point);

  QMutex m_presetLock;
  std::map<QString, PointList> m_presets;
  QMutex m_cruiseLock;
  std::map<QString, CruiseMap> m_cruises;
  QMutex m_stateLock;
  std::map<QString, std::array<int32_t, 4>> m_states;
};
