#pragma once
// The overview in the map view's bottom-right corner: the map picture 200
// pixels wide, a green frame around the part the view shows, a red dot per
// hot point, and a toggle that collapses it to a 15 x 15 button. A press or
// drag in it asks the view to centre on the scene point under the mouse.
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

class CThumbnail : public QWidget {
  Q_OBJECT
 public:
  explicit CThumbnail(QWidget *parent);

  void setPixmap(const QPixmap &picture);
  void setHeightRatio(double ratio);

  // Read by tests and the view.
  double scale() const { return m_scale; }
  QPoint frameOffset() const { return m_frameOffset; }
  QPoint frameCorner() const { return m_frame[2]; }
  QList<QPoint> dots() const { return m_dots; }
  int thumbHeight() const { return m_height; }
  QToolButton *toggleButton() const { return m_toggle; }
  bool hasPicture() const { return !m_picture.isNull(); }

 public slots:
  void scaled(double scale);
  void translate(int x, int y);
  void translate(QPoint centre);
  void showHide(bool on);
  void updateItems(QMap<int, QGraphicsWidget *> &items);

 signals:
  void translateto(QPoint point);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void reset();
  void emitPoint(const QPoint &at);

  int m_width = 200;
  int m_height = 150;
  QPixmap m_picture;
  double m_scale = 1;
  double m_ratioX = 1;
  double m_ratioY = 1;
  QPoint m_frameOffset;
  QPoint m_frame[4];
  QList<QPoint> m_dots;
  QToolButton *m_toggle = nullptr;
};
