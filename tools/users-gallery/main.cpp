// users-gallery [--screenshot-dir DIR]
// Shows the login dialog, the lock screen and the user page (card list and
// edit panel) on a throw-away User tree, for review by eye and for the
// screenshot test.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

#include "cdatamanager.h"
#include "cpersonnelmanagepage.h"
#include "cuserdevicemodel.h"
#include "cuserinfowidget.h"
#include "gallerysupport.h"
#include "lockdlg.h"
#include "logindialog.h"
#include "passwordcipher.h"
#include "tipsdlg.h"
#include "userinfo.h"
#include "userprompts.h"
#include "xmluserlist.h"

namespace {
// Passwords stand here in plain text and go through EncryptPassword before they reach
// userinfo.xml. A null devices makes writeTree skip the generated data.xml.
struct GalleryUser {
  const char *name;
  const char *password;
  int type;
  int power;
  const char *devices;  // id-only data.xml, or none
};

// The admin entry must keep devices null: its data.xml is copied from the fixture afterwards, and
// QFile::copy refuses to replace an existing file, so writeTree would return false. As bits, 0x07
// sets bits 0 to 2 and 0xC9 sets bits 0, 3, 6 and 7.
const GalleryUser kUsers[] = {
    {"admin", "admin", kUserSystemManager, 255, nullptr},
    {"guard1", "g1", kUserNormal, 0x07, "<Device ID=\"6\" /><Device ID=\"9\" />"},
    {"night", "n1", kUserNormal, 0xC9, "<Device ID=\"7\" />"},
};

// Builds one folder per user below root/User, then the files that exist once: the admin's device
// data, the user list and Config.ini. It stops at the first step that reports failure and leaves
// what it has written, which main's QTemporaryDir deletes.
bool writeTree(const QString &root) {
  const QString users = root + QStringLiteral("/User");
  XMLUserList list;
  for (const GalleryUser &user : kUsers) {
    const QString folder = users + QLatin1Char('/') + QLatin1String(user.name);
    if (!QDir().mkpath(folder)) return false;
    UserInfo info;
    QString password;
    EncryptPassword(QLatin1String(user.password), &password);
    info.SetUserName(user.name);
    info.SetUserPassword(password.toLatin1().constData());
    info.SetUserPhone(user.type == kUserSystemManager ? "" : "0571-8800");
    info.UserType = user.type;
    info.UserPower = user.power;
    UserListItem item;
    // qstrncpy ends the copy with a zero byte even when it has to cut the name to the size of the
    // field.
    qstrncpy(item.UserName, user.name, sizeof item.UserName);
    // AddUser supplies the ID, so it has to run before SaveFile for userinfo.xml to carry it.
    info.UserID = list.AddUser(&item);
    // SaveFile and list.Save report success as 0, the reverse of the bool results around them.
    if (info.SaveFile((folder + QStringLiteral("/userinfo.xml")).toUtf8().constData()) != 0)
      return false;
    if (user.devices) {
      QFile data(folder + QStringLiteral("/data.xml"));
      if (!data.open(QIODevice::WriteOnly)) return false;
      data.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceInfo>") +
                 user.devices + "</DeviceInfo>\n");
    }
  }
  // The copy does not create folders; it relies on the loop having made User/admin.
  if (!QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/admin_data.xml"),
                   users + QStringLiteral("/admin/data.xml")))
    return false;
  // Saved after the loop so that the list holds each entry of kUsers.
  if (list.Save((users + QStringLiteral("/admin/userlist.xml")).toUtf8().constData()) != 0)
    return false;
  // QSettings writes its pending values at the latest when ini is destroyed on return, which is
  // before main builds the login dialog.
  QSettings ini(users + QStringLiteral("/Config.ini"), QSettings::IniFormat);
  ini.setValue(QStringLiteral("Basic/Title"), QStringLiteral("Zorv3"));
  ini.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
  // main passes this folder to setProgramDir, so it is created beside User although nothing is put
  // in it.
  return QDir().mkpath(root + QStringLiteral("/bin"));
}

bool save(QWidget *widget, const QString &dir, const char *name) {
  return SaveSettled(widget, dir, name, "users-gallery");
}
}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot-dir"),
                    QStringLiteral("save the pictures there and exit"), QStringLiteral("dir")});
  parser.process(app);

  LoadGalleryLook(app);
  const QString appDir = QCoreApplication::applicationDirPath();

  // Declared ahead of the dialogs and the window, so it is destroyed after them and the files stay
  // on disk while they live.
  QTemporaryDir tree;
  if (!tree.isValid() || !writeTree(tree.path())) {
    std::fprintf(stderr, "users-gallery: cannot write the User tree\n");
    return 1;
  }
  // Set before the login dialog is constructed, so that the dialog and all later steps run with
  // the throw-away tree as program directory.
  CDataManager::instance()->setProgramDir(tree.path() + QStringLiteral("/bin"));
  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);
  bool ok = true;

  LoginDialog login;
  login.setStyleSheet(
      QStringLiteral(
          "QDialog#LoginDialog{background-image:url(%1/../Resources/loginDlg_back.png);}")
          .arg(appDir));
  if (shoot) {
    login.show();
    // save stands left of && so that it runs even when ok is already false; one failed picture
    // does not stop the others, but it still makes the exit code 1.
    ok = save(&login, dir, "users-login.png") && ok;
    login.hide();
  }
  // The gallery logs the administrator in without asking.
  CDataManager *dm = CDataManager::instance();
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(tree.path() + QStringLiteral("/User/admin"));
  dm->loadAll();
  // With a screenshot directory the left operand is false and Exec is skipped, so no modal dialog
  // waits for input. Otherwise a result other than 1 ends the program with code 0.
  if (!shoot && login.Exec() != 1) return 0;

  QWidget window;
  // Named as the main window, so the page gets the application style sheet's
  // main-window rules as it does in the client.
  window.setObjectName(QStringLiteral("CMainWidget"));
  window.setWindowTitle(QStringLiteral("Zorv3 user page"));
  window.resize(1180, 760);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *page = new CPersonnelManagePage(&window);
  layout->addWidget(page);
  window.show();
  // value(0) yields a null pointer for an empty list, in which case no card is activated or
  // expanded.
  if (CUserInfoWidget *first = page->cards().value(0)) {
    page->slot_activeWidger(first);
    first->SetCardExpanded(true);
  }
  if (shoot) {
    ok = save(&window, dir, "users-page-cards.png") && ok;
    // Both page pictures come from the same window, so the card list must be saved before this
    // call switches to the edit view.
    page->slot_OnBtnEdit();
    ok = save(&window, dir, "users-page-edit.png") && ok;
    LockDlg lock;
    // Shown with show() instead of a modal call, so control returns at once and the picture can be
    // taken.
    lock.show();
    ok = save(&lock, dir, "users-lock.png") && ok;
    lock.hide();
    TipsDlg tips;
    tips.fillTips(UserText("Tip.The user exists,please change another name!"),
                  UserText("System.Prompt"), true, 0);
    tips.show();
    ok = save(&tips, dir, "users-tip.png") && ok;
    tips.hide();
    // Called on this path and after app.exec(), in both cases while the QApplication still exists.
    CUserDeviceModel::destroyInstance();
    return ok ? 0 : 1;
  }
  const int code = app.exec();
  CUserDeviceModel::destroyInstance();
  return code;
}
