// Cruise editing in the PTZ set-up dialog against a simulated Hcbridge
// hybrid recorder: the PTZ pad, the dialog, the login and configuration
// modules and the adapter in-process, the dialog's requests carried to the
// configuration module and its replies handed back to the pad from another
// thread, as the main window's dispatch does. After every add, delete and
// clear the camera's points (read over the simulator's control port), the
// PTZ cache and the dialog's rows are the same points in the same order,
// also when another client changed the camera's cruise meanwhile.
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <list>
#include <memory>

#include "cappcontext.h"
#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cdeviceref.h"
#include "cnetsdkinterface.h"
#include "configurehost.h"
#include "cpicturebutton.h"
#include "cptzfuncsetwidgetex.h"
#include "crealplayhandle.h"
#include "csdkmanager.h"
#include "handlefixture.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "ptzcontralwidget.h"
#include "tipsdlg.h"

namespace {

constexpr int kHcbridgeFac = 4;
constexpr int kWindow = 0;
constexpr int kChannel = 0;
constexpr int kCruise = 1;

// One point of a cruise: preset, stay time, speed.
struct Point {
  int preset, stay, speed;
  bool operator==(const Point &o) const {
    return preset == o.preset && stay == o.stay && speed == o.speed;
  }
};

QString Text(const QList<Point> &points) {
  QStringList out;
  for (const Point &p : points)
    out << QStringLiteral("%1/%2/%3").arg(p.preset).arg(p.stay).arg(p.speed);
  return out.join(QLatin1Char(' '));
}

// Cruise 1 as an operator left it: six points, preset 3 visited twice.
const QList<Point> kSeeded = {{1, 11, 1}, {2, 12, 2}, {3, 13, 3},
                              {4, 14, 4}, {5, 15, 5}, {3, 16, 6}};

void IgnoreStream(int32_t, int32_t, const char *, int32_t, void *) {}

}  // namespace

class TestPtzSetupSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void cruiseEditsKeepCameraCacheAndListInStep_data();
  void cruiseEditsKeepCameraCacheAndListInStep();
  void aRefusedPointIsToldAndTheListShowsTheCamera();
  void aDeleteFromAStaleListTakesTheChosenPointOrNone();

 private:
  CPtzFuncSetWidgetEx *dialog() const { return m_pad->setupDialog(); }
  // Opens the set-up as the pad's button does; waits for the cruise read.
  void open();
  // Presses a button of the dialog and waits until its reply was applied.
  void press(CPictureButton *button);
  void add(const Point &p);
  void removeRow(int row);
  // Another client deletes the camera's point at `place` (from 0).
  void removeElsewhere(int place, int preset);
  QList<Point> camera();
  QList<Point> cache();
  QList<Point> rows();
  // The three views agree with `want`, and the rows are numbered 0, 1, ...
  void compare(const QList<Point> &want, const QString &step);
  int loginHandle();

  LoginWorld m_world;
  ConfigureModuleHost m_host{252, 258};
  std::unique_ptr<CConfigureMdl> m_configure;
  std::unique_ptr<PTZContralWidget> m_pad;
  std::atomic<int> m_replies{0};
  TipsDlg::TestSeam m_tips;
  int m_device = 0;
  int32_t m_live = 0;
};

