/*
 * Holds the steps that the account dialogs share. A typed password goes through CheckUserPassword,
 * which first refuses a record that failed to load, then has PasswordMatches decipher the stored
 * text and compare, and shows a message for either refusal. EncipherUserPassword works the other
 * way, from clear text to the stored form. The cipher key has to be loaded before these run, as
 * the login dialog's constructor does before its own check.
 */
#include "userprompts.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QToolButton>
#include <cstring>
#include <ctime>

#include "calarminfo.h"
#include "cappcontext.h"
#include "cinitlanguage.h"
#include "ctitledialog.h"
#include "modulemessage.h"
#include "passwordcipher.h"
#include "tipsdlg.h"
#include "userinfo.h"
#include "wholefileread.h"

// Warnings are on by default, while debug and info output of this category stays off until
// enabled.
Q_LOGGING_CATEGORY(lcUsers, "zorv.ui.users", QtWarningMsg)

namespace {
// Offsets in the notice body: the type at 20, the time at 44, and the text from 56 to the end.
// Code that reads the notice has to use the same ones.
constexpr int kLogTypeOffset = 20;
constexpr int kLogTimeOffset = 44;
constexpr int kLogTextOffset = 56;
}  // namespace

QString UserText(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

int ShowUserTip(const QString &text, bool hideCancel) {
  TipsDlg tips;
  return tips.ShowTips(text, UserText("System.Prompt"), hideCancel, 0);
}

bool PasswordMatches(const char *storedText, const QString &typed) {
  QString stored;
  // `stored` starts out empty, so the result of deciphering is tested before the comparison.
  return DecryptPassword(QString::fromUtf8(storedText), &stored) && stored == typed;
}

bool CheckUserPassword(const UserInfo &record, const QString &typed) {
  if (record.LoadFailed()) {
    // The words and the log name the file, so that it can be mended: the
    // administrator's own has no other way back.
    // A read the disk failed is named with its error: the record itself may
    // be sound.
    const QString where = record.ReadError() != 0
                              ? ReadFailureText(record.FilePath(), record.ReadError())
                              : record.FilePath();
    // The file quoted, as every log line names one; the read's error after it.
    if (record.ReadError() != 0)
      qCWarning(lcUsers) << "user record unreadable, the password is not checked:"
                         << record.FilePath() << std::strerror(record.ReadError());
    else
      qCWarning(lcUsers) << "user record unreadable, the password is not checked:"
                         << record.FilePath();
    ShowUserTip(UserText("Tip.The user's record cannot be read!") + QLatin1Char('\n') + where);
    return false;
  }
  if (!PasswordMatches(record.UserPassword, typed)) {
    ShowUserTip("Tip.The password error!");
    return false;
  }
  return true;
}

bool EncipherUserPassword(const QString &clear, QByteArray *text) {
  QString enciphered;
  // The result goes to a local first, which is what leaves `text` untouched on failure.
  if (!EncryptPassword(clear, &enciphered)) return false;
  *text = enciphered.toLatin1();
  return true;
}

void PostOperatorLog(const QString &text) {
  ModuleMessage body;
  // Has to come before the fields are set, or it would wipe them.
  ClearModuleMessage(&body);
  body.code = UI_INFO_NOTICE;
  body.kind = MESSAGE_NOTICE;
  SetModuleMessageInt(&body, kLogTypeOffset, kOperationLogType);
  SetModuleMessageInt(&body, kLogTimeOffset, static_cast<int32_t>(std::time(nullptr)));
  // The limit is the room left after the offset, kModuleBodySize - 56. The UTF-8 bytes are a
  // temporary that lives only until this call ends.
  SetModuleMessageText(&body, kLogTextOffset, kModuleBodySize - kLogTextOffset,
                       text.toUtf8().constData());
  // The body is a local, so this pointer is valid only until the function returns.
  CAppContext::instance()->postRecord(&body);
}

void AddDialogButtons(QWidget *host, const QRect &area, QToolButton **ok, QToolButton **cancel) {
  auto *row = new QWidget(host);
  // Placed by hand, outside any layout of the host, so the row does not follow a resize. The lock
  // screen passes 30, 70, 371, 36, which ends at 401 by 106 inside its fixed 425 by 125 widget.
  row->setGeometry(area);
  auto *layout = new QHBoxLayout(row);
  layout->setSpacing(6);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  *ok = new QToolButton(row);
  (*ok)->setObjectName(QStringLiteral("m_OKBtn"));
  (*ok)->setText(UserText("OK"));
  *cancel = new QToolButton(row);
  (*cancel)->setObjectName(QStringLiteral("m_CancelBtn"));
  (*cancel)->setText(UserText("Cancel"));
  for (QToolButton *button : {*ok, *cancel}) {
    button->setMinimumSize(81, 31);
    button->setStyleSheet(CTitleDialog::dialogButtonStyle());
    layout->addWidget(button);
  }
}
