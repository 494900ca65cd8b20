#include "writefaulttext.h"

#include "cinitlanguage.h"
#include "diskhelpers.h"

const char *WriteFaultKey(WrittenAct act, zplatform::WriteFault fault) {
  const bool full = fault == zplatform::WriteFault::NoSpace;
  switch (act) {
    case WrittenAct::RecordNotStarted:
      return full ? "Tip.The recording could not be started. The disk of this folder is full:"
                  : "Tip.The recording could not be started. This folder cannot be written:";
    case WrittenAct::RecordStopped:
      return full ? "Tip.The recording stopped. The disk of this folder is full:"
                  : "Tip.The recording stopped. This folder cannot be written:";
    case WrittenAct::Snapshot:
      return full ? "Tip.The snapshot could not be saved. The disk of this folder is full:"
                  : "Tip.The snapshot could not be saved. This folder cannot be written:";
    case WrittenAct::Download:
      return full ? "Tip.The download failed. The disk of this folder is full:"
                  : "Tip.The download failed. This folder cannot be written:";
    case WrittenAct::MapPicture:
      return full ? "Tip.The picture could not be added to the e-map. The disk of this folder is "
                    "full:"
                  : "Tip.The picture could not be added to the e-map. This folder cannot be "
                    "written:";
  }
  return "";
}

QString WriteFaultMessage(WrittenAct act, zplatform::WriteFault fault, const QString &folder) {
  return FolderMessage(
      CInitLanguage::GetInstance()->GetString(QString::fromLatin1(WriteFaultKey(act, fault))),
      folder);
}
