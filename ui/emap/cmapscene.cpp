/*
 * Turns one SCENE element into graphics items and keeps hot points, XML and alarm state in step.
 * setBackground adds the picture and loadItems the stored hot points; addMapItem works only after
 * loadItems, which sets the element that new hot points are linked into. Hot points with an id are
 * filed in m_items under the key they carry themselves, and removal and alarms go by that key.
 * Adding or removing a hot point edits the XML at once and then emits updateItems.
 */
#include "cmapscene.h"

#include <tinyxml.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>

#include "cdatamanager.h"
#include "cmaplabelitem.h"
#include "emapfile.h"

namespace {
constexpr int kSceneMargin = 500;

// CMapView::addMapItem looks for a map link under MapItemKey(id, 0, 0), so a link without channel
// attributes has to read as channel 0 and type 0.
int KeyOf(const TiXmlElement *e) {
  return MapItemKey(IntAttribute(e, "id"), IntAttribute(e, "channelType"),
                    IntAttribute(e, "channel"));
}
}  // namespace

CMapScene::CMapScene(bool editMode, QObject *parent)
    : QGraphicsScene(parent), m_editMode(editMode) {}

QPixmap *CMapScene::setBackground(const QString &fileName) {
  const QString path = EmapImagePath(fileName);
  QPixmap picture;
  if (path.isEmpty() || !picture.load(path)) {
    qCDebug(lcEmap).noquote() << QStringLiteral("Load picture from %1 false!").arg(fileName);
    return nullptr;
  }
  m_picture = picture;
  // The margin lets points near the picture's edge be centred: an 800 by 600 picture gives a rect
  // from (-500, -500) that is 1800 wide and 1600 high.
  setSceneRect(-kSceneMargin, -kSceneMargin, m_picture.width() + 2 * kSceneMargin,
               m_picture.height() + 2 * kSceneMargin);
  m_background = addPixmap(m_picture);
  m_background->setPos(0, 0);
  return &m_picture;
}

void CMapScene::placeItem(CMapLabelItem *item, int x, int y, int key, bool file) {
  item->setPos(x, y);
  addItem(item);
  item->connectToScene();
  // An entry without an id is shown but stays out of m_items, so key lookups, alarms and removeAll
  // pass it by.
  if (!file) return;
  m_items.insert(key, item);
  item->setKey(key);
}

void CMapScene::loadItems(TiXmlElement *sceneElement) {
  for (TiXmlElement *e = sceneElement ? sceneElement->FirstChildElement() : nullptr; e;
       e = e->NextSiblingElement()) {
    const std::string name = e->ValueStr();
    CMapLabelItem *item = nullptr;
    if (name == "IDEV")
      item = new CMapLabelItem(e, m_editMode);
    else if (name == "IIMG")
      item = new CMapImageItem(e, m_editMode);
    else
      continue;
    placeItem(item, IntAttribute(e, "posx"), IntAttribute(e, "posy"), KeyOf(e),
              HasIntAttribute(e, "id"));
  }
  m_sceneElement = sceneElement;
}

// On success an IDEV element itself joins the document. Any other element only supplies the id and
// name for a new IIMG link and stays the caller's. On false nothing has been taken over.
bool CMapScene::addMapItem(TiXmlElement *element, int x, int y) {
  if (!element) {
    emit updateItems(m_items);
    return true;
  }
  if (!HasIntAttribute(element, "id") || !m_sceneElement) return false;
  const int key = KeyOf(element);
  if (m_items.contains(key)) return false;
  CMapLabelItem *item = nullptr;
  if (element->ValueStr() != "IDEV") {
    const int id = IntAttribute(element, "id");
    if (id == m_id) return false;
    auto *link = new TiXmlElement("IIMG");
    link->SetAttribute("id", id);
    link->SetAttribute("posx", x);
    link->SetAttribute("posy", y);
    if (const char *name = element->Attribute("name")) link->SetAttribute("name", name);
    m_sceneElement->LinkEndChild(link);
    item = new CMapImageItem(link, m_editMode);
  } else {
    element->SetAttribute("posx", x);
    element->SetAttribute("posy", y);
    m_sceneElement->LinkEndChild(element);
    item = new CMapLabelItem(element, m_editMode);
  }
  placeItem(item, x, y, key, true);
  emit updateItems(m_items);
  return true;
}

void CMapScene::purgeDeleted() {
  // removeItem changes m_items, so the loop walks a copy of the values.
  const QList<QGraphicsWidget *> filed = m_items.values();
  for (QGraphicsWidget *widget : filed) {
    auto *item = static_cast<CMapLabelItem *>(widget);
    if (item->kind() == CMapLabelItem::kKindMapLink) continue;
    if (DEVICE_INFO *device = CDataManager::instance()->getDevice(MapKeyOwner(item->key()))) {
      ReleaseDevice(device);
      continue;
    }
    removeItem(item);
  }
}

void CMapScene::removeSceneElement() {
  if (!m_sceneElement) return;
  // RemoveChild also deletes the element, so both branches free it.
  if (TiXmlNode *parent = m_sceneElement->Parent())
    parent->RemoveChild(m_sceneElement);
  else
    delete m_sceneElement;
  m_sceneElement = nullptr;
}

void CMapScene::removeItem(QGraphicsItem *graphicsItem) {
  if (auto *item = dynamic_cast<CMapLabelItem *>(graphicsItem)) {
    item->removeElement();
    // Of two loaded entries with the same key only the later is filed; removing the earlier one
    // must not unfile it.
    if (m_items.value(item->key()) == item) {
      m_items.remove(item->key());
      m_alarmKeys.remove(item->key());
    }
    QGraphicsScene::removeItem(item);
    delete item;
  }
  emit itemChanged();
  emit updateItems(m_items);
}

void CMapScene::removeItem(int key) {
  if (QGraphicsWidget *item = m_items.value(key)) removeItem(static_cast<QGraphicsItem *>(item));
}

// Ends only because placeItem gives an item the same key it is filed under, so removeItem finds
// and drops that entry.
void CMapScene::removeAll() {
  while (!m_items.isEmpty()) removeItem(static_cast<QGraphicsItem *>(m_items.first()));
}

void CMapScene::alarmStarted(int key) {
  auto *item = static_cast<CMapLabelItem *>(m_items.value(key));
  if (!item) return;
  item->start();
  // A set, so a repeated start of one key counts once.
  m_alarmKeys.insert(key);
}

void CMapScene::alarmEnded(int key) {
  auto *item = static_cast<CMapLabelItem *>(m_items.value(key));
  if (item) item->stop();
  m_alarmKeys.remove(key);
}

void CMapScene::deviceAlarmsEnded(int device) {
  for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
    auto *item = static_cast<CMapLabelItem *>(it.value());
    // A link's owner is a map id, which may equal a device id.
    if (MapKeyOwner(it.key()) != device || item->kind() == CMapLabelItem::kKindMapLink) continue;
    item->stop();
    m_alarmKeys.remove(it.key());
  }
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event) { event->accept(); }
