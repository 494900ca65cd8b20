#pragma once
// Context of record searches, remote playbacks and downloads while they run,
// filed under the request id, so that the code answering a request on one
// thread finds what the code that posted it stored on another.
#include <QMutex>
#include <array>
#include <map>
#include <vector>

#include "kvarrecords.h"
#include "seriesplayinfo.h"

constexpr int kTimeSessionSize = 48;
constexpr int kAuxRecordSize = 272;

class CPlaybackStore {
 public:
  static CPlaybackStore *instance();
  static void destroy();

  int putQuery(int id, const RecordQueryCond *query);
  int getQuery(int id, RecordQueryCond *out);
  int setQueryState(int id, int time);
  int removeQuery(int id);

  // The entry array of a put result belongs to the store from then on
  // (allocated with new[]); a getter's copy shares it until the removal.
  int putQueryResult(int id, const QD_Record_Result_Info *result);
  int getQueryResult(int id, QD_Record_Result_Info *out);
  int removeQueryResult(int id);
  bool hasRecordFile(int device, int channel);
  bool getResultOfFile(int device, int channel, QD_Record_Result_Info *out);
  // Copies made under the lock: the playback module frees a result's array
  // on its own thread when a new answer replaces it, so a reader on another
  // thread keeps no pointer into it.
  bool copyQueryResult(int id, std::vector<RecordFileInfo> *out);
  bool copyResultOfFile(int device, int channel, std::vector<RecordFileInfo> *out);

  // Returned pointers stay valid until the entry is removed: map nodes do
  // not move, and a put over a present id replaces the record in place.
  int putFileSession(int id, const Series_Play_Info_t *session);
  int setFileSessionPort(int id, int port);
  Series_Play_Info_t *getFileSession(int id);
  int removeFileSession(int id);
  // Sessions are read on the module, dispatch, GUI and player threads and
  // changed on some of them: these read and change them under the lock.
  bool copyFileSession(int id, Series_Play_Info_t *out);
  // Sets the current file index; false when there is no such session.
  bool setFileSessionIndex(int id, int index);

  int putTimeSession(int id, const void *record);
  void *getTimeSession(int id);
  int removeTimeSession(int id);
  bool copyTimeSession(int id, void *out);
  bool setTimeSessionPlayTime(int id, int32_t playTime);

  void putAuxRecord(int id, const void *record);
  int getAuxRecord(int id, void *out);

  CPlaybackStore() = default;
  ~CPlaybackStore();
  CPlaybackStore(const CPlaybackStore &) = delete;
  CPlaybackStore &operator=(const CPlaybackStore &) = delete;

 private:
  const QD_Record_Result_Info *firstResultOfLocked(int device, int channel) const;

  std::map<int, RecordQueryCond> m_queries;
  std::map<int, QD_Record_Result_Info> m_results;
  QMutex m_queryLock;
  std::map<int, Series_Play_Info_t> m_fileSessions;
  QMutex m_fileLock;
  std::map<int, std::array<char, kTimeSessionSize>> m_timeSessions;
  QMutex m_timeLock;
  std::map<int, std::array<char, kAuxRecordSize>> m_auxRecords;
  QMutex m_auxLock;
};
