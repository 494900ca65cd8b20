// Local recording of a live channel: the player writes the file; this part
// names it and keeps the times that notice 10 reports.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdecodechannel.h"
#include "crealplaychannel.h"
#include "deviceinfo.h"
#include "livefilenames.h"
#include "safefilename.h"
#include "systemconfig.h"

Q_DECLARE_LOGGING_CATEGORY(lcLiveChannel)

bool CRealPlayChannel::StartRecord(int recordKind, QString *notCreated,
                                   zplatform::WriteFault *why) {
  if (recordKind != -1) m_recordKind = recordKind;
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_services.clock->nowMs());

  STORAGE_CONFIG storage;
  m_services.dataManager->getStorageConfig(storage);
  m_recordFolder = storage.HandleRecordPath;
  QDir().mkpath(m_recordFolder);

  DEVICE_INFO *record = m_services.dataManager->getDevice(m_device);
  if (!record) return false;
  const QString name =
      QString::fromUtf8(record->DevName, int(strnlen(record->DevName, sizeof record->DevName)));
  const int fac = record->DevFac;
  ReleaseDevice(record);

  CDecodeChannel *decoder = Decoder();
  if (!decoder) return false;
  // A file of the same name (a second start within the same second) is kept;
  // the name is taken at once and the recorder writes over the empty file.
  const QString wanted = m_recordFolder + QLatin1Char('/') +
                        ::RecordFileName(fac, name, m_channel, now, m_recordKind);
  const QString path = UnusedFilePath(wanted);
  if (path.isEmpty()) {
    if (notCreated) *notCreated = wanted;
    if (why) *why = zplatform::folderWriteFault(m_recordFolder);
    return false;
  }
  m_recording = decoder->StartDataRecord(0, path.toUtf8().constData(), m_recordKind);
  if (!m_recording) {
    QFile::remove(path);
    // A file the player could not make or begin is told like a name that
    // could not be taken.
    const zplatform::WriteFault fault = decoder->RecordWriteFault();
    if (fault != zplatform::WriteFault::None) {
      if (notCreated) *notCreated = path;
      if (why) *why = fault;
    }
  }
  if (m_recording) {
    m_recordFileName = QFileInfo(path).fileName();
    m_recordStart = int(now.toSecsSinceEpoch());
    m_recordStartSteadyMs = m_services.clock->steadyMs();
  }
  return m_recording;
}

int CRealPlayChannel::RecordedSeconds() const {
  if (!m_recording) return 0;
  return int((m_services.clock->steadyMs() - m_recordStartSteadyMs) / 1000);
}

// The end stored for a file is its start's stamp and the length recorded,
// measured on the monotonic clock: a step of the wall clock while it
// records neither stretches the file to a day nor ends it before it began.
int CRealPlayChannel::RecordEndStamp() const {
  return m_recordStart + int((m_services.clock->steadyMs() - m_recordStartSteadyMs) / 1000);
}

zplatform::WriteFault CRealPlayChannel::RecordWriteFault() const {
  CDecodeChannel *decoder = Decoder();
  return m_recording && decoder ? decoder->RecordWriteFault() : zplatform::WriteFault::None;
}

zplatform::WriteFault CRealPlayChannel::StopRecord() {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return zplatform::WriteFault::None;
  m_recording = false;
  m_recordEnd = RecordEndStamp();
  const bool whole = decoder->StopDataRecord(0);
  const zplatform::WriteFault fault = decoder->RecordWriteFault();
  // The player names the cause of a file that is not whole; a stop refused
  // with none (its port gone) leaves nothing more to tell.
  if (!whole && fault == zplatform::WriteFault::None)
    qCDebug(lcLiveChannel) << "the player refused the stop of" << m_recordFileName;
  return fault;
}
