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
  GROUP_INFO group;
  group.OrgID = 0;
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
  CDataManager *dm = CDataManager::instance();
  if (!dm->findVideoGroupByName(group) && dm->addGroup(group) < 0) return;
  CPlayWndInfo *record = m_context->liveWndInfo(m_context->m_activeLiveWnd);
  Video_Channel entry;
  {
    CPlayWndInfo::Guard guard(record);
    entry.DevID = record->lDevID;
    entry.Channel = record->nChannel;
  }
  entry.GroupID = group.ID;
  dm->addGroupChannel(entry);
  emit sig_addVideoGroup(entry);
}
