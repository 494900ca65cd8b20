#pragma once
// The operator-log rows a page posted to the UI inbox, as their texts.
#include <QList>
#include <QPair>
#include <QStringList>

#include "cappcontext.h"
#include "modulemessage.h"

// The operator-log rows waiting in the UI inbox, taken out, as (sub-type,
// text).
inline QList<QPair<int, QString>> TakeOperatorLog() {
  QList<QPair<int, QString>> rows;
  ModuleMessage body;
  while (CAppContext::instance()->takeFirstRecord(&body) == 0) {
    if (body.code != UI_INFO_NOTICE || body.kind != MESSAGE_NOTICE) continue;
    // The row's sub-type is at byte 20 of the notice, its text from byte 56.
    const char *text = reinterpret_cast<const char *>(&body) + 56;
    rows << qMakePair(ModuleMessageInt(&body, 20),
                      QString::fromUtf8(text, int(qstrnlen(text, sizeof body - 56))));
  }
  return rows;
}

// The texts of the operator-log rows waiting in the UI inbox, taken out.
inline QStringList TakeOperatorLogTexts() {
  QStringList texts;
  for (const auto &row : TakeOperatorLog()) texts << row.second;
  return texts;
}
