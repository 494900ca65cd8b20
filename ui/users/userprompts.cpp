#include "userprompts.h"

#include <ctime>

#include "calarminfo.h"
#include "cappcontext.h"
#include "cinitlanguage.h"
#include "modulemessage.h"
#include "passwordcipher.h"
#include "tipsdlg.h"

namespace {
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
  return DecryptPassword(QString::fromUtf8(storedText), &stored) && stored == typed;
}

bool EncipherUserPassword(const QString &clear, QByteArray *text) {
  QString enciphered;
  if (!EncryptPassword(clear, &enciphered)) return false;
  *text = enciphered.toLatin1();
  return true;
}

void PostOperatorLog(const QString &text) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = UI_INFO_NOTICE;
  body.kind = MESSAGE_NOTICE;
  SetModuleMessageInt(&body, kLogTypeOffset, kOperationLogType);
  SetModuleMessageInt(&body, kLogTimeOffset, static_cast<int32_t>(std::time(nullptr)));
  SetModuleMessageText(&body, kLogTextOffset, kModuleBodySize - kLogTextOffset,
                       text.toUtf8().constData());
  CAppContext::instance()->postRecord(&body);
}
