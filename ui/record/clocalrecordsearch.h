#pragma once
// The local record search: recordings and snapshots this system wrote to the
// local disk, found in the record index for one channel, a day and a span.
// The entries go to the result list, from which they are played. Once a
// second the panel also reports the play position of the active pane while
// it plays a local file, so that the pane's slider follows the file.
//
// Everything runs on the GUI thread; the index is asked synchronously.
#include <QDateTime>
#include <QWidget>
#include <memory>

#include "csearchresultframe.h"
#include "kvarapi.h"

class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class CChannelTree;
class CPictureButton;
class CDecodeChannelPool;
class CStorageInfoDb;

class CLocalRecordSearchWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxEntries = 320;
  static constexpr int kPositionTickMs = 1000;

  explicit CLocalRecordSearchWidget(QWidget *parent = nullptr);
  ~CLocalRecordSearchWidget() override;

  // The record index and the decode channels (defaults: the process-wide ones).
  void SetIndex(CStorageInfoDb *index) { m_index = index; }
  void SetDecodePool(CDecodeChannelPool *pool) { m_pool = pool; }

  void AddDevice(int device);
  void RemoveDevice(int device, int group);
  void RenameGroup(int group);
  void RefreshDevice(int device);

  // The slider value of a play position p (0.0 to 1.0): thousandths,
  // 0 for anything outside 0 to 1000.
  static unsigned long PositionValue(float p);
  // The record type code of a combo index for recordings or pictures.
  static int TypeCode(int index, bool pictures);

  QTreeWidget *Tree() const { return m_deviceTree; }
  QCalendarWidget *Calendar() const { return m_calendar; }
  QTimeEdit *BeginEdit() const { return m_timeBeg; }
  QTimeEdit *EndEdit() const { return m_timeEnd; }
  QComboBox *TypeCombo() const { return m_cmbsearchtype; }
  CPictureButton *SearchButton() const { return m_btnSearch; }
  int RecordType() const { return m_recordType; }
  const RecordQueryCond &LastQuery() const { return m_query; }
  QTreeWidgetItem *ChannelItem(int device, int channel) const;
  // The position report of one tick; public so that tests drive it.
  void ReportPosition();

 signals:
  void sig_ClearResult();
  void sig_InsertRecords(RecordList result);
  void sig_Searched(long device, int channel, QString time, int source);
  void sig_showSearchResult();
  void sig_setWndPose(int wnd, ulong position, bool isTime);

 public slots:
  void slot_btnSearch();
  void slot_btnRecordOrPic(int id);
  void slot_OnChangeType(int index);
  void slot_refreshChannel(QTreeWidgetItem *deviceItem);

 protected:
  void timerEvent(QTimerEvent *event) override;

 private:
  void BuildForm();
  void RetranslateTexts();
  void FillTypes();
  bool PrepareQuery();
  void Tip(const char *key);

  CStorageInfoDb *m_index = nullptr;
  CDecodeChannelPool *m_pool = nullptr;
  QDateTime m_begin, m_end;
  std::unique_ptr<CChannelTree> m_channels;
  int m_recordType = 3;
  RecordQueryCond m_query{};
  int m_timerId = 0;
  int m_pictureFlag = 0;
  QButtonGroup *m_modeGroup = nullptr;

  QWidget *m_backWidget = nullptr;
  QGroupBox *m_gbDevice = nullptr;
  QTreeWidget *m_deviceTree = nullptr;
  QGroupBox *m_gbParam = nullptr;
  QCalendarWidget *m_calendar = nullptr;
  QLabel *m_lbStartTime = nullptr;
  QLabel *m_lbEndTime = nullptr;
  QTimeEdit *m_timeBeg = nullptr;
  QTimeEdit *m_timeEnd = nullptr;
  QGroupBox *groupBox = nullptr;
  QRadioButton *m_radioRecord = nullptr;
  QRadioButton *m_radioPicture = nullptr;
  QLabel *m_lbtype = nullptr;
  QComboBox *m_cmbsearchtype = nullptr;
  CPictureButton *m_btnSearchResult = nullptr;
  CPictureButton *m_btnSearch = nullptr;
};
