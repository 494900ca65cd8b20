#pragma once
// What an alarm of the chosen source sets off, per alarm type: the prompts
// (e-map, picture, sound), linked storage with its time after the alarm,
// and the link objects, the cameras the alarm-video pop-up opens with their
// pane, stay time, preset and stream. The page edits a deep copy of the
// source; Save hands the copy to the source list, which writes
// alarmlink.xml; Cancel drops the edits. The link-object table's editing
// is in calarmlinkagepage_objects.cpp. GUI thread only; a plain widget that
// a page can host.
#include <QWidget>
#include <functional>
#include <memory>

class AlarmLinkKind;
class AlarmLinkSource;
class CMyFilterTreeView;
class CMyListItem;
class CPictureButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableWidget;
struct AlarmLinkTarget;
struct Tree_Item_Node;

class CAlarmLinkagePage : public QWidget {
  Q_OBJECT
 public:
  enum Column {
    kDeviceCol = 0,
    kChannelCol,
    kWndCol,
    kStayCol,
    kPresetCol,
    kStreamCol,
    kDeleteCol
  };

  explicit CAlarmLinkagePage(QWidget *parent = nullptr);
  ~CAlarmLinkagePage() override;

  void appendLinkRow(const QString &device, const AlarmLinkTarget &target);
  void clearLinkTable();
  bool checkStayTime();

  // For tests and the gallery.
  QTableWidget *table() const { return m_tableAlarm; }
  AlarmLinkSource *editSource() const { return m_pEditSource.get(); }
  AlarmLinkKind *linkKind() const { return m_pLinkKind; }
  CMyFilterTreeView *deviceTree() const { return m_treeDevice; }

 signals:
  void sig_saveAlarmSource();
  void sig_sendBackProgressInfo(int action);

 public slots:
  void slot_ShowCurrentAlarmLinkInfo(int added, CMyListItem *row);
  void slot_ShowAlarmPage(bool show);
  void slot_AlarmTypeChanged(int index);
  void slot_selectAlarmTypeChanged(int index);
  void slot_btnSave();
  void slot_btnCancel();
  void slot_updateDecoder();
  // The link objects (calarmlinkagepage_objects.cpp).
  void slot_DbClickDeviceTree(const QModelIndex &index);
  void slot_ClickDeviceTree(const QModelIndex &index);
  void slot_btnAdd();
  void slot_DelbtnClicked();
  void slot_CellClicked(int row, int column);
  void slot_wndnoChanged(int index);
  void slot_stayTimeChanged(const QString &text);
  void slot_presetChanged(int index);
  void slot_decoderChanged(int index);

 private:
  friend class TstAlarmLinkagePage;
  void BuildForm();
  void Tip(const char *key);
  int CurrentType() const;
  // The device and channel of a table row (item data of columns 0 and 1).
  bool RowTarget(int row, int *device, int *channel) const;
  bool UpdateRowTarget(int row, const std::function<void(AlarmLinkTarget &)> &change);

  AlarmLinkSource *m_pAlarmSource = nullptr;
  std::unique_ptr<AlarmLinkSource> m_pEditSource;
  AlarmLinkKind *m_pLinkKind = nullptr;
  Tree_Item_Node *m_pTreeNode = nullptr;
  int m_nCurRow = -1;
  int m_bSourceLoaded = 0;

  QWidget *m_widgetAlarmType = nullptr;
  QLabel *m_lbAlarmType = nullptr;
  QComboBox *m_cmbAlarmType = nullptr;
  QWidget *m_widgetLeft = nullptr;
  QWidget *m_widgetRight = nullptr;
  QTableWidget *m_tableAlarm = nullptr;
  QWidget *frame = nullptr;
  QLabel *m_lbLinkChannle = nullptr;
  QLabel *m_lbLinkParam = nullptr;
  QLabel *m_lbWndNo = nullptr;
  QComboBox *m_cmbWndNo = nullptr;
  QLabel *m_lbStayTime = nullptr;
  QLineEdit *m_editStayTime = nullptr;
  QLabel *m_lbPreset = nullptr;
  QComboBox *m_spPreset = nullptr;
  QLabel *m_lbLinkWall = nullptr;
  QLabel *m_lbDecorde = nullptr;
  QComboBox *m_cmbDecoder = nullptr;
  QGroupBox *m_groupBoxLinkSave = nullptr;
  QLabel *m_lbLinkStore = nullptr;
  QCheckBox *m_ckLinkSave = nullptr;
  QLabel *m_lbtimeBeforeAlarm = nullptr;
  QComboBox *m_cmbTimeBefore = nullptr;
  QLabel *m_lbTimeAfterAlarm = nullptr;
  QComboBox *m_cmbTimeAfter = nullptr;
  QGroupBox *m_groupBoxAlarmReport = nullptr;
  QLabel *m_lbAlarmReport = nullptr;
  CPictureButton *m_btnEmap = nullptr;
  CPictureButton *m_btnAlarmCap = nullptr;
  CPictureButton *m_btnSound = nullptr;
  CMyFilterTreeView *m_treeDevice = nullptr;
  QWidget *m_widgetLink = nullptr;
  CPictureButton *m_btnSave = nullptr;
  CPictureButton *m_btnCancel = nullptr;
};
