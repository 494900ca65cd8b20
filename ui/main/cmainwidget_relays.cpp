// Relays between pages, the data manager and the engine handles; the
// any-thread emitters; the backup-program controls.
#include <QTreeWidgetItem>

#include "calarminfo.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cgroupadddialog.h"
#include "cmainwidget.h"
#include "devicepagerules.h"
#include "devicestoreresult.h"
#include "groupnames.h"
#include "mainlog.h"

namespace {

constexpr int kRightDeviceManage = 4;
constexpr int kLoginStatePending = 3;  // logging in: windows may be open
constexpr int kPlaybackAllFlags = 3;
constexpr int kTextOffset = 56;  // operator text of notice 5
constexpr int kBackupIdle = 0;
constexpr int kBackupRecording = 2;

// Device and group records carry their tree item as void*. The cast is right only if a
// QTreeWidgetItem pointer was stored there; null stays null.
QTreeWidgetItem *TreeItemOf(void *item) { return static_cast<QTreeWidgetItem *>(item); }

}  // namespace

// ---- Device and group relays ---------------------------------------------

int CMainWidget::AddDevice(DEVICE_INFO device) {
  // Goes through the list version so that rights, signals and login follow one path. An empty
  // result list would read as a refusal.
  return AddDevices({device}).value(0, kDeviceAddRefused);
}

QList<int> CMainWidget::AddDevices(QList<DEVICE_INFO> devices) {
  CDataManager *dm = CDataManager::instance();
  QList<int> results;
  // The device pages are behind this right; a caller that skipped the page
  // is refused here as well.
  if (!dm->hasRight(kRightDeviceManage)) {
    // One refusal per device, so the caller can still match results to its list by position.
    for (int i = 0; i < devices.size(); ++i) results << kDeviceAddRefused;
    return results;
  }
  for (const int id : dm->addDevicesStored(devices)) {
    results << DeviceAddResultOf(id);
    // Only a positive ID is a stored device. For IDs 12 and -1 the caller gets two results, but
    // signals and a login follow for 12 alone.
    if (id <= 0) continue;
    // The device is announced before its login is queued, so receivers called directly already
    // know it when the login begins.
    emit sig_AddDevice(id);
    EmitInsertDeviceToPlaybackDlg(id, 1);
    if (m_liveCalls.addAutoLogin) m_liveCalls.addAutoLogin(id);
  }
  return results;
}

int CMainWidget::UpdateDevice(DEVICE_INFO device) {
  CDataManager *dm = CDataManager::instance();
  if (!dm->hasRight(kRightDeviceManage)) return -1;
  // The record is held from here and must be given back with ReleaseDevice on each way out below.
  DEVICE_INFO *stored = dm->getDevice(device.ID);
  if (!stored) return -1;
  // Compared before modifyDevice, while the stored values are still the old ones. Afterwards both
  // sides could be equal and a needed refresh of the connection would be missed.
  const int change = CDataManager::compareDevice(device, *stored);
  const int result = dm->modifyDevice(device.ID, &device);
  if (result == 0) emit sig_UpdateDevice(device.ID);
  // An edit data.xml did not take was undone: the device is reached as before.
  if (result != kDeviceNotStored && stored->LoginHandle != 0 && change == 1 &&
      m_liveCalls.refreshDeviceState)
    m_liveCalls.refreshDeviceState(device.ID);
  // Comes last because the test above still reads the login handle from the record.
  ReleaseDevice(stored);
  return result;
}

int CMainWidget::DelDevice(DEVICE_INFO device) {
  CDataManager *dm = CDataManager::instance();
  if (!dm->hasRight(kRightDeviceManage)) return -1;
  // Read before the delete, as the store can no longer answer for the device afterwards. The
  // handle, tree item and group used below come from the caller's copy, which the delete does not
  // touch.
  const int state = dm->getLoginState(device.ID);
  const int result = dm->deleteDevice(device.ID);
  // Nothing has been closed or announced yet, so a delete that could not be stored leaves windows,
  // tree and login queue as they were.
  if (result == kDeviceNotStored) return result;
  // A device still logging in has handle 0, so the handle alone would miss it; the pending state,
  // 3, covers that case.
  if ((device.LoginHandle != 0 || state == kLoginStatePending) && m_liveCalls.closeDeviceVideos)
    m_liveCalls.closeDeviceVideos(device.ID, device.LoginHandle, device.DevFac);
  if (m_liveCalls.removeAutoLogin) m_liveCalls.removeAutoLogin(device.ID);
  emit sig_DelDevTreeItem(TreeItemOf(device.TreeItem), true);
  emit sig_DelDevice(device.ID, device.OrgID);
  Video_Channel all;
  all.DevID = device.ID;
  all.GroupID = 0;
  all.Channel = -1;
  emit sig_delVideoGroup(all);
  emit sig_delGroupDevFromPlaybackDlg(device.ID, device.OrgID, kPlaybackAllFlags);
  return result;
}

