#pragma once
// The operator's notice of a language file that cannot be read in full:
// once, naming the file, in words that need no language file.
#include <QString>

// The notice's text for `file`.
QString LanguageNotice(const QString &file);

// Has the language manager's first unread file shown to the operator on
// the GUI thread (at once when one was found before).
void InstallLanguageNotice();
