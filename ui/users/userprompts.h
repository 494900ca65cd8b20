#pragma once
// What the login, lock, password and user pages share: translated texts, the
// OK-only message box, the check of a typed password against a stored one
// and the operator-log entry posted to the user-interface inbox.
#include <QLoggingCategory>
#include <QRect>
#include <QString>

class QToolButton;
class QWidget;
class UserInfo;

Q_DECLARE_LOGGING_CATEGORY(lcUsers)

// The translation of a language key.
QString UserText(const char *key);

// The modal message box titled "System.Prompt": 1 when the operator
// confirmed with OK.
int ShowUserTip(const QString &text, bool hideCancel = true);
inline int ShowUserTip(const char *key) { return ShowUserTip(UserText(key)); }

// The typed password against the stored text (enciphered, upper-case hex):
// exact and case-sensitive. A stored text that does not decipher matches
// nothing, not even the empty password.
bool PasswordMatches(const char *storedText, const QString &typed);

// The typed password against the user's record, as the login, the lock
// screen and the change of password check it; false after the message that
// tells why. A record that did not load whole is refused whatever is typed:
// its empty password is not the user's.
bool CheckUserPassword(const UserInfo &record, const QString &typed);

// The enciphered form of a new password for a 256-byte field; false (text
// untouched) for a password too long to be read back.
bool EncipherUserPassword(const QString &clear, QByteArray *text);

// Posts an operator-log notice (code 5, sub-type 10, the time and the text)
// to the inbox; the main window's dispatch turns it into a log entry.
void PostOperatorLog(const QString &text);

// The right-aligned OK and Cancel of the account dialogs at `area` of
// `host`, in the standard dialog-button style, with their texts.
void AddDialogButtons(QWidget *host, const QRect &area, QToolButton **ok, QToolButton **cancel);
