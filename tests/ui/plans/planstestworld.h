#pragma once
// The plan pages' tests: a throw-away User tree with a catalogue of three
// devices ("Cam" with 4 channels, a nameless IP camera, a device of type
// 5), the stores of the plans loaded from it, and the process-wide device
// model built over it.
#include <QDir>
#include <QFile>
#include <QStandardItem>
#include <QTemporaryDir>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cmydevicelistmodel.h"
#include "userinfo.h"
#include "userstestworld.h"

namespace planstest {

class World {
 public:
  // The administrator, or another user holding the rights of `power`.
  explicit World(const QString &user = QStringLiteral("admin"), int power = 0) : m_user(user) {
    QDir().mkpath(folder());
    QDir().mkpath(bin());
    QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/plans/plans_data.xml"),
                folder() + QStringLiteral("/data.xml"));
    QFile::setPermissions(folder() + QStringLiteral("/data.xml"),
                          QFile::ReadOwner | QFile::WriteOwner);
    if (user != QLatin1String("admin")) {
      UserInfo record;
      record.SetUserName(user.toUtf8().constData());
      record.UserType = kUserNormal;
      record.UserPower = power;
      if (record.SaveFile((folder() + QStringLiteral("/userinfo.xml")).toUtf8().constData()) != 0)
        qFatal("the test world's user record could not be written");
    }
    load();
  }
  ~World() {
    CMyDeviceListModel::destroyInstance();
    CDataManager::destroyInstance();
    CAppContext::instance()->m_runState.tourRunning = 0;
    CAppContext::instance()->m_runState.tourName.clear();
  }

  QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
  QString folder() const { return m_dir.path() + QStringLiteral("/User/") + m_user; }
  QString file(const char *name) const { return folder() + QLatin1Char('/') + QLatin1String(name); }
  QByteArray read(const char *name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  void load() {
    CMyDeviceListModel::destroyInstance();
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(bin());
    dm->setClock(&m_clock);
    dm->setUserName(m_user);
    dm->setUserFolder(folder());
    dm->loadAll();
  }

 private:
  QString m_user;
  QTemporaryDir m_dir;
  CManualClock m_clock;
};

// The model index of a node (type, id, channel) in a view's model.
inline QModelIndex findNode(const QAbstractItemModel *model, int type, int id, int channel,
                            const QModelIndex &parent = QModelIndex()) {
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    const Tree_Item_Node *node = TreeNodeOf(index);
    if (node && node->NodeType == type && node->ID == id && node->Channel == channel) return index;
    const QModelIndex below = findNode(model, type, id, channel, index);
    if (below.isValid()) return below;
  }
  return QModelIndex();
}

inline Tree_Item_Node channelNode(int device, int channel) {
  Tree_Item_Node node;
  node.NodeType = NODE_CHANNEL;
  node.ID = device;
  node.Channel = channel;
  return node;
}

using Tips = userstest::Tips;

}  // namespace planstest
