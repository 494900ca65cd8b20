#pragma once
// The operator-log rows a page posted to the UI inbox, as their texts.
#include <QStringList>

#include "cappcontext.h"
#include "modulemessage.h"

// The texts of the operator-log rows waiting in the UI inbox, taken out.
inline QStringList TakeOperatorLogTexts() {
  QStringList texts;
  ModuleMessage body;
  while (CAppContext::instance()->takeFirstRecord(&body) == 0) {
    if (body.code != UI_INFO_NOTICE || body.kind != MESSAGE_NOTICE) continue;
    // The row's text starts at byte 56 of the notice.
    const char *text = reinterpret_cast<const char *>(&body) + 56;
    texts << QString::fromUtf8(text, int(qstrnlen(text, sizeof body - 56)));
  }
  return texts;
}
