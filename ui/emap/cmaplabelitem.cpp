/*
 * Draws a hot point and turns mouse input on it into signals for the scene and changes in its XML
 * element. The label text sets the width, from which the text, close and bounding areas are
 * computed, so a new text goes through setLabel(). An item must be in its scene before
 * connectToScene() is called. Dragging moves the item on screen, and the release writes the
 * position into the element. Blinking is a timer that switches the text colour and asks for a
 * repaint.
 */
#include "cmaplabelitem.h"

#include <tinyxml.h>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmapscene.h"
#include "devicetexts.h"
#include "emapfile.h"
#include "emappictures.h"

namespace {
constexpr qreal kBoxOpacity = 0.6;

QString Translated(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

// Painting runs often; the pictures are read once.
QPixmap CachedPicture(const char *name) {
  // The pixmap cache is shared by the whole application, so the prefix keeps these names apart
  // from other keys. An entry dropped from the cache is simply read again.
  const QString key = QStringLiteral("emap/") + QLatin1String(name);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    picture.load(EmapPicture(name));
    QPixmapCache::insert(key, picture);
  }
  return picture;
}
}  // namespace

CMapLabelItem::CMapLabelItem(TiXmlElement *element, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent),
      m_element(element),
      m_metrics(new QFontMetrics(font())),
      m_editable(editable) {
  // Without hover events the style option would not report the mouse over the item, and paint()
  // could not show the close picture.
  setAcceptHoverEvents(true);
  // The painted result is cached, so a change of text or colour shows only after update().
  setCacheMode(DeviceCoordinateCache);
  // The movable flag is not set; dragging is done in the mouse handlers, for editable items only.
  setFlags(ItemIgnoresTransformations);
  updateLabel();
}

CMapLabelItem::~CMapLabelItem() = default;

void CMapLabelItem::setLabel(const QString &text, int kind) {
  // Must come before the text changes, because boundingRect() depends on it and the scene has to
  // note the old area first.
  prepareGeometryChange();
  m_text = text;
  m_kind = kind;
  update();
}

void CMapLabelItem::updateLabel() {
  const int device = IntAttribute(m_element, "id");
  const int channel = IntAttribute(m_element, "channel");
  const int kind = IntAttribute(m_element, "channelType");
  // The bare id stands in when the device is not known. A device that is found must be released
  // after use.
  QString owner = QString::number(device);
  if (DEVICE_INFO *info = CDataManager::instance()->getDevice(device)) {
    owner = DeviceText(*info);
    ReleaseDevice(info);
  }
  // Channels are stored from 0 and shown from 1: channel 0 of an unknown device 5 reads "5:1". An
  // alarm input gets a translated word before its number.
  if (kind != kKindAlarmInput)
    setLabel(QStringLiteral("%1:%2").arg(owner).arg(channel + 1), kind);
  else
    setLabel(
        QStringLiteral("%1:%2%3").arg(owner, Translated("Emap.Alarm Channel")).arg(channel + 1),
        kind);
}

QRectF CMapLabelItem::textRect() const {
  return QRectF(12, -20, m_metrics->horizontalAdvance(m_text), 21);
}

// Follows the text: at a text width of 60 it spans x from 70 to 86, within the bounding area from
// -10 to 90. For an item that is not editable it is empty, so no press can hit it.
QRectF CMapLabelItem::closeRect() const {
  if (!m_editable) return QRectF(0, 0, 0, 0);
  return QRectF(m_metrics->horizontalAdvance(m_text) + 10, -18, 16, 16);
}

QRectF CMapLabelItem::boundingRect() const {
  return QRectF(-10, -21, m_metrics->horizontalAdvance(m_text) + 40, 26);
}

// Presses and hovering are tested against this ellipse, so the corners of the drawn box do not
// react.
QPainterPath CMapLabelItem::shape() const {
  QPainterPath path;
  path.addEllipse(boundingRect());
  return path;
}

void CMapLabelItem::drawIcon(QPainter *painter) {
  painter->drawPixmap(
      iconPos(), CachedPicture(m_kind != kKindAlarmInput ? "map_camera.png" : "map_Alarm.png"));
}

void CMapLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) {
  const QRectF box = boundingRect().adjusted(1, 1, -4, -4);
  painter->setPen(Qt::black);
  painter->setBrush(Qt::black);
  painter->setOpacity(kBoxOpacity);
  // Pressed is tested first because the mouse is over the item then too. The shift moves
  // everything drawn below, but not the areas that take the clicks.
  if (option->state & QStyle::State_Sunken)
    painter->translate(2, 2);
  else if (option->state & QStyle::State_MouseOver)
    painter->translate(-2, -2);
  painter->drawRoundedRect(box, 3, 3);
  painter->setOpacity(1);
  drawIcon(painter);
  painter->setPen(m_textColor);
  painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
  if (m_editable && (option->state & QStyle::State_MouseOver)) {
    const QPixmap close(CAppContext::instance()->iconSetting(QStringLiteral("close_white"),
                                                             QStringLiteral("MainWnd")));
    painter->drawPixmap(closeRect().topLeft(), close);
  }
}

