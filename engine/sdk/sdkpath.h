#pragma once
// Paths named by the SDK catalogue are relative to the program's own SDK
// folder and must stay inside it: a catalogue entry must not make the
// program load or trust a file elsewhere.
#include <QString>

// The absolute path of `relative` below `sdkFolder`, or an empty text when
// the path is absolute or leaves the folder (through "..", or through a
// symbolic link once the target exists). Backslashes count as separators.
// With allowRoot the SDK folder itself is accepted.
QString SdkPathInside(const QString &sdkFolder, const QString &relative, bool allowRoot = false);
