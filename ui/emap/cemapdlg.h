#pragma once
// The operator's e-map window: a frameless window with the tree of maps
// and their hot points beside a map view in view mode. It reads the map
// file, never writes it, and shows the alarms the alarm linkage hands it:
// EmitEmapAlarm and EmitEmapAlarmEnd may be called from any thread and
// reach the view queued on the GUI thread.
#include <QDialog>
#include <QList>
#include <QRect>
#include <memory>

class CMapView;
class CPictureButton;
class CTopMoveWiget;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class TiXmlDocument;
class TiXmlElement;

class CEMapDlg : public QDialog {
  Q_OBJECT
 public:
  // Tree entry data, column 0.
  static constexpr int kKindRole = Qt::UserRole + 1;  // "SCENE", "IDEV", "IIMG"
  static constexpr int kIdRole = Qt::UserRole + 2;
  static constexpr int kPosXRole = Qt::UserRole + 3;
  static constexpr int kPosYRole = Qt::UserRole + 4;

  explicit CEMapDlg(QWidget *parent = nullptr);
  ~CEMapDlg() override;

  // Any thread.
  void EmitEmapAlarm(ulong device, int channel, int channelType, int on);
  void EmitEmapAlarmEnd(ulong device, int unused = 0);

  CMapView *mapView() const { return m_mapView; }
  QTreeWidget *structureTree() const { return m_structureTree; }

  // The main window's map window, which the editor tells to reload and the
  // live tools open; null until the main window has built it.
  static CEMapDlg *mainWindowMap();
  static void setMainWindowMap(CEMapDlg *window);

 public slots:
  void onEmapAlarm(ulong device, int channel, int channelType, int on);
  void onUpdateMap();
  void onTreeItemClicked(QTreeWidgetItem *item);
  void mapItemClicked(void *item);
  void slot_DelDevice(long device, long group);
  void slot_DelGroupOrg(long group);
  void on_Minibtn_clicked();
  void on_maxBtn_clicked(bool on);
  void on_closeBtn_clicked();

 signals:
  void sig_emapAlarm(ulong device, int channel, int channelType, int on);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void buildForm();
  void applySkin();
  void loadFile();
  void rebuild();
  void listScene(TiXmlElement *scene);
  int removeDeviceEntries(bool (*gone)(int device, long deleted), long deleted);

  QWidget *topWiget = nullptr;
  CTopMoveWiget *TextLogoWidget = nullptr;
  CTopMoveWiget *m_topWidget = nullptr;
  QWidget *sysButton = nullptr;
  QHBoxLayout *m_sysbtnLayout = nullptr;
  CPictureButton *Minibtn = nullptr;
  CPictureButton *maxBtn = nullptr;
  CPictureButton *closeBtn = nullptr;
  QTreeWidget *m_structureTree = nullptr;
  QWidget *m_mapWidget = nullptr;
  QHBoxLayout *m_mapLayout = nullptr;
  QWidget *statusBar = nullptr;

  CMapView *m_mapView = nullptr;
  QList<int> m_listedIds;
  std::unique_ptr<TiXmlDocument> m_document;
  TiXmlElement *m_mapInfo = nullptr;
  int m_mapIcon = 0;
  int m_cameraIcon = 1;
  QList<QIcon> m_icons;
  QRect m_normalRect;
};
