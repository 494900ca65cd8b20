#pragma once
// The administrator's page for the operators of the system: one card per
// user, add, edit and delete, the rights bits and the choice of a user's
// devices in the checkable device tree. Every change is written at once to
// the user's folder under "../User" and logged as an operator-log entry.
#include <QMap>
#include <QModelIndex>
#include <QWidget>

class CMyToolBox;
class CPictureButton;
class CUserInfoWidget;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStandardItem;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class XMLDeviceInfo;
struct Tree_Item_Node;

class CPersonnelManagePage : public QWidget {
  Q_OBJECT
 public:
  explicit CPersonnelManagePage(QWidget *parent = nullptr);
  ~CPersonnelManagePage() override;

  void LoadUserList();
  void AddUserCard(CUserInfoWidget *card);
  void CheckUserDevices(XMLDeviceInfo &store);
  void RemoveUserFolder(const QString &folder);
  void SyncItemCheck(QStandardItem *item);

  // The cards from the top down (tests and the screenshot tool).
  QList<CUserInfoWidget *> cards() const;
  CUserInfoWidget *selectedCard() const { return m_selectedCard; }
  CUserInfoWidget *editCard() const { return m_editCard; }

 signals:
  void sig_SingleDevice(long deviceId, bool remove);
  // A user was added or deleted (the alarm log search lists the users).
  void sig_userListChanged();

 public slots:
  void SetUIWidget(int state);
  void slot_OnBtnAdd();
  void slot_OnBtdDel();
  void slot_OnBtnEdit();
  void slot_OnBtnOK();
  void slot_OnBtnCancel();
  void slot_OnClickTree(const QModelIndex &index);
  void slot_activeWidger(CUserInfoWidget *card);
  void slot_OnBtnEdit2();

 private:
  void setupForm();
  void applyLook();
  void translate();
  void connectForm();
  QWidget *buildEditPanel();
  QWidget *buildButtonStrip();
  void clearTreeChecks();
  void showCardList();
  void showPicture(const QString &path);
  int32_t rightsMask() const;
  void setRightButtons(int32_t mask, bool enabled);
  // Fills the edit card's record from the form; false for a password that
  // cannot be enciphered.
  bool fillEditRecord(bool withName);
  bool addUser(const QString &name);
  // Saves the edited user; the names his unreadable record and device list
  // were kept aside under go to `keptRecord` and `keptDevices`, saved or not.
  bool editUser(QStringList *keptRecord, QStringList *keptDevices);

  QWidget *m_options = nullptr;
  CMyToolBox *m_toolBox = nullptr;
  QWidget *m_backImage = nullptr;
  QTreeView *m_deviceTree = nullptr;
  QWidget *m_workArea = nullptr;
  QScrollArea *m_cardArea = nullptr;
  QWidget *m_userList = nullptr;
  QVBoxLayout *m_cardLayout = nullptr;
  CUserInfoWidget *m_editCard = nullptr;
  QWidget *m_editWidget = nullptr;
  QWidget *m_bottom = nullptr;
  QLabel *m_lbPic = nullptr;
  CPictureButton *m_btnEdit_2 = nullptr;
  QLabel *m_lbUserName = nullptr;
  QLabel *m_lbPassword = nullptr;
  QLabel *m_lbPasswordRedefine = nullptr;
  QLabel *m_lbphone = nullptr;
  QLabel *m_lbPower = nullptr;
  QLineEdit *m_editUserName = nullptr;
  QLineEdit *m_edPassword = nullptr;
  QLineEdit *m_edPasswordCheck = nullptr;
  QLineEdit *m_editPhone = nullptr;
  // Bit 0 first: Monitor, Playback, Ptz, BackUp, DeviceMag, Decod, Alarm, Emap.
  CPictureButton *m_rightButtons[8] = {};
  QToolButton *m_btnAdd = nullptr;
  QToolButton *m_btnDelete = nullptr;
  QToolButton *m_btnEdit = nullptr;
  QToolButton *m_btnOk = nullptr;
  QToolButton *m_btnCancel = nullptr;

  CUserInfoWidget *m_selectedCard = nullptr;
  Tree_Item_Node *m_lastNode = nullptr;
  QMap<qint64, int> m_itemChecks;
  int m_editMode = 0;
  QString m_picturePath;
};
