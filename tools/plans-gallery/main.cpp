// plans-gallery [--screenshot-dir DIR]
// Shows the business page on a fixture catalogue: the storage plan with two
// cameras and a week schedule, the time-section dialog of one day and the
// monitor plan editor with a task of four windows, for review by eye and
// for the screenshot test.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

#include "cbusmanagepage.h"
#include "cdatamanager.h"
#include "cmonitorplantable.h"
#include "cmonitorplanwidget.h"
#include "cmonitortasklist.h"
#include "cmydevicelistmodel.h"
#include "cmytoolbox.h"
#include "cstoreplanpage.h"
#include "cstoreplantable.h"
#include "ctimesect.h"
#include "cxmlbackupperiodtimemanager.h"
#include "gallerysupport.h"
#include "runtimetables.h"
#include "xmlmonitorscheme.h"

namespace {
void addType(int fac, const char *info) {
  // The braces zero the whole record, so fields not set here hold zero. qstrncpy cuts a text that
  // is too long and still ends it with a null.
  DEVICE_TYPE_INFO record{};
  record.Valid = 1;
  record.DevFac = fac;
  qstrncpy(record.Text, info, sizeof record.Text);
  CDataManager::instance()->setDeviceType(fac, record);
}

// A stored plan: cameras Cam 1 and 3 and the IP camera, weekdays 08:00 to
// 18:00 and Saturday mornings.
void seedStoragePlan(CDataManager *dm) {
  CXmlBackUpManager &plan = dm->backupPlan();
  // Plan and weeks are emptied before they are filled, so what loadAll brought in does not mix
  // with these entries.
  plan.ClearChannels();
  plan.AddChannel(10, 0, "Channel0", 2);
  plan.AddChannel(10, 2, "Channel2", 2);
  plan.AddChannel(11, 0, "Channel0", 2);
  CXmlBackupPeriodTimeManager &weeks = dm->backupPeriods();
  weeks.ClearWeeks();
  for (int day = 0; day < 7; ++day) {
    // All seven days get an entry, and day 0 keeps its own without periods. Times are seconds
    // since midnight: 8 * 3600 is 08:00, and 12 * 3600 + 1800 is 12:30.
    CXmlBackupWeek *week = weeks.AddWeek(day);
    if (day >= 1 && day <= 5) week->AddPeriod(0, 2, 8 * 3600, 18 * 3600);
    // Weekdays get a second period, at index 1, from 21:00 to 86400, which is the end of the day.
    if (day >= 1 && day <= 5) week->AddPeriod(1, 2, 21 * 3600, 86400);
    if (day == 6) week->AddPeriod(0, 2, 9 * 3600, 12 * 3600 + 1800);
  }
}

void seedMonitorScheme(CDataManager *dm) {
  XMLMonitorScheme *scheme = dm->GetMonitorScheme();
  auto *task = new XMLTask(0, "Entrance tour", 0);
  // The count is set before GetWindow is used. Only windows 0 and 1 of the four get channels, so
  // the editor also has empty windows to show.
  task->SetWindowCount(4);
  task->GetWindow(0)->AddChannel(10, 0, 1, 20, 0);
  task->GetWindow(0)->AddChannel(10, 1, 2, 20, 0);
  task->GetWindow(1)->AddChannel(11, 0, 1, 30, 0);
  task->GetWindow(1)->AddChannel(10, 3, 2, 15, 0);
  task->GetWindow(1)->AddChannel(10, 2, 1, 15, 0);
  scheme->AddTask(task);
  auto *night = new XMLTask(0, "Night round", 0);
  night->SetWindowCount(1);
  night->GetWindow(0)->AddChannel(12, 0, 2, 60, 0);
  scheme->AddTask(night);
}
}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot-dir"),
                    QStringLiteral("save the pictures there and exit"), QStringLiteral("dir")});
  parser.process(app);

  LoadGalleryLook(app);

  // The User tree lives in a temporary directory that is removed when main returns, so the gallery
  // works on a copy of the fixture.
  QTemporaryDir tree;
  const QString admin = tree.path() + QStringLiteral("/User/admin");
  QDir().mkpath(admin);
  QDir().mkpath(tree.path() + QStringLiteral("/bin"));
  if (!QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/plans/plans_data.xml"),
                   admin + QStringLiteral("/data.xml"))) {
    std::fprintf(stderr, "plans-gallery: cannot write the User tree\n");
    return 1;
  }
  // QFile::copy carries the source's permissions over, so a read-only fixture would give a
  // read-only copy; the owner's write right is set explicitly.
  QFile::setPermissions(admin + QStringLiteral("/data.xml"), QFile::ReadOwner | QFile::WriteOwner);
  CDataManager *dm = CDataManager::instance();
  dm->setProgramDir(tree.path() + QStringLiteral("/bin"));
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(admin);
  // The folders are set before loadAll, the seeds follow it, and the page is built last, so it
  // starts from the complete catalogue.
  dm->loadAll();
  addType(0, "Dev.Netbridge");
  addType(4, "Dev.Hcbridge");
  seedStoragePlan(dm);
  seedMonitorScheme(dm);

  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);
  bool ok = true;

  QWidget window;
  window.setObjectName(QStringLiteral("CMainWidget"));
  window.setWindowTitle(QStringLiteral("Zorv3 business page"));
  window.resize(1056, 640);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *page = new CBusManagePage(&window);
  layout->addWidget(page);
  window.show();
  page->slot_showBusImage();
  // Without a screenshot directory the window stays open in the event loop, and nothing below
  // runs.
  if (!shoot) return app.exec();

  // SaveSettled stands left of the && so that each picture is still attempted after an earlier
  // failure; ok only carries the failure on to the exit code.
  ok = SaveSettled(&window, dir, "plans-business.png", "plans-gallery") && ok;
  CStorePlanPage *storage = page->storePlanPage();
  ok = storage && SaveSettled(storage->table(), dir, "plans-week-table.png", "plans-gallery") && ok;

  CTimeSect dialog;
  // The table is copied, and the dialog gets the address of the copy, so edits made through that
  // pointer stay out of the page's own table.
  TimeSectTable buffer = *storage->table()->timeSectTable(false);
  dialog.setDaySections(buffer.days[1]);
  dialog.setTable(&buffer, 1);
  dialog.show();
  ok = SaveSettled(&dialog, dir, "plans-time-section.png", "plans-gallery") && ok;
  dialog.hide();

  // The tool box is switched to its second item before the editor is fetched and the window is
  // saved.
  page->toolBox()->setCurrentItem(1);
  CMonitorPlanWidget *editor = page->planWidget();
  ok = editor && SaveSettled(&window, dir, "plans-monitor-editor.png", "plans-gallery") && ok;
  // A null editor has already turned ok to false above; this test only skips the last picture.
  if (editor) {
    editor->changeCurrentWnd(2);
    ok = SaveSettled(&window, dir, "plans-monitor-window.png", "plans-gallery") && ok;
  }
  return ok ? 0 : 1;
}
