#include "cstorageinfodb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstring>

#include "corelog.h"
#include "savefailure.h"
#include "zdiskspace.h"

namespace {
CStorageInfoDb *g_instance = nullptr;
CStorageInfoDb::Hooks g_defaultHooks;

QString boundedText(const char *text, size_t width) {
  return QString::fromUtf8(text, static_cast<int>(strnlen(text, width)));
}

void fillDefaults(CStorageInfoDb::Hooks *hooks) {
  if (!hooks->manualRecordPath) hooks->manualRecordPath = [] { return QString(); };
  if (!hooks->miniLimitSpaceMiB) hooks->miniLimitSpaceMiB = [] { return 0; };
  if (!hooks->freeSpaceMiB)
    hooks->freeSpaceMiB = [](const QString &path) -> int64_t {
      zplatform::DiskSpace space;
      if (!zplatform::diskSpace(path, &space)) return -1;
      return static_cast<int64_t>(space.freeToCaller / 1048576u);
    };
  // On Linux a path's "drive" is the mount point of its file system.
  if (!hooks->driveOfPath)
    hooks->driveOfPath = [](const QString &path) { return zplatform::mountPointOf(path); };
}
}  // namespace

CStorageInfoDb *CStorageInfoDb::GetInstance() {
  // First created by the main window's constructor, before other users.
  if (!g_instance) {
    QDir dir(QCoreApplication::applicationDirPath());
    const QString folder = dir.cd(QStringLiteral("../User")) ? dir.absolutePath() : QString();
    g_instance = new CStorageInfoDb(folder, g_defaultHooks);
  }
  return g_instance;
}

void CStorageInfoDb::ReleaseInstance() {
  if (!g_instance) return;
  g_instance->StopCleanup();
  g_instance->CloseDatabase();
  delete g_instance;
  g_instance = nullptr;
}

void CStorageInfoDb::SetDefaultHooks(Hooks hooks) { g_defaultHooks = std::move(hooks); }

CStorageInfoDb::CStorageInfoDb(const QString &userFolder, Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_connections(QStringLiteral("StoryageInfo"), {QStringLiteral("PRAGMA journal_mode=WAL")}) {
  fillDefaults(&m_hooks);
  m_connections.setDatabaseName(
      userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("/StoryageInfo.db"));
  m_keptAside = m_connections.keepAsideIfUnreadable();
  m_fault = m_connections.writeCheck();
  // "TimeRecord" is not created here: it is searched and written only when
  // it exists.
  createTable(ManualRecord);
  createTable(Picture);
}

CStorageInfoDb::~CStorageInfoDb() {
  StopCleanup();
  CloseDatabase();
}

QString CStorageInfoDb::TableName(int table) {
  switch (table) {
    case ManualRecord:
      return QStringLiteral("ManualRecord");
    case TimeRecord:
      return QStringLiteral("TimeRecord");
    default:
      return QStringLiteral("Picture");
  }
}

int CStorageInfoDb::TableFor(bool picture, int recordType) {
  if (picture) return Picture;
  return recordType == recordindex::kManualRecordType ? ManualRecord : TimeRecord;
}

bool CStorageInfoDb::createTable(int table) {
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return false;
  QSqlQuery q(db);
  return q.exec(
      QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT "
                     "NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER "
                     "NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize "
                     "INTEGER NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT "
                     "NULL)")
          .arg(TableName(table)));
}

bool CStorageInfoDb::deleteRow(int table, const QString &path) {
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return false;
  QSqlQuery q(db);
  q.prepare(QStringLiteral("DELETE from %1 where filePath=?").arg(TableName(table)));
  q.addBindValue(path);
  return q.exec();
}

