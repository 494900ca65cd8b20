#pragma once
// Every save of a store reports here whether it reached the disk. A failure
// is logged and handed to the operator's notice once per file, naming the
// file and why (a full disk, a folder that cannot be written), until a save
// of that file succeeds again: a saver that retries every second tells once.
#include <QList>
#include <QString>
#include <functional>

enum class SaveFailureCause { DiskFull, NotWritable, Other };

struct SaveFailure {
  QString path;
  SaveFailureCause cause = SaveFailureCause::Other;
  int error = 0;  // errno of the step that failed; 0 when unknown
  int lostRows = 0;  // rows a database still held at its close, lost; 0 for a save
};

// Why a save of `path` failed with `error` (errno; 0 when the step that
// failed gave none): the error when it says, else what the file system of
// the file's folder says now.
SaveFailureCause ClassifySaveFailure(const QString &path, int error);

// Called by the save helpers after each save of `path`; `error` as above.
void NoteSaveResult(const QString &path, bool saved, int error);

// Called by a database that ends with `rows` it held and never wrote
// (another program's lock, a full disk, a read-only folder): lost, logged
// and handed to the operator's notice, naming the file.
void NoteRowsLost(const QString &path, int rows);

// Receives each failure to tell; called on the saving thread. Without one a
// failure is only logged.
using SaveFailureNotifier = std::function<void(const SaveFailure &)>;
void SetSaveFailureNotifier(SaveFailureNotifier notifier);

// While one lives, the failures of saves made on its thread are collected
// here instead of told at once: a page that tells its own failed save takes
// them to name the files and causes in that one message. Those it did not
// take are told as usual when it ends.
class CSaveFailureCollector {
 public:
  CSaveFailureCollector();
  ~CSaveFailureCollector();
  CSaveFailureCollector(const CSaveFailureCollector &) = delete;
  CSaveFailureCollector &operator=(const CSaveFailureCollector &) = delete;
  // The failures collected so far, handed over once; they count as told.
  QList<SaveFailure> take();

 private:
  friend void NoteSaveResult(const QString &, bool, int);
  CSaveFailureCollector *m_outer;
  QList<SaveFailure> m_failures;
};
