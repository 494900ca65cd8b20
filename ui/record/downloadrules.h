#pragma once
// What the download queue decides without a widget: the target file name of
// a task, the texts of its row, and the exclusive creation of its file.
#include <QString>
#include <cstdint>

namespace downloadrules {

// "%1_%2_%3_%4%5": two-digit manufacturer code, device title cleaned into
// one file-name component, channel + 1, local start "yyyyMMdd_hhmmss", and
// ".jpg" for a picture, ".avi" when AVI is chosen and the manufacturer is
// not 4, else ".h264". Built by concatenation, so a title holding "%1"
// stays as it is.
QString FileName(int fac, const QString &title, int channel, int32_t start, bool picture,
                 int recordType);

// "2024.03.05 09:07:03": local time, padded like the result list's.
QString RowTimeText(int32_t when);

// The camera text of a row: "title:channel + 1".
QString CameraText(const QString &title, int channel);

// Creates `folder` (with its parents) and in it a new empty file named
// `name`, or "stem(n).ext" for the first n whose name is free. The file is
// created exclusively, so a file of an earlier task is never replaced.
// False, with `error` set, when the folder or the file cannot be made.
bool CreateTargetFile(const QString &folder, const QString &name, QString *path, QString *error);

}  // namespace downloadrules
