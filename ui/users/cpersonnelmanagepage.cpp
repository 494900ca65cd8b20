#include "cpersonnelmanagepage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "cdatamanager.h"
#include "cmytoolbox.h"
#include "cpicturebutton.h"
#include "cuserdevicemodel.h"
#include "cuserinfowidget.h"
#include "passwordcipher.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "tree_item_node.h"
#include "userfolders.h"
#include "userprompts.h"
#include "userrights.h"
#include "xmlsave.h"

Q_DECLARE_LOGGING_CATEGORY(lcUsers)

namespace {

// The refusal of a user's save, naming the files that could not be written
// and why.
QString SaveUserFailedText(const QList<SaveFailure> &failures) {
  const QString text = UserText("Tip.Save the user failed!");
  return failures.isEmpty() ? text : text + QLatin1Char('\n') + SaveFailureNotice(failures);
}

// One notice for what a user's save kept aside: each file on the line after
// what it held; nothing when nothing was kept.
void TellKeptAside(const QStringList &record, const QStringList &devices) {
  QStringList lines;
  if (!record.isEmpty())
    lines << UserText(
                 "Tip.This user's record could not be read; it is kept aside and a new one "
                 "is written.")
          << record;
  if (!devices.isEmpty())
    lines << UserText(
                 "Tip.This user's device list could not be read; it is kept aside and a new "
                 "one is written.")
          << devices;
  if (!lines.isEmpty()) ShowUserTip(lines.join(QLatin1Char('\n')));
}
constexpr int kStateAdd = 1;
constexpr int kStateEdit = 2;
constexpr int kStateOk = 3;
constexpr int kStateCancel = 4;
constexpr int kModeAdd = 1;
constexpr int kModeEdit = 3;
constexpr int kMaxNameBytes = 63;

qint64 itemKey(const QStandardItem *item) { return qint64(reinterpret_cast<quintptr>(item)); }

// What the name field's validator allows: the name becomes a folder.
bool isAcceptableName(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9]+$"));
  return !name.isEmpty() && name.toUtf8().size() <= kMaxNameBytes &&
         pattern.match(name).hasMatch() && IsValidLoginName(name);
}
}  // namespace

CPersonnelManagePage::CPersonnelManagePage(QWidget *parent) : QWidget(parent) {
  setupForm();
  translate();
  applyLook();
  m_deviceTree->setModel(CUserDeviceModel::instance());
  m_deviceTree->expandAll();
  m_toolBox->addItem(UserText("User.User Manager"), m_backImage, 0);
  m_toolBox->setCurrentItem(0);
  m_deviceTree->setEnabled(false);
  m_editCard->hide();
  SetUIWidget(kStateOk);
  LoadUserList();
  connectForm();
}

CPersonnelManagePage::~CPersonnelManagePage() = default;

QList<CUserInfoWidget *> CPersonnelManagePage::cards() const {
  QList<CUserInfoWidget *> list;
  for (int i = 0; i < m_cardLayout->count(); ++i)
    if (auto *card = qobject_cast<CUserInfoWidget *>(m_cardLayout->itemAt(i)->widget()))
      list << card;
  return list;
}

void CPersonnelManagePage::SetUIWidget(int state) {
  const bool editing = state == kStateAdd || state == kStateEdit;
  if (state == kStateAdd) m_editUserName->setEnabled(true);
  if (state == kStateEdit) m_editUserName->setEnabled(false);
  for (QToolButton *button : {m_btnAdd, m_btnDelete, m_btnEdit}) button->setVisible(!editing);
  m_editWidget->setVisible(editing);
  m_btnOk->setVisible(editing);
  m_btnCancel->setVisible(editing);
}

void CPersonnelManagePage::LoadUserList() {
  CDataManager *dm = CDataManager::instance();
  QDir users(dm->programDir());
  if (!users.cd(QStringLiteral("../User"))) {
    ShowUserTip("Tip.Can't find the user!");
    return;
  }
  if (dm->userName() != QLatin1String("admin")) return;
  XMLUserList &list = dm->userList();
  bool removed = false;
  UserListItem entry;
  int rc = list.First(&entry);
  while (rc == 0) {
    const QString name = QString::fromUtf8(entry.UserName);
    // The login keeps names in lower case while a folder may keep the case
    // it was made with: the user's folder is found as the login finds it. A
    // listed name that could not be a folder has no user behind it.
    const QString record = FindUserRecord(users.absolutePath(), name);
    const bool present = !record.isEmpty();
    if (present) {
      const QString folder = QFileInfo(record).path();
      auto *card = new CUserInfoWidget(false, m_userList);
      UserInfo info;
      // His card says so; his record is left as it is, to be mended or kept
      // aside by the save of his card.
      if (info.LoadFile(record.toUtf8().constData()) != 0)
        qCWarning(lcUsers) << "user record unreadable, his card says so:" << record;
      // The card is this list entry's user whatever id or name his file
      // holds (a repaired list may have renumbered him, a hand edit may name
      // someone else): the card, the edits, the delete and the log use them.
      // His own name in another case is still his.
      info.UserID = entry.UserID;
      if (QString::fromUtf8(info.UserName).compare(name, Qt::CaseInsensitive) != 0)
        info.SetUserName(entry.UserName);
      card->SetCardUserInfo(info);
      card->LoadDeviceList(folder + QStringLiteral("/data.xml"));
      AddUserCard(card);
    } else {
      removed = true;
    }
    rc = list.Next(&entry, !present);
  }
  // A list that cannot be written is told by its save, naming the file.
  if (removed && dm->saveUserList() != 0) qCWarning(lcUsers) << "user list not saved";
}

