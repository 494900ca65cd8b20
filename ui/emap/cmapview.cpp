/*
 * Holds the built maps by id and shows at most one of them, with zoom, kept centre and thumbnail
 * shared between them. setMapScene builds a scene from its element, showAsCurrent puts it in the
 * view, and feedThumbnail then brings the overview in line. m_currentScene is the map on screen,
 * while m_pictureScene may be one that was only built. Zoom requests go through the slider to
 * on_zoomChanged, and panning through m_centre, which is in scene coordinates. Drops and alarms
 * arrive as device or map ids and are matched to hot points by key.
 */
#include "cmapview.h"

#include <tinyxml.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QTime>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cmaplabelitem.h"
#include "cmapscene.h"
#include "cthumbnail.h"
#include "emapfile.h"
#include "emappictures.h"
#include "treenodemime.h"

namespace {
constexpr int kZoomMin = 1;
constexpr int kZoomMax = 100;
// Qt reports wheel turns in eighths of a degree, and a usual notch is 15 degrees, hence 120.
constexpr int kWheelNotch = 120;
constexpr int kVideoChannelType = 1;
// The payload of this format is a map id written as decimal text; see dropEvent.
const char kPictureMime[] = "mydata";
bool g_trustDrops = false;

// Gives the width of the zoomed picture relative to the view. At zoom 50 a picture 1600 wide in a
// view 800 wide gives 2, so half its width is visible; below 1 the whole width fits. The qMax
// keeps a view of zero width from dividing by zero.
double ThumbnailScale(double zoom, const QPixmap *picture, int viewWidth) {
  return std::pow(CMapView::kZoomStep, zoom - CMapView::kZoomUnscaled) * picture->width() /
         qMax(1, viewWidth);
}

// The picture lies at (0, 0) in its scene, so picture pixels serve as scene coordinates.
QPoint PictureCentre(const QPixmap *picture) {
  return QPoint(picture->width() / 2, picture->height() / 2);
}
}  // namespace

CMapView::CMapView(int mode, QWidget *parent) : QGraphicsView(parent), m_editMode(mode != 0) {
  setMouseTracking(true);
  setDragMode(ScrollHandDrag);
  setAcceptDrops(true);
  CAppContext *context = CAppContext::instance();
  setStyleSheet(QStringLiteral("QGraphicsView{%1 border-top:1px solid %2;}")
                    .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"),
                                            QStringLiteral("OEMStyle.conf")),
                         context->m_borderColorText));
  buildControlPanel();
  m_thumbnail = new CThumbnail(this);
  connect(m_thumbnail, &CThumbnail::translateto, this, &CMapView::translateto);
}

CMapView::~CMapView() = default;

void CMapView::buildControlPanel() {
  m_panelContainer = new QWidget(this);
  m_panelContainer->move(10, 10);
  auto *panel = new QWidget(m_panelContainer);
  panel->setObjectName(QStringLiteral("ContralPanel"));
  panel->setFixedSize(56, 218);
  panel->setStyleSheet(
      QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                     "QToolButton:pressed{border-style:inset;}"));
  struct Button {
    const char *name;
    int x, y;
    void (CMapView::*slot)();
  };
  const Button buttons[] = {{"up", 20, 0, &CMapView::on_moveCenterUp},
                            {"left", 10, 20, &CMapView::on_moveCenterLeft},
                            {"right", 30, 20, &CMapView::on_moveCenterRight},
                            {"down", 20, 40, &CMapView::on_moveCenterDown},
                            {"larger", 20, 59, &CMapView::on_zoomLarger},
                            {"smaller", 20, 200, &CMapView::on_zoomSmaller}};
  for (const Button &b : buttons) {
    auto *button = new QToolButton(panel);
    button->setObjectName(QLatin1String(b.name));
    button->setGeometry(b.x, b.y, 16, 16);
    button->setIcon(QIcon(EmapPicture(QByteArray(b.name).append(".png").constData())));
    connect(button, &QToolButton::clicked, this, b.slot);
  }
  m_slider = new QSlider(Qt::Vertical, panel);
  m_slider->setObjectName(QStringLiteral("slider"));
  m_slider->setGeometry(18, 72, 21, 131);
  m_slider->setStyleSheet(
      QStringLiteral("QSlider::groove:vertical{border-image:url(%1);width:10px;margin:3px;}"
                     "QSlider::handle:vertical{image:url(%2);width:20px;height:9px;"
                     "margin:0px -3px;}")
          .arg(EmapPicture("groove.png"), EmapPicture("block.png")));
  // Range and start value are set before the signal is connected, so building the panel does not
  // run on_zoomChanged.
  m_slider->setRange(kZoomMin, kZoomMax);
  m_slider->setValue(kZoomUnscaled);
  connect(m_slider, &QSlider::valueChanged, this, &CMapView::on_zoomChanged);
  m_panelContainer->adjustSize();
}