int CStorageInfoDb::QueryRecords(RecordQueryCond cond, RecordFileInfo *entries, int capacity) {
  {
    QMutexLocker writing(&m_writeMutex);
    writeHeldLocked();
  }
  const int table = TableFor(cond.pictureFlag != 0, cond.recordKind);
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return -1;
  QSqlQuery q(db);
  const QString select = QStringLiteral(
                             "SELECT *from %1 where devID = ? and channelNo = ? and "
                             "recordType=? and startTime<=? and endTime>= ? limit ?")
                             .arg(TableName(table));
  // An index made before any timed recording has no "TimeRecord" table: it
  // is made now, so the search finds nothing instead of failing.
  if (!q.prepare(select) && !(table == TimeRecord && createTable(TimeRecord) && q.prepare(select)))
    return -1;
  // Overlap: the entry starts at or before the asked end and ends at or
  // after the asked start.
  q.addBindValue(cond.deviceId);
  q.addBindValue(cond.channel);
  q.addBindValue(cond.recordKind);
  q.addBindValue(cond.endTime);
  q.addBindValue(cond.startTime);
  q.addBindValue(std::max(cond.maxEntries, 0));
  if (!q.exec()) return -1;
  QStringList missing;
  int copied = 0;
  while (q.next()) {
    RecordFileInfo entry;
    std::memset(&entry, 0, sizeof entry);
    entry.deviceId = q.value(1).toInt();
    entry.localFlag = 1;
    entry.channel = static_cast<uint8_t>(q.value(3).toInt());
    entry.startTime = q.value(4).toInt();
    entry.endTime = q.value(5).toInt();
    entry.recordType = static_cast<uint8_t>(q.value(6).toInt());
    entry.fileSize = q.value(7).toInt();
    const QString path = q.value(9).toString();
    const QByteArray utf8 = path.toUtf8();
    recordindex::SetEntryPath(entry, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!QFileInfo::exists(path)) {
      missing << path;
      continue;
    }
    if (entries && copied < capacity) {
      entry.pictureFlag = cond.pictureFlag;
      entries[copied++] = entry;
    }
  }
  // next() is false at the end and at a read error alike: a list cut short
  // by a damaged page is the search's failure, not all there is.
  if (q.lastError().isValid()) {
    qCWarning(lcCore) << "record index search failed:" << q.lastError().text()
                      << m_connections.databaseName();
    return -1;
  }
  q.finish();
  // A row that cannot be deleted now (a lock) is pruned by a later search.
  for (const QString &path : missing)
    if (!deleteRow(table, path)) break;
  return copied;
}

bool CStorageInfoDb::AddRecord(RecordFileInfo entry) {
  QMutexLocker writing(&m_writeMutex);
  // Entries already held go first: a new one joins them.
  const HeldWrite result = writeHeldLocked() == 0 ? insertRow(entry) : HeldWrite::Held;
  if (result != HeldWrite::Held) return result == HeldWrite::Written;
  m_held.hold(entry, m_connections.databaseName());
  return false;
}

int CStorageInfoDb::HeldRows() const { return m_held.size(); }

int CStorageInfoDb::writeHeldLocked() {
  return m_held.writeInOrder([this](const RecordFileInfo &entry) { return insertRow(entry); });
}

HeldWrite CStorageInfoDb::insertRow(const RecordFileInfo &entry) {
  const int table = TableFor(entry.pictureFlag != 0, entry.recordType);
  const QString path = QString::fromUtf8(recordindex::WholeEntryPath(entry));
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return HeldWrite::Refused;
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,"
                                "fileSize,fileDriver,filePath)VALUES(?,?,?,?,?,?,?,?,?)")
                     .arg(TableName(table))))
    return MayPass(q.lastError()) ? HeldWrite::Held : HeldWrite::Refused;
  q.addBindValue(entry.deviceId);
  q.addBindValue(boundedText(entry.address, sizeof entry.address));
  q.addBindValue(int(entry.channel));
  q.addBindValue(entry.startTime);
  q.addBindValue(entry.endTime);
  q.addBindValue(int(entry.recordType));
  q.addBindValue(entry.fileSize);
  q.addBindValue(m_hooks.driveOfPath(path));
  q.addBindValue(path);
  if (q.exec()) return HeldWrite::Written;
  return MayPass(q.lastError()) ? HeldWrite::Held : HeldWrite::Refused;
}