void CPersonnelManagePage::AddUserCard(CUserInfoWidget *card) {
  card->SetCardPage(this);
  m_cardLayout->insertWidget(0, card);
}

void CPersonnelManagePage::slot_activeWidger(CUserInfoWidget *card) {
  if (!m_selectedCard) {
    m_selectedCard = card;
  } else if (m_selectedCard == card) {
    m_selectedCard = nullptr;
  } else {
    m_selectedCard->SetCardExpanded(false);
    m_selectedCard = card;
  }
}

void CPersonnelManagePage::clearTreeChecks() {
  CUserDeviceModel::instance()->clearChecks();
  m_itemChecks.clear();
}

void CPersonnelManagePage::showPicture(const QString &path) {
  const QPixmap picture(path);
  if (picture.isNull())
    m_lbPic->clear();
  else
    m_lbPic->setPixmap(
        picture.scaled(m_lbPic->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CPersonnelManagePage::setRightButtons(int32_t mask, bool enabled) {
  for (int bit = 0; bit < kUserRightBits; ++bit) {
    m_rightButtons[bit]->setChecked((static_cast<uint32_t>(mask) >> bit) & 1u);
    m_rightButtons[bit]->setBtnEnabled(enabled);
  }
}

int32_t CPersonnelManagePage::rightsMask() const {
  bool checked[kUserRightBits];
  for (int bit = 0; bit < kUserRightBits; ++bit) checked[bit] = m_rightButtons[bit]->isChecked();
  return UserRightsMask(checked);
}

void CPersonnelManagePage::slot_OnBtnAdd() {
  m_deviceTree->setEnabled(true);
  clearTreeChecks();
  XMLDeviceInfo empty;
  m_editCard->TakeDeviceStore(empty);
  m_editCard->SetCardUserInfo(UserInfo());
  m_editCard->RefreshCard();
  m_editCard->show();
  m_cardArea->hide();
  m_picturePath.clear();
  m_lbPic->clear();
  SetUIWidget(kStateAdd);
  for (QLineEdit *edit : {m_editUserName, m_editPhone, m_edPassword, m_edPasswordCheck})
    edit->clear();
  setRightButtons(0, true);
  m_editMode = kModeAdd;
}

void CPersonnelManagePage::slot_OnBtnEdit() {
  if (!m_selectedCard) {
    ShowUserTip("Tip.Please select one user!");
    return;
  }
  const UserInfo &user = m_selectedCard->userInfo();
  const bool manager = user.UserType == kUserSystemManager;
  m_deviceTree->setEnabled(!manager);
  CheckUserDevices(m_selectedCard->deviceStore());
  m_editCard->SetCardUserInfo(user);
  m_editCard->TakeDeviceStore(m_selectedCard->deviceStore());
  m_editCard->show();
  m_picturePath = QString::fromUtf8(user.PicturePath);
  m_editUserName->setText(QString::fromUtf8(user.UserName));
  m_editPhone->setText(QString::fromUtf8(user.UserPhone));
  // Both fields stay in password echo: the stored password is never shown.
  QString password;
  if (!DecryptPassword(QString::fromUtf8(user.UserPassword), &password)) password.clear();
  m_edPassword->setText(password);
  m_edPasswordCheck->setText(password);
  setRightButtons(user.UserPower, !manager);
  showPicture(m_picturePath);
  m_cardArea->hide();
  SetUIWidget(kStateEdit);
  m_editMode = kModeEdit;
}

void CPersonnelManagePage::CheckUserDevices(XMLDeviceInfo &store) {
  clearTreeChecks();
  CUserDeviceModel *model = CUserDeviceModel::instance();
  DEVICE_INFO record;
  for (int rc = store.FirstDevice(record); rc == 0; rc = store.NextDevice(record)) {
    if (QStandardItem *item = model->findDeviceItem(record.ID, record.OrgID)) {
      m_itemChecks.insert(itemKey(item), Qt::Checked);
      item->setCheckState(Qt::Checked);
    }
  }
}

void CPersonnelManagePage::slot_OnClickTree(const QModelIndex &index) {
  m_lastNode = TreeNodeOf(index);
  if (m_lastNode) SyncItemCheck(static_cast<QStandardItem *>(m_lastNode->Item));
}

void CPersonnelManagePage::SyncItemCheck(QStandardItem *item) {
  if (!item) return;
  const Tree_Item_Node *node = TreeNodeFrom(item->data(kTreeNodeRole));
  if (!node) return;
  const int state = item->checkState();
  if (state == m_itemChecks.value(itemKey(item), Qt::Unchecked)) return;
  m_itemChecks.insert(itemKey(item), state);
  const bool remove = state == Qt::Unchecked;
  if (node->NodeType != NODE_GROUP) {
    emit sig_SingleDevice(node->ID, remove);
    return;
  }
  CUserDeviceModel *model = CUserDeviceModel::instance();
  for (int row = 0; QStandardItem *child = model->childItem(item, row); ++row) {
    child->setCheckState(static_cast<Qt::CheckState>(state));
    const Tree_Item_Node *childNode = TreeNodeFrom(child->data(kTreeNodeRole));
    if (!childNode) continue;
    if (childNode->NodeType == NODE_GROUP) {
      SyncItemCheck(child);
    } else if (m_itemChecks.value(itemKey(child), Qt::Unchecked) != state) {
      m_itemChecks.insert(itemKey(child), state);
      emit sig_SingleDevice(childNode->ID, remove);
    }
  }
}

void CPersonnelManagePage::slot_OnBtnEdit2() {
  const QString path =
      QFileDialog::getOpenFileName(this, UserText("Select File"), QDir::currentPath(),
                                   QStringLiteral("picture (*.jpg *.png *.jpeg)"));
  if (path.isEmpty()) return;
  // The record's field holds 255 bytes: a cut path would name another file.
  if (path.toUtf8().size() >= int(sizeof UserInfo().PicturePath)) {
    ShowUserTip("Tip.Open file failed!");
    return;
  }
  showPicture(path);
  m_picturePath = path;
}

bool CPersonnelManagePage::fillEditRecord(bool withName) {
  QByteArray password;
  if (!EncipherUserPassword(m_edPassword->text(), &password)) return false;
  UserInfo &user = m_editCard->userInfo();
  user.SetUserPassword(password.constData());
  if (withName) user.SetUserName(m_editUserName->text().toUtf8().constData());
  user.SetUserPhone(m_editPhone->text().toUtf8().constData());
  user.SetPicturePath(m_picturePath.toUtf8().constData());
  user.UserPower = rightsMask();
  return true;
}

bool CPersonnelManagePage::addUser(const QString &name) {
  CDataManager *dm = CDataManager::instance();
  if (!fillEditRecord(true)) return false;
  UserListItem entry;
  qstrncpy(entry.UserName, name.toUtf8().constData(), sizeof entry.UserName);
  const int id = dm->userList().AddUser(&entry);
  if (id < 0) return false;
  m_editCard->userInfo().UserID = id;
  const QString folder = UsersRoot(dm->programDir()) + QLatin1Char('/') + name;
  const bool folderExisted = QFileInfo(folder).isDir();
  // A user the list file does not name is not shown as added: his card,
  // log row and folder would outlive the list at the next login.
  if (!m_editCard->SaveUserInfo() || !m_editCard->SaveDeviceList(true) || dm->saveUserList() != 0) {
    // Nothing half-made stays behind: no list entry, no new folder.
    dm->userList().RemoveUser(id);
    if (!folderExisted) dm->removeUserFolder(name);
    return false;
  }
  auto *card = new CUserInfoWidget(false, m_userList);
  card->SetCardUserInfo(m_editCard->userInfo());
  card->TakeDeviceStore(m_editCard->deviceStore());
  AddUserCard(card);
  PostOperatorLog(UserText("User.Add user") + name);
  emit sig_userListChanged();
  return true;
}

bool CPersonnelManagePage::editUser(QStringList *keptRecord, QStringList *keptDevices) {
  if (!fillEditRecord(false)) return false;
  if (!m_editCard->SaveUserInfo(keptRecord) || !m_editCard->SaveDeviceList(false, keptDevices))
    return false;
  m_selectedCard->SetCardUserInfo(m_editCard->userInfo());
  m_selectedCard->TakeDeviceStore(m_editCard->deviceStore());
  PostOperatorLog(UserText("User.Edit user") + QString::fromUtf8(m_editCard->userInfo().UserName));
  return true;
}

void CPersonnelManagePage::slot_OnBtnOK() {
  const QString name = m_editUserName->text();
  const bool samePasswords = m_edPassword->text() == m_edPasswordCheck->text();
  if (m_editMode == kModeAdd) {
    if (!samePasswords) {
      ShowUserTip("Tip.Please make sure the input password is right!");
      return;
    }
    if (!isAcceptableName(name)) {
      ShowUserTip("Tip.Please input the user name!");
      return;
    }
    CDataManager *dm = CDataManager::instance();
    // A user the list lost still has his folder and record: the name is his.
    if (dm->userList().HasUser(name.toUtf8().constData()) ||
        name.compare(dm->userName(), Qt::CaseInsensitive) == 0 ||
        !FindUserRecord(UsersRoot(dm->programDir()), name).isEmpty()) {
      ShowUserTip("Tip.The user exists,please change another name!");
      return;
    }
    CSaveFailureCollector failures;
    if (!addUser(name)) {
      ShowUserTip(SaveUserFailedText(failures.take()));
      return;
    }
  } else if (m_editMode == kModeEdit && m_selectedCard) {
    if (!samePasswords) {
      ShowUserTip("Tip.Please make sure the input password is right!");
      return;
    }
    CSaveFailureCollector failures;
    QStringList keptRecord, keptDevices;
    const bool saved = editUser(&keptRecord, &keptDevices);
    TellKeptAside(keptRecord, keptDevices);
    if (!saved) {
      ShowUserTip(SaveUserFailedText(failures.take()));
      return;
    }
  }
  showCardList();
  SetUIWidget(kStateOk);
}

void CPersonnelManagePage::showCardList() {
  m_editCard->hide();
  m_cardArea->show();
  m_deviceTree->setEnabled(false);
}

void CPersonnelManagePage::slot_OnBtnCancel() {
  showCardList();
  SetUIWidget(kStateCancel);
}

void CPersonnelManagePage::slot_OnBtdDel() {
  if (!m_selectedCard) {
    ShowUserTip("Tip.Please select one user!");
    return;
  }
  const UserInfo &user = m_selectedCard->userInfo();
  if (user.UserType == kUserSystemManager) {
    ShowUserTip("Tip.Administrator can't be deleted!");
    return;
  }
  const QString name = QString::fromUtf8(user.UserName);
  if (ShowUserTip(UserText("Tip.Are you sure to delete the user :") + name, false) != 1) return;
  CDataManager *dm = CDataManager::instance();
  // The list is written without him first: a list still naming him would
  // list him again at the next login with his record gone. Until his folder
  // and tables go, the list in memory keeps him.
  XMLUserList &list = dm->userList();
  UserListItem entry;
  const bool listed = list.GetUser(user.UserID, &entry) == 0;
  if (listed) list.RemoveUser(user.UserID);
  CSaveFailureCollector failures;
  const int saved = dm->saveUserList();
  if (listed) list.AddFoundUser(entry);
  if (saved != 0) {
    qCWarning(lcUsers) << "user list not saved, the user is not deleted:" << name;
    ShowUserTip(SaveFailedMessage(
        UserText("Tip.The user could not be deleted from the user list; he is kept as he was."),
        failures.take()));
    return;
  }
  // The folder is the one the card was read from, whatever name the user's
  // own file holds.
  const QString root = UsersRoot(dm->programDir());
  const QString found = FindUserFolder(root, m_selectedCard->folderName());
  if (!found.isEmpty()) {
    const QString folder = root + QLatin1Char('/') + found;
    RemoveUserFolder(folder);
    // A record left behind lists him again, rights and all, at the next
    // login: he stays listed, and the administrator is told what holds him.
    if (StoreFileThere(UserRecordPath(folder))) {
      qCWarning(lcUsers) << "user folder could not be removed, the user is not deleted:" << folder;
      if (dm->saveUserList() != 0) qCWarning(lcUsers) << "user list not saved with the user kept";
      ShowUserTip(UserText("Tip.The user's folder could not be removed, so the user is not "
                           "deleted:") +
                  QLatin1Char('\n') + folder);
      return;
    }
  }
  dm->deleteUser(user.UserID);
  CUserInfoWidget *card = m_selectedCard;
  m_selectedCard = nullptr;
  m_cardLayout->removeWidget(card);
  delete card;
  PostOperatorLog(UserText("User.Del user") + name);
  emit sig_userListChanged();
}

void CPersonnelManagePage::RemoveUserFolder(const QString &folder) {
  // Only a user's own folder directly under "../User", never the logged-in
  // user's, and never through a link (the data manager checks all three).
  const QFileInfo target(folder);
  if (QDir::cleanPath(target.absolutePath()) != UsersRoot(CDataManager::instance()->programDir()))
    return;
  CDataManager::instance()->removeUserFolder(target.fileName());
}
