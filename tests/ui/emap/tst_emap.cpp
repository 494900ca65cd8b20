// The e-map pages offscreen against a fixture catalogue (devices 5 and 7)
// and pictures drawn at test time in a throw-away user folder.
#include <tinyxml.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "cclock.h"
#include "cdatamanager.h"
#include "ceditmapsources.h"
#include "cemapdlg.h"
#include "cemapeditpage.h"
#include "cinitlanguage.h"
#include "clistwidgetwithdrag.h"
#include "cmaplabelitem.h"
#include "cmapscene.h"
#include "cmapview.h"
#include "cmydevicelistmodemodel.h"
#include "cthumbnail.h"
#include "emapfile.h"
#include "failingreads.h"
#include "operatorlogtexts.h"
#include "owndisk.h"
#include "tipsdlg.h"
#include "wholefileread.h"
#include "zxmlfile.h"

namespace {

// The ids an empty editor gives to the first and the second picture. Tests that use them must
// therefore add a before b.
constexpr int kMapA = 10001;
constexpr int kMapB = 10002;
// A map file of one picture, a.png, opened as a map.
constexpr char kOneMap[] =
    "<EMAPDATA><GlobalID id=\"10001\" /><IMGINFO><IMG id=\"10001\" name=\"a\" "
    "image=\"a.png\" desc=\"\" parentid=\"0\" /></IMGINFO><MAPINFO><SCENE id=\"10001\" />"
    "</MAPINFO></EMAPDATA>";

// A user folder of its own for one test, with the data manager loaded from it. A test declares it
// before its pages, so the pages, which read that data, are gone before it is.
class World {
 public:
  World() {
    m_folder = m_dir.path() + QStringLiteral("/User/admin");
    QDir().mkpath(m_folder);
    const QString data = m_folder + QStringLiteral("/data.xml");
    QFile::copy(QStringLiteral(ZORV_EMAP_FIXTURES "/emap_data.xml"), data);
    // QFile::copy carries the permissions over, so a read-only fixture would leave a data.xml that
    // cannot be written.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    // Drops the instance of the test before, so loadAll starts empty. Clock, user and folder have
    // to be set before that call.
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setClock(&m_clock);
    dm->setUserName(QStringLiteral("admin"));
    dm->setUserFolder(m_folder);
    dm->loadAll();
  }
  // The body runs before the members are destroyed, so the data manager goes while its clock and
  // the folder still exist.
  ~World() { CDataManager::destroyInstance(); }

  QString folder() const { return m_folder; }
  // A picture drawn now, outside the maps folder.
  QString drawPicture(const QString &name, const QColor &colour, QSize size = QSize(800, 600)) {
    // One folder per colour, for example ff0000 for red. Two different pictures can so share a
    // file name, which the tests about taken names need.
    const QString dir = m_dir.path() + QStringLiteral("/pictures/") + colour.name().mid(1);
    QDir().mkpath(dir);
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + name;
    // QImage::save picks the format from the suffix, so the name must have one. The tests use
    // .png, which loses nothing, and can compare exact pixel colours.
    image.save(path);
    return path;
  }
  void writeMapFile(const QByteArray &text) { writeFile(EmapFilePath(), text); }
  // Creates the folders above the file as needed and cuts an existing file to the new text.
  void writeFile(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }

 private:
  QTemporaryDir m_dir;
  QString m_folder;
  CManualClock m_clock;
};

// Depth first, a node before its children, and the first match wins. All four values must agree:
// for a channel, type 1 is a camera and 0 an alarm input, so the number alone would be ambiguous.
// An invalid index means nothing matched.
QModelIndex FindNode(const QAbstractItemModel &model, const QModelIndex &parent, int type, int id,
                     int channel, int param) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex index = model.index(r, 0, parent);
    const Tree_Item_Node *node = TreeNodeOf(index);
    if (node && node->NodeType == type && node->ID == id && node->Channel == channel &&
        node->Param == param)
      return index;
    const QModelIndex below = FindNode(model, index, type, id, channel, param);
    if (below.isValid()) return below;
  }
  return {};
}

// Drops the payload at a scene point of the view's shown map; the payload
// goes with the drop, as a finished drag's does.
void Drop(CMapView *view, QMimeData *data, QPoint scenePoint) {
  // QDropEvent does not own its data, so the payload is freed here whether the view accepts or
  // refuses it.
  const std::unique_ptr<QMimeData> payload(data);
  // The view turns the position back into a scene point, so tests can name scene points whatever
  // the zoom or scroll position is.
  const QPoint at = view->mapFromScene(scenePoint);
  QDropEvent event(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  // Calls the handler directly, with no drag behind it and so no source widget; initTestCase calls
  // setTrustDropsForTest(true) before a test makes such a drop.
  view->dropEvent(&event);
}

// The drag payload of device 7's channel 2 as the editor's real model builds it.
QMimeData *ChannelDrag(int device, int channel, int channelType) {
  // Null when the fixture has no such channel. Otherwise the caller owns the payload, and Drop()
  // takes it over.
  CMyDeviceListModeModel model(15);
  const QModelIndex index = FindNode(model, {}, NODE_CHANNEL, device, channel, channelType);
  if (!index.isValid()) return nullptr;
  return model.mimeData({index});
}

// Adds a picture through the maps folder copy the dialog's OK makes.
bool AddPicture(CEMapEditPage &page, World &world, const QString &name, const QColor &colour,
                const QString &desc = QString()) {
  // The file in the maps folder is named after the picture, and CopyPictureIntoMaps may number it
  // if the name is taken. The result is that of addPicture, which can refuse.
  return page.addPicture(CopyPictureIntoMaps(world.drawPicture(name + ".png", colour)), name, desc);
}

// Points into the page's own document, so it is good until the picture is removed or the page
// goes. Null when no picture has that id.
TiXmlElement *ImageOf(CEMapEditPage &page, int id) {
  return FindImageElement(page.document()->RootElement()->FirstChildElement("IMGINFO"), id);
}

// Pictures a and b added and both opened as maps, b shown last.
bool OpenTwoMaps(CEMapEditPage &page, World &world) {
  // a is added first and so gets kMapA, b gets kMapB; the rest of the tests rely on that.
  if (!AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen) ||
      !AddPicture(page, world, QStringLiteral("b"), Qt::darkBlue))
    return false;
  page.switchMapScene(ImageOf(page, kMapA));
  page.switchMapScene(ImageOf(page, kMapB));
  return page.mapView()->sceneOf(kMapA) && page.mapView()->currentId() == kMapB;
}

