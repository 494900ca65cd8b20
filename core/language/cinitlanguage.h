#pragma once
// Process-wide language manager: lists the language files of ../Language,
// makes the one named by Basic/Language current (the default language when
// that names none) and translates keys.
#include <QList>
#include <QLocale>
#include <QString>

class CIniReader;
class QObject;

struct LanguageInfo {
  QString path;    // full path of the file
  QString name;    // Info/Language, never empty
  QString author;  // Info/Author
};

struct SkinInfo {
  QString name;  // folder name
  QString path;  // skin folder name + "/" + name, relative to the app folder
};

class CInitLanguage {
 public:
  static CInitLanguage *GetInstance();
  static void ReleaseInstance();

  bool Init(const QString &appDir);
  bool LoadLanguage(const QString &settingsFile);
  QString GetString(const QString &key) const;

  QString GetCurLanguage() const;
  QString GetCurLanguageFile() const;
  // The name of the language the texts come from (empty when none loaded):
  // the default language when the setting names none that is installed.
  QString GetCurLanguageName() const;
  QLocale GetLocale() const;

  void TranslateWindowTitle(QObject *widget) const;
  int GetLanguageIndex() const;
  QString GetLanguageName(int index) const;
  QString GetAppDir() const { return m_appDir; }
  QString GetCurSkinName() const;
  QString GetCurSkinPath() const;
  void SetSkinFolder(const QString &folder) { m_skinFolder = folder; }

  // The locale of a language name; exposed for the calendars and for tests.
  static QLocale localeForLanguage(const QString &languageName);

  virtual ~CInitLanguage();

 protected:
  CInitLanguage();

 private:
  void ScanLanguageFiles();
  void ScanSkins();
  void AddLanguageFile(const QString &fileName);
  void AddSkin(const QString &name);
  // The listed language of that name; null when none (or the name is empty).
  LanguageInfo *FindLanguage(const QString &name) const;

  QString m_appDir;
  QString m_languageName;
  QString m_skinFolder = QStringLiteral("skin");
  QList<LanguageInfo *> m_languages;
  QList<SkinInfo *> m_skins;
  SkinInfo *m_curSkin = nullptr;
  LanguageInfo *m_curLanguage = nullptr;
  CIniReader *m_curReader = nullptr;

  static CInitLanguage *s_instance;
};
