#pragma once
// Where the operator builds the e-map: a picture list, an editable map
// view and a device tree to drag channels, alarm inputs and devices from.
// A save writes the map file, logs an operator entry and makes the map
// window reload. A plain widget that the business page hosts.
#include <QStringList>
#include <QWidget>
#include <memory>

class CListWidgetWithDrag;
class CMapView;
class CMyDeviceListModeModel;
class CMyFilterTreeView;
class CMyListWidgetItem;
class CPictureButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QVBoxLayout;
class TiXmlDocument;
class TiXmlElement;

class CEMapEditPage : public QWidget {
  Q_OBJECT
 public:
  explicit CEMapEditPage(QWidget *parent = nullptr);
  ~CEMapEditPage() override;

  bool isChanged() const { return m_changed; }
  CMapView *mapView() const { return m_mapView; }
  CListWidgetWithDrag *pictureList() const { return mapSourceList; }
  CMyFilterTreeView *deviceTree() const { return m_deviceTreeView; }
  TiXmlDocument *document() const { return m_document.get(); }
  // Adds a picture as the add-picture dialog's OK does (tests, gallery).
  bool addPicture(const QString &imageName, const QString &name, const QString &description);

 public slots:
  void onShowWaringMesaage();
  void on_newMapSource_clicked();
  void on_saveBtn_clicked();
  void on_clearBtn_clicked();
  void on_backBtn_clicked();
  void on_mapSourceList_itemActivated(QListWidgetItem *item);
  void mapItemClicked(void *item);
  void onMapChanged();
  void listItemRclicked(CMyListWidgetItem *item);
  void removeMapSource();
  void switchMapScene(TiXmlElement *image);

 signals:
  void sig_updateMap();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void buildForm();
  void applySkin();
  void load();
  void tellUnreadFiles();
  void listPicture(TiXmlElement *image);
  void showMapName(TiXmlElement *image, const char *emptyKey);

  QGridLayout *m_grid = nullptr;
  QWidget *widget = nullptr;
  QVBoxLayout *mapviewLayout = nullptr;
  QWidget *title = nullptr;
  QLabel *label_3 = nullptr;
  QLineEdit *m_leMapName = nullptr;
  QLabel *label_4 = nullptr;
  CMyFilterTreeView *m_deviceTreeView = nullptr;
  QWidget *mid = nullptr;
  QLabel *label = nullptr;
  QLabel *label_2 = nullptr;
  CPictureButton *newMapSource = nullptr;
  CListWidgetWithDrag *mapSourceList = nullptr;
  QWidget *bottom = nullptr;
  CPictureButton *saveBtn = nullptr;
  CPictureButton *clearBtn = nullptr;
  CPictureButton *backBtn = nullptr;
  CPictureButton *cancelBtn = nullptr;

  CMapView *m_mapView = nullptr;
  std::unique_ptr<TiXmlDocument> m_document;
  TiXmlElement *m_imgInfo = nullptr;
  TiXmlElement *m_globalId = nullptr;
  TiXmlElement *m_mapInfo = nullptr;
  bool m_ctrl = false;
  int m_idCounter = 10000;
  bool m_changed = false;
  bool m_fileBroken = false;     // the file on disk could not be read nor kept aside
  int m_readError = 0;           // errno of the load's read the disk failed; 0: it read
  QString m_fileKeptAside;       // where the load put the file it could not read
  QStringList m_unreadPictures;  // the load's pictures that cannot be read
  CMyDeviceListModeModel *m_deviceModel = nullptr;
};
