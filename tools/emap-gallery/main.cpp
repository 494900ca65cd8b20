// emap-gallery [--screenshot-dir DIR]
// Shows the e-map editor with the sample floor plan and three hot points,
// the add-picture dialog and the map window while an alarm of one of the
// points runs, for review by eye and for the screenshot test.
#include <tinyxml.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "ceditmapsources.h"
#include "cemapdlg.h"
#include "cemapeditpage.h"
#include "clistwidgetwithdrag.h"
#include "cmaplabelitem.h"
#include "cmapscene.h"
#include "cmapview.h"
#include "cthumbnail.h"
#include "emapfile.h"
#include "gallerysupport.h"
#include "treenodemime.h"

namespace {
// Loads a fixture catalogue, fills an e-map editor with two pictures and drops nodes on the first
// through hand-made drop events. A run without a screenshot folder then shows the editor and the
// map window in the event loop. Otherwise the editor is pictured and saved, the add-picture dialog
// is pictured, and the map window opens and gets an alarm from a second thread. The saving stands
// before the alarm, so that the points are stored when it comes.
constexpr int kTwoBlinkStepsMs = 900;

bool save(QWidget *widget, const QString &dir, const char *name) {
  return SaveSettled(widget, dir, name, "emap-gallery");
}

// Packs one tree node as a drag would and hands it to the view's drop handler. `at` is in scene
// coordinates, while a drop event carries view coordinates, hence mapFromScene.
void dropNode(CMapView *view, int type, int device, int channel, int channelType, QPoint at) {
  Tree_Item_Node node;
  node.NodeType = type;
  node.ID = device;
  node.Channel = channel;
  node.Param = channelType;
  QMimeData *data = EncodeTreeNodes({node}, {QString()});
  QDropEvent event(view->mapFromScene(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  view->dropEvent(&event);
  // A drop event does not own its mime data, so it is freed here once the handler has returned.
  delete data;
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

  QTemporaryDir tree;
  const QString admin = tree.path() + QStringLiteral("/User/admin");
  QDir().mkpath(admin);
  if (!QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/emap/emap_data.xml"),
                   admin + QStringLiteral("/data.xml"))) {
    std::fprintf(stderr, "emap-gallery: cannot write the User tree\n");
    return 1;
  }
  QFile::setPermissions(admin + QStringLiteral("/data.xml"), QFile::ReadOwner | QFile::WriteOwner);
  CDataManager *dm = CDataManager::instance();
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(admin);
  dm->loadAll();
  const QString sample = CAppContext::instance()->resourcesDir() + "/samples/floorplan.png";

  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);
  bool ok = true;

  CEMapDlg window;
  CEMapDlg::setMainWindowMap(&window);
  window.resize(1180, 760);

  // No real drag stands behind the events built here, so this is switched on before the first of
  // them is delivered.
  CMapView::setTrustDropsForTest(true);
  CEMapEditPage page;
  page.setWindowTitle(QStringLiteral("Zorv3 e-map editor"));
  page.resize(1180, 760);
  page.addPicture(CopyPictureIntoMaps(sample), QStringLiteral("Ground floor"),
                  QStringLiteral("Entrance, offices and the loading bay"));
  // A plain 800 by 600 picture made on the spot gives the editor a second map without another
  // sample file.
  QImage basement(QSize(800, 600), QImage::Format_RGB32);
  basement.fill(QColor(210, 214, 222));
  basement.save(tree.path() + QStringLiteral("/basement.png"));
  page.addPicture(CopyPictureIntoMaps(tree.path() + QStringLiteral("/basement.png")),
                  QStringLiteral("Basement"), QString());
  page.show();
  // Rows follow the order of the addPicture calls. The cast relies on the list holding items of
  // this type.
  auto *ground = static_cast<CMyListWidgetItem *>(page.pictureList()->item(0));
  auto *lower = static_cast<CMyListWidgetItem *>(page.pictureList()->item(1));
  // Both scenes are visited once, and the ground floor comes last because the drops below go to
  // the current scene.
  page.switchMapScene(lower->element());
  page.switchMapScene(ground->element());
  page.pictureList()->setCurrentItem(ground);
  CMapView *view = page.mapView();
  // Device 5, channel 0, type 1: the alarm raised further down starts with the same three numbers.
  dropNode(view, NODE_CHANNEL, 5, 0, 1, QPoint(180, 140));
  dropNode(view, NODE_CHANNEL, 5, 1, 0, QPoint(620, 150));
  dropNode(view, NODE_CHANNEL, 7, 2, 1, QPoint(390, 450));
  {
    // Drops the basement's list entry on the ground floor, which puts a link between the maps
    // beside the three channels.
    QMimeData *link = CListWidgetWithDrag::pictureMimeData(lower);
    QDropEvent event(view->mapFromScene(QPoint(120, 520)), Qt::MoveAction, link, Qt::LeftButton,
                     Qt::NoModifier);
    view->dropEvent(&event);
    delete link;
  }
  view->thumbnail()->toggleButton()->click();
  if (!shoot) {
    window.show();
    return app.exec();
  }
  ok = save(&page, dir, "emap-editor.png") && ok;
  page.on_saveBtn_clicked();

  CEditMapSources add;
  add.show();
  ok = save(&add, dir, "emap-add-picture.png") && ok;
  add.hide();

  window.show();
  window.mapView()->thumbnail()->toggleButton()->click();
  // Raises the alarm outside the GUI thread. The captured window stays alive because main waits
  // for the thread here and deletes it only after it has ended.
  QThread *worker = QThread::create([&window] { window.EmitEmapAlarm(5, 0, 1, 1); });
  worker->start();
  worker->wait();
  delete worker;
  {
    // The main thread was blocked in wait(), so events queued for it are handled in this loop,
    // along with its timers. With the 400 ms that SaveSettled adds, the picture is taken about
    // 1300 ms after the alarm.
    QEventLoop blinks;
    QTimer::singleShot(kTwoBlinkStepsMs, &blinks, &QEventLoop::quit);
    blinks.exec();
  }
  window.structureTree()->expandAll();
  ok = save(&window, dir, "emap-window-alarm.png") && ok;
  return ok ? 0 : 1;
}
