#pragma once
// Files a killed save leaves behind: the temporary copies of the atomic
// store and settings saves (the target's name, our mark and six letters or
// digits, see savemark.h) and
// the settings lock ("Config.ini.lock"), which would stall the next
// settings save. Only safe while no other instance runs: call it under the
// single-instance guard.
#include <QString>

// Removes those files in `usersFolder` and in each folder directly below it.
// Returns how many were removed.
int RemoveSaveLeftovers(const QString &usersFolder);
