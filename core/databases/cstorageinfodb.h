#pragma once
// Index of the local manual recordings and snapshots in "StoryageInfo.db":
// searches and inserts run on the caller's thread, the clean-up that frees
// room on the recording disk runs on the object's own thread.
#include <QMutex>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>

#include "cheldrows.h"
#include "cmythread.h"
#include "crecordindextypes.h"
#include "csqlconnections.h"

class CStorageInfoDb : public CMyThread {
  Q_OBJECT
 public:
  // What the index needs of the settings and the disk; the settings fill
  // these in, tests give a fake disk.
  struct Hooks {
    std::function<QString()> manualRecordPath;  // Storage/HandleRecordPath
    std::function<int()> miniLimitSpaceMiB;     // Storage/MiniLimitSpace
    // Free space of the disk holding a path in MiB; -1 when unknown.
    std::function<int64_t(const QString &)> freeSpaceMiB;
    // The "drive" of a path: the key rows are cleaned up by.
    std::function<QString(const QString &)> driveOfPath;
  };

  enum Table { ManualRecord = 0, TimeRecord = 1, Picture = 2 };
  static constexpr int kFilesPerPass = 10;

  static CStorageInfoDb *GetInstance();
  static void ReleaseInstance();
  // Installed before the first GetInstance().
  static void SetDefaultHooks(Hooks hooks);

  // userFolder: the folder of the database file (empty: no file).
  CStorageInfoDb(const QString &userFolder, Hooks hooks);
  ~CStorageInfoDb() override;

  // Entries held back are written first, so that the search finds them.
  // The number of entries found; -1 when the search fails, also when a row
  // cannot be read part-way.
  int QueryRecords(RecordQueryCond cond, RecordFileInfo *entries, int capacity);
  // True when the entry was written now. One that another program's lock
  // (or a full disk) holds back is held, in order, and written at the next
  // search or entry once the index takes rows again, or at the close.
  bool AddRecord(RecordFileInfo entry);
  int HeldRows() const;
  void RequestCleanup(bool kind, bool wait);
  // Stops the clean-up thread and waits for it.
  void StopCleanup();
  // Entries still held that it cannot write are lost: told as the close's
  // (NoteRowsLost).
  void CloseDatabase();
  // The name of the copy kept aside at creation because the file could not
  // be opened or read through (a new one was made); empty when none.
  QString KeptAside() const { return m_keptAside; }
  // What keeps the index from taking rows, found at creation (the file
  // stays as it is); None when nothing does.
  DatabaseFault Fault() const { return m_fault; }
  QString FileName() const { return m_connections.databaseName(); }

  static QString TableName(int table);
  static int TableFor(bool picture, int recordType);

 private:
  static int cleanupBody(void *self);
  void cleanupLoop();
  // Serves one request flag; true when the flag is done.
  bool serveRequest(bool kind, const QString &drive, const QString &manualPath);
  bool deleteRow(int table, const QString &path);
  bool createTable(int table);
  HeldWrite insertRow(const RecordFileInfo &entry);
  // Writes the held entries in order until one is held back again; under
  // m_writeMutex. Returns how many are still held.
  int writeHeldLocked();

  std::atomic<bool> m_stop{true};
  // Request flags of kind false (0) and true (1), and whether a clean-up run
  // is under way; guarded by m_requestMutex so that a request made while a
  // run ends is never lost.
  bool m_request[2] = {false, false};
  bool m_running = false;
  QMutex m_requestMutex;
  // Files that could not be removed during this run: not offered again.
  QSet<QString> m_undeletable;
  Hooks m_hooks;
  QString m_keptAside;
  DatabaseFault m_fault = DatabaseFault::None;
  // Keeps the threads that write entries (the notices' and the window's)
  // from writing a held one twice or a new one before those held.
  QMutex m_writeMutex;
  CHeldRows<RecordFileInfo> m_held{"record index entries"};
  CSqlConnections m_connections;
};
