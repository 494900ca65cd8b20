#include "languagenotice.h"

#include <QCoreApplication>

#include "cinitlanguage.h"
#include "tipsdlg.h"

namespace {

// The file itself may lack these texts: the English words stand in.
const char kLanguageNoticeKey[] =
    "Tip.The language file cannot be read in full; texts it lacks show their keys:";
const char kLanguageNoticeText[] =
    "The language file cannot be read in full; texts it lacks show their names instead:";

}  // namespace

QString LanguageNotice(const QString &file) {
  return CInitLanguage::GetInstance()->GetStringOr(QLatin1String(kLanguageNoticeKey),
                                                   QLatin1String(kLanguageNoticeText)) +
         QLatin1Char('\n') + file;
}

void InstallLanguageNotice() {
  CInitLanguage::GetInstance()->setUnreadNotifier([](const QString &file) {
    // Shown from the event loop: the text was asked for while a page was
    // being built.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [file] {
          TipsDlg tips;
          tips.ShowTips(LanguageNotice(file),
                        CInitLanguage::GetInstance()->GetStringOr(QStringLiteral("System.Prompt"),
                                                                  QStringLiteral("Prompt")),
                        true, 0);
        },
        Qt::QueuedConnection);
  });
}
