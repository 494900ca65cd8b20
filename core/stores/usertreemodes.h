#pragma once
// The User tree holds enciphered passwords, device logins and the logs: it is
// the owner's alone. Saves create owner-only files, but a tree from an older
// install, a copy or a restore may come with 0755 folders and 0644 files; at
// start they are tightened (folders 0700, files 0600). Links are never
// followed, so a link planted in the tree cannot make us change a file
// elsewhere. Call it under the single-instance guard.
#include <QString>

// Tightens `usersFolder` and everything below it. Returns how many modes were
// changed, or -1 when the folder could not be opened.
int TightenUserTree(const QString &usersFolder);