int CMainWidget::AddGroup(GROUP_INFO *group) {
  if (!group) return kGroupRefused;
  CDataManager *dm = CDataManager::instance();
  const int rule = CheckGroupName(group);
  if (rule != kGroupChanged) return rule;
  // The new ID travels only in sig_AddGroupOrg; the caller gets a result code, not the ID.
  const int id = dm->addGroup(*group);
  if (id <= 0) return kGroupRefused;
  emit sig_AddGroupOrg(id);
  return kGroupChanged;
}

int CMainWidget::EditGroup(GROUP_INFO group) {
  CDataManager *dm = CDataManager::instance();
  // The rule of an add; the group's own name is no clash.
  const int rule = CheckGroupName(&group, group.ID);
  if (rule != kGroupChanged) return rule;
  // The trees are told only on 0. Other results go back to the caller unchanged, next to the codes
  // of the name rule above.
  const int result = dm->modifyGroup(group);
  if (result == 0) {
    emit sig_EditGroupOrg(group.ID);
    emit sig_EditGroupDevFromPlaybackDlg(group.ID, kPlaybackAllFlags);
  }
  return result;
}

int CMainWidget::DelGroup(GROUP_INFO group) {
  CDataManager *dm = CDataManager::instance();
  QList<GroupTreeDevice> devices;
  // Collected before the delete, because the group's devices cannot be listed once the group is
  // gone.
  const bool collected = dm->getGroupDeviceTree(group.ID, devices) == 0;
  dm->deleteGroup(group.ID, true);
  // If the list could not be read, the videos and playback entries of single devices are left out,
  // but the tree item and the group itself are still announced as removed below.
  if (collected) {
    for (const GroupTreeDevice &d : qAsConst(devices)) {
      if ((d.LoginHandle > 0 || d.LoginState == kLoginStatePending) &&
          m_liveCalls.closeDeviceVideos)
        m_liveCalls.closeDeviceVideos(d.DevID, d.LoginHandle, d.DevFac);
      emit sig_delGroupDevFromPlaybackDlg(d.DevID, d.GroupID, kPlaybackAllFlags);
    }
  }
  if (group.TreeItem) emit sig_DelDevTreeItem(TreeItemOf(group.TreeItem), true);
  emit sig_DelGroupOrg(group.ID);
  return 0;
}

void CMainWidget::AutoLoginAllDevices() {
  CDataManager *dm = CDataManager::instance();
  int queued = 0;
  // The place in the walk is kept by the data manager, since nextDevice takes no argument; a
  // second walk started inside this loop would disturb it. Each device handed out is released
  // before the next is fetched.
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    // LoadPreview has already passed on the devices of the windows it restored, so addAutoLogin
    // can get the same ID twice.
    if (m_liveCalls.addAutoLogin) m_liveCalls.addAutoLogin(device->ID);
    ++queued;
    ReleaseDevice(device);
  }
  qCInfo(lcMainWindow) << "devices queued for login:" << queued;
}

// ---- Emitters --------------------------------------------------------------

void CMainWidget::EmitStartReconnectTimer() { emit sig_startReconnectTimer(); }

// With Qt's automatic connections, an emit from another thread is queued and the slot runs later
// in the receiver's thread. Callers therefore cannot count on the effect when the emitter returns.
void CMainWidget::EmitSetWndBtnState(int window, Btn_type_EX button, int state) {
  emit sig_SetWndBtnState(window, button, state);
}

// A queued call copies the item pointer, not the item, so the tree item must still exist when the
// slot runs.
void CMainWidget::EmitCreateDevChannelItem(QTreeWidgetItem *item, long device, int channels,
                                           int alarmOuts, bool ipChannels) {
  emit sig_CreateDevChannelItem(item, device, channels, alarmOuts, ipChannels);
}

void CMainWidget::EmitSetDevImage(QTreeWidgetItem *item, int state, bool ipCamera) {
  emit sig_SetDevImage(item, state, ipCamera);
}

void CMainWidget::EmitSetChannelImage(QTreeWidgetItem *item, int channel, int state, bool ipChannel,
                                      bool alarmOut) {
  emit sig_SetChannelImage(item, channel, state, ipChannel, alarmOut);
}

void CMainWidget::EmitResetWnd(int window, int grid) {
  // Grid 0 is the live grid and grid 1 the alarm video window. Without the matching widget, or
  // with another grid number, nothing is emitted.
  if (grid == 0 && m_displayWidget)
    emit sig_resetWnd(window);
  else if (grid == 1 && m_alarmVideoDlg)
    emit sig_resetAlarmWnd(window);
}

void CMainWidget::EmitSetActiveWnd(int window) {
  if (m_displayWidget) emit sig_setActiceWnd(window);
}

void CMainWidget::EmitShowAlarmVideoDlg() { emit sig_showAlarmVideoDlg(true); }

void CMainWidget::EmitInsertDeviceToPlaybackDlg(long device, int flag) {
  emit sig_insertDeviceToPlaybackDlg(device, flag);
}

void CMainWidget::EmitDelGroupDevFromPlaybackDlg(long device, long group, int flags) {
  emit sig_delGroupDevFromPlaybackDlg(device, group, flags);
}

