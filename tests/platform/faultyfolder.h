#pragma once
// A folder moved onto a small disk of this process's own, holding the files
// it held (so they read as they were), then made full or read-only; and
// mended again. For tests of saves that a full or read-only disk refuses.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <memory>

#include "owndisk.h"

class FaultyFolder {
 public:
  // `kind`: "full" or "read-only". ready() is false where this process may
  // not mount a disk of its own.
  FaultyFolder(const QString &folder, const QString &kind) : m_kind(kind) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
      QFile file(dir.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) return;
      files.insert(name, file.readAll());
    }
    m_disk = std::make_unique<OwnDisk>(folder, 256);
    if (!m_disk->mounted()) return;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      QFile copy(dir.filePath(it.key()));
      if (!copy.open(QIODevice::WriteOnly) || copy.write(it.value()) != it.value().size() ||
          !copy.flush())
        return;
    }
    m_ready = kind == QLatin1String("full") ? m_disk->fill() : m_disk->setReadOnly(true);
  }
  FaultyFolder(const FaultyFolder &) = delete;
  FaultyFolder &operator=(const FaultyFolder &) = delete;

  bool ready() const { return m_ready; }
  // Room again: the folder can be written.
  bool mend() {
    if (!m_ready) return false;
    if (m_kind == QLatin1String("full")) {
      m_disk->unfill();
      return true;
    }
    return m_disk->setReadOnly(false);
  }

 private:
  QString m_kind;
  bool m_ready = false;
  std::unique_ptr<OwnDisk> m_disk;
};
