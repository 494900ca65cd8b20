#pragma once
// Font-style switching by language and the base of frames that retranslate
// themselves on that signal.
#include <QFrame>
#include <QObject>

enum LanguageType { LANGUAGE_CHINESE = 0, LANGUAGE_LATIN = 1 };

class CLanguageManage : public QObject {
  Q_OBJECT
 public:
  explicit CLanguageManage(QObject *parent = nullptr);

  // The application style sheet for a language type.
  static QString styleSheetFor(LanguageType type);

 signals:
  void translation(LanguageType type);

 public slots:
  void translationUI(LanguageType type);
};

class CTranslationBase : public QFrame {
  Q_OBJECT
 public:
  explicit CTranslationBase(CLanguageManage *manager = nullptr);

 public slots:
  virtual void translation(LanguageType type) = 0;
};