// Gives 0 while no map is shown, not the -1 that a scene without an id carries.
int CMapView::currentId() const { return m_currentScene ? m_currentScene->id() : 0; }

CMapScene *CMapView::currentScene() const { return m_currentScene; }

QPixmap *CMapView::currentPicture() const {
  return m_pictureScene ? m_pictureScene->picture() : nullptr;
}

TiXmlElement *CMapView::findImage(int id) const { return FindImageElement(m_imageList, id); }

// Scenes that are not on screen are connected to the thumbnail as well, so their updateItems can
// replace its dots. After a switch feedThumbnail has to run to bring back those of the shown map.
void CMapView::connectScene(CMapScene *scene) {
  using S = CMapScene;
  connect(scene, qOverload<int>(&S::itemClicked), this, qOverload<int>(&CMapView::itemClicked));
  connect(scene, qOverload<void *>(&S::itemClicked), this,
          qOverload<void *>(&CMapView::itemClicked));
  connect(scene, qOverload<int>(&S::itemDoubleClicked), this,
          qOverload<int>(&CMapView::itemDoubleClicked));
  connect(scene, qOverload<void *>(&S::itemDoubleClicked), this,
          qOverload<void *>(&CMapView::itemDoubleClicked));
  connect(scene, qOverload<int>(&S::itemRClicked), this, qOverload<int>(&CMapView::itemRClicked));
  connect(scene, qOverload<void *>(&S::itemRClicked), this,
          qOverload<void *>(&CMapView::itemClicked));
  connect(scene, &S::itemChanged, this, &CMapView::mapChanged);
  connect(scene, &S::updateItems, m_thumbnail, &CThumbnail::updateItems);
}

// Returns 0 when the map was built and -1 when it was not; a null element does nothing and gives
// 0. On -1 the element has not been linked into the document and still belongs to whoever owned it
// before.
int CMapView::setMapScene(TiXmlElement *element, bool append, bool show) {
  if (!element) return 0;
  // A new map outside the document would take points that no save keeps.
  if (append && !m_mapList) return -1;
  auto *scene = new CMapScene(m_editMode, this);
  if (!HasIntAttribute(element, "id")) {
    delete scene;
    return -1;
  }
  const int id = IntAttribute(element, "id");
  scene->setId(id);
  TiXmlElement *image = findImage(id);
  if (!image) {
    delete scene;
    return -1;
  }
  QPixmap *picture = scene->setBackground(TextAttribute(image, "image"));
  scene->loadItems(element);
  // Without a picture the new scene is dropped, and a map already filed under this id stays in
  // m_scenes.
  if (!picture) {
    m_pictureScene = nullptr;
    delete scene;
    return -1;
  }
  // The id is being rebuilt. The view and the thumbnail let go of the old scene first, and
  // deleteLater keeps it alive until control is back in the event loop, in case one of its own
  // signals led here.
  if (CMapScene *old = m_scenes.value(id); old && old != scene) {
    forgetScene(old);
    old->deleteLater();
  }
  m_pictureScene = scene;
  if (show) {
    setScene(scene);
    m_currentScene = scene;
  }
  m_scenes.insert(id, scene);
  // This happens even when show is false, so after several builds the kept centre is that of the
  // last picture loaded.
  m_centre = PictureCentre(picture);
  centerOn(m_centre);
  if (append && m_mapList) m_mapList->LinkEndChild(element);
  connectScene(scene);
  return 0;
}

int CMapView::setMapScene(TiXmlElement *element, bool append) {
  return setMapScene(element, append, true);
}
int CMapView::setMapScene(TiXmlElement *element) { return setMapScene(element, true, true); }

// Builds the maps without showing one: the elements are already in the document, hence append is
// false. The caller picks the map with showScene or a switch. Until then the thumbnail has the
// picture of the last scene built, or stays empty if that picture did not load.
void CMapView::loadScenes(TiXmlElement *mapList, TiXmlElement *imageList) {
  clearScenes(false);
  m_mapList = mapList;
  m_imageList = imageList;
  if (!mapList) return;
  for (TiXmlElement *e = mapList->FirstChildElement("SCENE"); e; e = e->NextSiblingElement("SCENE"))
    setMapScene(e, false, false);
  if (const QPixmap *picture = currentPicture()) m_thumbnail->setPixmap(*picture);
}

