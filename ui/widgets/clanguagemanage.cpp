/*
 * Switches the application font by language type and then signals the change to the connected
 * frames. The style sheet is set first, so directly connected slots already run under the new one.
 */
#include "clanguagemanage.h"

#include <QApplication>

CLanguageManage::CLanguageManage(QObject *parent) : QObject(parent) {}

QString CLanguageManage::styleSheetFor(LanguageType type) {
  if (type == LANGUAGE_CHINESE) {
    // "Microsoft YaHei" under its Chinese name.
    return QStringLiteral("QWidget{font-family:") + QString::fromUtf8("\u5fae\u8f6f\u96c5\u9ed1") +
           QStringLiteral(";font-size:12;}QWidget#checked{font:bold }");
  }
  return QStringLiteral("QWidget{font-family:arial;font-size:12;}");
}

void CLanguageManage::translationUI(LanguageType type) {
  qApp->setStyleSheet(styleSheetFor(type));
  emit translation(type);
}

CTranslationBase::CTranslationBase(CLanguageManage *manager) : QFrame(nullptr) {
  // Without a manager the frame gets no signal, and translation() must be called directly.
  if (manager)
    connect(manager, &CLanguageManage::translation, this, &CTranslationBase::translation);
}