void TestPtzSetupSim::initTestCase() {
  simdev::World world = SmallWorld();
  simdev::DeviceDef hvr;
  std::string error;
  QVERIFY2(SampleDevice("hc-hvr", &hvr, &error), error.c_str());
  world.devices.push_back(hvr);
  QString startError;
  QVERIFY2(m_world.start(world, &startError), qPrintable(startError));
  QVERIFY(m_world.sdk()->GetNetSdk(kHcbridgeFac));
  m_world.createModule();
  m_device = m_world.addDevice("hc-hvr", kConnectIp, kHcbridgeFac);
  QVERIFY(m_device > 0);

  CConfigureMdl::Services services;
  services.dataManager = m_world.dataManager();
  services.sdkManager = m_world.sdk();
  m_configure = std::make_unique<CConfigureMdl>(&m_world.sink(), services);
  m_configure->Start(QThread::InheritPriority);
  m_host.module = m_configure.get();
  CRealPlayHandle::GetInstance()->SetHost(&m_host);
  m_pad = std::make_unique<PTZContralWidget>();
  ConfigureModuleHost *host = &m_host;
  PTZContralWidget *pad = m_pad.get();
  CLoginDeviceMdl *login = m_world.module();
  std::atomic<int> *replies = &m_replies;
  m_world.sink().setRoute([host, pad, login, replies](ModuleMessage *m) {
    if (m->destination == MODULE_LOGIN) return login->Post(m) == 0;
    ModuleMessage request;
    if (m->kind != MESSAGE_REPLY || !host->take(m->id, &request)) return false;
    pad->OnCommandResult(&request, m);  // queued to the GUI thread
    ++*replies;
    return true;
  });

  // Logged in, and the channel live in window 1: cruises travel on its stream.
  m_world.post(203, MESSAGE_NOTICE, m_device);
  ModuleMessage loginRequest;
  ClearModuleMessage(&loginRequest);
  loginRequest.code = 202;
  loginRequest.kind = MESSAGE_REQUEST;
  loginRequest.id = 900000;
  loginRequest.source = MODULE_UI;
  loginRequest.destination = MODULE_LOGIN;
  loginRequest.setIntAt(kDeviceIdOffset, m_device);
  m_world.module()->Post(&loginRequest);
  ModuleMessage r;
  QVERIFY(m_world.sink().take(
      [](const ModuleMessage &x) { return x.kind == MESSAGE_REPLY && x.code == 202; }, &r));
  QCOMPARE(r.result, 0);
  int32_t streamError = 0;
  m_live = m_world.sdk()
               ->GetNetSdk(kHcbridgeFac)
               ->StartRealPlay(loginHandle(), kChannel, 0, 0, &IgnoreStream, nullptr, &streamError);
  QVERIFY(m_live);
  CAppContext *context = CAppContext::instance();
  {
    CPlayWndInfo *w = context->liveWndInfo(kWindow);
    CPlayWndInfo::Guard guard(w);
    w->nState = 1;
    w->nPlayStatus = 1;
    w->lDevID = m_device;
    w->nChannel = kChannel;
  }
  context->m_activeLiveWnd = kWindow;
  TipsDlg::setTestSeam(&m_tips);
}

void TestPtzSetupSim::cleanupTestCase() {
  TipsDlg::setTestSeam(nullptr);
  m_pad.reset();
  if (m_live) m_world.sdk()->GetNetSdk(kHcbridgeFac)->StopRealPlay(m_live, loginHandle(), kChannel);
  CRealPlayHandle::GetInstance()->SetHost(nullptr);
  m_world.sink().setRoute(nullptr);
  if (m_configure) m_configure->Stop();
  m_configure.reset();
  CAppContext::instance()->liveWndInfo(kWindow)->reset();
}

// Each case starts from that cruise 1 on the camera and, as after a
// restart, nothing of it cached.
void TestPtzSetupSim::init() {
  m_tips.shown.clear();
  open();
  if (!rows().isEmpty()) press(dialog()->m_btnClear);
  for (const Point &p : kSeeded) add(p);
  m_world.dataManager()->clearCruises(CDataManager::channelKey(m_device, kChannel));
  dialog()->hide();
  open();
  compare(kSeeded, QStringLiteral("seeded"));
}

void TestPtzSetupSim::cleanup() {
  if (m_pad) dialog()->hide();
}

int TestPtzSetupSim::loginHandle() {
  CDeviceRef record(m_world.dataManager(), m_device);
  return record.get() ? record->LoginHandle : 0;
}

void TestPtzSetupSim::open() {
  const int before = m_replies;
  const int reads = m_host.of(255).size();
  m_pad->slot_btnConfig();
  QVERIFY(dialog()->isVisible());
  if (m_host.of(255).size() > reads)
    QVERIFY(QTest::qWaitFor([&] { return m_replies > before; }, 15000));
  QCoreApplication::processEvents();
}

void TestPtzSetupSim::press(CPictureButton *button) {
  const int before = m_replies;
  QTest::mouseClick(button, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([&] { return m_replies > before; }, 15000));
  QCoreApplication::processEvents();
}

