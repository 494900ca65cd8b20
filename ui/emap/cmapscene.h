#pragma once
// One map: its picture as background and its hot points, built from a
// SCENE element of the page's document and filed by hot-point key. The
// scene keeps the keys of its running alarms, so every map counts only the
// alarms of hot points it holds.
#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QSet>

class QGraphicsPixmapItem;
class QGraphicsWidget;
class TiXmlElement;

class CMapScene : public QGraphicsScene {
  Q_OBJECT
 public:
  CMapScene(bool editMode, QObject *parent);

  // Loads the picture from the maps folder; null when it does not load.
  QPixmap *setBackground(const QString &fileName);
  void loadItems(TiXmlElement *sceneElement);
  bool addMapItem(TiXmlElement *element, int x, int y);
  // Removes the device hot points whose device no longer exists.
  void purgeDeleted();
  void removeSceneElement();

  int id() const { return m_id; }
  void setId(int id) { m_id = id; }
  QPixmap *picture() { return m_background ? &m_picture : nullptr; }
  TiXmlElement *sceneElement() const { return m_sceneElement; }
  QMap<int, QGraphicsWidget *> &items() { return m_items; }
  QGraphicsWidget *itemOf(int key) const { return m_items.value(key); }

  // Running alarms of this map's hot points.
  int alarmCount() const { return m_alarmKeys.size(); }
  void alarmStarted(int key);
  void alarmEnded(int key);
  // Ends the alarms of every hot point of the device.
  void deviceAlarmsEnded(int device);

 public slots:
  void removeItem(QGraphicsItem *item);
  void removeItem(int key);
  void removeAll();

 signals:
  void itemClicked();
  void itemRClicked();
  void itemDoubleClicked();
  void itemClicked(int key);
  void itemRClicked(int key);
  void itemDoubleClicked(int key);
  void itemClicked(void *item);
  void itemRClicked(void *item);
  void itemDoubleClicked(void *item);
  void itemChanged();
  void updateItems(QMap<int, QGraphicsWidget *> &items);

 protected:
  void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

 private:
  void placeItem(class CMapLabelItem *item, int x, int y, int key, bool file);

  QPixmap m_picture;
  QGraphicsPixmapItem *m_background = nullptr;
  TiXmlElement *m_sceneElement = nullptr;
  QMap<int, QGraphicsWidget *> m_items;
  bool m_editMode = false;
  int m_id = -1;
  QSet<int> m_alarmKeys;
};
