#pragma once
// A hot point on a map: a half-transparent label with an icon bound to one
// IDEV (device channel or alarm input) or IIMG (link to another map)
// element of the page's document. It keeps its screen size at any zoom,
// reports clicks to its scene, blinks while an alarm of its channel runs
// and, in the editor, can be dragged or removed, writing into its element.
#include <QFontMetrics>
#include <QGraphicsWidget>
#include <memory>

class TiXmlElement;

class CMapLabelItem : public QGraphicsWidget {
  Q_OBJECT
 public:
  static constexpr int kKindAlarmInput = 0;
  static constexpr int kKindVideo = 1;
  static constexpr int kKindMapLink = 2;
  static constexpr int kBlinkPeriodMs = 400;

  CMapLabelItem(TiXmlElement *element, bool editable, QGraphicsItem *parent = nullptr);
  ~CMapLabelItem() override;

  virtual TiXmlElement *element() const { return m_element; }
  virtual void updateLabel();
  virtual QPointF iconPos() const { return QPointF(-8, -18); }
  virtual QRectF textRect() const;
  virtual QRectF closeRect() const;
  virtual void drawIcon(QPainter *painter);

  void connectToScene();
  // Takes the element out of the document (its parent deletes it).
  void removeElement();

  int key() const { return m_key; }
  void setKey(int key) { m_key = key; }
  int kind() const { return m_kind; }
  QString text() const { return m_text; }
  bool isEditable() const { return m_editable; }
  bool isBlinking() const { return m_blinkTimer != 0; }
  Qt::GlobalColor textColor() const { return m_textColor; }
  // One blink step (the timer's tick): yellow and green in turn.
  void blinkTick();

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
             QWidget *widget = nullptr) override;

 public slots:
  void start();
  void start(int);
  void stop();
  void stop(int);

 signals:
  void Clicked();
  void RClicked();
  void DoubleClicked();
  void Clicked(int key);
  void RClicked(int key);
  void DoubleClicked(int key);
  void Clicked(void *item);
  void RClicked(void *item);
  void DoubleClicked(void *item);
  void itemRmoved(int key);
  void itemMoved();

 protected:
  void setLabel(const QString &text, int kind);
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
  void timerEvent(QTimerEvent *event) override;

 private:
  int m_key = 0;
  int m_kind = kKindAlarmInput;
  TiXmlElement *m_element = nullptr;
  std::unique_ptr<QFontMetrics> m_metrics;
  QString m_text;
  bool m_pressed = false;
  bool m_editable = false;
  QPointF m_pressPos;
  QPointF m_pressScenePos;
  Qt::GlobalColor m_textColor = Qt::white;
  int m_blinkTimer = 0;
};

class CMapImageItem : public CMapLabelItem {
  Q_OBJECT
 public:
  CMapImageItem(TiXmlElement *element, bool editable, QGraphicsItem *parent = nullptr);
  void drawIcon(QPainter *painter) override;
};