// The order matters: setPixmap works out the ratios with which updateItems places the dots, and
// the frame is sized and moved last. With no picture the null pixmap resets the thumbnail.
void CMapView::feedThumbnail() {
  const QPixmap *picture = currentPicture();
  m_thumbnail->setPixmap(picture ? *picture : QPixmap());
  if (m_currentScene) m_thumbnail->updateItems(m_currentScene->items());
  updateThumbnailScale();
}

void CMapView::showAsCurrent(CMapScene *scene) {
  setScene(scene);
  m_currentScene = scene;
  m_pictureScene = scene;
}

// An unknown id or the map already shown changes nothing. Hot points of missing devices are purged
// before the map appears, so the thumbnail is fed with the remaining ones.
void CMapView::showScene(int id) {
  CMapScene *scene = m_scenes.value(id);
  if (!scene || scene == m_currentScene) return;
  scene->purgeDeleted();
  showAsCurrent(scene);
  if (const QPixmap *picture = currentPicture()) m_centre = PictureCentre(picture);
  centerOn(m_centre);
  feedThumbnail();
}

// Takes over the element in every case: it is deleted when the id already has a scene or the build
// fails, and otherwise goes into the document. The caller must not use the pointer after a failure
// or a repeat. The result is true even when the build failed; only a null element gives false.
bool CMapView::switchMapScene(TiXmlElement *element) {
  if (!element) return false;
  const int id = IntAttribute(element, "id");
  if (CMapScene *scene = m_scenes.value(id)) {
    delete element;
    if (scene != m_currentScene) {
      scene->purgeDeleted();
      showAsCurrent(scene);
      if (const QPixmap *picture = currentPicture()) m_centre = PictureCentre(picture);
      centerOn(m_centre);
    }
  } else if (setMapScene(element, true, true) != 0) {
    // A map that could not be built is not kept; the caller's element is
    // not in the document either.
    delete element;
  }
  feedThumbnail();
  return true;
}

bool CMapView::switchMapScene(CMapScene *scene, QPointF centre) {
  if (!scene) return false;
  showAsCurrent(scene);
  const QPixmap *picture = currentPicture();
  // A centre of exactly (0, 0) counts as not given and means the middle of the picture, so a hot
  // point placed there does not get centred itself.
  if (centre.isNull() && picture)
    m_centre = PictureCentre(picture);
  else
    m_centre = centre.toPoint();
  centerOn(m_centre);
  feedThumbnail();
  return true;
}

bool CMapView::switchMapScene(int id, QPointF centre) {
  return switchMapScene(m_scenes.value(id), centre);
}

void CMapView::removeScene(int id) {
  CMapScene *scene = m_scenes.value(id);
  if (!scene) return;
  // The view has to drop the scene before it is deleted, and the element goes while the scene
  // still knows it.
  forgetScene(scene);
  scene->removeSceneElement();
  m_scenes.remove(id);
  delete scene;
}

// With removeElements false the SCENE elements stay in the document and only the graphics go. The
// view is detached first so that it never shows a deleted scene.
void CMapView::clearScenes(bool removeElements) {
  setScene(nullptr);
  for (CMapScene *scene : qAsConst(m_scenes)) {
    if (removeElements) scene->removeSceneElement();
    delete scene;
  }
  m_scenes.clear();
  m_currentScene = nullptr;
  m_pictureScene = nullptr;
  m_thumbnail->setPixmap(QPixmap());
}

void CMapView::forgetScene(CMapScene *scene) {
  if (scene == m_currentScene) {
    m_currentScene = nullptr;
    setScene(nullptr);
  }
  if (scene == m_pictureScene) {
    m_pictureScene = nullptr;
    // The guarded pointers would clear themselves on deletion, but the thumbnail keeps its own
    // scaled copy of the picture and has to be emptied by hand.
    m_thumbnail->setPixmap(QPixmap());
  }
}

void CMapView::refreshScene() {
  if (m_currentScene) m_currentScene->purgeDeleted();
}

// Leaves m_centre alone, so the next resize or pan starts from the kept centre and not from this
// point.
void CMapView::centerOnPoint(int x, int y) {
  centerOn(x, y);
  m_thumbnail->translate(x, y);
}

