#pragma once
// Names of local recordings and snapshots. The device's name (or address)
// is cleaned into one file-name component, so a name such as "../x" or
// "a/b" can never place a file outside its folder.
#include <QDateTime>
#include <QString>

// "03_Gate_2_20180903_122436.h264": two-digit manufacturer code, device
// name, channel + 1, local date and time, ".avi" for kind 1 else ".h264".
QString RecordFileName(int fac, const QString &deviceName, int channel, const QDateTime &when,
                       int recordKind);

// "[RealCapture][Gate_2]20180903_122436.jpg": `label` is already bracketed;
// ".jpg" for picture format 0, else ".bmp".
QString SnapshotFileName(const QString &label, const QString &name, int channel,
                         const QDateTime &when, int pictureFormat);

// The language key of a capture kind's label; empty for kind 14 (taken by
// the operator, labelled "[RealCapture]").
QString CaptureLabelKey(int captureKind);
