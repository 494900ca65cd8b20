#pragma once
// Makes the saves of a test world's data.xml fail, and mends them: a real
// full or read-only small disk over the user's folder, or a folder in the
// file's place (whose rename fails for the superuser too).
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>

#include "devicestestworld.h"
#include "owndisk.h"

namespace devicestest {

class DataFileFault {
 public:
  // `kind`: "full", "read-only" or "folder". ready() is false where this
  // process may not mount a disk of its own.
  DataFileFault(const World &world, const QString &kind) : m_folder(world.folder()), m_kind(kind) {
    if (kind == QLatin1String("folder")) {
      m_ready = QFile::remove(data()) && QDir().mkpath(data() + QStringLiteral("/left"));
      return;
    }
    // The disk holds what the folder held, so the file reads as it was.
    QFile file(data());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    if (bytes.isEmpty()) return;
    m_disk = std::make_unique<OwnDisk>(m_folder, 64);
    if (!m_disk->mounted()) return;
    QFile copy(data());
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
      return;
    copy.close();
    if (kind == QLatin1String("full") ? !m_disk->fill() : !m_disk->setReadOnly(true)) return;
    m_ready = true;
  }
  DataFileFault(const DataFileFault &) = delete;
  DataFileFault &operator=(const DataFileFault &) = delete;

  bool ready() const { return m_ready; }
  QString data() const { return m_folder + QStringLiteral("/data.xml"); }
  // Room again: data.xml can be written.
  bool mend() {
    if (m_kind == QLatin1String("folder")) return QDir(data()).removeRecursively();
    if (!m_disk) return false;
    if (m_kind == QLatin1String("full")) {
      m_disk->unfill();
      return true;
    }
    return m_disk->setReadOnly(false);
  }

 private:
  QString m_folder;
  QString m_kind;
  bool m_ready = false;
  std::unique_ptr<OwnDisk> m_disk;  // the small disk over the user's folder
};

}  // namespace devicestest