void TestPtzSetupSim::add(const Point &p) {
  dialog()->m_spinPoint2->setValue(p.preset);
  dialog()->m_editName_2->setText(QString::number(p.stay));
  dialog()->m_editSpeed->setText(QString::number(p.speed));
  press(dialog()->m_btnAddPoint_2);
}

// Selects the row with a click on its first cell, then presses Delete.
void TestPtzSetupSim::removeRow(int row) {
  QTableWidget *table = dialog()->m_tableTrace;
  QTableWidgetItem *item = table->item(row, 0);
  QVERIFY(item);
  table->scrollToItem(item);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(item).center());
  QCOMPARE(table->currentRow(), row);
  press(dialog()->m_btnDelPoint_2);
}

void TestPtzSetupSim::removeElsewhere(int place, int preset) {
  PtzParam param;
  std::memset(&param, 0, sizeof param);
  param.route = kCruise;
  param.speed = preset;
  param.pointIndex = place;
  param.dwellTime = place + 1;
  QVERIFY(m_world.sdk()->GetNetSdk(kHcbridgeFac)->SendPtzCtrl(
      loginHandle(), kChannel, PTZ_DEL_CRUISE_POINT, &param, nullptr, 1, 0));
}

QList<Point> TestPtzSetupSim::camera() {
  QTcpSocket control;
  control.connectToHost(QString::fromStdString(m_world.sim().controlAddress()),
                        m_world.sim().controlPort());
  QList<Point> out;
  if (!control.waitForConnected(5000)) return out;
  control.write(QStringLiteral("cruise hc-hvr %1 %2\n").arg(kChannel).arg(kCruise).toUtf8());
  while (!control.canReadLine() && control.waitForReadyRead(5000)) {
  }
  const QString answer = QString::fromUtf8(control.readLine()).trimmed();
  if (!answer.startsWith(QLatin1String("OK points="))) return {{-1, -1, -1}};
  const QString list = answer.mid(int(strlen("OK points=")));
  for (const QString &point : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList v = point.split(QLatin1Char('/'));
    out << Point{v.value(0).toInt(), v.value(1).toInt(), v.value(2).toInt()};
  }
  return out;
}

QList<Point> TestPtzSetupSim::cache() {
  std::list<PTZ_POINT> points;
  m_world.dataManager()->getCruisePoints(CDataManager::channelKey(m_device, kChannel), kCruise,
                                         points);
  QList<Point> out;
  for (const PTZ_POINT &p : points) out << Point{p.byPresetNo, p.byParam2, p.byParam1};
  return out;
}

QList<Point> TestPtzSetupSim::rows() {
  QTableWidget *t = dialog()->m_tableTrace;
  QList<Point> out;
  for (int r = 0; r < t->rowCount(); ++r)
    out << Point{t->item(r, 0)->text().toInt(), t->item(r, 1)->text().toInt(),
                 t->item(r, 2)->text().toInt()};
  return out;
}

void TestPtzSetupSim::compare(const QList<Point> &want, const QString &step) {
  const QString expected = Text(want);
  QCOMPARE(Text(camera()) + QStringLiteral(" (camera after ") + step + ')',
           expected + QStringLiteral(" (camera after ") + step + ')');
  QCOMPARE(Text(cache()) + QStringLiteral(" (cache after ") + step + ')',
           expected + QStringLiteral(" (cache after ") + step + ')');
  QCOMPARE(Text(rows()) + QStringLiteral(" (list after ") + step + ')',
           expected + QStringLiteral(" (list after ") + step + ')');
  // The point numbers are the camera's: 0, 1, 2, ...
  QTableWidget *t = dialog()->m_tableTrace;
  for (int r = 0; r < t->rowCount(); ++r) QCOMPARE(t->item(r, 3)->text(), QString::number(r));
}

