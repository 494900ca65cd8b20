// Saving a live window's channel into a video group from the window menu.
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cinitlanguage.h"
#include "cplaywndinfo.h"
#include "groupnames.h"
#include "tipsdlg.h"

void CDisplayWidget::SaveAsVideoGroup() {
  QString name;
  if (!m_askGroupName || !m_askGroupName(&name)) return;
  CDataManager *dm = CDataManager::instance();
  // A video group's name (the dialog offers them) chooses that group; any
  // other name makes a new one, under the rule of every group's name.
  GROUP_INFO group;
  group.ID = 0;
  group.OrgType = kVideoGroup;
  int fitting = 0;
  int rule = PutGroupName(&group, name, &fitting);
  if (rule == kGroupChanged) rule = CheckGroupName(&group);
  const bool existing =
      (rule == kGroupChanged || rule == kGroupNameInUse) && dm->findVideoGroupByName(group);
  if (!existing && rule == kGroupChanged) {
    // A video group hangs under the catalogue's root group, whatever its
    // id: under a parent the catalogue lacks it would never reach the
    // tree, nor the next start.
    const int root = dm->rootGroupId();
    group.OrgID = root < 0 ? 0 : root;
    if (dm->addGroup(group) < 0) rule = kGroupRefused;
  }
  if (!existing && rule != kGroupChanged) {
    TipsDlg tips;
    tips.ShowTips(GroupRefusalText(rule, "Tip.Add Group error!", fitting), Text("Dev.Dev manage"),
                  true, 0);
    return;
  }
  CPlayWndInfo *record = m_context->liveWndInfo(m_context->m_activeLiveWnd);
  Video_Channel entry;
  {
    CPlayWndInfo::Guard guard(record);
    entry.DevID = record->lDevID;
    entry.Channel = record->nChannel;
  }
  entry.GroupID = group.ID;
  // A channel the group already holds is not added twice, nor shown twice.
  if (dm->addGroupChannel(entry) != 0) return;
  emit sig_addVideoGroup(entry);
}
