#pragma once
// Shows the user's maps, one CMapScene per SCENE of the page's document:
// switching between them, zoom in steps of 1.125, panning by buttons, by
// dragging and through the overview thumbnail, drops of device rows and map
// pictures that place hot points, and the blinking of running alarms with
// the switch to the map that holds them. Mode 0 views, mode 1 edits.
#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QPointer>

class CMapScene;
class CThumbnail;
class QSlider;
class QToolButton;
class TiXmlElement;

class CMapView : public QGraphicsView {
  Q_OBJECT
 public:
  static constexpr int kZoomUnscaled = 50;
  static constexpr double kZoomStep = 1.125;
  static constexpr int kPanStep = 50;

  CMapView(int mode, QWidget *parent = nullptr);
  ~CMapView() override;

  void loadScenes(TiXmlElement *mapList, TiXmlElement *imageList);
  void showScene(int id);
  void removeScene(int id);
  void refreshScene();
  TiXmlElement *findImage(int id) const;
  bool addMapItem(TiXmlElement *element, const QPoint &point);
  void clearScenes(bool removeElements);
  void centerOnPoint(int x, int y);

  CMapScene *currentScene() const;
  // The picture of the map last built or shown; null once that map is gone.
  QPixmap *currentPicture() const;
  CMapScene *sceneOf(int id) const { return m_scenes.value(id); }
  QList<int> sceneIds() const { return m_scenes.keys(); }
  int currentId() const;
  QPoint keptCentre() const { return m_centre; }
  double zoomLevel() const { return m_zoom; }
  CThumbnail *thumbnail() const { return m_thumbnail; }
  QSlider *slider() const { return m_slider; }
  // Shown in the middle of the view while it shows no map.
  void setEmptyHint(const QString &text);
  // Offscreen tests build drops without a running drag (no source) and
  // hand them over directly.
  static void setTrustDropsForTest(bool trust);
  void dropEvent(QDropEvent *event) override;

 public slots:
  int setMapScene(TiXmlElement *element, bool append, bool show);
  int setMapScene(TiXmlElement *element, bool append);
  int setMapScene(TiXmlElement *element);
  bool switchMapScene(TiXmlElement *element);
  bool switchMapScene(CMapScene *scene, QPointF centre);
  bool switchMapScene(int id, QPointF centre);
  void translateto(QPoint point);
  void on_moveCenterUp();
  void on_moveCenterRight();
  void on_moveCenterDown();
  void on_moveCenterLeft();
  void on_zoomLarger();
  void on_zoomSmaller();
  void on_zoomChanged(int value);
  void on_emapAlarm(ulong device, int channel, int channelType, int on);
  void AllAlarmMiss(ulong device);

 signals:
  void mapChanged();
  void zoomChanged(int value);
  void itemClicked(int key);
  void itemRClicked(int key);
  void itemDoubleClicked(int key);
  void itemClicked(void *item);
  void itemRClicked(void *item);
  void itemDoubleClicked(void *item);

 protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void buildControlPanel();
  void showAsCurrent(CMapScene *scene);
  // A map that goes takes the shown map, the current picture and the
  // overview with it when they were its own.
  void forgetScene(CMapScene *scene);
  void feedThumbnail();
  void updateThumbnailScale();
  void moveCentre(int dx, int dy);
  void connectScene(CMapScene *scene);
  // Drops come only from this process's own views (they have a source).
  bool acceptsDrop(const QDropEvent *event) const;

  QWidget *m_panelContainer = nullptr;
  QSlider *m_slider = nullptr;
  double m_zoom = kZoomUnscaled;
  QMap<int, CMapScene *> m_scenes;
  // Guarded: the current picture lives in its scene, which the editor may
  // remove while another map, or none, is shown.
  QPointer<CMapScene> m_pictureScene;
  CThumbnail *m_thumbnail = nullptr;
  TiXmlElement *m_mapList = nullptr;
  TiXmlElement *m_imageList = nullptr;
  QPoint m_pressPos;
  bool m_editMode = false;
  QPointer<CMapScene> m_currentScene;
  QPoint m_centre;
  QString m_emptyHint;
};
