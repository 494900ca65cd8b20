#pragma once
// Process-wide language manager: lists the language files of ../Language,
// makes the one named by Basic/Language current (the default language when
// that names none) and translates keys.
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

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
  // The text of `key`, or `fallback` where the language has none: for the
  // words that tell of a language file that cannot be read.
  QString GetStringOr(const QString &key, const QString &fallback) const;

  // A language file that cannot be read in full (one in the folder that
  // names no language, none to use at all, or a text asked for that the
  // file in use lacks) is logged with its path and handed to the notifier
  // once. The notifier may be called on any thread; one set after such a
  // file was found is called at once.
  using UnreadNotifier = std::function<void(const QString &file)>;
  void setUnreadNotifier(UnreadNotifier notifier);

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
  // Makes `info` the language whose texts are shown, false (told, nothing
  // changed) when the disk keeps failing to read its file.
  bool ReadLanguage(LanguageInfo *info);
  // The listed language of that name; null when none (or the name is empty).
  LanguageInfo *FindLanguage(const QString &name) const;
  void noteUnread(const QString &file) const;

  QString m_appDir;
  QString m_languageName;
  QString m_skinFolder = QStringLiteral("skin");
  QList<LanguageInfo *> m_languages;
  QList<SkinInfo *> m_skins;
  SkinInfo *m_curSkin = nullptr;
  LanguageInfo *m_curLanguage = nullptr;
  CIniReader *m_curReader = nullptr;
  QStringList m_damagedFiles;  // in the folder, naming no language
  QStringList m_readFailedFiles;  // whose reads the disk kept failing, told already

  mutable QMutex m_unreadLock;   // guards the four below
  mutable QString m_unreadFile;  // the first file found unread; empty: none
  mutable bool m_unreadTold = false;
  mutable QSet<QString> m_keysMissing;  // each logged once
  UnreadNotifier m_unreadNotifier;

  static CInitLanguage *s_instance;
};
