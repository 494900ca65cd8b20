#pragma once
// The operator's list of what happened since login: every device alarm and
// operator-info entry that reaches the user interface is held, written to
// the alarm or operation log at once, and shown in a two-column table under
// one of six views (four alarm kinds, operator info, and the log search).
// A click on a row marks its entry handled; a worker trims the lists.
//
// Every slot runs on the GUI thread (the main window's signals reach it
// queued). The trim worker touches only the two lists, each under its own
// mutex, and the context's entries.
#include <QString>

#include "alarmentrylist.h"
#include "calarminfo.h"
#include "ctitledialog.h"

class CMyThread;
class CPictureButton;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QWidget;

class CAlarmNoticeWidget : public CTitleDialog {
  Q_OBJECT
 public:
  enum View { kMotion = 0, kAlarmInput, kVideoLoss, kOtherAlarms, kOperatorInfo, kSearch };
  static constexpr int kSearchRows = 200;

  explicit CAlarmNoticeWidget(QWidget *parent = nullptr);
  ~CAlarmNoticeWidget() override;

  // Refills the user choice of the search: the administrator first and the
  // other users for the administrator; hidden for anyone else.
  void RefreshUserList();
  void RefreshTable(int view);

  // For tests and the gallery.
  QTableWidget *table() const { return m_tableAlarm; }
  int alarmCount();
  int operatorCount();
  bool trimRunning() const;
  void waitForTrim();

 public slots:
  void slot_InsertOneAlarmToTalbe(long id);
  void slot_InsertOneSysInfo(long id, QString text);
  void slot_CellClicked(int row, int column);
  void slot_ChangeBtnSelect(int view);
  // The log search (calarmnoticewidget_search.cpp).
  void slot_btnSearchClicked();
  void slot_btnSearchInfo(int kind);
  void slot_addDevice(long device);
  void slot_delDevice(long device, long group);
  void slot_UpDateDevice(long device);
  void slot_cmbDevChange(int index);
  void slot_cmgTypeChange(int index);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  friend class TstAlarmNoticeWidget;
  void BuildForm();
  void BuildSearchPane();
  void InsertAlarmRow(const ALARM_INFO &entry, uint32_t serial);
  void InsertRow(const QString &time, const QString &text, int id, uint32_t serial, bool handled);
  void StartTrimIfDue(int size);
  static int TrimThreadEntry(void *self);

  // The search pane.
  void PrepareSearchView();
  void FillChannels(int device, int alarmType);
  int FindDeviceIndex(int device) const;
  void SearchAlarmLog();
  void SearchOperatorLog();
  bool SearchTimes(int64_t *start, int64_t *end, QString *user);
  void Tip(const char *key);

  int m_nShowType = kMotion;
  int m_nSearchType = 0;
  int m_nAlarmType = 0;
  AlarmEntryList<AlarmEntryRef> m_alarmList;
  AlarmEntryList<OperatorInfoItem> m_operList;
  CMyThread *m_trimThread = nullptr;

  QWidget *m_form = nullptr;
  QWidget *topWiget = nullptr;
  QToolButton *m_viewButtons[6] = {};
  QButtonGroup *m_viewGroup = nullptr;
  QWidget *widget_2 = nullptr;
  QTableWidget *m_tableAlarm = nullptr;
  QWidget *widget_3 = nullptr;

  QRadioButton *m_radioAlarm = nullptr;
  QRadioButton *m_radioOperate = nullptr;
  QButtonGroup *m_radioGroup = nullptr;
  CPictureButton *m_btSearch = nullptr;
  QLabel *m_lbUser = nullptr;
  QComboBox *m_cmbUser = nullptr;
  QLabel *m_lbAlarmType = nullptr;
  QComboBox *m_cmbAlarmType = nullptr;
  QLabel *m_lbDevice = nullptr;
  QComboBox *m_cmbDevice = nullptr;
  QLabel *m_lbChannel = nullptr;
  QComboBox *m_cmbChannel = nullptr;
  QLabel *m_lbStartTime = nullptr;
  QDateTimeEdit *m_timeBeg = nullptr;
  QLabel *m_lbEndTime = nullptr;
  QDateTimeEdit *m_timeEnd = nullptr;
};
