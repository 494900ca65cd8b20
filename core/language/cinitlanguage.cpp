/*
 * Builds the lists of usable language files and skin folders, picks the language whose texts are
 * shown, and answers key lookups from its reader. Init has to run first, since it sets the app
 * folder and fills the list LoadLanguage searches; LoadLanguage then takes the configured name,
 * falls back to the default language where needed and opens the reader. While no reader exists,
 * lookups give back the key or the caller's fallback. Files that cannot be used are reported
 * through noteUnread, which shares one told flag with setUnreadNotifier, so the report goes out
 * once whichever side comes first.
 */
#include "cinitlanguage.h"

#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>
#include <memory>

#include "cinireader.h"
#include "corelog.h"
#include "resourcefileread.h"
#include "systemconfig.h"
#include "zsync.h"
#include "zdynlib.h"

CInitLanguage *CInitLanguage::s_instance = nullptr;

CInitLanguage::CInitLanguage() = default;

CInitLanguage::~CInitLanguage() {
  // The list owns its entries. m_curLanguage only points into it and is not deleted on its own,
  // while m_curReader is a separate object.
  qDeleteAll(m_languages);
  qDeleteAll(m_skins);
  delete m_curReader;
}

CInitLanguage *CInitLanguage::GetInstance() {
  // First called by main before any other thread exists.
  if (!s_instance)
    s_instance = new CInitLanguage;
  return s_instance;
}

void CInitLanguage::ReleaseInstance() {
  // Pointers taken from GetInstance dangle after this. The next GetInstance builds an empty object
  // that needs Init and LoadLanguage again.
  delete s_instance;
  s_instance = nullptr;
}

bool CInitLanguage::Init(const QString &appDir) {
  // Set before the scans, which build their paths from it. The scans append without clearing, so
  // Init belongs once to each instance.
  m_appDir = appDir.isEmpty() ? zplatform::executableDir() : appDir;
  ScanLanguageFiles();
  ScanSkins();
  return true;
}

