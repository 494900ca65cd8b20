// Local recording of a live channel: the player writes the file; this part
// names it and keeps the times that notice 10 reports.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdecodechannel.h"
#include "crealplaychannel.h"
#include "deviceinfo.h"
#include "livefilenames.h"
#include "safefilename.h"
#include "systemconfig.h"

bool CRealPlayChannel::StartRecord(int recordKind, QString *notCreated) {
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
    return false;
  }
  m_recording = decoder->StartDataRecord(0, path.toUtf8().constData(), m_recordKind);
  if (!m_recording) QFile::remove(path);
  if (m_recording) {
    m_recordFileName = QFileInfo(path).fileName();
    m_recordStart = int(now.toSecsSinceEpoch());
  }
  return m_recording;
}

void CRealPlayChannel::StopRecord() {
  CDecodeChannel *decoder = Decoder();
  if (!decoder) return;
  m_recording = false;
  m_recordEnd = NowSeconds();
  decoder->StopDataRecord(0);
}
