/*
 * Chooses the language key for a failed write by act and cause, translates it and joins it with
 * the folder. WriteFaultMessage passes the key through CInitLanguage, and RecordsStoppedMessage
 * can then insert channel names into such a message while the folder stays last. The keys have to
 * match the language files letter for letter, since a key that is not found is shown as it stands.
 */
#include "writefaulttext.h"

#include "cinitlanguage.h"
#include "diskhelpers.h"

const char *WriteFaultKey(WrittenAct act, zplatform::WriteFault fault) {
  const bool full = fault == zplatform::WriteFault::NoSpace;
  // The device met an error (EIO and its like): the folder itself is fine.
  const bool broken = fault == zplatform::WriteFault::Failed;
  // Without a default label the compiler can warn about an act added to the enum but not here. The
  // return after the switch serves values outside the enum.
  switch (act) {
    case WrittenAct::RecordNotStarted:
      return full     ? "Tip.The recording could not be started. The disk of this folder is full:"
             : broken ? "Tip.The recording could not be started. Writing to this folder failed:"
                      : "Tip.The recording could not be started. This folder cannot be written:";
    case WrittenAct::RecordStopped:
      return full     ? "Tip.The recording stopped. The disk of this folder is full:"
             : broken ? "Tip.The recording stopped. Writing to this folder failed:"
                      : "Tip.The recording stopped. This folder cannot be written:";
    case WrittenAct::Snapshot:
      return full     ? "Tip.The snapshot could not be saved. The disk of this folder is full:"
             : broken ? "Tip.The snapshot could not be saved. Writing to this folder failed:"
                      : "Tip.The snapshot could not be saved. This folder cannot be written:";
    case WrittenAct::Download:
      return full     ? "Tip.The download failed. The disk of this folder is full:"
             : broken ? "Tip.The download failed. Writing to this folder failed:"
                      : "Tip.The download failed. This folder cannot be written:";
    case WrittenAct::MapPicture:
      return full ? "Tip.The picture could not be added to the e-map. The disk of this folder is "
                    "full:"
             : broken
                 ? "Tip.The picture could not be added to the e-map. Writing to this folder "
                   "failed:"
                 : "Tip.The picture could not be added to the e-map. This folder cannot be "
                   "written:";
  }
  return "";
}

const char *WriteFaultWordKey(zplatform::WriteFault fault) {
  switch (fault) {
    case zplatform::WriteFault::None:
      return "";
    case zplatform::WriteFault::NoSpace:
      return "Playback.Disk full";
    case zplatform::WriteFault::Failed:
      return "Playback.Write error";
    // Any cause not named above counts as not writable, as in WriteFaultKey, so a new cause lands
    // here until it gets its own case.
    default:
      return "Playback.Not writable";
  }
}

QString WriteFaultMessage(WrittenAct act, zplatform::WriteFault fault, const QString &folder) {
  return FolderMessage(
      CInitLanguage::GetInstance()->GetString(QString::fromLatin1(WriteFaultKey(act, fault))),
      folder);
}

QString RecordsStoppedMessage(const QString &told, const QStringList &channels) {
  const QString named =
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Channels:")) +
      QLatin1Char(' ') + channels.join(QStringLiteral(", "));
  // The cause reads first; the folder stays on the last line, where the
  // notice's click finds it.
  const int folderLine = told.lastIndexOf(QLatin1Char('\n'));
  // Without a line break there is no folder line to keep last, so the names simply follow.
  if (folderLine < 0) return told + QLatin1Char('\n') + named;
  // mid starts at the break itself, so none is added before the folder: "Stopped:\n/rec" with the
  // names "Channels: 1, 2" becomes "Stopped:\nChannels: 1, 2\n/rec".
  return told.left(folderLine) + QLatin1Char('\n') + named + told.mid(folderLine);
}