void CMapView::translateto(QPoint point) {
  m_centre = point;
  centerOn(m_centre);
  m_thumbnail->translate(m_centre);
}

void CMapView::moveCentre(int dx, int dy) {
  m_centre += QPoint(dx, dy);
  centerOn(m_centre);
  m_thumbnail->translate(m_centre);
}

// Up takes 50 from the centre's y and so brings the upper part of the map into view.
void CMapView::on_moveCenterUp() { moveCentre(0, -kPanStep); }
void CMapView::on_moveCenterDown() { moveCentre(0, kPanStep); }
// The arrows move the map, so "right" brings the left part into view.
void CMapView::on_moveCenterLeft() { moveCentre(kPanStep, 0); }
void CMapView::on_moveCenterRight() { moveCentre(-kPanStep, 0); }

// Steps go through the slider, which clamps to 1 to 100 and stays silent at the ends.
void CMapView::on_zoomLarger() { m_slider->setValue(int(m_zoom) + 1); }
void CMapView::on_zoomSmaller() { m_slider->setValue(int(m_zoom) - 1); }

void CMapView::on_zoomChanged(int value) {
  if (value == m_zoom || value < kZoomMin || value > kZoomMax || !currentPicture()) {
    // Nothing scales, so the slider stays at the zoom level: a step taken
    // with no map shown would otherwise swallow the first step on the next.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(m_zoom));
    return;
  }
  // scale() multiplies the present transform, so only the difference counts: from 50 to 52 the
  // factor is 1.125 squared, about 1.27. The transform survives setScene, which is why one m_zoom
  // holds for all maps.
  const double factor = std::pow(kZoomStep, value - m_zoom);
  scale(factor, factor);
  m_zoom = value;
  updateThumbnailScale();
  emit zoomChanged(value);
}

void CMapView::updateThumbnailScale() {
  const QPixmap *picture = currentPicture();
  if (!picture) return;
  // scaled sets the size of the frame and translate centres the frame by that size, so they run in
  // this order.
  m_thumbnail->scaled(ThumbnailScale(m_zoom, picture, width()));
  m_thumbnail->translate(m_centre);
}

// Turning away from the user zooms out. From zoom 50 a full notch of 120 gives 49; half a notch of
// 60 gives 49.5, cut to 49, while -60 gives 50.5, cut to 50, and changes nothing.
void CMapView::wheelEvent(QWheelEvent *event) {
  // The whole step is truncated, so part of a notch away from the user
  // still steps out and part of one towards the user does not step in.
  m_slider->setValue(int(m_zoom - double(event->angleDelta().y()) / kWheelNotch));
  event->accept();
}

void CMapView::mousePressEvent(QMouseEvent *event) {
  m_pressPos = event->pos();
  QGraphicsView::mousePressEvent(event);
}

void CMapView::mouseReleaseEvent(QMouseEvent *event) {
  QGraphicsView::mouseReleaseEvent(event);
  // The hand drag has already scrolled the view; this carries the move over to m_centre. Dragging
  // from x 300 to 250 adds 50 to the centre, and a plain click adds nothing.
  moveCentre(m_pressPos.x() - event->pos().x(), m_pressPos.y() - event->pos().y());
}

void CMapView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  const int w = qMax(1, width());
  // The thumbnail takes the view's proportions: 800 by 600 gives 0.75. This can change its size,
  // so it is moved to the corner afterwards.
  m_thumbnail->setHeightRatio(double(height()) / w);
  m_thumbnail->move(viewport()->width() - m_thumbnail->width(),
                    viewport()->height() - m_thumbnail->height());
  centerOn(m_centre);
  updateThumbnailScale();
}

void CMapView::setEmptyHint(const QString &text) {
  m_emptyHint = text;
  viewport()->update();
}

void CMapView::paintEvent(QPaintEvent *event) {
  QGraphicsView::paintEvent(event);
  if (scene() || m_emptyHint.isEmpty()) return;
  // A scroll area draws on its viewport, so the painter opens there, after the base class has
  // finished its own painting.
  QPainter painter(viewport());
  painter.setPen(viewport()->palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyHint);
}

void CMapView::setTrustDropsForTest(bool trust) { g_trustDrops = trust; }

