#pragma once
// The right-hand side of the device-management page: the table of managed
// devices with add, change and delete above, the LAN search with its table,
// the adding of ticked results and the network change of a found device
// below. Every change to the catalogue goes through the main window's
// relays or the device dialog; the page only reads the data manager.
//
// Duties are split over cdeviceaddpage_*.cpp: form and device table (this
// file's .cpp), search, adding found devices, network change.
#include <QWidget>

#include "devicerelays.h"

class CClock;
class CPictureButton;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

Q_DECLARE_METATYPE(LOGININFO)
Q_DECLARE_METATYPE(QD_NET_CONFIGURE)

class CDeviceAddPage : public QWidget {
  Q_OBJECT
 public:
  // Manufacturer code of a search for every loaded adapter.
  static constexpr int kAllAdapters = 15;
  // A search whose announced jobs have not all ended by then is given up
  // and the search controls come back.
  static constexpr qint64 kSearchTimeoutMs = 30000;
  // At most this many ticked rows are added by one press.
  static constexpr int kMaxTickedRows = 499;

  explicit CDeviceAddPage(QWidget *parent = nullptr);
  ~CDeviceAddPage() override;

  void setRelays(const CDeviceRelays &relays) { m_relays = relays; }
  // The clock of the search time-out (tests).
  void setClock(CClock *clock) { m_clock = clock; }

  void ShowPage(int index);
  void FillDeviceTable();
  void ShowSearchResults(int code);
  // The dispatch thread's hand-over of reply 274.
  void OnChangeNetReply(const ModuleMessage *request, const ModuleMessage *reply);

  QTableWidget *deviceTable() const { return m_tableWidget; }
  QTableWidget *searchTable() const { return m_searchtableWidget; }
  bool searching() const { return m_finishedJobs != m_expectedJobs; }

 signals:
  void sig_ChangeDevInfoResult(int result, LOGININFO login, QD_NET_CONFIGURE net);

 public slots:
  void slot_selOrg(ulong group);
  void slot_Onaddnew();
  void slot_Onedit();
  void slot_Ondel();
  void slot_OnListSelected(int row, int column);
  void slot_ItemDbClicked(QTableWidgetItem *item);
  // LAN search.
  void slot_tabChange(QAbstractButton *button);
  void slot_Onsearch();
  void slot_searchResult(int a, int b, int c);
  void slot_SelectAll(bool checked);
  void slot_OnSearchItemSel(int row, int column);
  // Gives up a search whose jobs stopped answering (run by a timer).
  void slot_CheckSearchTimeout();
  // Adding found devices.
  void slot_OnaddSelected();
  // Network change of a found device.
  void slot_SearchItemDbClicked(QTableWidgetItem *item);
  void slot_ChangeDevNetInfo();
  void slot_ChangeDevInfoResult(int result, LOGININFO login, QD_NET_CONFIGURE net);

 private:
  void BuildForm();
  void SetupTable(QTableWidget *table);
  void ApplyStyle();
  void AddDeviceRow(int row, const DEVICE_INFO &device, const QString &groupName);
  void FillGroupSubtree(int groupId, int *row);
  void InitManufacturerRadios();
  // Checks code 0's choice when it is shown, else the leftmost shown one.
  void CheckFirstChoice();
  // The code of the checked shown choice (15 for every adapter), -1 for none.
  int ChosenCode() const;
  void AddSearchRows(int code);
  void SelectSearchRowsOfKind(int code);
  void ClearSearchTable();
  void SetSearchControlsEnabled(bool enabled);
  void MarkRowAdded(int row);
  void OpenNetworkDialog(int row);
  int RootGroup() const;

  CDeviceRelays m_relays;
  CClock *m_clock = nullptr;
  QTimer *m_searchTimer = nullptr;
  qint64 m_searchDeadline = 0;

  int m_expectedJobs = 0;
  int m_finishedJobs = 0;
  int m_searchFac = 0;
  int m_selectAllFac = kAllAdapters;
  QButtonGroup *m_facGroup = nullptr;
  int m_selectedGroup = 0;

  // The form.
  QWidget *widget_2 = nullptr, *widget_3 = nullptr, *widget_6 = nullptr, *m_btnWidget = nullptr,
          *widget_4 = nullptr, *widget = nullptr, *widget_5 = nullptr, *widget_7 = nullptr,
          *widget_radio = nullptr;
  QLabel *labelup = nullptr, *labdown = nullptr;
  CPictureButton *m_btnAdd = nullptr, *m_btnEdit = nullptr, *m_btnDel = nullptr,
                 *m_btnsearch = nullptr, *m_btnadd_all = nullptr, *m_btnchgDevNet = nullptr;
  QTableWidget *m_tableWidget = nullptr, *m_searchtableWidget = nullptr;
  QCheckBox *m_ckAll = nullptr;
  QGridLayout *m_radioLayout = nullptr;
  QRadioButton *radio_All = nullptr;
  QList<QPair<QRadioButton *, int>> m_radios;  // the fourteen manufacturer buttons
};
