#pragma once
// One row of the download queue: the camera, the time span, how far the
// download has got, a stop/resume toggle (empty once the download has ended,
// complete or failed) and a delete control. The queue fills and removes the
// rows; a row only reports the operator's actions.
#include "cmylistitem.h"

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

class CDownloadListItem : public CMyListItem {
  Q_OBJECT
 public:
  static constexpr int kTaskIdRole = 33;
  static constexpr int kStateRole = 34;

  explicit CDownloadListItem(QWidget *parent = nullptr);

  void SetCamera(const QString &text);
  void SetStartTime(const QString &text);
  void SetEndTime(const QString &text);
  // Thousandths of the file: "50%" for 500, "12.3%" for 123.
  void SetProgress(int thousandths);
  void SetStatusText(const QString &text);
  void setItemData(int role, const QVariant &value) override;

  QString StatusText() const;
  int Progress() const;
  QToolButton *StopButton() const { return m_btnStop; }
  QToolButton *DeleteButton() const { return m_btnDelete; }
  QString CameraText() const;
  QString StartText() const;
  QString CompleteLabelText() const;
  // False while the row shows a word ("Waiting...", "Failed") instead of a share.
  bool CompleteLabelShown() const;

 signals:
  void pause(bool stop, CDownloadListItem *row);
  void start(bool run, CDownloadListItem *row);
  void remove(CDownloadListItem *row);

 public slots:
  void on_m_btnStop_clicked(bool checked);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The row draws and handles the mouse as a plain tool button: it has no
  // close box of its own; removal goes through the delete control.
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void BuildForm();
  void SetStopIcon(bool blocked);

  QVBoxLayout *m_vItemLayout = nullptr;
  QLabel *m_lbIcon = nullptr;
  QLabel *m_lbCamera = nullptr;
  QToolButton *m_btnStop = nullptr;
  QToolButton *m_btnDelete = nullptr;
  QLabel *m_lbSartTime = nullptr;
  QLabel *m_lbTo = nullptr;
  QLabel *m_lbEndTime = nullptr;
  QLabel *m_lbComplete = nullptr;
  QLabel *m_lbPercentage = nullptr;
  QProgressBar *m_ProgressBar = nullptr;
};
