// The channel tree of the local record search: the shared tree of groups,
// devices and channels, without check boxes; a search uses the current
// channel.
#include "cchanneltree.h"
#include "clocalrecordsearch.h"

void CLocalRecordSearchWidget::AddDevice(int device) { m_channels->AddDevice(device); }

void CLocalRecordSearchWidget::RemoveDevice(int device, int group) {
  m_channels->RemoveDevice(device, group);
}

void CLocalRecordSearchWidget::RenameGroup(int group) { m_channels->RenameGroup(group); }

void CLocalRecordSearchWidget::RefreshDevice(int device) { m_channels->RefreshDevice(device); }

void CLocalRecordSearchWidget::slot_refreshChannel(QTreeWidgetItem *deviceItem) {
  m_channels->RefreshChannels(deviceItem);
}

QTreeWidgetItem *CLocalRecordSearchWidget::ChannelItem(int device, int channel) const {
  return m_channels->ChannelItem(device, channel);
}