// source() is null when the drag began in another application, so such a drop is refused unless
// the test switch is on.
bool CMapView::acceptsDrop(const QDropEvent *event) const {
  const QMimeData *data = event->mimeData();
  return (event->source() || g_trustDrops) && data &&
         (data->hasFormat(QLatin1String(kTreeNodeMimeType)) ||
          data->hasFormat(QLatin1String(kPictureMime)));
}

// The base class is not called here, in dragMoveEvent or in dropEvent, so the scene's own drag
// handlers do not see these events.
void CMapView::dragEnterEvent(QDragEnterEvent *event) {
  if (acceptsDrop(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void CMapView::dragMoveEvent(QDragMoveEvent *event) {
  if (acceptsDrop(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

// Refuses links in both directions: with map 3 shown and map 5 already holding a link to 3,
// dropping 5 fails. False leaves the element with the caller, as in CMapScene::addMapItem.
bool CMapView::addMapItem(TiXmlElement *element, const QPoint &point) {
  if (!HasIntAttribute(element, "id")) return false;
  const int id = IntAttribute(element, "id");
  // The dropped map already links back to the shown one.
  if (CMapScene *target = m_scenes.value(id);
      target && m_currentScene && target->itemOf(MapItemKey(currentId(), 0, 0)))
    return false;
  if (!m_currentScene) return false;
  if (!m_currentScene->addMapItem(element, point.x(), point.y())) return false;
  // The scene emits only updateItems when it adds a hot point, so the change to the document is
  // reported here.
  emit mapChanged();
  return true;
}

void CMapView::dropEvent(QDropEvent *event) {
  if (!acceptsDrop(event)) {
    event->ignore();
    return;
  }
  const QPoint at = mapToScene(event->pos()).toPoint();
  const QMimeData *data = event->mimeData();
  if (data->hasFormat(QLatin1String(kTreeNodeMimeType))) {
    for (const Tree_Item_Node &node : DecodeTreeNodes(data)) {
      DEVICE_INFO *device = CDataManager::instance()->getDevice(node.ID);
      if (!device) continue;
      auto *element = new TiXmlElement("IDEV");
      element->SetAttribute("id", device->ID);
      // A row for a whole device becomes channel 0 of type 1; other rows bring their own channel
      // and type.
      element->SetAttribute("channel", node.NodeType == NODE_DEVICE ? 0 : node.Channel);
      element->SetAttribute("channelType",
                            node.NodeType == NODE_DEVICE ? kVideoChannelType : node.Param);
      ReleaseDevice(device);
      // Refused, for instance because the key is already on the map, so the element is still ours
      // to free.
      if (!addMapItem(element, at)) delete element;
    }
  } else {
    bool ok = false;
    const int id = data->data(QLatin1String(kPictureMime)).toInt(&ok);
    // The image element stays in the image list whatever the result, so nothing is freed here.
    if (ok) addMapItem(findImage(id), at);
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

// A channel type of -1 ends the alarms of the whole device whatever the other values are;
// otherwise on == 1 starts an alarm and other values end it.
void CMapView::on_emapAlarm(ulong device, int channel, int channelType, int on) {
  if (channelType == -1) {
    AllAlarmMiss(device);
    return;
  }
  const int key = MapItemKey(int(device), channelType, channel);
  const bool start = on == 1;
  // Switches only when the shown map lacks the hot point and has no alarm running. If map 1 has an
  // alarm and a new one is on map 2 alone, the view stays on map 1 while map 2 still counts it. Of
  // several maps that hold the key, the lowest id wins, as QMap runs in key order.
  if (start && !(m_currentScene && m_currentScene->itemOf(key)) &&
      (!m_currentScene || m_currentScene->alarmCount() < 1)) {
    for (CMapScene *scene : qAsConst(m_scenes)) {
      if (QGraphicsWidget *item = scene->itemOf(key)) {
        switchMapScene(scene, item->pos());
        break;
      }
    }
  }
  // Every map that holds the hot point follows its alarm; the count of a
  // map is changed only where the key is filed.
  bool found = false;
  for (CMapScene *scene : qAsConst(m_scenes)) {
    if (!scene->itemOf(key)) continue;
    found = true;
    if (start)
      scene->alarmStarted(key);
    else
      scene->alarmEnded(key);
  }
  if (found)
    qCDebug(lcEmap).noquote() << QTime::currentTime().toString(QStringLiteral("mm:ss"))
                              << (start ? "Alarm accept" : "Alarm miss");
}

void CMapView::AllAlarmMiss(ulong device) {
  for (CMapScene *scene : qAsConst(m_scenes)) scene->deviceAlarmsEnded(int(device));
}