// Steps: "del N" selects row N and deletes it, "add P/S/V" adds preset P
// with stay time S and speed V, "clear" clears the cruise, "reopen" closes
// and opens the set-up, "away N" deletes the camera's point N from another
// client, behind the dialog's back (only the camera is compared after it).
void TestPtzSetupSim::cruiseEditsKeepCameraCacheAndListInStep_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::newRow("first") << QStringList{"del 0", "del 0", "reopen"};
  QTest::newRow("middle") << QStringList{"del 3", "reopen", "del 1"};
  QTest::newRow("last") << QStringList{"del 5", "del 4", "reopen", "add 6/20/2"};
  QTest::newRow("preset used twice, first") << QStringList{"del 2", "reopen"};
  QTest::newRow("preset used twice, second") << QStringList{"del 5", "del 2", "reopen"};
  QTest::newRow("middle, last, then add")
      << QStringList{"del 1", "del 4", "reopen", "add 2/17/7", "reopen"};
  QTest::newRow("clear, then add") << QStringList{"clear", "reopen", "add 7/9/3", "add 7/8/4"};
  QTest::newRow("every point from the front")
      << QStringList{"del 0", "del 0", "del 0", "del 0", "del 0", "del 0", "add 1/5/5"};
  QTest::newRow("changed elsewhere, reopened")
      << QStringList{"away 0", "reopen", "add 7/9/3", "reopen"};
  QTest::newRow("changed elsewhere, added to at once") << QStringList{"away 0", "add 7/9/3"};
  QTest::newRow("changed elsewhere twice, added to at once")
      << QStringList{"away 5", "away 1", "add 7/9/3", "del 3"};
}

void TestPtzSetupSim::cruiseEditsKeepCameraCacheAndListInStep() {
  QFETCH(QStringList, steps);
  QList<Point> want = kSeeded;
  for (const QString &step : steps) {
    const QStringList w = step.split(QLatin1Char(' '));
    if (w[0] == QLatin1String("del")) {
      const int row = w[1].toInt();
      removeRow(row);
      want.removeAt(row);
    } else if (w[0] == QLatin1String("away")) {
      const int place = w[1].toInt();
      removeElsewhere(place, want[place].preset);
      want.removeAt(place);
      QCOMPARE(Text(camera()), Text(want));
      continue;
    } else if (w[0] == QLatin1String("add")) {
      const QStringList v = w[1].split(QLatin1Char('/'));
      const Point p{v[0].toInt(), v[1].toInt(), v[2].toInt()};
      add(p);
      want << p;
    } else if (w[0] == QLatin1String("clear")) {
      press(dialog()->m_btnClear);
      want.clear();
    } else {
      dialog()->hide();
      open();
    }
    compare(want, step);
  }
  QCOMPARE(m_tips.shown.size(), 0);
}

// A route holds 32 points: the camera refuses a 33rd. The operator is told,
// and the list still shows the 32 points the camera holds.
void TestPtzSetupSim::aRefusedPointIsToldAndTheListShowsTheCamera() {
  QList<Point> want = kSeeded;
  for (int i = int(want.size()); i < 32; ++i) {
    const Point p{i + 1, 10, 1};
    add(p);
    want << p;
  }
  compare(want, QStringLiteral("32 points"));
  QCOMPARE(m_tips.shown.size(), 0);
  add({9, 9, 9});
  compare(want, QStringLiteral("a refused 33rd point"));
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second,
           QStringLiteral("Tip.The camera did not take the cruise change!"));
}

// Another client deletes the camera's first point while the set-up is open:
// a later row chosen in the stale list and deleted takes exactly that point
// off the camera. When the camera no longer holds the point chosen, nothing
// is deleted, the operator is told, and the list shows what it holds.
void TestPtzSetupSim::aDeleteFromAStaleListTakesTheChosenPointOrNone() {
  QList<Point> want = kSeeded;
  removeElsewhere(0, want[0].preset);
  want.removeAt(0);
  QCOMPARE(Text(camera()), Text(want));
  QCOMPARE(Text(rows()), Text(kSeeded));
  removeRow(2);  // 3/13/3, listed at 2, held at 1
  want.removeAt(1);
  compare(want, QStringLiteral("a delete from the stale list"));
  QCOMPARE(m_tips.shown.size(), 0);

  removeElsewhere(0, want[0].preset);
  want.removeAt(0);
  removeRow(0);  // 2/12/2, which the camera no longer holds
  compare(want, QStringLiteral("a delete of a point gone elsewhere"));
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown[0].second, QStringLiteral("Tip.The camera no longer holds this point!"));
}

QTEST_MAIN(TestPtzSetupSim)
#include "tst_ptzsetup_sim.moc"
