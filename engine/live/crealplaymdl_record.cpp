// Local recording and snapshots of the live module: requests 157 and 158,
// notice 163, the disk worker, and notices 10, 11 and 14.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "cclock.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmythread.h"
#include "crealplaychannel.h"
#include "crealplaymdl.h"
#include "deviceinfo.h"
#include "livefilenames.h"
#include "loginstates.h"
#include "safefilename.h"
#include "systemconfig.h"
#include "zsync.h"

Q_DECLARE_LOGGING_CATEGORY(lcLive)

namespace {
// The result a notice carries for a file that could not be written.
int32_t WriteFaultResult(zplatform::WriteFault fault) {
  switch (fault) {
    case zplatform::WriteFault::None:
      return 0;
    case zplatform::WriteFault::NoSpace:
      return kResultDiskFull;
    case zplatform::WriteFault::Failed:
      return kResultWriteError;
    default:
      return kResultFileNotCreated;
  }
}

constexpr int kTextBytes = 256;
constexpr int kPathOffset = 56;
constexpr int kDefaultPackMinutes = 30;
}  // namespace

int CRealPlayMdl::StartRecord(ModuleMessage *m) {
  const QByteArray key = ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(16));
  bool started = false;
  QString notCreated;
  zplatform::WriteFault why = zplatform::WriteFault::None;
  {
    // Under the map lock, as the disk worker splits recordings under it.
    ZRecursiveLocker lock(&m_mapLock);
    const auto it = m_channels.find(key);
    if (it == m_channels.end() || it->second->IsRecording()) return -1;
    started = it->second->StartRecord(m->intAt(20), &notCreated, &why);
  }
  m_services.dataManager->setRecordingFlag(QString::fromLatin1(key), started ? 1 : 0);
  if (!started && !notCreated.isEmpty()) {
    // The reply names the file, so the operator learns which folder failed.
    ModuleMessage reply;
    const int32_t result = WriteFaultResult(why);
    MakeReply(m, &reply, result == 0 ? kResultFileNotCreated : result);
    SetModuleMessageText(&reply, kPathOffset, kTextBytes, notCreated.toUtf8().constData());
    Send(&reply);
    return 0;  // replied
  }
  if (!started) return -1;
  StartDiskWorker();
  Reply(m);
  return 0;
}

int CRealPlayMdl::StopRecord(ModuleMessage *m) {
  const QByteArray key = ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(16));
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(key);
  if (it == m_channels.end() || !it->second->IsRecording()) return -1;
  const zplatform::WriteFault fault = it->second->StopRecord();
  Reply(m);
  NotifyRecordClosed(*it->second, 0);
  if (fault != zplatform::WriteFault::None) NotifyRecordFailed(*it->second, fault);
  return 0;
}

void CRealPlayMdl::Capture(const ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset), channelNo = m->intAt(16), kind = m->intAt(20);
  if (m_services.dataManager->getLoginState(device) != kLoggedIn) return;
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(device, channelNo));
  QByteArray path;
  unsigned when = 0;
  int result = -1;
  if (it != m_channels.end()) {
    // Named by the format the picture is written in.
    QString notCreated;
    path = MakeSnapshotPath(device, channelNo, kind, &when, m->intAt(44), &notCreated).toUtf8();
    if (!path.isEmpty()) result = TakeSnapshot(*it->second, path, m->intAt(44));
    if (!notCreated.isEmpty()) {
      path = notCreated.toUtf8();
      result = WriteFaultResult(zplatform::folderWriteFault(QFileInfo(notCreated).absolutePath()));
      if (result == 0) result = kResultFileNotCreated;
    }
  }
  NotifySnapshot(device, channelNo, kind, path.constData(), when, result);
}

int32_t CRealPlayMdl::TakeSnapshot(CRealPlayChannel &channel, const QByteArray &path,
                                   int pictureFormat) {
  const QString file = QString::fromUtf8(path);
  // A picture the player could not write whole is no picture; an empty
  // file is none either.
  zplatform::WriteFault fault = zplatform::WriteFault::None;
  const bool taken = channel.Capture(path.constData(), pictureFormat, &fault);
  if (taken) fault = zplatform::writtenFileFault(file);
  if (taken && fault == zplatform::WriteFault::None) return 0;
  QFile::remove(file);
  return fault == zplatform::WriteFault::None ? -1 : WriteFaultResult(fault);
}

int CRealPlayMdl::StoredPictureFormat() {
  return m_services.dataManager->settingsSnapshot().Storage.PicBMP;
}

