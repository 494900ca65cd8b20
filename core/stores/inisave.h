#pragma once
// The one way settings files reach the disk: the edits are applied to a
// marked copy beside the target, which then replaces the target in one
// rename. QSettings' own save names its temporary file like an operator's
// copy ("Config.ini.backup"), which the clean-up at start could not tell
// apart. New files are readable by their owner only.
#include <QString>
#include <functional>

class QSettings;

// Applies `edit` to the settings in `path` and puts the result on disk.
// True when it got there; on false the file is left as it was.
bool SaveIniAtomic(const QString &path, const std::function<void(QSettings &)> &edit);
