// The business page: its storage plan's backup restart and device renames
// through this window, and the pages it hosts from other folders (TV wall,
// e-map editor, alarm sources and linkage), which the plans folder cannot
// name.
#include "calarmlinkagepage.h"
#include "calarmsourcelist.h"
#include "cbusmanagepage.h"
#include "cemapeditpage.h"
#include "cmainwidget.h"
#include "ctvwalloption.h"
#include "ctvwallpage.h"

namespace {

// A host is a set of callbacks: panel and page build the entry's two widgets for a given parent,
// and wire joins them afterwards. The widgets come back as plain QWidget pointers, so wire has to
// cast them to their classes before it can connect.
CBusEntryHost TvWallHost() {
  CBusEntryHost host;
  host.panel = [](QWidget *parent) { return new CTVWallOption(parent); };
  host.page = [](QWidget *parent) { return new CTVWallPage(parent); };
  host.wire = [](QWidget *, QWidget *panel, QWidget *page) {
    auto *option = qobject_cast<CTVWallOption *>(panel);
    auto *wall = qobject_cast<CTVWallPage *>(page);
    if (option && wall)
      QObject::connect(option, &CTVWallOption::editModeChanged, wall,
                       &CTVWallPage::changeEditMode);
  };
  return host;
}

// The editor reaches the main window's map window itself; leaving the entry
// asks about an edited map.
CBusEntryHost EmapHost() {
  CBusEntryHost host;
  host.page = [](QWidget *parent) { return new CEMapEditPage(parent); };
  // Called with the page this host built; a widget of another class, or null, makes the cast yield
  // null and the question is not asked. The entry has no panel and no wire callback, since the
  // editor works alone.
  host.leaving = [](QWidget *page) {
    if (auto *editor = qobject_cast<CEMapEditPage *>(page)) editor->onShowWaringMesaage();
  };
  return host;
}

// The wire callback keeps main as a bare pointer, so it may run only while the main window exists.
CBusEntryHost AlarmLinkHost(CMainWidget *main) {
  CBusEntryHost host;
  host.panel = [](QWidget *parent) { return new CAlarmSourceList(parent); };
  host.page = [](QWidget *parent) { return new CAlarmLinkagePage(parent); };
  host.wire = [main](QWidget *busPage, QWidget *panel, QWidget *page) {
    auto *bus = qobject_cast<CBusManagePage *>(busPage);
    auto *sources = qobject_cast<CAlarmSourceList *>(panel);
    auto *linkage = qobject_cast<CAlarmLinkagePage *>(page);
    // The three are needed together: a half-wired entry would show sources whose selection never
    // reaches the linkage page.
    if (!bus || !sources || !linkage) return;
    QObject::connect(sources, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, linkage,
            &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
    QObject::connect(sources, &CAlarmSourceList::sig_ShowAlarmPage, linkage,
            &CAlarmLinkagePage::slot_ShowAlarmPage);
    // The way back: selections run from the list to the linkage page, and saves run from the
    // linkage page to the list.
    QObject::connect(linkage, &CAlarmLinkagePage::sig_saveAlarmSource, sources,
            &CAlarmSourceList::slot_saveAlarmSource);
    QObject::connect(bus, &CBusManagePage::sig_RefreshAlarmSourceList, sources,
            &CAlarmSourceList::slot_refreshAllAlarmList);
    // Both widgets report backup actions to the same slot of the main window, which turns the
    // action number into a call on the backup link.
    QObject::connect(sources, &CAlarmSourceList::sig_sendBackProgressInfo, main,
            &CMainWidget::slot_SendBackUpProgress);
    QObject::connect(linkage, &CAlarmLinkagePage::sig_sendBackProgressInfo, main,
            &CMainWidget::slot_SendBackUpProgress);
    // The linkage offers the decoders the TV wall binds.
    if (auto *wall = qobject_cast<CTVWallPage *>(bus->entryPage(CBusManagePage::kTVWall)))
      QObject::connect(wall, &CTVWallPage::updateDecorderSetting, linkage,
              &CAlarmLinkagePage::slot_updateDecoder);
  };
  return host;
}

}  // namespace

QWidget *CMainWidget::CreateBusinessPage() {
  // The hosts are static settings of the page class, so they are registered before the page is
  // constructed and are already there while it builds its entries.
  CBusManagePage::setEntryHost(CBusManagePage::kTVWall, TvWallHost());
  CBusManagePage::setEntryHost(CBusManagePage::kEMap, EmapHost());
  CBusManagePage::setEntryHost(CBusManagePage::kAlarmLink, AlarmLinkHost(this));
  auto *page = new CBusManagePage(this);
  // Connected before the page is returned, so a sig_ShowbusPage emitted after creation reaches it.
  connect(this, &CMainWidget::sig_ShowbusPage, page, &CBusManagePage::slot_showBusImage);
  connect(page, &CBusManagePage::sig_SendBackUpProgressInfo, this,
          &CMainWidget::slot_SendBackUpProgress);
  // A signal joined to a signal: the page passes the device ID on to whatever is connected to its
  // own sig_UpdateDevice.
  connect(this, &CMainWidget::sig_UpdateDevice, page, &CBusManagePage::sig_UpdateDevice);
  return page;
}
