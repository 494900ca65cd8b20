#pragma once
// What the operator is told when video or a picture could not be written:
// which act failed, why (no space, a write error, not writable), and the
// folder on a line of its own.
#include <QString>
#include <QStringList>

#include "zwritefault.h"

enum class WrittenAct {
  RecordNotStarted,  // a recording or clip that could not begin
  RecordStopped,     // a recording or clip that stopped part way
  Snapshot,
  Download,
  MapPicture,  // a picture copied into the e-map's folder
};

// The language key of `act` failed for `fault`: a full disk, a write error
// (Failed), else a folder that cannot be written (None included).
const char *WriteFaultKey(WrittenAct act, zplatform::WriteFault fault);
// The translated message, `folder` on its last line.
QString WriteFaultMessage(WrittenAct act, zplatform::WriteFault fault, const QString &folder);
// The notice of the recordings of `channels` that stopped as `told` (a
// folder message) says: its cause first, the channels below it, the folder
// still on the last line.
QString RecordsStoppedMessage(const QString &told, const QStringList &channels);
// The language key of the word a failed download's row shows for `fault`
// (the box's cause in short); empty for None.
const char *WriteFaultWordKey(zplatform::WriteFault fault);
