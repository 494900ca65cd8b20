// alarm-gallery [--screenshot-dir DIR]
// Shows the alarm source list beside the linkage page (as the business page
// hosts them) and the add-source dialog, on a throw-away User tree whose
// alarmlink.xml links two sources, for review by eye and for the
// screenshot test.
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <cstdio>

#include "caddalarmsourcedlg.h"
#include "calarmlinkagepage.h"
#include "calarmlinkconfig.h"
#include "calarmsourcelist.h"
#include "cdatamanager.h"
#include "cmydevicelistmodel.h"
#include "cmylistitem.h"
#include "gallerysupport.h"

namespace {
// Builds a temporary user tree from a fixture catalogue and the link text below, loads it through
// the data manager singleton, then joins a source list and a linkage page by signals. The folders
// must be written and given to the manager before loadAll, and the widgets are made after it so
// that they find loaded data. With a screenshot folder the run saves two pictures and its exit
// code tells whether both succeeded; without one it stays in the event loop.
const char kLinks[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<AlarmLink>\n"
    "  <AlarmDevice DevID=\"6\" Channel=\"0\" ChannelType=\"0\">\n"
    "    <MotionDetecet AlarmRecord=\"1\" TimeBefore=\"0\" TimeAfter=\"60\" Emap=\"0\" "
    "Capture=\"1\" Sound=\"1\">\n"
    "      <Policy DevID=\"6\" Channel=\"0\" window=\"0\" Prepoint=\"0\" stayTime=\"30\" "
    "Stream=\"2\" Decoder=\"0\" DecoderChanner=\"-1\" />\n"
    "      <Policy DevID=\"6\" Channel=\"1\" window=\"1\" Prepoint=\"3\" stayTime=\"60\" "
    "Stream=\"1\" Decoder=\"0\" DecoderChanner=\"-1\" />\n"
    "      <Policy DevID=\"7\" Channel=\"4\" window=\"2\" Prepoint=\"0\" stayTime=\"120\" "
    "Stream=\"2\" Decoder=\"0\" DecoderChanner=\"-1\" />\n"
    "    </MotionDetecet>\n  </AlarmDevice>\n"
    "  <AlarmDevice DevID=\"6\" Channel=\"1\" ChannelType=\"1\" />\n"
    "</AlarmLink>\n";

// Stops at the first step that fails. mkpath accepts folders that already exist, but QFile::copy
// refuses to overwrite, so the root must not hold a data.xml yet.
bool writeTree(const QString &root) {
  const QString admin = root + QStringLiteral("/User/admin");
  if (!QDir().mkpath(admin) || !QDir().mkpath(root + QStringLiteral("/bin"))) return false;
  if (!QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/admin_data.xml"),
                   admin + QStringLiteral("/data.xml")))
    return false;
  QFile links(admin + QStringLiteral("/alarmlink.xml"));
  // This write overload stops at the terminating null, so just the text is stored. The file is
  // closed when `links` leaves scope, which is before main loads the tree.
  return links.open(QIODevice::WriteOnly) && links.write(kLinks) > 0;
}

bool save(QWidget *widget, const QString &dir, const char *name) {
  return SaveSettled(widget, dir, name, "alarm-gallery");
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

  // The folder is removed when this object is destroyed, so it has to live until main returns: the
  // event loop may still read or save files in it.
  QTemporaryDir tree;
  if (!tree.isValid() || !writeTree(tree.path())) {
    std::fprintf(stderr, "alarm-gallery: cannot write the User tree\n");
    return 1;
  }
  CDataManager *dm = CDataManager::instance();
  dm->setProgramDir(tree.path() + QStringLiteral("/bin"));
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(tree.path() + QStringLiteral("/User/admin"));
  // Installed before loadAll so that the linkage configuration is in place when the manager loads.
  InstallAlarmLinkConfig(dm);
  dm->loadAll();
  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);
  bool ok = true;

  QWidget window;
  // Id selectors in the application style sheet match on the object name, so this one decides
  // which rules the window gets.
  window.setObjectName(QStringLiteral("CMainWidget"));
  window.setWindowTitle(QStringLiteral("Zorv3 alarm linkage"));
  window.resize(1180, 720);
  auto *layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *list = new CAlarmSourceList(&window);
  list->setFixedWidth(220);
  auto *page = new CAlarmLinkagePage(&window);
  layout->addWidget(list);
  // The stretch gives the page the width that the fixed list leaves: 1180 - 220 = 960 pixels at
  // the start, as margins and spacing are 0.
  layout->addWidget(page, 1);
  // The business page's wiring.
  QObject::connect(list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, page,
                   &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
  QObject::connect(list, &CAlarmSourceList::sig_ShowAlarmPage, page,
                   &CAlarmLinkagePage::slot_ShowAlarmPage);
  QObject::connect(page, &CAlarmLinkagePage::sig_saveAlarmSource, list,
                   &CAlarmSourceList::slot_saveAlarmSource);
  window.show();
  // Filled after the connections are made, so that signals sent while filling or selecting already
  // reach the page.
  list->slot_refreshAllAlarmList();
  list->setCurrentIndex(0);
  // Fills the page directly, whether or not the selection above sent a signal. An empty list has
  // no current item and leaves the page as it is.
  if (list->currentItem()) page->slot_ShowCurrentAlarmLinkInfo(1, list->currentItem());
  if (shoot) {
    // The save stands before `&& ok`, so a failed picture does not keep later ones from being
    // taken.
    ok = save(&window, dir, "alarm-linkage.png") && ok;
    CAddAlarmSourceDlg add;
    add.deviceCombo()->setCurrentIndex(0);
    add.channelCombo()->setCurrentIndex(4);
    add.show();
    ok = save(&add, dir, "alarm-add-source.png") && ok;
    add.hide();
    // Released by hand on both ways out, while the application object still exists.
    CMyDeviceListModel::destroyInstance();
    return ok ? 0 : 1;
  }
  const int code = app.exec();
  CMyDeviceListModel::destroyInstance();
  return code;
}