QString CRealPlayMdl::MakeSnapshotPath(int device, int channel, int captureKind, unsigned *time,
                                       int pictureFormat, QString *notCreated) {
  DEVICE_INFO *record = m_services.dataManager->getDevice(device);
  if (!record) return QString();
  QString name =
      QString::fromUtf8(record->DevName, int(strnlen(record->DevName, sizeof record->DevName)));
  if (name.isEmpty())
    name = QString::fromUtf8(record->Adress, int(strnlen(record->Adress, sizeof record->Adress)));
  ReleaseDevice(record);

  STORAGE_CONFIG storage;
  m_services.dataManager->getStorageConfig(storage);
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_services.clock->nowMs());
  if (time) *time = unsigned(now.toSecsSinceEpoch());
  QDir().mkpath(storage.PicturePath);

  const QString labelKey = CaptureLabelKey(captureKind);
  const QString label =
      labelKey.isEmpty()
          ? QStringLiteral("[RealCapture]")
          : QStringLiteral("[%1]").arg(CInitLanguage::GetInstance()->GetString(labelKey));
  // Two snapshots within one second keep both pictures; the name is taken
  // at once (an empty file) and the picture written over it.
  const QString wanted = storage.PicturePath + QLatin1Char('/') +
                         SnapshotFileName(label, name, channel, now,
                                          pictureFormat < 0 ? StoredPictureFormat() : pictureFormat);
  const QString path = UnusedFilePath(wanted);
  if (path.isEmpty() && notCreated) *notCreated = wanted;
  return path;
}

// ---- Notices -------------------------------------------------------------------

void CRealPlayMdl::NotifyRecordClosed(int device, int channel, int reason, int start, int end,
                                      const char *fileName, const char *folder) {
  ModuleMessage notice = MakeNotice(UI_RECORD_CLOSED, device);
  notice.setIntAt(16, channel);
  notice.setIntAt(20, reason);
  notice.setIntAt(44, start);
  notice.setIntAt(48, end);
  SetModuleMessageText(&notice, kPathOffset, kTextBytes, fileName);
  SetModuleMessageText(&notice, 312, kTextBytes, folder);
  Send(&notice);
}

void CRealPlayMdl::NotifyRecordClosed(const CRealPlayChannel &channel, int reason) {
  NotifyRecordClosed(channel.DeviceId(), channel.ChannelNo(), reason, channel.RecordStart(),
                     channel.RecordEnd(), channel.RecordFileName().toUtf8().constData(),
                     channel.RecordFolder().toUtf8().constData());
}

void CRealPlayMdl::NotifyRecordNotCreated(int device, int channel, const QString &path,
                                          int32_t result) {
  ModuleMessage notice = MakeNotice(UI_RECORD_CLOSED, device);
  notice.result = result;
  notice.setIntAt(16, channel);
  notice.setIntAt(20, 0);
  SetModuleMessageText(&notice, kPathOffset, kTextBytes, path.toUtf8().constData());
  Send(&notice);
}

void CRealPlayMdl::NotifyDiskFull() {
  ModuleMessage notice = MakeNotice(UI_RECORD_DISK_FULL, 0);
  Send(&notice);
}

void CRealPlayMdl::NotifySnapshot(int device, int channel, int captureKind, const char *path,
                                  unsigned time, int result) {
  ModuleMessage notice = MakeNotice(UI_SNAPSHOT, device);
  notice.result = result;
  notice.setIntAt(16, channel);
  notice.setIntAt(20, captureKind);
  notice.setIntAt(44, int32_t(time));
  SetModuleMessageText(&notice, kPathOffset, kTextBytes, path);
  Send(&notice);
}

// ---- Disk worker ---------------------------------------------------------------

