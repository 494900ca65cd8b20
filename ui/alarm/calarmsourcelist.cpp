/*
 * Lists alarm sources and keeps three things in step: the rows, a working copy of the linkage
 * configuration, and the data manager's store with its file. A refresh copies the store into the
 * working copy and builds one row for each source; WriteBack goes the other way and saves. Rows
 * carry raw pointers to their sources, so a row must not outlive its source. The store is touched
 * only between lockAlarmLink and unlockAlarmLink.
 */
#include "calarmsourcelist.h"

#include <QLoggingCategory>

#include "alarmtexts.h"
#include "caddalarmsourcedlg.h"
#include "calarmlinkconfig.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cmylistitem.h"
#include "tipsdlg.h"

namespace {
Q_LOGGING_CATEGORY(lcAlarmSources, "zorv.ui.alarm.sources", QtWarningMsg)
constexpr int kSourceRole = Qt::UserRole;
}  // namespace

CAlarmSourceList::CAlarmSourceList(QWidget *parent)
    : CListManageBase(parent), m_pLinkConfig(new CAlarmLinkConfig) {
  setObjectName(QStringLiteral("CAlarmSourceList"));
  connect(this, QOverload<CMyListItem *>::of(&CMyCtrlList::currentItemChanged), this,
          &CAlarmSourceList::slot_currentitemChanged);
}

CAlarmSourceList::~CAlarmSourceList() = default;

AlarmLinkSource *CAlarmSourceList::SourceOf(CMyListItem *row) {
  if (!row) return nullptr;
  // The pointer is kept in the row as an integer; a row without one yields 0 and so null.
  return reinterpret_cast<AlarmLinkSource *>(quintptr(row->itemData(kSourceRole).toULongLong()));
}

void CAlarmSourceList::SetSource(CMyListItem *row, AlarmLinkSource *source) {
  row->setItemData(kSourceRole, QVariant(qulonglong(reinterpret_cast<quintptr>(source))));
}

QString CAlarmSourceList::RowText(int device, int channel, int channelType) {
  QString label;
  DeviceLabelOf(device, &label);
  // Channels count from 0 inside and from 1 on the screen, so channel 0 is shown as 1.
  return QStringLiteral("%1:%2%3")
      .arg(label, AlarmTr(channelType == 1 ? "Alarm.Alarm Channel" : "Alarm.Channel"))
      .arg(channel + 1);
}

bool CAlarmSourceList::WriteBack() {
  CDataManager *dm = CDataManager::instance();
  // The lock covers both the copying and the saving, so the file gets what was just copied and
  // nobody holding the lock sees a half-filled store.
  dm->lockAlarmLink();
  bool written = false;
  if (CAlarmLinkConfig *store = AlarmLinkConfigOf(dm)) {
    store->CopyFrom(m_pLinkConfig.get());
    written = dm->saveAlarmLinks() == 0;
  }
  dm->unlockAlarmLink();
  if (!written) qCWarning(lcAlarmSources) << "alarmlink.xml was not written";
  return written;
}

void CAlarmSourceList::slot_refreshAllAlarmList() {
  // The rows point at sources of the working copy, so they go before that copy is refilled.
  clear();
  CDataManager *dm = CDataManager::instance();
  dm->lockAlarmLink();
  if (CAlarmLinkConfig *store = AlarmLinkConfigOf(dm)) m_pLinkConfig->CopyFrom(store);
  dm->unlockAlarmLink();
  for (AlarmLinkSource *source = m_pLinkConfig->FirstSource(); source;
       source = m_pLinkConfig->NextSource()) {
    QString label;
    if (!DeviceLabelOf(source->GetDevId(), &label)) {
      // A deleted device's source leaves with the next write-back.
      m_pLinkConfig->RemoveSource(source->GetDevId(), source->GetChannel(),
                                  source->GetChannelType());
      continue;
    }
    CMyListItem *row =
        createItem(RowText(source->GetDevId(), source->GetChannel(), source->GetChannelType()));
    SetSource(row, source);
  }
}

void CAlarmSourceList::slot_currentitemChanged(CMyListItem *row) {
  // A row that is just being made has no source yet, and one being removed has lost it; neither is
  // announced.
  if (!row || !SourceOf(row)) return;
  emit sig_ShowCurrentAlarmLinkInfo(1, row);
}

bool CAlarmSourceList::RunAddDialog(int *device, int *channel, int *channelType) {
  CAddAlarmSourceDlg dialog(this);
  if (dialog.exec() != 1) return false;
  *device = dialog.m_nDevId;
  *channel = dialog.m_nChannel;
  *channelType = dialog.m_nChannelType;
  return true;
}

void CAlarmSourceList::newItem() {
  int device = 0, channel = 0, channelType = 0;
  // A cancelled dialog leaves before a row or a source has been made.
  if (!RunAddDialog(&device, &channel, &channelType)) return;
  QString label;
  if (!DeviceLabelOf(device, &label)) return;
  CListManageBase::newItem();
  CMyListItem *row = currentItem();
  if (!row) return;
  // The new source belongs to no configuration until slot_setAlarmSource, called below, inserts it
  // into the working copy.
  m_pendingSource = new AlarmLinkSource(device, channel, channelType);
  SetSource(row, m_pendingSource);
  slot_setAlarmSource(RowText(device, channel, channelType));
  emit sig_ShowCurrentAlarmLinkInfo(0, row);
}

void CAlarmSourceList::slot_setAlarmSource(QString text) {
  CMyListItem *row = currentItem();
  AlarmLinkSource *source = SourceOf(row);
  if (!row || !source) return;
  row->setTitle(text);
  // Only a pending source is inserted; for a row that is already known just the title changes
  // here.
  if (source == m_pendingSource) {
    m_pLinkConfig->InsertSource(source);
    m_pendingSource = nullptr;
  }
  CDataManager *dm = CDataManager::instance();
  dm->lockAlarmLink();
  // The store gets a clone because the working copy keeps the original. The file is not written
  // here but by the next WriteBack.
  if (CAlarmLinkConfig *store = AlarmLinkConfigOf(dm)) store->InsertSource(source->Clone());
  dm->unlockAlarmLink();
}

void CAlarmSourceList::slot_removeItem(CMyListItem *row) {
  if (AlarmLinkSource *source = SourceOf(row)) {
    // When the working copy did not hold the source, nobody else frees it, so it is deleted here.
    if (m_pLinkConfig->RemoveSource(source->GetDevId(), source->GetChannel(),
                                    source->GetChannelType()) != 0)
      delete source;
    // The row stays in the list for now, so its pointer is cleared before anything can follow it.
    SetSource(row, nullptr);
    if (!WriteBack()) AlarmTip(this, "Tip.Save alarm link failed!");
  }
  if (AskBackupRestart(this)) emit sig_sendBackProgressInfo(4);
}

void CAlarmSourceList::removeAt(int index) {
  CMyListItem *row = item(index);
  if (!row) return;
  // Has to come before the base class removes the row, since the source is read from it.
  slot_removeItem(row);
  CMyCtrlList::removeAt(index);
  if (count() == 0) emit sig_ShowAlarmPage(false);
}

void CAlarmSourceList::slot_saveAlarmSource() {
  if (!WriteBack()) AlarmTip(this, "Tip.Save alarm link failed!");
}