void CMainWidget::EmitUpdateDevice(long device) { emit sig_UpdateDevice(device); }

namespace {
// The entry a notice 5 describes, filled before it is registered.
ALARM_INFO EntryOf(const ModuleMessage &body, uint8_t alarmFlag) {
  // The braces zero the fields that are not filled below, so no stray values are registered.
  ALARM_INFO entry{};
  // Only the low byte is kept, for the channel and the type alike: 257 becomes 1.
  entry.channel = static_cast<uint8_t>(ModuleMessageInt(&body, 16) & 0xff);
  entry.type = static_cast<uint8_t>(ModuleMessageInt(&body, 20) & 0xff);
  entry.alarmFlag = alarmFlag;
  entry.devID = ModuleMessageInt(&body, kDeviceIdOffset);
  // Widened by way of uint32_t so that a value with the top bit set stays positive: 0x80000000
  // becomes 2147483648, where a direct cast from a signed int would give a negative time.
  entry.time = static_cast<int64_t>(static_cast<uint32_t>(ModuleMessageInt(&body, 44)));
  return entry;
}
}  // namespace

void CMainWidget::EmitInsertAlarmInfo(ModuleMessage body) {
  // The record is registered first and the signal carries only its number, so a receiver can look
  // the entry up at once and the message body need not outlive the call.
  emit sig_InsertAlarmInfo(m_context->addAlarmRecord(EntryOf(body, 1)));
}

void CMainWidget::EmitInsertOperateInfo(ModuleMessage body) {
  // Registered in the same list as alarms; the flag 0 in place of 1 tells the two kinds apart.
  const int id = m_context->addAlarmRecord(EntryOf(body, 0));
  // The text ends at its terminator or at the end of the body.
  const char *text = reinterpret_cast<const char *>(&body) + kTextOffset;
  // The QByteArray copy adds the terminator that tr() needs when the text fills the body to its
  // end. A text without a translation comes back as it is.
  const QString line =
      tr(QByteArray(text, qstrnlen(text, kModuleBodySize - kTextOffset)).constData());
  emit sig_InsertOperateInfo(id, line);
}

void CMainWidget::EmitSetWndTitle(int window, int grid, const QString &text) {
  emit sig_SetWndTitle(window, grid, text);
}

void CMainWidget::EmitSetWndMessage(int window, int grid, const QString &text) {
  emit sig_SetWndMessage(window, grid, text);
}

void CMainWidget::EmitFreshRtMonitor(int window) { emit sig_freshRtMonitor(window); }

void CMainWidget::EmitRefreshWndBtnStatus(CPlayWndInfo *wnd) { emit sig_RefreshWndBtnStatus(wnd); }

void CMainWidget::EmitShowTipMessage(const QString &text, bool show) {
  // With show false the call does nothing, which lets callers pass their condition along instead
  // of testing it.
  if (show) emit sig_showTipMessage(text);
}

void CMainWidget::EmitRecordStopped(const QString &told, const QString &channel) {
  emit sig_recordStopped(told, channel);
}

void CMainWidget::EmitShowEmap() { emit sig_ShowEmap(); }

void CMainWidget::EmitBackStatusChange() { emit sig_BackStatusChange(); }

void CMainWidget::EmitSetAudioVoice(int volume) { emit sig_SetAudioVoice(volume); }

// ---- Live-view slots -------------------------------------------------------

// ---- Backup program --------------------------------------------------------

void CMainWidget::BackupLaunch(bool timeRecord) {
  // Starts only from idle, so a second launch does not start the program again. The status signal
  // goes out either way, so the controls fall back to the real state after a launch that was not
  // carried out.
  if (m_context->m_runState.backupState == kBackupIdle && m_backupLink)
    m_backupLink->StartBackup(timeRecord);
  EmitBackStatusChange();
}

void CMainWidget::BackupStart() {
  const int state = m_context->m_runState.backupState;
  // Sent only when the state is neither idle, 0, nor recording, 2: there must be a launched
  // program, and one that already records needs no start.
  if (state != kBackupIdle && state != kBackupRecording && m_backupLink) m_backupLink->SendStart();
  EmitBackStatusChange();
}

void CMainWidget::BackupPause() {
  // The mirror of BackupStart: only a recording can be paused.
  if (m_context->m_runState.backupState == kBackupRecording && m_backupLink)
    m_backupLink->SendPause();
  EmitBackStatusChange();
}

void CMainWidget::slot_SendBackUpProgress(int action) {
  if (!m_backupLink) return;
  // Maps the pages' action numbers straight to the link, without the state tests of the functions
  // above; 0 and 2 both start a backup with the argument true, and unknown numbers are ignored.
  switch (action) {
    case 0:
    case 2:
      m_backupLink->StartBackup(true);
      break;
    case 1:
      m_backupLink->SendPause();
      break;
    case 3:
      m_backupLink->StopBackup();
      break;
    case 4:
      m_backupLink->SendRestart();
      break;
    default:
      break;
  }
}

// Changes no state itself; it only makes the receivers of the signal read the backup state again.
void CMainWidget::BackStatusChanged() { EmitBackStatusChange(); }