int CRealPlayMdl::CheckFreeSpace() {
  STORAGE_CONFIG storage;
  m_services.dataManager->getStorageConfig(storage);
  // The file system that holds the record folder (there are no drive
  // letters here); a folder not yet made is judged by its nearest parent.
  QString folder = storage.HandleRecordPath;
  while (!folder.isEmpty() && !QDir(folder).exists()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  if (folder.isEmpty()) return -1;
  // Full as every writer judges it. A folder that turned read-only is not
  // full: the writes it refuses end their recordings, told as read-only.
  if (m_services.writeFault(folder) == zplatform::WriteFault::NoSpace) {
    qCDebug(lcLive, "minimun space");
    return -1;
  }
  return 0;
}

void CRealPlayMdl::SplitRecords() {
  STORAGE_CONFIG storage;
  m_services.dataManager->getStorageConfig(storage);
  const int minutes =
      storage.HandlePackInterval > 0 ? storage.HandlePackInterval : kDefaultPackMinutes;
  ZRecursiveLocker lock(&m_mapLock);
  for (auto &entry : m_channels) {
    CRealPlayChannel *channel = entry.second;
    // The interval is what the file recorded, not what the wall clock says:
    // a time sync neither cuts a file early nor holds it open for hours.
    if (!channel->IsRecording() || channel->RecordedSeconds() < qint64(minutes) * 60) continue;
    // A write that failed since the last pass, or the close itself, ends
    // the recording, told: no next file goes on in its place unseen.
    const zplatform::WriteFault closedFault = channel->StopRecord();
    if (closedFault != zplatform::WriteFault::None) {
      NotifyRecordClosed(*channel, 0);
      NotifyRecordFailed(*channel, closedFault);
      continue;
    }
    // The closed file is told once the next one is known: when the next
    // cannot be made (the disk went away or turned read-only) the recording
    // ends with the file written so far, and the operator learns the folder.
    const QByteArray name = channel->RecordFileName().toUtf8();
    const QByteArray folder = channel->RecordFolder().toUtf8();
    const int start = channel->RecordStart(), end = channel->RecordEnd();
    QString notCreated;
    zplatform::WriteFault why = zplatform::WriteFault::None;
    const bool goesOn = channel->StartRecord(-1, &notCreated, &why);
    NotifyRecordClosed(channel->DeviceId(), channel->ChannelNo(), goesOn ? 1 : 0, start, end,
                       name.constData(), folder.constData());
    if (!goesOn && !notCreated.isEmpty())
      NotifyRecordNotCreated(channel->DeviceId(), channel->ChannelNo(), notCreated,
                             why == zplatform::WriteFault::None ? kResultFileNotCreated
                                                                : WriteFaultResult(why));
  }
}

void CRealPlayMdl::StopFailedRecords() {
  ZRecursiveLocker lock(&m_mapLock);
  for (auto &entry : m_channels) {
    CRealPlayChannel *channel = entry.second;
    if (!channel->IsRecording()) continue;
    if (channel->RecordWriteFault() == zplatform::WriteFault::None) continue;
    // The file keeps what it took; the recording ends, told once with the
    // folder and the cause.
    const zplatform::WriteFault fault = channel->StopRecord();
    NotifyRecordClosed(*channel, 0);
    NotifyRecordFailed(*channel, fault);
  }
}

void CRealPlayMdl::NotifyRecordFailed(const CRealPlayChannel &channel,
                                      zplatform::WriteFault fault) {
  NotifyRecordNotCreated(channel.DeviceId(), channel.ChannelNo(),
                         channel.RecordFolder() + QLatin1Char('/') + channel.RecordFileName(),
                         WriteFaultResult(fault));
}

void CRealPlayMdl::StopAllRecords(int reason) {
  ZRecursiveLocker lock(&m_mapLock);
  for (auto &entry : m_channels) {
    if (!entry.second->IsRecording()) continue;
    // The full disk that ends them is told once for all; a file it cut
    // short at its close is only traced.
    if (entry.second->StopRecord() != zplatform::WriteFault::None)
      qCInfo(lcLive).noquote() << "recording" << entry.second->RecordFileName()
                               << "ended on a full disk with its last bytes lost";
    NotifyRecordClosed(*entry.second, reason);
  }
}

int CRealPlayMdl::DiskWorkerBody(void *self) {
  static_cast<CRealPlayMdl *>(self)->DiskWorker();
  return 0;
}

void CRealPlayMdl::DiskWorker() {
  while (!m_diskStop.load()) {
    // A file that stopped taking writes is told with its cause before a
    // full disk ends the others.
    StopFailedRecords();
    if (CheckFreeSpace() != 0) {
      STORAGE_CONFIG storage;
      m_services.dataManager->getStorageConfig(storage);
      if (!storage.isCover) {
        StopAllRecords(2);
        break;
      }
      NotifyDiskFull();
    }
    SplitRecords();
    WorkerSleep(m_diskStop, kDiskPeriodMs);
  }
  m_diskRunning.store(false);
}

void CRealPlayMdl::StartDiskWorker() {
  ZMutexLocker lock(&m_workerLock);
  if (m_diskRunning.load()) return;
  if (m_diskWorker) {
    m_diskWorker->wait();
    delete m_diskWorker;
  }
  m_diskStop.store(false);
  m_diskRunning.store(true);
  m_diskWorker = new CMyThread;
  m_diskWorker->SetCallback(&DiskWorkerBody, this);
  m_diskWorker->start(QThread::InheritPriority);
}

void CRealPlayMdl::StopDiskWorker() {
  ZMutexLocker lock(&m_workerLock);
  {
    ZMutexLocker sleep(&m_sleepLock);
    m_diskStop.store(true);
    m_sleepWake.wakeAll();
  }
  if (m_diskWorker) {
    m_diskWorker->wait();
    delete m_diskWorker;
    m_diskWorker = nullptr;
  }
  m_diskRunning.store(false);
}

bool CRealPlayMdl::DiskWorkerRunning() const { return m_diskRunning.load(); }