// Null when the map is not open or holds no such point, so one call covers both in the tests that
// expect nothing.
CMapLabelItem *ItemAt(CMapView *view, int map, int key) {
  CMapScene *scene = view->sceneOf(map);
  return scene ? static_cast<CMapLabelItem *>(scene->itemOf(key)) : nullptr;
}

// A file that cannot be opened and an empty one both give an empty array. A test for which that
// matters checks for content first.
QByteArray ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test builds its own World, so the tests do not depend on their order. What they share is
// m_tips, which init() empties.
class TestEmap : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The tests hand drops to the view directly, so this is switched on before the first of them.
    CMapView::setTrustDropsForTest(true);
    // Tips are recorded in m_tips.shown from here on, where the tests count and read them.
    TipsDlg::setTestSeam(&m_tips);
  }
  // The seam points at a member of this object, so it is taken back before the object goes.
  void cleanupTestCase() { TipsDlg::setTestSeam(nullptr); }
  // Qt Test runs this before each data row too, so a tip count in a test starts at zero.
  void init() { m_tips.shown.clear(); }

  // Compares the whole saved file byte by byte, so a change in attribute order, spacing or
  // escaping shows here. The fixture then has to be renewed on purpose.
  void savedFileEqualsGolden() {
    World world;
    CEMapEditPage page;
    // The description has a line break, quotes, an ampersand and angle brackets, which XML must
    // escape to give them back unchanged.
    QVERIFY(AddPicture(page, world, QStringLiteral("floor"), Qt::darkGreen,
                       QStringLiteral("Line one\nline \"two\" & <three>")));
    // Adding a picture does not open it; a point can be dropped once a map is shown.
    page.switchMapScene(ImageOf(page, kMapA));
    QCOMPARE(page.mapView()->currentId(), kMapA);
    Drop(page.mapView(), ChannelDrag(7, 2, 1), QPoint(120, 80));
    page.on_saveBtn_clicked();
    QVERIFY(!page.isChanged());
    const QByteArray golden = ReadFile(QStringLiteral(ZORV_EMAP_FIXTURES "/map_golden.info"));
    // ReadFile gives an empty array for a fixture that cannot be opened, and the comparison below
    // could then pass with nothing saved.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(ReadFile(EmapFilePath()), golden);
    // The description with its line break and escapes reads back unchanged.
    CEMapEditPage again;
    QCOMPARE(TextAttribute(ImageOf(again, kMapA), "desc"),
             QStringLiteral("Line one\nline \"two\" & <three>"));
  }

  // The hint beside the pictures is one long sentence: the page still fits
  // beside the business page's entry column in the main window's starting
  // width, so opening it does not widen the window.
  void longPictureHintDoesNotWidenThePage() {
    World world;
    CEMapEditPage page;
    auto *hint = page.findChild<QLabel *>(QStringLiteral("label_2"));
    QVERIFY(hint);
    hint->setText(
        QStringLiteral("Drag a picture onto the map to link to its map; double-click a "
                       "picture to open it as a map"));
    // Makes sure the text really is long in the font in use; with a short one the width checks
    // below would prove nothing.
    QVERIFY(hint->fontMetrics().horizontalAdvance(hint->text()) > 500);
    QVERIFY2(page.minimumSizeHint().width() < 780,
             qPrintable(QString::number(page.minimumSizeHint().width())));
    // A top-level widget grows to its layout's minimum size when shown. A page that needed more
    // than 700 would come out wider here.
    page.resize(700, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.width(), 700);
  }

  void channelDroppedTwiceGivesOnePoint() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("floor"), Qt::darkGreen));
    page.switchMapScene(ImageOf(page, kMapA));
    QMimeData *first = ChannelDrag(7, 2, 1);
    // ChannelDrag gives null if the fixture lacks the channel, and this tells that apart from a
    // drop that was refused.
    QVERIFY(first);
    Drop(page.mapView(), first, QPoint(100, 100));
    Drop(page.mapView(), ChannelDrag(7, 2, 1), QPoint(300, 300));
    CMapScene *scene = page.mapView()->currentScene();
    // One key, put together from device 7, type 1 and channel 2. The second drop builds the same
    // key and is turned down.
    QCOMPARE(scene->items().keys(), QList<int>{MapItemKey(7, 1, 2)});
    // Counts the elements in the document as well. The save writes those, so a duplicate there
    // would return at the next load even if the scene shows one point.
    int elements = 0;
    for (TiXmlElement *e = scene->sceneElement()->FirstChildElement("IDEV"); e;
         e = e->NextSiblingElement("IDEV"))
      ++elements;
    QCOMPARE(elements, 1);
    // The first position stands: a repeated drop does not move the point to (300, 300).
    QCOMPARE(ItemAt(page.mapView(), kMapA, MapItemKey(7, 1, 2))->pos(), QPointF(100, 100));
    // The alarm input of the same number is another point.
    Drop(page.mapView(), ChannelDrag(7, 0, 0), QPoint(200, 100));
    QCOMPARE(scene->items().size(), 2);
  }

  void selfAndBackLinksAreRefused() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    QVERIFY(AddPicture(page, world, QStringLiteral("b"), Qt::darkBlue));
    CListWidgetWithDrag *list = page.pictureList();
    // The list follows the order of adding, so item 0 is a and item 1 is b.
    auto *entryA = static_cast<CMyListWidgetItem *>(list->item(0));
    auto *entryB = static_cast<CMyListWidgetItem *>(list->item(1));
    CMapView *view = page.mapView();
    page.switchMapScene(entryA->element());
    Drop(view, CListWidgetWithDrag::pictureMimeData(entryA), QPoint(50, 50));
    QVERIFY(view->currentScene()->items().isEmpty());  // A on A
    Drop(view, CListWidgetWithDrag::pictureMimeData(entryB), QPoint(50, 50));
    // A link is keyed by the id of the picture it leads to, with type and channel 0.
    QCOMPARE(view->currentScene()->items().keys(), QList<int>{MapItemKey(kMapB, 0, 0)});
    page.switchMapScene(entryB->element());
    QCOMPARE(view->currentId(), kMapB);
    Drop(view, CListWidgetWithDrag::pictureMimeData(entryA), QPoint(60, 60));
    // A already links to B, so the link back would close a loop of two maps. B itself was open and
    // empty, so the refusal is the reason that nothing was added.
    QVERIFY(view->currentScene()->items().isEmpty());  // B back to A
  }

  // Saving in the editor makes the registered map window read the maps again. The test saves
  // twice, the second time with B shown off its usual centre, to see that the reload keeps both
  // the map and the place.
  void editorSaveKeepsTheWindowsMapAndCentre() {
    World world;
    CEMapDlg window;
    // Registers the window that the editor's save refreshes. The pointer is static and the window
    // is local, so it is cleared at the end.
    CEMapDlg::setMainWindowMap(&window);
    CEMapEditPage page;
    QVERIFY(OpenTwoMaps(page, world));
    page.on_saveBtn_clicked();
    QCOMPARE(window.structureTree()->topLevelItemCount(), 2);
    QVERIFY(window.mapView()->switchMapScene(kMapB, QPointF(300, 200)));
    // OpenTwoMaps leaves b shown in the editor, so the point lands on the map that is entry 1 in
    // the window's tree.
    Drop(page.mapView(), ChannelDrag(5, 1, 1), QPoint(40, 40));
    page.on_saveBtn_clicked();
    QCOMPARE(window.mapView()->currentId(), kMapB);
    QCOMPARE(window.mapView()->keptCentre(), QPoint(300, 200));
    QCOMPARE(window.structureTree()->topLevelItem(1)->childCount(), 1);
    // Device 5 is named Gate. Channels count from 0 in the data and from 1 on screen, so channel 1
    // reads 2.
    QCOMPARE(window.structureTree()->topLevelItem(1)->child(0)->text(0), QStringLiteral("Gate:2"));
    CEMapDlg::setMainWindowMap(nullptr);
  }

  // Follows one alarm from a worker thread to the view: map switched, centre moved, point
  // blinking, then ended once by its own message and once by the loss of the device.
  void alarmFromWorkerThreadSwitchesMapsAndBlinks() {
    World world;
    // Device times 1024, plus 512 for channel type 1, plus the channel: 5120 + 512 + 3 = 5635.
    // Written out here instead of using MapItemKey, so a change in that layout is noticed.
    const int key = 5 * 1024 + 512 + 3;
    {
      // The editor saves and is gone before the window is made, since the window reads the maps
      // from the file.
      CEMapEditPage page;
      QVERIFY(OpenTwoMaps(page, world));
      Drop(page.mapView(), ChannelDrag(5, 3, 1), QPoint(410, 220));
      page.on_saveBtn_clicked();
    }
    CEMapDlg window;
    CMapView *view = window.mapView();
    // Starts on A, so that a switch to B can be put down to the alarm.
    view->showScene(kMapA);
    // wait() blocks this thread until the worker is done. The alarm call must therefore not wait
    // for the GUI thread, and its effect shows once events run again, through processEvents or
    // QTRY.
    auto fromWorker = [&](auto call) {
      QThread *worker = QThread::create(call);
      worker->start();
      worker->wait();
      delete worker;
    };
    // An alarm of a camera that no map holds keeps the shown map.
    fromWorker([&] { window.EmitEmapAlarm(7, 1, 1, 1); });
    // Gives the queued alarm its chance to act; without this the next line would pass before the
    // alarm had been handled.
    QCoreApplication::processEvents();
    QCOMPARE(view->currentId(), kMapA);

    // Device, channel and channel type, then 1 for an alarm that starts and 0 for one that ends.
    fromWorker([&] { window.EmitEmapAlarm(5, 3, 1, 1); });
    QTRY_COMPARE(view->currentId(), kMapB);
    CMapLabelItem *point = ItemAt(view, kMapB, key);
    QVERIFY(point);
    QVERIFY(point->isBlinking());
    // The view centres on the alarmed point, at the place where it was dropped.
    QCOMPARE(view->keptCentre(), QPoint(410, 220));
    QCOMPARE(view->sceneOf(kMapB)->alarmCount(), 1);
    // Ticks by hand, so the test need not wait for a timer. The first tick gives yellow and the
    // second green.
    point->blinkTick();
    QCOMPARE(point->textColor(), Qt::yellow);
    point->blinkTick();
    QCOMPARE(point->textColor(), Qt::green);

    fromWorker([&] { window.EmitEmapAlarm(5, 3, 1, 0); });
    QTRY_VERIFY(!point->isBlinking());
    // Ending the alarm gives the plain colour back, whichever colour the last tick had left.
    QCOMPARE(point->textColor(), Qt::white);
    QCOMPARE(view->sceneOf(kMapB)->alarmCount(), 0);

    // A lost device ends every alarm of its points, and the count with it.
    fromWorker([&] { window.EmitEmapAlarm(5, 3, 1, 1); });
    QTRY_VERIFY(point->isBlinking());
    // Names the device alone. The point has to stop although no end message came for its channel.
    fromWorker([&] { window.EmitEmapAlarmEnd(5); });
    QTRY_VERIFY(!point->isBlinking());
    QCOMPARE(view->sceneOf(kMapB)->alarmCount(), 0);
  }

  void zoomStepsScaleByPowersOfTheStep() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    CMapView *view = page.mapView();
    view->slider()->setValue(58);
    QCOMPARE(view->zoomLevel(), 50.0);  // nothing shown yet: nothing scales
    QCOMPARE(view->transform().m11(), 1.0);
    // Back to the middle first, so that 58 below is a change of the slider again and its signal is
    // sent.
    view->slider()->setValue(50);
    page.switchMapScene(ImageOf(page, kMapA));
    view->slider()->setValue(58);
    QCOMPARE(view->zoomLevel(), 58.0);
    // Eight steps above the neutral 50. With a factor of 1.125 a step, 1.125 to the 8th is about
    // 2.5658, inside the tolerance.
    QVERIFY(qAbs(view->transform().m11() - 2.566) < 0.001);
    // 0 and 101 lie just outside the accepted levels and are ignored, not clamped: the level stays
    // 58.
    view->on_zoomChanged(0);
    view->on_zoomChanged(101);
    QCOMPARE(view->zoomLevel(), 58.0);
  }

  // A step subtracts delta / 120 from the level and cuts the result to a whole number. From 50, a
  // delta of 60 gives 49.5 and so 49, while -60 gives 50.5 and so 50. Half notches therefore act
  // in one direction.
  void wheelStepsTruncateTheWholeStep_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");
    QTest::newRow("a notch away zooms out") << 120 << 49.0;
    QTest::newRow("a notch towards zooms in") << -120 << 51.0;
    QTest::newRow("half a notch away still steps out") << 60 << 49.0;
    QTest::newRow("half a notch towards changes nothing") << -60 << 50.0;
  }
  void wheelStepsTruncateTheWholeStep() {
    QFETCH(int, delta);
    QFETCH(double, zoom);
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    page.switchMapScene(ImageOf(page, kMapA));
    CMapView *view = page.mapView();
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, the widget that receives the mouse in a QGraphicsView, so the event
    // takes the usual way into the view.
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(view->zoomLevel(), zoom);
  }

  // Zoom steps taken while no map is shown scale nothing and leave the
  // slider at the zoom level, so the first step on a map then counts.
  void firstZoomStepOnAMapCountsAfterStepsWithNoMap() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    CMapView *view = page.mapView();
    view->on_zoomLarger();
    view->on_zoomLarger();
    QCOMPARE(view->zoomLevel(), 50.0);
    // A slider that ran ahead to 52 would leave the level and the slider two steps apart when the
    // first map opens.
    QCOMPARE(view->slider()->value(), 50);
    page.switchMapScene(ImageOf(page, kMapA));
    view->on_zoomLarger();
    QCOMPARE(view->zoomLevel(), 51.0);
    QCOMPARE(view->slider()->value(), 51);
  }

  // The editor's view with no map shown says how to open one.
  void editorViewWithNoMapShowsAHint() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget *port = page.mapView()->viewport();
    // Grabs a strip 40 pixels high across the middle half of the view and counts pixels that
    // differ from its top-left one. The hint's words need not be known, just that something is
    // drawn there.
    auto inkInTheMiddle = [port] {
      const QImage shot = port->grab().toImage();
      const QRect middle(shot.width() / 4, shot.height() / 2 - 20, shot.width() / 2, 40);
      const QRgb ground = shot.pixel(middle.topLeft());
      int ink = 0;
      // QRect::bottom() and right() are the last pixels inside the rectangle, so <= covers the
      // whole strip.
      for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) ink += shot.pixel(x, y) != ground;
      return ink;
    };
    // Asks for more than a few stray pixels, as a line or a cursor might leave.
    QVERIFY(inkInTheMiddle() > 20);
  }

  void thumbnailPressNamesTheScenePointUnderTheMouse() {
    World world;
    QWidget host;
    host.resize(800, 600);
    CThumbnail thumbnail(&host);
    QPixmap picture(800, 600);
    picture.fill(Qt::gray);
    thumbnail.setPixmap(picture);  // 200 x 150 of 800 x 600: ratios 0.25
    QSignalSpy asked(&thumbnail, &CThumbnail::translateto);
    thumbnail.showHide(true);
    // Thumbnail pixels divided by the ratio give scene points: 100 / 0.25 = 400 and 75 / 0.25 =
    // 300.
    QTest::mousePress(&thumbnail, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toPoint(), QPoint(400, 300));
    // A scale below 1: the frame is the whole thumbnail and stays put.
    thumbnail.scaled(0.5);
    thumbnail.translate(400, 300);
    QCOMPARE(thumbnail.frameOffset(), QPoint());
    QCOMPARE(thumbnail.frameCorner(), QPoint(200, 150));
    // At scale 2 the frame is half the thumbnail, 100 x 75. Scene point (400, 300) is (100, 75) on
    // the thumbnail, so the frame starts at 100 - 50 = 50 and 75 - 37.5 = 37.5, rounded to 38.
    thumbnail.scaled(2);
    thumbnail.translate(400, 300);
    QCOMPARE(thumbnail.frameCorner(), QPoint(100, 75));
    QCOMPARE(thumbnail.frameOffset(), QPoint(50, 38));
  }

  // The label is the device's name, else its address, else its id when the catalogue no longer has
  // it, followed by the channel counted from 1. An element without channelType is read as type 0,
  // an alarm input.
  void hotPointLabels_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("label");
    QTest::newRow("named device") << "<IDEV id='5' channel='0' channelType='1' />"
                                  << "Gate:1";
    QTest::newRow("device without a name") << "<IDEV id='7' channel='2' channelType='1' />"
                                           << "10.0.0.7:3";
    QTest::newRow("device gone") << "<IDEV id='9' channel='0' channelType='1' />"
                                 << "9:1";
    QTest::newRow("alarm input") << "<IDEV id='5' channel='2' channelType='0' />"
                                 << "Gate:Emap.Alarm Channel3";
    QTest::newRow("no channel type: an alarm input") << "<IDEV id='5' channel='1' />"
                                                     << "Gate:Emap.Alarm Channel2";
  }
  void hotPointLabels() {
    QFETCH(QString, element);
    QFETCH(QString, label);
    World world;
    // Declared before the item, which is built on its root element, so the element outlives the
    // item.
    TiXmlDocument document;
    document.Parse(element.toUtf8().constData());
    CMapLabelItem item(document.RootElement(), false);
    QCOMPARE(item.text(), label);
    QVERIFY(item.closeRect().isEmpty());  // view mode: no close box
  }

  // Three ways for a map file to point outside the maps folder: one level up, an absolute path and
  // the parent folder itself. The %1 of the second row is filled in by the test, as the folder
  // does not exist yet when the rows are made.
  void pictureNamesOutsideTheMapsFolderAreNeverOpened_data() {
    QTest::addColumn<QString>("image");
    QTest::newRow("parent") << QStringLiteral("../x.png");
    QTest::newRow("absolute") << QStringLiteral("%1/x.png");
    QTest::newRow("dot-dot") << QStringLiteral("..");
  }
  void pictureNamesOutsideTheMapsFolderAreNeverOpened() {
    QFETCH(QString, image);
    World world;
    const QString outside = world.folder() + QStringLiteral("/x.png");
    // A real picture lies there, so an empty result comes from refusing the name and not from a
    // file that cannot be found.
    QImage(64, 64, QImage::Format_RGB32).save(outside);
    // QString::arg leaves a text without %1 as it is, so the other two rows pass through
    // unchanged.
    image = image.arg(world.folder());
    world.writeMapFile(QStringLiteral("<EMAPDATA><GlobalID id=\"10001\" /><IMGINFO>"
                                      "<IMG id=\"10001\" name=\"x\" image=\"%1\" desc=\"\" "
                                      "parentid=\"0\" /></IMGINFO><MAPINFO><SCENE id=\"10001\" />"
                                      "</MAPINFO></EMAPDATA>")
                           .arg(image)
                           .toUtf8());
    CEMapDlg window;
    QVERIFY(!window.mapView()->sceneOf(kMapA));
    CEMapEditPage page;
    QCOMPARE(page.pictureList()->count(), 0);
    // The same rule holds for a picture added by hand, not just for names read from the file.
    QVERIFY(!page.addPicture(image, QStringLiteral("y"), QString()));
  }

  // A map file that cannot be read (cut, garbage, empty, a folder in its
  // place, unreadable, a link to itself) is kept aside as it was (a folder
  // as a folder, a link as the link) by the first page that reads it: the
  // map window at the start names it for the notice after the login, the
  // editor tells it at once, naming it; either page opens on no map, and
  // nothing is told again, nor by the next page.
  void unreadableFileIsKeptAsideAndTheOperatorWarned_data() {
    // The shape says what stands in the file's place and the content what is written to it. Each
    // shape is run twice, as whichever page reads first does the keeping aside.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("windowFirst");
    for (bool windowFirst : {true, false}) {
      const char *first = windowFirst ? "window first" : "editor first";
      QTest::addRow("cut, %s", first) << "file" << QByteArray("<EMAPDATA><IMGINFO>broken")
                                      << windowFirst;
      QTest::addRow("garbage, %s", first) << "file" << QByteArray("\x01\x02 not a map \xff")
                                          << windowFirst;
      QTest::addRow("empty, %s", first) << "file" << QByteArray() << windowFirst;
      QTest::addRow("folder, %s", first) << "folder" << QByteArray() << windowFirst;
      QTest::addRow("folder holding a file, %s", first)
          << "folder" << QByteArray(kOneMap) << windowFirst;
      QTest::addRow("unreadable, %s", first) << "unreadable" << QByteArray(kOneMap) << windowFirst;
      QTest::addRow("link to itself, %s", first) << "self-link" << QByteArray() << windowFirst;
    }
  }
  void unreadableFileIsKeptAsideAndTheOperatorWarned() {
    QFETCH(QString, shape);
    QFETCH(QByteArray, content);
    QFETCH(bool, windowFirst);
    // Permission bits do not stop the superuser from reading, so this row would find an ordinary
    // file.
    if (shape == QLatin1String("unreadable") && geteuid() == 0)
      QSKIP("running as root: a file without read permission is still read");
    World world;
    // With a proper a.png in place, a map that does not open is down to the map file and not to
    // its picture.
    QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkGreen)),
             QStringLiteral("a.png"));
    const QString path = EmapFilePath();
    const QString inside = QStringLiteral("/left.info");
    if (shape == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
      if (!content.isEmpty()) world.writeFile(path + inside, content);
    } else if (shape == QLatin1String("self-link")) {
      // A link that leads to itself: opening it fails, although the entry is there and can be
      // renamed.
      QVERIFY(QFile::link(path, path));
    } else {
      world.writeMapFile(content);
      if (shape == QLatin1String("unreadable")) QVERIFY(QFile::setPermissions(path, {}));
    }
    const QString kept = path + QStringLiteral(".bad");
    // Empties the list of kept files, so the comparisons below see what this test adds and nothing
    // from loading the data.
    CDataManager::instance()->takeStoresKeptAside();
    // The window closes before the editor opens. It moves the file aside and names it without a
    // tip, so the editor finds no file and has nothing to tell.
    if (windowFirst) {
      CEMapDlg window;
      QVERIFY(!window.mapView()->sceneOf(kMapA));
      QVERIFY(m_tips.shown.isEmpty());
      QCOMPARE(CDataManager::instance()->takeStoresKeptAside(), QStringList{kept});
    }
    {
      CEMapEditPage page;
      QCOMPARE(m_tips.shown.size(), windowFirst ? 0 : 1);
      if (!windowFirst)
        QVERIFY2(m_tips.shown.first().second.split('\n').contains(kept),
                 qPrintable(m_tips.shown.first().second));
      QCOMPARE(page.pictureList()->count(), 0);
      // Saves with no pictures at all, which writes a new map file at the path that the rename
      // left free.
      page.on_saveBtn_clicked();
    }
    if (shape == QLatin1String("folder")) {
      QVERIFY(QFileInfo(kept).isDir());
      if (!content.isEmpty()) QCOMPARE(ReadFile(kept + inside), content);
    } else if (shape == QLatin1String("self-link")) {
      QVERIFY(QFileInfo(kept).isSymLink());
    } else {
      // The rename kept the file's permissions, so the unreadable one has to be opened up before
      // its content can be compared.
      QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
      QCOMPARE(ReadFile(kept), content);
    }
    TiXmlDocument saved;
    QVERIFY(saved.LoadFile(QFile::encodeName(path).constData()));
    // Nothing was added, so the new file carries the starting id.
    QCOMPARE(IntAttribute(saved.RootElement()->FirstChildElement("GlobalID"), "id"),
             kFirstGlobalId);
    // The second round reads the file saved above, which is sound: no tip, nothing kept aside, and
    // no second .bad file beside the first.
    m_tips.shown.clear();
    CEMapDlg window;
    CEMapEditPage again;
    QVERIFY(m_tips.shown.isEmpty());
    QCOMPARE(CDataManager::instance()->takeStoresKeptAside(), QStringList());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1.bad")));
  }

  // A map file the disk fails to read is no damage: neither page keeps it
  // aside; the window names it with the error for the notice after the
  // login, the editor tells it at once and its save does not write over it.
  void mapFileTheDiskFailsToReadIsLeftAsItIs() {
    World world;
    QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkGreen)),
             QStringLiteral("a.png"));
    world.writeMapFile(kOneMap);
    const QString path = EmapFilePath();
    // Clears both lists first, so that what they hold later comes from the failing reads below.
    TakeStoresUnread();
    CDataManager::instance()->takeStoresKeptAside();
    {
      // Reads fail for as long as this object lives. The checks after the block see a working disk
      // again.
      coretest::FailingReads disk(-1);
      CEMapDlg window;
      QVERIFY(!window.mapView()->sceneOf(kMapA));
      QVERIFY(m_tips.shown.isEmpty());
      // Listed as unread, with the path and the error, and not as kept aside: the file may be
      // sound, so it is not renamed.
      QCOMPARE(TakeStoresUnread(), QStringList{ReadFailureText(path, EIO)});
      CEMapEditPage page;
      QCOMPARE(m_tips.shown.size(), 1);
      QVERIFY2(m_tips.shown.first().second.endsWith(ReadFailureText(path, EIO)),
               qPrintable(m_tips.shown.first().second));
      m_tips.shown.clear();
      // The editor opened without the maps it could not read. Saving now would replace them with
      // an empty list, so the save is turned down with a tip.
      page.on_saveBtn_clicked();
      QCOMPARE(m_tips.shown.size(), 1);
      QVERIFY2(m_tips.shown.first().second.contains(path), qPrintable(m_tips.shown.first().second));
    }
    // Byte for byte what was written before, and the fresh window below opens the map from it.
    QCOMPARE(ReadFile(path), QByteArray(kOneMap));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bad")));
    QCOMPARE(CDataManager::instance()->takeStoresKeptAside(), QStringList());
    m_tips.shown.clear();
    CEMapDlg window;
    QVERIFY(window.mapView()->sceneOf(kMapA));
    QVERIFY(m_tips.shown.isEmpty());
  }

  // A map's picture that cannot be read, a folder in its place among them,
  // is left out as a missing one is, and told once by name: the editor lists no entry for it and
  // the map window opens no map of it; a picture of that name added again
  // is copied beside it under a name of its own.
  void unreadablePictureIsLeftOut_data() {
    // Every row but the last leaves something under the name a.png, so a later picture of that
    // name becomes a_1.png. The missing one leaves the name free. The readable row shows that the
    // checks do not fail on a good picture.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("copiedAs");
    QTest::newRow("readable") << "readable" << "a_1.png";
    QTest::newRow("garbage") << "garbage" << "a_1.png";
    QTest::newRow("empty") << "empty" << "a_1.png";
    QTest::newRow("folder") << "folder" << "a_1.png";
    QTest::newRow("unreadable") << "unreadable" << "a_1.png";
    QTest::newRow("missing") << "missing" << "a.png";
  }
  void unreadablePictureIsLeftOut() {
    QFETCH(QString, shape);
    QFETCH(QString, copiedAs);
    if (shape == QLatin1String("unreadable") && geteuid() == 0)
      QSKIP("running as root: a file without read permission is still read");
    World world;
    // The map file is sound in all rows; just the picture it names differs.
    world.writeMapFile(kOneMap);
    const QString picture = EmapFolder() + QStringLiteral("a.png");
    if (shape == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(picture));
    } else if (shape == QLatin1String("readable") || shape == QLatin1String("unreadable")) {
      QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkGreen)),
               QStringLiteral("a.png"));
      if (shape == QLatin1String("unreadable")) QVERIFY(QFile::setPermissions(picture, {}));
    } else if (shape != QLatin1String("missing")) {
      world.writeFile(picture, shape == QLatin1String("garbage") ? QByteArray("\x01\x02 no picture")
                                                                 : QByteArray());
    }
    const bool readable = shape == QLatin1String("readable");
    {
      CEMapDlg window;
      QCOMPARE(window.mapView()->sceneOf(kMapA) != nullptr, readable);
    }
    {
      CEMapEditPage page;
      QCOMPARE(page.pictureList()->count(), readable ? 1 : 0);
    }
    // Told once, by name, not at every opening of the editor.
    QCOMPARE(m_tips.shown.size(), readable ? 0 : 1);
    if (!readable)
      QVERIFY2(m_tips.shown.first().second.split('\n').contains(picture),
               qPrintable(m_tips.shown.first().second));
    CEMapEditPage again;
    QCOMPARE(m_tips.shown.size(), readable ? 0 : 1);
    // A blue picture against the green one, so even the readable a.png counts as a different
    // picture and keeps its place.
    QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkBlue)), copiedAs);
    // The pixel proves that the returned name holds the new picture and not what was there before.
    QCOMPARE(QImage(EmapFolder() + copiedAs).pixelColor(0, 0), QColor(Qt::darkBlue));
  }

  // The content decides: the same picture drawn again reuses plan.png, while a different one is
  // numbered plan_1.png. The red pixel at the end shows that the first file was not written over.
  void differentPictureWithATakenNameGetsItsOwnName() {
    World world;
    const QString first = CopyPictureIntoMaps(world.drawPicture("plan.png", Qt::red));
    const QString same = CopyPictureIntoMaps(world.drawPicture("plan.png", Qt::red));
    const QString other = CopyPictureIntoMaps(world.drawPicture("plan.png", Qt::blue));
    QCOMPARE(first, QStringLiteral("plan.png"));
    QCOMPARE(same, QStringLiteral("plan.png"));
    QCOMPARE(other, QStringLiteral("plan_1.png"));
    QCOMPARE(QImage(EmapFolder() + first).pixelColor(0, 0), QColor(Qt::red));
  }

  void removingAMapRemovesItsImageAndSceneAndKeepsLinks() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("a"), Qt::darkGreen));
    QVERIFY(AddPicture(page, world, QStringLiteral("b"), Qt::darkBlue));
    auto *entryB = static_cast<CMyListWidgetItem *>(page.pictureList()->item(1));
    page.switchMapScene(ImageOf(page, kMapA));
    // Puts a link to b on map a before b goes, to see what becomes of it.
    Drop(page.mapView(), CListWidgetWithDrag::pictureMimeData(entryB), QPoint(10, 10));
    page.switchMapScene(ImageOf(page, kMapB));
    page.pictureList()->setCurrentItem(entryB);
    // Removes the selected entry while its map is the one shown. The entry belongs to the list, so
    // entryB is not used after this.
    page.removeMapSource();
    QVERIFY(!ImageOf(page, kMapB));
    QVERIFY(!page.mapView()->sceneOf(kMapB));
    // The link outlives its target: removing b does not touch the points of other maps.
    QVERIFY(page.mapView()->sceneOf(kMapA)->itemOf(MapItemKey(kMapB, 0, 0)));
    QVERIFY(page.isChanged());
    // The next picture gets the next id: ids are never reused.
    QVERIFY(AddPicture(page, world, QStringLiteral("c"), Qt::darkRed));
    // 10002 is free again, yet the next id is 10003. A reused id would make the link left on a
    // lead to the new picture.
    QVERIFY(ImageOf(page, 10003));
  }

  // Two saved maps; the editor opened afresh shows none, the one with A
  // shown, or the one reverted while an unsaved third map was shown. The
  // last-listed picture (B, not shown) is removed, then the view zooms by
  // wheel and buttons and is resized.
  void removingAMapNotShownLeavesNoPictureOfIt_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("overview");
    QTest::addColumn<double>("zoom");
    QTest::newRow("no map shown") << int(NoneShown) << false << 50.0;
    QTest::newRow("another map shown") << int(AShown) << true << 51.0;
    QTest::newRow("reverted while an unsaved map was shown") << int(Reverted) << false << 50.0;
  }
  void removingAMapNotShownLeavesNoPictureOfIt() {
    QFETCH(int, before);
    QFETCH(bool, overview);
    QFETCH(double, zoom);
    World world;
    {
      // Saves both maps and closes, so the editor below starts from the file, with the maps loaded
      // but none of them shown.
      CEMapEditPage page;
      QVERIFY(OpenTwoMaps(page, world));
      page.on_saveBtn_clicked();
    }
    CEMapEditPage page;
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    if (before == AShown) page.mapView()->showScene(kMapA);
    if (before == Reverted) {
      QVERIFY(AddPicture(page, world, QStringLiteral("c"), Qt::darkRed));
      page.switchMapScene(ImageOf(page, 10003));
      // Goes back to the saved state. The third map was shown and is not in that state, so the
      // view is left without a map.
      page.on_backBtn_clicked();
      QCOMPARE(page.mapView()->currentScene(), nullptr);
    }
    CMapView *view = page.mapView();
    CListWidgetWithDrag *list = page.pictureList();
    // Pins down which entry is removed; after the revert, c must no longer stand behind b.
    QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("b"));
    list->setCurrentItem(list->item(list->count() - 1));
    page.removeMapSource();
    QVERIFY(!view->sceneOf(kMapB));

    // The view's picture, when it has one, is that of a map it still holds.
    QPixmap *picture = view->currentPicture();
    // No picture at all is fine too. Otherwise the pointer is compared with those of the open maps
    // and not followed, so the check holds even if the picture is gone.
    bool held = !picture;
    for (int id : view->sceneIds()) held = held || view->sceneOf(id)->picture() == picture;
    QVERIFY2(held, "the view keeps the picture of a removed map");
    QCOMPARE(view->thumbnail()->hasPicture(), overview);

    // A negative delta zooms in. The wheel, the buttons and the resize each make the view use its
    // current picture, which must not be that of the removed map.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -kWheelNotch),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    view->on_zoomLarger();
    view->on_zoomSmaller();
    page.resize(700, 500);
    QCOMPARE(view->zoomLevel(), zoom);
    QCOMPARE(view->thumbnail()->hasPicture(), overview);
  }

  // A file that parses but lacks one of its three parts: a picture added,
  // opened as a map and given a point is saved with the point, under an id
  // no picture of the file had; what the file held stays.
  void damagedFileKeepsWhatIsPlacedOnIt_data() {
    // The new picture's id is one above the greatest id met in the file: in GlobalID, a picture, a
    // map or a link. GlobalID 10000 behind picture 10001 gives 10002, and a link to 10004 gives
    // 10005. A lower one could hand the new picture points or links that belong to another id.
    const QByteArray a = "<IMG id=\"10001\" name=\"a\" image=\"a.png\" desc=\"\" parentid=\"0\" />";
    const QByteArray sceneA =
        "<SCENE id=\"10001\"><IDEV id=\"5\" channel=\"0\" channelType=\"1\" posx=\"10\" "
        "posy=\"10\" /></SCENE>";
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("newId");
    QTest::addColumn<bool>("keepsA");
    // The point on a was stored in MAPINFO, so without that part there is none to keep.
    QTest::newRow("no MAPINFO") << "<EMAPDATA><GlobalID id=\"10001\" /><IMGINFO>" + a +
                                       "</IMGINFO></EMAPDATA>"
                                << 10002 << false;
    QTest::newRow("no GlobalID") << "<EMAPDATA><IMGINFO>" + a + "</IMGINFO><MAPINFO>" + sceneA +
                                        "</MAPINFO></EMAPDATA>"
                                 << 10002 << true;
    QTest::newRow("no IMGINFO") << QByteArray(
                                       "<EMAPDATA><GlobalID id=\"10004\" /><MAPINFO />"
                                       "</EMAPDATA>")
                                << 10005 << false;
    QTest::newRow("the root alone") << QByteArray("<EMAPDATA />") << 10001 << false;
    QTest::newRow("GlobalID without id")
        << "<EMAPDATA><GlobalID /><IMGINFO>" + a + "</IMGINFO><MAPINFO>" + sceneA +
               "</MAPINFO></EMAPDATA>"
        << 10002 << true;
    QTest::newRow("GlobalID behind a picture")
        << "<EMAPDATA><GlobalID id=\"10000\" /><IMGINFO>" + a + "</IMGINFO><MAPINFO>" + sceneA +
               "</MAPINFO></EMAPDATA>"
        << 10002 << true;
    // Map 10002 has points but no picture. A new picture with that id would show up with the
    // points already on it.
    QTest::newRow("no GlobalID, a map beyond every picture")
        << "<EMAPDATA><IMGINFO>" + a + "</IMGINFO><MAPINFO>" + sceneA +
               "<SCENE id=\"10002\"><IDEV id=\"9\" channel=\"0\" channelType=\"1\" "
               "posx=\"30\" posy=\"30\" /></SCENE></MAPINFO></EMAPDATA>"
        << 10003 << true;
    QTest::newRow("no GlobalID, a link beyond every picture")
        << "<EMAPDATA><IMGINFO>" + a +
               "</IMGINFO><MAPINFO><SCENE id=\"10001\"><IDEV id=\"5\" channel=\"0\" "
               "channelType=\"1\" posx=\"10\" posy=\"10\" /><IIMG id=\"10004\" "
               "posx=\"40\" posy=\"40\" /></SCENE></MAPINFO></EMAPDATA>"
        << 10005 << true;
  }
  void damagedFileKeepsWhatIsPlacedOnIt() {
    QFETCH(QByteArray, file);
    QFETCH(int, newId);
    QFETCH(bool, keepsA);
    World world;
    QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkGreen)),
             QStringLiteral("a.png"));
    world.writeMapFile(file);
    // The point that the file itself holds: device 5, camera channel 0. The next one is dropped by
    // the test.
    const int pointA = MapItemKey(5, 1, 0);
    const int point = MapItemKey(7, 1, 2);
    {
      CEMapEditPage page;
      QVERIFY(AddPicture(page, world, QStringLiteral("new"), Qt::darkBlue));
      QVERIFY(ImageOf(page, newId));
      QCOMPARE(TextAttribute(ImageOf(page, newId), "name"), QStringLiteral("new"));
      page.switchMapScene(ImageOf(page, newId));
      QCOMPARE(page.mapView()->currentId(), newId);
      Drop(page.mapView(), ChannelDrag(7, 2, 1), QPoint(120, 80));
      QVERIFY(ItemAt(page.mapView(), newId, point));
      // The page is closed after this save, so the checks below read the file and a fresh editor,
      // not what this one has in memory.
      page.on_saveBtn_clicked();
      QVERIFY(!page.isChanged());
    }
    TiXmlDocument saved;
    QVERIFY(saved.LoadFile(QFile::encodeName(EmapFilePath()).constData()));
    QStringList parts;
    // Exactly three parts in this order, whichever of them the file lacked when it was read.
    for (TiXmlElement *e = saved.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
      parts << QString::fromStdString(e->ValueStr());
    QCOMPARE(parts, QStringList({"GlobalID", "IMGINFO", "MAPINFO"}));
    // The counter has moved on to the new id, so the next picture cannot get it again.
    QCOMPARE(IntAttribute(saved.RootElement()->FirstChildElement("GlobalID"), "id"), newId);
    // One map an id.
    QList<int> mapIds;
    for (TiXmlElement *e = saved.RootElement()->FirstChildElement("MAPINFO")->FirstChildElement();
         e; e = e->NextSiblingElement())
      mapIds << IntAttribute(e, "id");
    // A set drops repeated values, so equal sizes mean that no id has two maps.
    QCOMPARE(QSet<int>(mapIds.begin(), mapIds.end()).size(), mapIds.size());

    CEMapEditPage again;
    QVERIFY(ItemAt(again.mapView(), newId, point));
    QCOMPARE(ItemAt(again.mapView(), newId, point)->pos(), QPointF(120, 80));
    QCOMPARE(TextAttribute(ImageOf(again, newId), "name"), QStringLiteral("new"));
    // Two of the files list no picture at all, and this skips the check for them.
    if (file.contains("\"a.png\""))
      QCOMPARE(TextAttribute(ImageOf(again, 10001), "name"), QStringLiteral("a"));
    // Null when keepsA is false, either because map 10001 is not there or because it has no such
    // point.
    QCOMPARE(ItemAt(again.mapView(), 10001, pointA) != nullptr, keepsA);
  }

  // A view given no MAPINFO opens no new map: its points would be saved
  // nowhere.
  // A save that does not reach map.info is told naming it, and neither
  // logged nor shown as done; the editor keeps the change.
  void aMapNotSavedIsToldNotLogged() {
    World world;
    CEMapEditPage page;
    QVERIFY(AddPicture(page, world, QStringLiteral("floor"), Qt::darkGreen, QString()));
    const QString logged =
        CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Edit emap configure!"));
    // Empties the log, so the entry looked for below can come from this test's saves alone.
    TakeOperatorLogTexts();
    // A folder holding a file in the map file's place: its rename fails, for
    // the superuser too.
    QFile::remove(EmapFilePath());
    // writeFile creates the folders above the file, which turns the map file's own path into a
    // folder. A file cannot be renamed over a folder that is not empty.
    world.writeFile(EmapFilePath() + QStringLiteral("/left"), "x");
    page.on_saveBtn_clicked();
    QCOMPARE(m_tips.shown.size(), 1);
    QVERIFY2(m_tips.shown[0].second.contains(EmapFilePath()), qPrintable(m_tips.shown[0].second));
    QVERIFY(!TakeOperatorLogTexts().contains(logged));
    // The change is still marked as unsaved, which lets the second save below write it.
    QVERIFY(page.isChanged());

    // Clears the obstacle and saves again, to show that the same page recovers: a file, a log
    // entry, no tip and no open change.
    QVERIFY(QDir(EmapFilePath()).removeRecursively());
    m_tips.shown.clear();
    page.on_saveBtn_clicked();
    QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
    QVERIFY(QFileInfo(EmapFilePath()).isFile());
    QVERIFY(TakeOperatorLogTexts().contains(logged));
    QVERIFY(!page.isChanged());
  }

  // A picture the maps folder cannot take (a full disk, a file in the
  // folder's place) is told naming the folder and why; the dialog stays
  // with what was chosen, and nothing is left in the folder.
  void aPictureNotCopiedIsToldAndTheDialogStays_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full disk") << true << "disk of this folder is full";
    QTest::newRow("a file in the folder's place") << false << "cannot be written";
  }
  void aPictureNotCopiedIsToldAndTheDialogStays() {
    QFETCH(bool, full);
    QFETCH(QString, cause);
    World world;
    const QString picture = world.drawPicture("plan.png", Qt::darkBlue);
    // EmapFolder() ends with a slash, and cleanPath takes it off. The tip names the folder without
    // it, and a file can be put in the folder's place.
    const QString folder = QDir::cleanPath(EmapFolder());
    // Declared after World, so the disk goes before the temporary folder it is mounted in is
    // deleted.
    std::unique_ptr<OwnDisk> disk;
    if (full) {
      QVERIFY(QDir().mkpath(folder));
      disk = std::make_unique<OwnDisk>(folder, 64);
      // Mounting needs rights that a test run may not have, so the row is skipped and not failed.
      if (!disk->mounted()) QSKIP("this process may not mount a file system of its own");
      QVERIFY(disk->fill());
    } else {
      // A plain file where the folder should be, so the folder can neither be made nor written to.
      world.writeFile(folder, "x");
    }
    CEditMapSources dialog;
    // Answers the file dialog with this path, so nothing waits for a user. The seam keeps a
    // pointer to a local string and is taken back right after the click.
    CEditMapSources::setBrowseAnswerForTest(&picture);
    dialog.on_browse_clicked();
    CEditMapSources::setBrowseAnswerForTest(nullptr);
    dialog.findChild<QLineEdit *>(QStringLiteral("mapName"))->setText(QStringLiteral("Plan"));
    dialog.on_ok_clicked();
    QCOMPARE(m_tips.shown.size(), 1);
    const QString told = m_tips.shown[0].second;
    QVERIFY2(told.contains(folder) && told.contains(cause, Qt::CaseInsensitive), qPrintable(told));
    // A dialog that had closed with OK would report Accepted and lead to a picture entry without a
    // file.
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("filepath"))->text(), picture);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("mapName"))->text(),
             QStringLiteral("Plan"));
    if (full) {
      // Just the file that filled the disk: a copy that failed part-way leaves no piece behind.
      QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("filler")});
    }
  }

  void viewWithoutAMapListOpensNoNewMap() {
    World world;
    QCOMPARE(CopyPictureIntoMaps(world.drawPicture("a.png", Qt::darkGreen)),
             QStringLiteral("a.png"));
    TiXmlDocument document;
    document.Parse("<IMGINFO><IMG id=\"10001\" name=\"a\" image=\"a.png\" /></IMGINFO>");
    CMapView view(1);
    // The first argument is the list of maps, absent here, and the second the list of pictures.
    // Picture 10001 is known and its file exists, so the absent list alone keeps the map from
    // opening.
    view.loadScenes(nullptr, document.RootElement());
    auto *scene = new TiXmlElement("SCENE");
    scene->SetAttribute("id", kMapA);
    // Returns true although no map opens, so the result does not say whether a map is shown;
    // currentScene() does.
    QVERIFY(view.switchMapScene(scene));
    QCOMPARE(view.currentScene(), nullptr);
    QVERIFY(!view.sceneOf(kMapA));
  }

 private:
  // What the editor has done before the picture is removed. The values go through an int column,
  // as the type is private to this class.
  enum Before { NoneShown, AShown, Reverted };
  // Qt counts the wheel in eighths of a degree, and a common notch is 15 degrees: 15 x 8 = 120.
  static constexpr int kWheelNotch = 120;
  TipsDlg::TestSeam m_tips;
};

// Creates the QApplication that the widgets need. The moc output follows because the class with
// Q_OBJECT stands in this .cpp file.
QTEST_MAIN(TestEmap)
#include "tst_emap.moc"