void CMapLabelItem::connectToScene() {
  auto *mapScene = qobject_cast<CMapScene *>(scene());
  // An item outside a CMapScene stays unconnected.
  if (!mapScene) return;
  using L = CMapLabelItem;
  using S = CMapScene;
  connect(this, qOverload<>(&L::Clicked), mapScene, qOverload<>(&S::itemClicked));
  connect(this, qOverload<int>(&L::Clicked), mapScene, qOverload<int>(&S::itemClicked));
  connect(this, qOverload<void *>(&L::Clicked), mapScene, qOverload<void *>(&S::itemClicked));
  connect(this, qOverload<>(&L::DoubleClicked), mapScene, qOverload<>(&S::itemDoubleClicked));
  connect(this, qOverload<int>(&L::DoubleClicked), mapScene, qOverload<int>(&S::itemDoubleClicked));
  connect(this, qOverload<void *>(&L::DoubleClicked), mapScene,
          qOverload<void *>(&S::itemDoubleClicked));
  connect(this, qOverload<>(&L::RClicked), mapScene, qOverload<>(&S::itemRClicked));
  connect(this, qOverload<int>(&L::RClicked), mapScene, qOverload<int>(&S::itemRClicked));
  // A right press reaches the listeners of a left click.
  connect(this, qOverload<void *>(&L::RClicked), mapScene, qOverload<void *>(&S::itemClicked));
  connect(this, &L::itemRmoved, mapScene, qOverload<int>(&S::removeItem));
  connect(this, &L::itemMoved, mapScene, &S::itemChanged);
}

void CMapLabelItem::removeElement() {
  if (!m_element) return;
  // RemoveChild() also frees the element; one without a parent is deleted directly. The pointer is
  // then cleared, so a second call does nothing.
  if (TiXmlNode *parent = m_element->Parent())
    parent->RemoveChild(m_element);
  else
    delete m_element;
  m_element = nullptr;
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    if (closeRect().contains(event->pos())) {
      // Returns at once, before a drag can begin, as the receiver is the scene's removeItem().
      emit itemRmoved(m_key);
      return;
    }
    m_pressed = m_editable;
    m_pressPos = pos();
    m_pressScenePos = event->scenePos();
    emit Clicked();
    emit Clicked(m_key);
    emit Clicked(static_cast<void *>(this));
  } else if (event->button() == Qt::RightButton) {
    emit RClicked();
    emit RClicked(m_key);
    emit RClicked(static_cast<void *>(this));
  }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event) {
  // Adds the way of the mouse in scene coordinates to the position at the press: from (100, 50),
  // pressed at (105, 48) and moved to (125, 68), the item goes to (120, 70).
  if (m_editable && m_pressed) setPos(m_pressPos + event->scenePos() - m_pressScenePos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) {
  m_pressed = false;
  if (m_editable && event->button() == Qt::LeftButton && m_element) {
    // The element holds whole numbers, so 120.6 is stored as 121.
    m_element->SetAttribute("posx", qRound(pos().x()));
    m_element->SetAttribute("posy", qRound(pos().y()));
    emit itemMoved();
  }
  update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  emit DoubleClicked();
  emit DoubleClicked(m_key);
  emit DoubleClicked(static_cast<void *>(this));
  update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event) {
  QGraphicsWidget::hoverLeaveEvent(event);
  update();
}

void CMapLabelItem::start() {
  // A second start keeps the running timer, so one stop() is enough to end the blinking.
  if (!m_blinkTimer) m_blinkTimer = startTimer(kBlinkPeriodMs);
}
void CMapLabelItem::start(int) { start(); }

void CMapLabelItem::stop() {
  if (m_blinkTimer) killTimer(m_blinkTimer);
  // Zero means not blinking, for start() and isBlinking() alike.
  m_blinkTimer = 0;
  m_textColor = Qt::white;
  update();
}
void CMapLabelItem::stop(int) { stop(); }

void CMapLabelItem::blinkTick() {
  // From the resting white the first tick gives yellow, then green and yellow take turns.
  m_textColor = m_textColor == Qt::yellow ? Qt::green : Qt::yellow;
  update();
}

void CMapLabelItem::timerEvent(QTimerEvent *event) {
  if (event->timerId() == m_blinkTimer)
    blinkTick();
  else
    QGraphicsWidget::timerEvent(event);
}

CMapImageItem::CMapImageItem(TiXmlElement *element, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(element, editable, parent) {
  // The base constructor has already set a device label, since a virtual call there cannot reach
  // this class; this replaces its text and kind.
  setLabel(QStringLiteral("%1:%2").arg(Translated("Map"), TextAttribute(element, "name")),
           kKindMapLink);
}

void CMapImageItem::drawIcon(QPainter *painter) {
  painter->drawPixmap(iconPos(), CachedPicture("map_scene.png"));
}
