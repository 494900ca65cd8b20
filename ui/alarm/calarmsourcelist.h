#pragma once
// The alarm sources of the linkage store (alarmlink.xml) as a list: each
// row one video channel or alarm input of a device. The list keeps a
// working copy of the store; a choice hands its source to the linkage
// page, an add or a removal goes back into the data manager's store (under
// its alarm-link lock, shared with the alarm worker) and into the file.
// GUI thread only; a plain widget that a page can host.
#include <memory>

#include "clistmanagebase.h"
#include "cmylistitem.h"

class AlarmLinkSource;
class CAlarmLinkConfig;

class CAlarmSourceList : public CListManageBase {
  Q_OBJECT
 public:
  explicit CAlarmSourceList(QWidget *parent = nullptr);
  ~CAlarmSourceList() override;

  // The source a row stands for (null while the row is being made).
  static AlarmLinkSource *SourceOf(CMyListItem *row);
  static QString RowText(int device, int channel, int channelType);
  CAlarmLinkConfig *workingCopy() const { return m_pLinkConfig.get(); }

  void removeAt(int index) override;

 signals:
  void sig_ShowCurrentAlarmLinkInfo(int added, CMyListItem *row);
  void sig_ShowAlarmPage(bool show);
  void sig_sendBackProgressInfo(int action);

 public slots:
  void slot_currentitemChanged(CMyListItem *row);
  void slot_setAlarmSource(QString text);
  void slot_removeItem(CMyListItem *row);
  // Writes the working copy back into the store and alarmlink.xml.
  void slot_saveAlarmSource();
  void slot_refreshAllAlarmList();
  void newItem() override;

 protected:
  // The add dialog's run (tests answer it without showing it).
  virtual bool RunAddDialog(int *device, int *channel, int *channelType);

 private:
  static void SetSource(CMyListItem *row, AlarmLinkSource *source);
  // Replaces the data manager's store with a copy of the working copy and
  // writes alarmlink.xml; false when the file was not written.
  [[nodiscard]] bool WriteBack();

  std::unique_ptr<CAlarmLinkConfig> m_pLinkConfig;
  AlarmLinkSource *m_pendingSource = nullptr;
};