void CInitLanguage::ScanLanguageFiles() {
  qCDebug(lcCore) << "language folder base:" << m_appDir;
  QDir dir(m_appDir);
  // The folder is a sibling of the app folder. When it is missing the list stays empty, and
  // LoadLanguage reports that later.
  if (!dir.cd(QStringLiteral("../Language")))
    return;
  const QStringList names = dir.entryList(QStringList() << QStringLiteral("*ini"),
                                          QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
  for (const QString &name : names)
    AddLanguageFile(name);
}

void CInitLanguage::AddLanguageFile(const QString &fileName) {
  const QString path = m_appDir + QStringLiteral("/../Language/") + fileName;
  // One the disk fails to read is not offered, as if it were not there
  // (told, and left as it is).
  if (ReadableResourcePath(path).isEmpty()) {
    // Remembered so that LoadLanguage does not report the same path again as a missing file.
    m_readFailedFiles << QDir::cleanPath(path);
    return;
  }
  QSettings settings(path, QSettings::IniFormat);
  // Has to come before the first value() call, or Qt 5 decodes the file as Latin-1 and garbles
  // names outside ASCII.
  settings.setIniCodec("UTF-8");
  const QString name = settings.value(QStringLiteral("Info/Language")).toString();
  if (name.isEmpty()) {
    // Cut before its name, empty or garbage: none of its texts can be used.
    qCWarning(lcCore).noquote() << "language file unreadable:" << QDir::cleanPath(path);
    m_damagedFiles << QDir::cleanPath(path);
    return;
  }
  m_languages.append(
      new LanguageInfo{path, name, settings.value(QStringLiteral("Info/Author")).toString()});
}

void CInitLanguage::ScanSkins() {
  QDir dir(QStringLiteral("%1/%2").arg(m_appDir, m_skinFolder));
  if (!dir.exists())
    return;
  const QStringList names =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
  for (const QString &name : names)
    AddSkin(name);
}

void CInitLanguage::AddSkin(const QString &name) {
  if (!QDir(m_appDir + QLatin1Char('/') + m_skinFolder + QLatin1Char('/') + name).exists())
    return;
  m_skins.append(new SkinInfo{name, m_skinFolder + QLatin1Char('/') + name});
}

bool CInitLanguage::LoadLanguage(const QString &settingsFile) {
  qCDebug(lcCore) << "language settings:" << settingsFile;
  QString path = settingsFile;
  if (path.isEmpty())
    path = zplatform::executableDir() + QStringLiteral("/../User/Config.ini");
  {
    CIniReader settings(path);
    m_languageName = settings.value(QStringLiteral("Basic/Language"));
  }
  LanguageInfo *chosen = FindLanguage(m_languageName);
  // A missing, empty or unknown choice (no file, a damaged file, a language
  // since removed) shows the default language rather than the bare keys.
  if (!chosen) {
    chosen = FindLanguage(QLatin1String(kDefaultLanguage));
    // The wanted name is replaced by the one really used, so that GetLocale and GetLanguageIndex
    // agree with the texts shown.
    if (chosen) m_languageName = chosen->name;
  }
  if (chosen && !ReadLanguage(chosen)) {
    // Its texts are read again here: a read the disk fails now leaves the
    // default language's texts, as a missing file does.
    LanguageInfo *fallback = FindLanguage(QLatin1String(kDefaultLanguage));
    // When the file that just failed is itself the default, the comparison keeps it from being
    // read a second time.
    chosen = fallback && fallback != chosen && ReadLanguage(fallback) ? fallback : nullptr;
    if (chosen) m_languageName = chosen->name;
  }
  // A damaged file is reported even when another language loaded well, and only the first one is
  // handed on.
  if (!m_damagedFiles.isEmpty()) {
    noteUnread(m_damagedFiles.first());
  } else if (!m_curLanguage) {
    // No file to use at all: the one the default language would be read from.
    const QString expected = QDir::cleanPath(
        QStringLiteral("%1/../Language/%2.ini")
            .arg(m_appDir, m_languageName.isEmpty() ? QLatin1String(kDefaultLanguage)
                                                    : m_languageName));
    // One the disk failed to read is told already, with its error.
    if (!m_readFailedFiles.contains(expected)) {
      qCWarning(lcCore).noquote() << "no language file to read:" << expected;
      noteUnread(expected);
    }
  }
  // Also true when a language from an earlier call is still current, because a failed ReadLanguage
  // leaves it in place.
  return m_curLanguage != nullptr;
}

bool CInitLanguage::ReadLanguage(LanguageInfo *info) {
  // The new reader stays in the unique_ptr until it proves readable, so a failure frees it and the
  // current language keeps working.
  std::unique_ptr<CIniReader> reader(new CIniReader(info->path));
  if (const int error = reader->readError()) {
    m_readFailedFiles << QDir::cleanPath(info->path);
    NoteResourceUnread(info->path, error);
    return false;
  }
  // Language and reader change together. GetString relies on this when it uses m_curLanguage after
  // testing only m_curReader.
  m_curLanguage = info;
  delete m_curReader;
  m_curReader = reader.release();
  return true;
}

LanguageInfo *CInitLanguage::FindLanguage(const QString &name) const {
  // The match is exact and case-sensitive, and the first of two files with the same name wins.
  for (LanguageInfo *info : m_languages)
    if (!name.isEmpty() && info->name == name) return info;
  return nullptr;
}

QString CInitLanguage::GetString(const QString &key) const {
  if (!m_curReader)
    return key;
  const QString text = m_curReader->value(QStringLiteral("String/%1").arg(key));
  if (!text.isEmpty())
    return text;
  // Only what reads as a key ("Login.OK", not a title passed through) is a
  // text the file should hold.
  static const QRegularExpression keyShape(QStringLiteral("^[A-Za-z_]+\\.\\S"));
  // "Login.OK" matches: letters, a dot, then a non-space. "Camera 1" does not, so it is returned
  // without a report.
  if (keyShape.match(key).hasMatch()) {
    const QString file = QDir::cleanPath(m_curLanguage->path);
    bool first;
    {
      // Held for the set alone. noteUnread takes the same non-recursive mutex, so calling it
      // inside this block would deadlock.
      ZMutexLocker locker(&m_unreadLock);
      first = !m_keysMissing.contains(key);
      m_keysMissing.insert(key);
    }
    if (first) {
      qCWarning(lcCore).noquote() << "language text missing:" << key << "in" << file;
      noteUnread(file);
    }
  }
  return key;
}

// Unlike GetString, a missing text is neither logged nor noted, so a notifier can word its message
// with this without causing another report.
QString CInitLanguage::GetStringOr(const QString &key, const QString &fallback) const {
  const QString text =
      m_curReader ? m_curReader->value(QStringLiteral("String/%1").arg(key)) : QString();
  return text.isEmpty() ? fallback : text;
}

void CInitLanguage::noteUnread(const QString &file) const {
  UnreadNotifier notifier;
  {
    ZMutexLocker locker(&m_unreadLock);
    // Kept even when no notifier is set yet, for setUnreadNotifier to deliver later.
    if (m_unreadFile.isEmpty()) m_unreadFile = file;
    if (m_unreadTold || !m_unreadNotifier) return;
    m_unreadTold = true;
    notifier = m_unreadNotifier;
  }
  // Called on a copy and outside the lock, so the notifier may look up texts that lead back into
  // noteUnread.
  notifier(file);
}

void CInitLanguage::setUnreadNotifier(UnreadNotifier notifier) {
  QString pending;
  {
    ZMutexLocker locker(&m_unreadLock);
    m_unreadNotifier = std::move(notifier);
    if (!m_unreadNotifier || m_unreadTold || m_unreadFile.isEmpty()) return;
    m_unreadTold = true;
    pending = m_unreadFile;
    // The parameter was moved from above, so it is refilled from the member for the call made
    // after the lock is released.
    notifier = m_unreadNotifier;
  }
  notifier(pending);
}

QString CInitLanguage::GetCurLanguage() const {
  return m_curLanguage ? m_curLanguage->path : QString();
}

QString CInitLanguage::GetCurLanguageFile() const { return GetCurLanguage(); }

QString CInitLanguage::GetCurLanguageName() const {
  return m_curLanguage ? m_curLanguage->name : QString();
}

// Any name not listed, the empty one included, gives US English.
QLocale CInitLanguage::localeForLanguage(const QString &name) {
  if (name == QLatin1String("Chinese"))
    return QLocale(QLocale::Chinese, QLocale::China);
  if (name == QLatin1String("TradChinese"))
    return QLocale(QLocale::Chinese, QLocale::Taiwan);
  if (name == QLatin1String("FRANCAIS"))
    return QLocale(QLocale::French, QLocale::France);
  if (name == QLatin1String("Polan"))
    return QLocale(QLocale::Polish, QLocale::Poland);
  if (name == QLatin1String("Russian"))
    return QLocale(QLocale::Russian, QLocale::RussianFederation);
  if (name == QLatin1String("Spanish"))
    return QLocale(QLocale::Spanish, QLocale::Spain);
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

QLocale CInitLanguage::GetLocale() const { return localeForLanguage(m_languageName); }

void CInitLanguage::TranslateWindowTitle(QObject *widget) const {
  if (!widget)
    return;
  // Read as a property, so no widget class is needed here. An object without a title yields an
  // empty string and is left alone.
  const QString title = widget->property("windowTitle").toString();
  if (!title.isEmpty())
    widget->setProperty("windowTitle", GetString(title));
}

int CInitLanguage::GetLanguageIndex() const {
  for (int i = 0; i < m_languages.size(); ++i)
    if (m_languages.at(i)->name == m_languageName)
      return i;
  // 0 means the first entry as well as no match, so callers cannot tell the two apart. With an
  // empty list, GetLanguageName(0) is an empty string.
  return 0;
}

QString CInitLanguage::GetLanguageName(int index) const {
  return index >= 0 && index < m_languages.size() ? m_languages.at(index)->name : QString();
}

QString CInitLanguage::GetCurSkinName() const { return m_curSkin ? m_curSkin->name : QString(); }

QString CInitLanguage::GetCurSkinPath() const { return m_curSkin ? m_curSkin->path : QString(); }
