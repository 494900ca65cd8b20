// Saving a live window's channel into a video group from the window menu.
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cinitlanguage.h"
#include "cplaywndinfo.h"
#include "tipsdlg.h"

namespace {

constexpr int kGroupNameBytes = 64;

}  // namespace

void CDisplayWidget::SaveAsVideoGroup() {
  QString name;
  if (!m_askGroupName || !m_askGroupName(&name)) return;
  if (name.isEmpty()) {
    TipsDlg tips;
    tips.ShowTips(Text("Tip.Group name should not be empty!"), Text("Dev.Dev manage"), true, 0);
    return;
  }
  CDataManager *dm = CDataManager::instance();
  // A video group hangs under the catalogue's root group, whatever its id:
  // under a parent the catalogue lacks it would never reach the tree, nor
  // the next start.
  const int root = dm->rootGroupId();
  GROUP_INFO group;
  group.OrgID = root < 0 ? 0 : root;
  group.ID = 0;
  group.OrgType = kVideoGroup;
  // The name is cut at a character boundary so the field never ends in
  // half a character.
  QString text = name;
  QByteArray bytes = text.toUtf8();
  while (bytes.size() > kGroupNameBytes - 1) {
    text.chop(1);
    bytes = text.toUtf8();
  }
  qstrncpy(group.OrgName, bytes.constData(), kGroupNameBytes);
  if (!dm->findVideoGroupByName(group) && dm->addGroup(group) < 0) return;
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
