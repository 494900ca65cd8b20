#pragma once
// A throw-away program tree for the login and user-page tests: bin/ (the
// program folder) beside User/, users with enciphered passwords, and the
// message box's test seam.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "passwordcipher.h"
#include "tipsdlg.h"
#include "userinfo.h"
#include "xmluserlist.h"

namespace userstest {

inline QString text(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

inline QString fixture(const char *name) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/") + QLatin1String(name);
}

class World {
 public:
  World() {
    QDir().mkpath(bin());
    CDataManager::destroyInstance();
    CDataManager::instance()->setProgramDir(bin());
  }
  QString root() const { return m_dir.path(); }
  QString bin() const { return root() + QStringLiteral("/bin"); }
  QString users() const { return root() + QStringLiteral("/User"); }
  QString folder(const QString &user) const { return users() + QLatin1Char('/') + user; }
  QString config() const { return users() + QStringLiteral("/Config.ini"); }

  // A user record in `folder` (relative to the tree's root) with `password`.
  bool putUser(const QString &folder, const QString &password, const char *data = nullptr,
               int type = kUserNormal, int power = 0, int id = 0) {
    const QString path = root() + QLatin1Char('/') + folder;
    if (!QDir().mkpath(path)) return false;
    UserInfo record;
    QString enciphered;
    if (!EncryptPassword(password, &enciphered)) return false;
    record.SetUserName(QFileInfo(path).fileName().toUtf8().constData());
    record.SetUserPassword(enciphered.toLatin1().constData());
    record.UserType = type;
    record.UserPower = power;
    record.UserID = id;
    if (record.SaveFile((path + QStringLiteral("/userinfo.xml")).toUtf8().constData()) != 0)
      return false;
    return !data || QFile::copy(fixture(data), path + QStringLiteral("/data.xml"));
  }

  // The administrator with the full catalogue and a user list naming `others`.
  bool putAdmin(const QString &password, const QStringList &others = {}) {
    if (!putUser(QStringLiteral("User/admin"), password, "admin_data.xml", kUserSystemManager, 255,
                 1))
      return false;
    XMLUserList list;
    for (const QString &name : QStringList{QStringLiteral("admin")} + others) {
      UserListItem item;
      qstrncpy(item.UserName, name.toUtf8().constData(), sizeof item.UserName);
      if (list.AddUser(&item) < 0) return false;
    }
    return list.Save((folder(QStringLiteral("admin")) + QStringLiteral("/userlist.xml"))
                         .toUtf8()
                         .constData()) == 0;
  }

  // Writes over `user`'s record bytes no load can read it from: "cut" (its
  // first half), "garbage" or "empty"; the bytes now in the file (empty
  // also when the record could not be rewritten).
  QByteArray damageRecord(const QString &user, const QString &how) {
    QFile file(folder(user) + QStringLiteral("/userinfo.xml"));
    if (!file.open(QIODevice::ReadWrite)) return QByteArray();
    const QByteArray whole = file.readAll();
    QByteArray damaged;
    if (how == QLatin1String("cut"))
      damaged = whole.left(whole.size() / 2);
    else if (how == QLatin1String("garbage"))
      damaged = QByteArray("\x01\xfe<<Userinfo UserName=\"\x80\x7f", 25);
    if (!file.resize(0) || !file.seek(0) || file.write(damaged) != damaged.size())
      return QByteArray();
    return damaged;
  }
  // The names of the files in `user`'s folder.
  QStringList filesOf(const QString &user) const {
    return QDir(folder(user)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // Logs `user` in as the login dialog does after an accepted check.
  CDataManager *login(const QString &user) {
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(bin());
    dm->setUserName(user.toLower());
    dm->setUserFolder(folder(user));
    dm->loadAll();
    return dm;
  }

 private:
  QTemporaryDir m_dir;
};

// Collects the message boxes shown while it lives; they answer `answer`.
class Tips {
 public:
  explicit Tips(int answer = 1) {
    m_seam.answer = answer;
    TipsDlg::setTestSeam(&m_seam);
  }
  ~Tips() { TipsDlg::setTestSeam(nullptr); }
  Tips(const Tips &) = delete;
  Tips &operator=(const Tips &) = delete;
  QStringList texts() const {
    QStringList list;
    for (const auto &shown : m_seam.shown) list << shown.second;
    return list;
  }
  void clear() { m_seam.shown.clear(); }

 private:
  TipsDlg::TestSeam m_seam;
};

}  // namespace userstest
