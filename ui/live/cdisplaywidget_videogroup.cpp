// Saving a live window's channel into a video group from the window menu.
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cinitlanguage.h"
#include "cplaywndinfo.h"
#include "groupnames.h"
#include "tipsdlg.h"

void CDisplayWidget::SaveAsVideoGroup() {
  if (!m_askGroupName) return;
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO group;
  bool chosen = false;
  // A video group's name (the dialog offers them) chooses that group; any
  // other name makes a new one, under the rule of every group's name. A
  // refused name stays in the dialog.
  auto take = [&](const QString &typed) {
    group = GROUP_INFO();
    group.OrgType = kVideoGroup;
    int fitting = 0;
    int rule = PutGroupName(&group, typed, &fitting);
    if (rule == kGroupChanged) rule = CheckGroupName(&group);
    chosen = (rule == kGroupChanged || rule == kGroupNameInUse) && dm->findVideoGroupByName(group);
    if (!chosen && rule == kGroupChanged) {
      // A video group hangs under the catalogue's root group, whatever its
      // id: under a parent the catalogue lacks it would never reach the
      // tree, nor the next start.
      const int root = dm->rootGroupId();
      group.OrgID = root < 0 ? 0 : root;
      if (dm->addGroup(group) < 0) rule = kGroupRefused;
      chosen = rule == kGroupChanged;
    }
    if (chosen) return true;
    TipsDlg tips;
    tips.ShowTips(GroupRefusalText(rule, "Tip.Add Group error!", fitting), Text("Dev.Dev manage"),
                  true, 0);
    return !IsGroupNameRefusal(rule);
  };
  QString name;
  if (!m_askGroupName(&name, take) || !chosen) return;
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
