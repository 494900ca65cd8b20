#pragma once
// Login names become folder names under "../User": they are validated first,
// user folders are created readable by their owner only, and a user folder is
// deleted only when it lies inside the users' root and is not the folder of
// the logged-in user.
#include <QString>

// Not empty, at most 255 bytes of UTF-8, no path separator, no leading dot,
// no control character.
bool IsValidLoginName(const QString &name);

// Creates the folder with its parents (when missing) and makes it readable
// by its owner only.
bool MakeOwnerOnlyFolder(const QString &path);

// The name of the existing folder in `usersRoot` that holds the user `name`:
// the folder of exactly that name, else the one whose name differs only in
// case (one user reaches one folder whatever the case typed; the first in
// name order when several do). Empty for an invalid name or no such folder.
QString FindUserFolder(const QString &usersRoot, const QString &name);

// The path of the record "userinfo.xml" in the user's folder `userFolder`
// (whether or not it exists).
QString UserRecordPath(const QString &userFolder);

// The path of the record in the user's folder (the one FindUserFolder
// finds); empty when there is no such folder or it holds no record. A
// record that cannot be read (a link to itself or to nowhere, a folder) is
// still his record.
QString FindUserRecord(const QString &usersRoot, const QString &name);

// The absolute "../User" beside the program folder (it may not exist).
QString UsersRoot(const QString &programDir);

// Creates (when missing) the users' root and the user's folder, both
// owner-only; an existing folder of the user is the one FindUserFolder
// finds. False for an invalid name or a folder that cannot be made.
bool CreateUserFolder(const QString &usersRoot, const QString &name, QString *folder = nullptr);

// Deletes the user's folder (the one FindUserFolder finds) with its
// contents. Refused (false) for an invalid
// name, the logged-in user (compared ignoring case), a folder that is a
// symbolic link or that does not resolve inside the users' root.
bool RemoveUserFolder(const QString &usersRoot, const QString &name, const QString &loggedInName);