void CStorageInfoDb::RequestCleanup(bool kind, bool wait) {
  {
    QMutexLocker locker(&m_requestMutex);
    m_request[kind ? 1 : 0] = true;
    if (!m_running) {
      // A run that just decided to end may still be returning.
      CMyThread::wait();
      m_running = true;
      m_stop = false;
      m_undeletable.clear();
      SetCallback(&CStorageInfoDb::cleanupBody, this);
      start(QThread::InheritPriority);
    }
  }
  if (wait) CMyThread::wait();
}

void CStorageInfoDb::StopCleanup() {
  m_stop = true;
  CMyThread::wait();
  QMutexLocker locker(&m_requestMutex);
  m_running = false;
}

void CStorageInfoDb::CloseDatabase() {
  {
    // A last try for entries still held; what stays is lost with the
    // program.
    QMutexLocker writing(&m_writeMutex);
    if (const int lost = writeHeldLocked()) {
      qCWarning(lcCore) << lost << "record index entries could not be written:"
                        << m_connections.databaseName();
      NoteRowsLost(m_connections.databaseName(), lost);
      m_held.clear();
    }
  }
  m_connections.closeAll();
}

int CStorageInfoDb::cleanupBody(void *self) {
  static_cast<CStorageInfoDb *>(self)->cleanupLoop();
  return 0;
}

void CStorageInfoDb::cleanupLoop() {
  const QString manualPath = m_hooks.manualRecordPath();
  const QString drive = m_hooks.driveOfPath(manualPath);
  while (!m_stop) {
    for (int kind = 0; kind < 2 && !m_stop; ++kind) {
      bool pending;
      {
        QMutexLocker locker(&m_requestMutex);
        pending = m_request[kind];
      }
      if (pending && serveRequest(kind == 1, drive, manualPath)) {
        QMutexLocker locker(&m_requestMutex);
        m_request[kind] = false;
      }
    }
    QMutexLocker locker(&m_requestMutex);
    if (!m_request[0] && !m_request[1]) {
      m_running = false;
      break;
    }
  }
  m_connections.releaseCurrentThread();
}

bool CStorageInfoDb::serveRequest(bool kind, const QString &drive, const QString &manualPath) {
  bool ok = false;
  QSqlDatabase db = m_connections.database(&ok);
  if (!ok) return true;
  // Files that could not be removed are skipped, so ask for that many more.
  const int limit = (kind ? 50 : 10) + m_undeletable.size();
  QStringList paths;
  {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT *from %1 where fileDriver = ? limit ?")
                  .arg(TableName(ManualRecord)));
    q.addBindValue(drive);
    q.addBindValue(limit);
    // The request ends, told, with no file removed.
    auto leaveFiles = [this, &q] {
      qCWarning(lcCore) << "record index clean-up could not list its files, they are left:"
                        << q.lastError().text() << m_connections.databaseName();
      return true;
    };
    if (!q.exec()) return leaveFiles();
    while (q.next() && paths.size() < kFilesPerPass) {
      const QString path = q.value(9).toString();
      if (!m_undeletable.contains(path)) paths << path;
    }
    // As in the search, next() is false at a read error too: a list cut
    // short by a damaged page is no list to remove files by.
    if (q.lastError().isValid()) return leaveFiles();
  }
  if (paths.isEmpty()) return true;
  for (const QString &path : paths) {
    // A file that cannot be removed keeps its row but is not offered again in
    // this run; so every pass either shrinks the index or the candidates, and
    // a run ends even when no file can be removed.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
      m_undeletable.insert(path);
      continue;
    }
    if (!deleteRow(ManualRecord, path)) m_undeletable.insert(path);
  }
  int minimum = m_hooks.miniLimitSpaceMiB();
  if (minimum == 0) minimum = 1;
  const int64_t free = m_hooks.freeSpaceMiB(manualPath);
  return free >= 0 && free > minimum;
}
