// The two PTZ set-up dialogs: the requests they post for their window, the
// replies that change their lists, and the refusals they tell.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "celadtictitle.h"
#include "cpicturebutton.h"
#include "cptzfuncsetwidgetex.h"
#include "cptzfunctionsetwidget.h"
#include "ptzresults.h"
#include "ptztestworld.h"
#include "tipsdlg.h"

using ptztest::World;

namespace {

constexpr int kWindow = 0;
constexpr int kChannel = 2;

QString Cell(QTableWidget *t, int row, int column) {
  QTableWidgetItem *item = t->item(row, column);
  return item ? item->text() : QString();
}

QList<int> HighlightedRows(QTableWidget *t) {
  QList<int> rows;
  for (const QModelIndex &i : t->selectionModel()->selectedRows()) rows << i.row();
  return rows;
}

QStringList Column(QTableWidget *t, int column) {
  QStringList out;
  for (int r = 0; r < t->rowCount(); ++r) out << Cell(t, r, column);
  return out;
}

}  // namespace

class TestPtzSetup : public QObject {
  Q_OBJECT

 private slots:
  void setPresetWithoutNameSendsItsNumber() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    // Neither manufacturer 4 nor 6: no cruise list, and nothing read for it.
    QVERIFY(dialog.m_tableTrace->isHidden());
    QVERIFY(dialog.m_editSpeed->isHidden());
    QCOMPARE(w.posted(255).size(), 0);
    dialog.m_spinPoint->setValue(7);
    QTest::mouseClick(dialog.m_btnAddPoint, Qt::LeftButton);
    const QList<ModuleMessage> sent = w.posted(253);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(44), 7);
    QCOMPARE(sent[0].intAt(20), 5);
    QCOMPARE(sent[0].intAt(24), 5);
    QCOMPARE(sent[0].intAt(568), kWindow);
    QCOMPARE(sent[0].intAt(kDeviceIdOffset), dev);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&sent[0]) + 56), QStringLiteral("7"));
  }

  void longNameIsCutOnACharacter() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.m_editName->setText(QString(20, QChar(0x00e9)));  // 40 bytes of UTF-8
    QTest::mouseClick(dialog.m_btnAddPoint, Qt::LeftButton);
    const QByteArray name(reinterpret_cast<const char *>(&w.posted(253).at(0)) + 56);
    QCOMPARE(name.size(), 30);
    QCOMPARE(QString::fromUtf8(name), QString(15, QChar(0x00e9)));
  }

  void cruisePointEditsCountEmptyAsOneAndLettersAsZero() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QCOMPARE(w.posted(255).size(), 1);  // nothing cached: the cruises are read
    QCOMPARE(w.posted(255)[0].intAt(568), kWindow);
    dialog.m_editName_2->clear();
    dialog.m_editSpeed->setText(QStringLiteral("fast"));
    QTest::mouseClick(dialog.m_btnAddPoint_2, Qt::LeftButton);
    const QList<ModuleMessage> sent = w.posted(256);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(44), 1);
    QCOMPARE(sent[0].intAt(48), 0);
    QCOMPARE(sent[0].intAt(52), 0);
  }

  void manufacturerSixDeletesOnlyTheLastPoint() {
    World w;
    const int dev = w.device(6);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    for (int i = 0; i < 3; ++i)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(10 + i, "", 3, 4, i));
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    // The cache is shown at once; what the camera holds now is asked for all
    // the same, as another client may have changed it since.
    QCOMPARE(w.posted(255).size(), 1);
    QCOMPARE(Column(dialog.m_tableTrace, 0), QStringList({"10", "11", "12"}));
    QCOMPARE(Column(dialog.m_tableTrace, 3), QStringList({"0", "1", "2"}));

    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    dialog.slot_OnListSelected(1, 0);
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].second, QStringLiteral("Tip.Error,You can only delete the last point!"));
    QCOMPARE(w.posted(257).size(), 0);

    dialog.slot_OnListSelected(2, 0);
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    TipsDlg::setTestSeam(nullptr);
    const QList<ModuleMessage> sent = w.posted(257);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(52), 2);
    QCOMPARE(sent[0].intAt(24), 12);
    // The module leaves what the device holds in the cache before it replies.
    PTZ_CRUISE_POINT_REQ gone;
    std::memset(&gone, 0, sizeof gone);
    gone.wCruiseNo = 1;
    CDataManager::instance()->removeCruisePoint(key, gone, 2);
    const ModuleMessage reply = ptztest::Reply(sent[0]);
    dialog.OnCommandResult(&sent[0], &reply);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 2);
    QCOMPARE(dialog.selectedPoint(), 1);
  }

  // Every opening reads the camera's cruises. When that read fails the list
  // keeps the points read before, and the operator is told, once for the
  // opening, that they may be out of date. A read that succeeds, or one an
  // opening since has overtaken, or one answered after the dialog was
  // closed, tells nothing.
  void failedReadAtOpeningIsTold_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("earlierOpening");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("told");
    QTest::addColumn<QStringList>("listed");
    const QStringList before{"10", "11"};
    QTest::newRow("read fails") << -1 << false << true << 1 << before;
    QTest::newRow("read succeeds") << 0 << false << true << 0 << QStringList{"10", "11", "12"};
    QTest::newRow("an earlier opening's read fails") << -1 << true << true << 0 << before;
    QTest::newRow("read fails after the dialog closed") << -1 << false << false << 0 << before;
    QTest::newRow("device away") << int(kResultDeviceOffline) << false << true << 1 << before;
  }

  void failedReadAtOpeningIsTold() {
    QFETCH(int, result);
    QFETCH(bool, earlierOpening);
    QFETCH(bool, open);
    QFETCH(int, told);
    QFETCH(QStringList, listed);
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    for (int i = 0; i < 2; ++i)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(10 + i, "", 3, 4, i));
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    // Opened again (the pad's button, pressed twice) before the first read
    // was answered.
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QCOMPARE(w.posted(255).size(), 2);
    const ModuleMessage request = w.posted(255).at(earlierOpening ? 0 : 1);
    if (!open) dialog.hide();
    // A read that succeeds leaves what the camera holds in the cache.
    if (result == 0) ptztest::AddCruisePoint(key, 1, ptztest::Point(12, "", 3, 4, 2));

    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    const ModuleMessage reply = ptztest::Reply(request, result);
    dialog.OnCommandResult(&request, &reply);
    dialog.OnCommandResult(&request, &reply);
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(seam.shown.size(), told);
    if (told)
      QCOMPARE(seam.shown[0].second, result == kResultDeviceOffline
                                         ? QStringLiteral("Tip.The device is not online!")
                                         : QStringLiteral("Tip.The cruises could not be read!"));
    QCOMPARE(Column(dialog.m_tableTrace, 0), listed);
  }

  // After a delete's reply the inputs show the highlighted row, or no row
  // is highlighted: the next Delete takes the point the operator reads.
  void afterADeleteTheInputsShowTheHighlightedPoint_data() {
    QTest::addColumn<int>("row");     // chosen and deleted
    QTest::addColumn<int>("result");  // of the delete
    QTest::addColumn<int>("points");  // in the cruise
    QTest::newRow("a middle point") << 2 << 0 << 4;
    QTest::newRow("the first point") << 0 << 0 << 4;
    QTest::newRow("the last point") << 3 << 0 << 4;
    QTest::newRow("the only point") << 0 << 0 << 1;
    QTest::newRow("no longer held") << 1 << int(kResultPointNotHeld) << 4;
    QTest::newRow("cruises unread") << 2 << int(kResultCruisesUnread) << 4;
  }

  void afterADeleteTheInputsShowTheHighlightedPoint() {
    QFETCH(int, row);
    QFETCH(int, result);
    QFETCH(int, points);
    World w;
    const int dev = w.device(4);
    const QString key = CDataManager::channelKey(dev, kChannel);
    for (int i = 0; i < points; ++i)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(10 + i, "", 20 + i, 30 + i, i));
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    dialog.slot_OnListSelected(row, 0);
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    const ModuleMessage sent = w.posted(257).at(0);
    if (result == 0) {
      // The camera took it: the cache holds what the camera holds.
      PTZ_CRUISE_POINT_REQ gone;
      std::memset(&gone, 0, sizeof gone);
      gone.wCruiseNo = 1;
      CDataManager::instance()->removeCruisePoint(key, gone, row);
    }
    ModuleMessage reply = ptztest::Reply(sent, result);
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    dialog.OnCommandResult(&sent, &reply);
    TipsDlg::setTestSeam(nullptr);

    const QModelIndexList marked = dialog.m_tableTrace->selectionModel()->selectedRows();
    QVERIFY(marked.size() <= 1);
    if (marked.isEmpty()) {
      QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
      return;
    }
    const int shown = marked[0].row();
    QCOMPARE(dialog.m_spinPoint2->text(), Cell(dialog.m_tableTrace, shown, 0));
    QCOMPARE(dialog.m_editName_2->text(), Cell(dialog.m_tableTrace, shown, 1));
    QCOMPARE(dialog.m_editSpeed->text(), Cell(dialog.m_tableTrace, shown, 2));
    // The next Delete names the highlighted point.
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    const ModuleMessage next = w.posted(257).last();
    QCOMPARE(w.posted(257).size(), 2);
    QCOMPARE(QString::number(next.intAt(24)), Cell(dialog.m_tableTrace, shown, 0));
    QCOMPARE(QString::number(next.intAt(44)), Cell(dialog.m_tableTrace, shown, 1));
    QCOMPARE(QString::number(next.intAt(48)), Cell(dialog.m_tableTrace, shown, 2));
  }

  // The cruise inputs show the highlighted point from the opening on, also
  // when the highlight is moved with the keys: Delete takes the point they
  // show.
  void inputsShowTheHighlightedPoint_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("points");  // preset p, stay time 20 + p, speed p
    QTest::addColumn<int>("up");      // presses of the Up key in the list
    QTest::newRow("one point") << 4 << 1 << 0;
    QTest::newRow("three points") << 4 << 3 << 0;
    QTest::newRow("three points, last point only") << 6 << 3 << 0;
    QTest::newRow("one point, last point only") << 6 << 1 << 0;
    QTest::newRow("three points, one up") << 4 << 3 << 1;
    QTest::newRow("three points, two up") << 4 << 3 << 2;
  }

  void inputsShowTheHighlightedPoint() {
    QFETCH(int, fac);
    QFETCH(int, points);
    QFETCH(int, up);
    World w;
    const int dev = w.device(fac, "hc-hvr");
    const QString key = CDataManager::channelKey(dev, kChannel);
    for (int p = 1; p <= points; ++p)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(p, "", p, 20 + p, p - 1));
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.m_tableTrace;
    for (int i = 0; i < up; ++i) QTest::keyClick(table, Qt::Key_Up);
    const int row = points - 1 - up;
    const int preset = row + 1;
    QCOMPARE(HighlightedRows(table), QList<int>{row});
    QCOMPARE(dialog.m_spinPoint2->value(), preset);
    QCOMPARE(dialog.m_editName_2->text(), QString::number(20 + preset));
    QCOMPARE(dialog.m_editSpeed->text(), QString::number(preset));
    QVERIFY(dialog.m_btnDelPoint_2->isEnabled());
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    const QList<ModuleMessage> sent = w.posted(257);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(24), preset);
    QCOMPARE(sent[0].intAt(44), 20 + preset);
    QCOMPARE(sent[0].intAt(48), preset);
    QCOMPARE(sent[0].intAt(52), row);
  }

  // With no point in the list Delete is greyed and sends nothing, and the
  // inputs start again from their first values (a deleted point's values
  // are no longer there to delete); a point added afterwards is shown and
  // can be deleted.
  void deleteIsGreyedWithoutAPoint_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("step");  // what empties the list
    QTest::newRow("empty at opening") << 4 << 0 << "open";
    QTest::newRow("empty at opening, last point only") << 6 << 0 << "open";
    QTest::newRow("the only point deleted") << 4 << 1 << "delete";
    QTest::newRow("the only point deleted, last point only") << 6 << 1 << "delete";
    QTest::newRow("the cruise cleared") << 4 << 3 << "clear";
    QTest::newRow("an empty cruise chosen") << 4 << 3 << "cruise 2";
  }

  void deleteIsGreyedWithoutAPoint() {
    QFETCH(int, fac);
    QFETCH(int, points);
    QFETCH(QString, step);
    World w;
    const int dev = w.device(fac, "hc-hvr");
    const QString key = CDataManager::channelKey(dev, kChannel);
    for (int p = 1; p <= points; ++p)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(p, "", p, 20 + p, p - 1));
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    // The camera takes the change: the module leaves it in the cache before
    // it replies.
    auto answer = [&](int code) {
      const ModuleMessage request = w.posted(code).last();
      const ModuleMessage reply = ptztest::Reply(request);
      dialog.OnCommandResult(&request, &reply);
    };
    if (step == "delete") {
      QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
      CDataManager::instance()->deleteCruise(key, 1);
      answer(257);
    } else if (step == "clear") {
      QTest::mouseClick(dialog.m_btnClear, Qt::LeftButton);
      CDataManager::instance()->deleteCruise(key, 1);
      answer(258);
    } else if (step == "cruise 2") {
      dialog.m_spinTrace->setValue(2);
    }
    const int deletes = w.posted(257).size();
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
    QVERIFY(!dialog.m_btnDelPoint_2->isEnabled());
    QCOMPARE(dialog.m_spinPoint2->value(), 1);
    QCOMPARE(dialog.m_editName_2->text(), QStringLiteral("1"));
    QCOMPARE(dialog.m_editSpeed->text(), QStringLiteral("1"));
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    dialog.slot_OnBtnDelTracepoint();
    QCOMPARE(w.posted(257).size(), deletes);
    QCOMPARE(seam.shown.size(), 0);

    dialog.m_spinPoint2->setValue(7);
    dialog.m_editName_2->setText(QStringLiteral("27"));
    dialog.m_editSpeed->setText(QStringLiteral("4"));
    QTest::mouseClick(dialog.m_btnAddPoint_2, Qt::LeftButton);
    ptztest::AddCruisePoint(key, dialog.m_spinTrace->value(), ptztest::Point(7, "", 4, 27, 0));
    answer(256);
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(Column(dialog.m_tableTrace, 0), QStringList{"7"});
    QVERIFY(dialog.m_btnDelPoint_2->isEnabled());
    QCOMPARE(dialog.m_editName_2->text(), QStringLiteral("27"));
  }

  // Each opening whose read fails is told, one after another.
  void everyFailedOpeningIsTold() {
    World w;
    const int dev = w.device(6);
    w.showLive(kWindow, dev, kChannel);
    ptztest::AddCruisePoint(CDataManager::channelKey(dev, kChannel), 1,
                            ptztest::Point(7, "", 1, 1, 0));
    CPtzFuncSetWidgetEx dialog;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    for (int opening = 1; opening <= 2; ++opening) {
      dialog.SetChannelInfo(kWindow, dev, kChannel);
      dialog.show();
      const ModuleMessage request = w.posted(255).last();
      const ModuleMessage reply = ptztest::Reply(request, -1);
      dialog.OnCommandResult(&request, &reply);
      QCOMPARE(seam.shown.size(), opening);
      QCOMPARE(Column(dialog.m_tableTrace, 0), QStringList{"7"});
      dialog.hide();
    }
    TipsDlg::setTestSeam(nullptr);
  }

  // A camera keeps a cruise point's stay time and speed in a byte each: a
  // value beyond it is refused in words, and nothing goes out.
  void cruisePointValuesBeyondTheCameraAreRefused_data() {
    QTest::addColumn<QString>("stay");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("sent");
    QTest::newRow("stay time 300") << "300" << "1" << false;
    QTest::newRow("speed 256") << "1" << "256" << false;
    QTest::newRow("negative stay time") << "-1" << "1" << false;
    QTest::newRow("both at the top") << "255" << "255" << true;
    QTest::newRow("both at the bottom") << "0" << "0" << true;
  }

  void cruisePointValuesBeyondTheCameraAreRefused() {
    QFETCH(QString, stay);
    QFETCH(QString, speed);
    QFETCH(bool, sent);
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.m_editName_2->setText(stay);
    dialog.m_editSpeed->setText(speed);
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    QTest::mouseClick(dialog.m_btnAddPoint_2, Qt::LeftButton);
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(w.posted(256).size(), sent ? 1 : 0);
    QCOMPARE(seam.shown.size(), sent ? 0 : 1);
    if (sent) {
      QCOMPARE(w.posted(256)[0].intAt(44), stay.toInt());
      QCOMPARE(w.posted(256)[0].intAt(48), speed.toInt());
    } else {
      QCOMPARE(seam.shown[0].second, QStringLiteral("Tip.Stay time and speed are 0 to 255!"));
    }
  }

  // What the operator types stops at what the camera keeps.
  void typedCruisePointValuesStayWithinTheCamera() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.m_editName_2->clear();
    QTest::keyClicks(dialog.m_editName_2, QStringLiteral("300"));
    QCOMPARE(dialog.m_editName_2->text(), QStringLiteral("30"));
    dialog.m_editSpeed->clear();
    QTest::keyClicks(dialog.m_editSpeed, QStringLiteral("-999"));
    QCOMPARE(dialog.m_editSpeed->text(), QStringLiteral("99"));
  }

  // The list shows the cache, which the module fills from the device: a
  // refused change is told and lists what the device holds; a reply for
  // another cruise leaves the list.
  void repliesForAnotherCruiseOrAFailureChangeNothing() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();  // a refusal is told while the dialog is open
    dialog.m_spinTrace->setValue(3);
    QTest::mouseClick(dialog.m_btnAddPoint_2, Qt::LeftButton);
    ModuleMessage request = w.posted(256).at(0);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    const ModuleMessage failed = ptztest::Reply(request, kResultRefusedReadBack);
    dialog.OnCommandResult(&request, &failed);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].second,
             QStringLiteral("Tip.The camera did not take the cruise change!"));
    ptztest::AddCruisePoint(key, 2, ptztest::Point(9, "", 1, 1, 0));
    request.setIntAt(20, 2);
    const ModuleMessage other = ptztest::Reply(request);
    dialog.OnCommandResult(&request, &other);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
    ptztest::AddCruisePoint(key, 3, ptztest::Point(1, "", 1, 1, 0));
    request.setIntAt(20, 3);
    const ModuleMessage ok = ptztest::Reply(request);
    dialog.OnCommandResult(&request, &ok);
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 1);
    QCOMPARE(seam.shown.size(), 1);
  }

  // One dialog serves camera after camera: an opening for a Netbridge camera
  // after an Hcbridge one sends none of the values typed for the Hcbridge
  // camera, names its camera in the title, and keeps each section's arrow
  // right after its title.
  void openingStartsFromTheCameraItIsOpenedFor() {
    World w;
    const int hc = w.device(4, "hc-cam");
    const int nb = w.device(0, "nb-cam");
    const QString hcKey = CDataManager::channelKey(hc, kChannel);
    ptztest::AddCruisePoint(hcKey, 2, ptztest::Point(4, "", 3, 9, 0));
    w.showLive(kWindow, hc, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, hc, kChannel);
    dialog.m_spinTrace->setValue(2);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 1);
    dialog.m_spinPoint->setValue(8);
    dialog.m_editName->setText(QStringLiteral("Gate"));
    dialog.m_spinPoint2->setValue(2);
    dialog.m_editName_2->setText(QStringLiteral("17"));
    dialog.m_editSpeed->setText(QStringLiteral("7"));

    w.showLive(kWindow, nb, kChannel);
    dialog.SetChannelInfo(kWindow, nb, kChannel);
    QVERIFY(dialog.windowTitle().contains(QStringLiteral("nb-cam")));
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);
    QCOMPARE(dialog.selectedPoint(), 0);
    QCOMPARE(dialog.m_editName->text(), QString());
    QTest::mouseClick(dialog.m_btnAddPoint_2, Qt::LeftButton);
    QTest::mouseClick(dialog.m_btnAddPoint, Qt::LeftButton);
    const ModuleMessage add = w.posted(256).at(0);
    QCOMPARE(add.intAt(20), 1);  // cruise
    QCOMPARE(add.intAt(24), 1);  // preset
    QCOMPARE(add.intAt(44), 1);  // stay time
    QCOMPARE(add.intAt(48), 1);  // speed
    QCOMPARE(add.intAt(52), 0);  // point index
    QCOMPARE(w.posted(253).at(0).intAt(44), 1);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&w.posted(253).at(0)) + 56),
             QStringLiteral("1"));

    // Back on the Hcbridge camera: its cruise 1, not the one chosen before.
    w.showLive(kWindow, hc, kChannel);
    dialog.SetChannelInfo(kWindow, hc, kChannel);
    QVERIFY(dialog.windowTitle().contains(QStringLiteral("hc-cam")));
    QCOMPARE(dialog.m_spinTrace->value(), 1);
    QCOMPARE(dialog.m_tableTrace->rowCount(), 0);

    for (CEladticTitle *title : dialog.findChildren<CEladticTitle *>()) {
      QLabel *text = title->findChild<QLabel *>();
      QVERIFY(text);
      const int ink = text->fontMetrics().horizontalAdvance(text->text());
      // The arrow is drawn 9 to 16 pixels before the title's right end.
      QVERIFY2(title->width() - ink <= 20,
               qPrintable(QStringLiteral("%1: %2 pixels wide for %3 pixels of text")
                              .arg(text->text())
                              .arg(title->width())
                              .arg(ink)));
    }
  }

  // The cruise list shows preset, stay and speed; the point's place on the
  // device is kept in a column of its own that the operator does not see
  // (the header stretched it into view with 0-based numbers).
  void cruiseListShowsNoPointPlace() {
    World w;
    const int hc = w.device(4, "hc-cam");
    const QString key = CDataManager::channelKey(hc, kChannel);
    for (int p = 1; p <= 3; ++p) ptztest::AddCruisePoint(key, 1, ptztest::Point(p, "", p, p + 10, p - 1));
    w.showLive(kWindow, hc, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, hc, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.m_tableTrace;
    QCOMPARE(table->rowCount(), 3);
    QStringList shown;
    for (int c = 0; c < table->columnCount(); ++c)
      if (!table->isColumnHidden(c) && table->columnWidth(c) > 0)
        shown << table->horizontalHeaderItem(c)->text();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(Column(table, 0), QStringList({"1", "2", "3"}));
    // The place still travels with the row: a delete names the chosen point.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(2, 0)).center());
    QCOMPARE(dialog.selectedPoint(), 2);
  }

  // Opened on a camera whose cruise list it hides, after one whose list it
  // showed, while the dialog is hidden: its rows stand at their own height
  // (the list's window height, left over, pushed them apart).
  void unlistedDialogIsAsHighAsItsRows() {
    World w;
    const int hc = w.device(4, "hc-cam");
    const int mb = w.device(13, "mb-cam");
    w.showLive(kWindow, hc, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, hc, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    dialog.hide();
    w.showLive(kWindow, mb, kChannel);
    dialog.SetChannelInfo(kWindow, mb, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.m_tableTrace->isVisible());
    auto *frame = dialog.findChild<QFrame *>(QStringLiteral("frame"));
    QVERIFY(frame);
    for (QWidget *row : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!row->isVisible()) continue;
      QVERIFY2(row->height() <= row->sizeHint().height() + 2,
               qPrintable(QStringLiteral("%1 %2 is %3 high for %4")
                              .arg(row->metaObject()->className(), row->objectName())
                              .arg(row->height())
                              .arg(row->sizeHint().height())));
    }
  }

  // One dialog serves camera after camera, with and without a cruise list:
  // at every opening it takes the size of what it shows, the size it has
  // when opened first on that camera (a list opened after one without was
  // left 2.5 rows high in a dialog too small for it).
  void dialogTakesTheSizeOfWhatItShowsAtEveryOpening_data() {
    QTest::addColumn<QList<int>>("before");  // manufacturers opened before, in turn
    QTest::addColumn<int>("fac");            // the one opened last
    QTest::newRow("list after none") << QList<int>{0} << 4;
    QTest::newRow("list after none, list, none") << QList<int>{0, 4, 13} << 4;
    QTest::newRow("none after a list") << QList<int>{4} << 0;
    QTest::newRow("none after none, list") << QList<int>{13, 4} << 0;
    QTest::newRow("list after a list") << QList<int>{4} << 4;
  }

  void dialogTakesTheSizeOfWhatItShowsAtEveryOpening() {
    QFETCH(QList<int>, before);
    QFETCH(int, fac);
    World w;
    // Each opening as the pad makes it: prepared, shown, later closed.
    auto open = [&w](CPtzFuncSetWidgetEx &dialog, int manufacturer) {
      const int dev = w.device(manufacturer, manufacturer == 4 ? "hc-cam" : "other-cam");
      w.showLive(kWindow, dev, kChannel);
      dialog.SetChannelInfo(kWindow, dev, kChannel);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QCoreApplication::processEvents();
    };
    CPtzFuncSetWidgetEx first;
    open(first, fac);
    CPtzFuncSetWidgetEx dialog;
    for (int manufacturer : before) {
      open(dialog, manufacturer);
      dialog.hide();
    }
    open(dialog, fac);
    QCOMPARE(dialog.size(), first.size());
    QCOMPARE(dialog.m_tableTrace->isVisible(), fac == 4);
    if (fac == 4) {
      QCOMPARE(dialog.m_tableTrace->size(), first.m_tableTrace->size());
      QVERIFY2(dialog.m_tableTrace->height() >= 5 * dialog.m_tableTrace->rowHeight(0),
               qPrintable(QString::number(dialog.m_tableTrace->height())));
    }
  }

  // A delete names the point chosen by all the list shows of it, so that
  // the module finds it where the camera holds it now; the reply names that
  // place, and the point before it is chosen next. A dialog without a list
  // names the preset chosen.
  void deleteNamesTheChosenPointByAllItHolds() {
    World w;
    const int hc = w.device(4, "hc-cam");
    const QString key = CDataManager::channelKey(hc, kChannel);
    for (int i = 0; i < 4; ++i)
      ptztest::AddCruisePoint(key, 1, ptztest::Point(10 + i, "", 20 + i, 30 + i, i));
    w.showLive(kWindow, hc, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, hc, kChannel);
    dialog.slot_OnListSelected(2, 0);
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    const ModuleMessage sent = w.posted(257).at(0);
    QCOMPARE(sent.intAt(24), 12);  // preset
    QCOMPARE(sent.intAt(44), 32);  // stay time
    QCOMPARE(sent.intAt(48), 22);  // speed
    QCOMPARE(sent.intAt(28), 1);   // the two above name the point
    QCOMPARE(sent.intAt(52), 2);   // where the list shows it
    // Another client had deleted the first point: the camera held it at 1.
    PTZ_CRUISE_POINT_REQ gone;
    std::memset(&gone, 0, sizeof gone);
    gone.wCruiseNo = 1;
    CDataManager::instance()->removeCruisePoint(key, gone, 2);
    CDataManager::instance()->removeCruisePoint(key, gone, 0);
    ModuleMessage reply = ptztest::Reply(sent);
    reply.setIntAt(52, 1);
    dialog.OnCommandResult(&sent, &reply);
    QCOMPARE(Column(dialog.m_tableTrace, 0), QStringList({"11", "13"}));
    // The point before the one that went (held at 1) is highlighted: 11.
    QCOMPARE(dialog.m_tableTrace->selectionModel()->selectedRows().value(0).row(), 0);
    QCOMPARE(dialog.m_spinPoint2->value(), 11);

    const int mb = w.device(13, "mb-cam");
    w.showLive(kWindow, mb, kChannel);
    dialog.SetChannelInfo(kWindow, mb, kChannel);
    dialog.m_spinPoint2->setValue(7);
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    const ModuleMessage byPreset = w.posted(257).at(1);
    QCOMPARE(byPreset.intAt(24), 7);
    QCOMPARE(byPreset.intAt(28), 0);
  }

  void closedChannelDisablesTheDialog() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CPtzFuncSetWidgetEx dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    // The window now shows another device: nothing may reach it.
    w.showLive(kWindow, w.device(0, "next"), 0);
    dialog.slot_OnBtnAddpoint();
    dialog.slot_OnBtnClearTrace();
    QCOMPARE(w.posted(253).size() + w.posted(258).size(), 0);
    QVERIFY(!dialog.m_btnAddPoint->isEnabled());
    QVERIFY(!dialog.m_btnClear->isEnabled());
    w.showLive(kWindow, dev, kChannel);
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QVERIFY(dialog.m_btnAddPoint->isEnabled());
  }

  void codeTwoOpensAndAsksForWhatIsNotCached() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QCOMPARE(w.posted(252).size(), 1);
    QCOMPARE(w.posted(255).size(), 1);
    QCOMPARE(dialog.m_tablePoint->rowCount(), 0);
    ptztest::CachePresets(dev, kChannel,
                          {ptztest::Point(3, "Door", 5, 10), ptztest::Point(5, "", 4, 9)});
    const ModuleMessage reply = ptztest::Reply(w.posted(252)[0]);
    dialog.OnCommandResult(&w.posted(252)[0], &reply);
    QCOMPARE(Column(dialog.m_tablePoint, 1), QStringList({"Door", "5"}));
    QCOMPARE(dialog.m_cmbPointNum->count(), 2);
  }

  void codeTwoDeletedPresetLeavesListComboAndTour() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    ptztest::CachePresets(dev, kChannel,
                          {ptztest::Point(3, "Door", 5, 10), ptztest::Point(5, "Gate", 4, 9)});
    for (int preset : {3, 3, 5}) ptztest::AddCruisePoint(key, 1, ptztest::Point(preset, ""));
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QCOMPARE(w.host.posted.size(), 0);
    QCOMPARE(Column(dialog.m_tableTrace, 1), QStringList({"Door", "Door", "Gate"}));

    dialog.m_spinPoint->setValue(3);
    QTest::mouseClick(dialog.m_btnDelPoint, Qt::LeftButton);
    const ModuleMessage request = w.posted(254).at(0);
    QCOMPARE(request.intAt(44), 3);
    const ModuleMessage reply = ptztest::Reply(request);
    dialog.OnCommandResult(&request, &reply);
    QCOMPARE(Column(dialog.m_tablePoint, 0), QStringList({"5"}));
    QCOMPARE(dialog.m_cmbPointNum->count(), 1);
    QCOMPARE(dialog.m_cmbPointNum->itemText(0), QStringLiteral("5"));
    QCOMPARE(Column(dialog.m_tableTrace, 0), QStringList({"5"}));
  }

  // Delete takes the highlighted tour point: with none highlighted (at
  // opening, on an empty tour) it is greyed and sends nothing.
  void codeTwoDeleteTakesTheHighlightedTourPoint() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    ptztest::CachePresets(dev, kChannel,
                          {ptztest::Point(3, "Door", 5, 10), ptztest::Point(5, "Gate", 4, 9)});
    for (int preset : {3, 5}) ptztest::AddCruisePoint(key, 1, ptztest::Point(preset, ""));
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.m_lbTour, Qt::LeftButton);
    QTableWidget *tour = dialog.m_tableTrace;
    QCOMPARE(Column(tour, 0), QStringList({"3", "5"}));
    QVERIFY(!dialog.m_btnDelPoint_2->isEnabled());
    dialog.slot_OnBtnDelTracepoint();
    QCOMPARE(w.posted(257).size(), 0);

    QTest::mouseClick(tour->viewport(), Qt::LeftButton, {},
                      tour->visualItemRect(tour->item(1, 0)).center());
    QVERIFY(dialog.m_btnDelPoint_2->isEnabled());
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    QCOMPARE(w.posted(257).size(), 1);
    const ModuleMessage request = w.posted(257).at(0);
    QCOMPARE(request.intAt(24), 5);
    CDataManager::instance()->deleteCruise(key, 1);
    ptztest::AddCruisePoint(key, 1, ptztest::Point(3, ""));
    const ModuleMessage reply = ptztest::Reply(request);
    dialog.OnCommandResult(&request, &reply);
    QCOMPARE(Column(tour, 0), QStringList({"3"}));
    // The highlight went over to the point left, which the next Delete takes.
    QCOMPARE(HighlightedRows(tour), QList<int>{0});
    QVERIFY(dialog.m_btnDelPoint_2->isEnabled());
    QTest::mouseClick(dialog.m_btnDelPoint_2, Qt::LeftButton);
    QCOMPARE(w.posted(257).size(), 2);
    QCOMPARE(w.posted(257).at(1).intAt(24), 3);

    dialog.m_spinTrace->setValue(2);
    QCOMPARE(tour->rowCount(), 0);
    QVERIFY(!dialog.m_btnDelPoint_2->isEnabled());
    dialog.slot_OnBtnDelTracepoint();
    QCOMPARE(w.posted(257).size(), 2);
  }

  // The preset inputs show the highlighted preset, also when the highlight
  // is moved with the keys: Delete takes the preset they show.
  void codeTwoPresetInputsFollowTheHighlightedPreset() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    ptztest::CachePresets(dev, kChannel,
                          {ptztest::Point(3, "Door", 5, 10), ptztest::Point(5, "Gate", 4, 9)});
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *presets = dialog.m_tablePoint;
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {},
                      presets->visualItemRect(presets->item(0, 0)).center());
    QCOMPARE(dialog.m_spinPoint->value(), 3);
    QTest::keyClick(presets, Qt::Key_Down);
    QCOMPARE(HighlightedRows(presets), QList<int>{1});
    QCOMPARE(dialog.m_spinPoint->value(), 5);
    QCOMPARE(dialog.m_editName->text(), QStringLiteral("Gate"));
    QTest::mouseClick(dialog.m_btnDelPoint, Qt::LeftButton);
    QCOMPARE(w.posted(254).value(0).intAt(44), 5);
  }

  void codeTwoSetPresetUpdatesInPlaceOrAppends() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    ptztest::CachePresets(dev, kChannel, {ptztest::Point(3, "Door", 5, 10)});
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    for (int preset : {3, 9}) {
      dialog.m_spinPoint->setValue(preset);
      dialog.m_editName->setText(QStringLiteral("P%1").arg(preset));
      dialog.m_spinTime->setValue(20);
      QTest::mouseClick(dialog.m_btnAddPoint, Qt::LeftButton);
      const ModuleMessage request = w.posted(253).last();
      QCOMPARE(request.intAt(24), 20);
      const ModuleMessage reply = ptztest::Reply(request);
      dialog.OnCommandResult(&request, &reply);
    }
    QCOMPARE(Column(dialog.m_tablePoint, 1), QStringList({"P3", "P9"}));
    QCOMPARE(Column(dialog.m_tablePoint, 2), QStringList({"20", "20"}));
    QCOMPARE(dialog.m_cmbPointNum->count(), 2);
  }

  void codeTwoTourTitleOpensItsSectionAndClosesThePresets() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    CPtzFunctionSetWidget dialog;
    dialog.SetChannelInfo(kWindow, dev, kChannel);
    QVERIFY(dialog.presetSectionOpen());
    QTest::mouseClick(dialog.m_lbTour, Qt::LeftButton);
    QVERIFY(!dialog.presetSectionOpen());
    QTest::mouseClick(dialog.m_lbTour, Qt::LeftButton);  // the open one stays open
    QVERIFY(!dialog.presetSectionOpen());
    QTest::mouseClick(dialog.m_lbPreset, Qt::LeftButton);
    QVERIFY(dialog.presetSectionOpen());
  }

  // A change that was not made is told while the dialog is open, once, not
  // passed over as if it had been made: a device that is away as away; one
  // that refused as refusing, saying that the list shows the camera only
  // when the cruises were read again; a point the camera no longer holds as
  // such.
  void refusedChangeIsTold_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("told");
    const QString refused = QStringLiteral("Tip.The device refused the PTZ setting!");
    const QString readBack = QStringLiteral("Tip.The camera did not take the cruise change!");
    const QString away = QStringLiteral("Tip.The device is not online!");
    const QString notHeld = QStringLiteral("Tip.The camera no longer holds this point!");
    QTest::newRow("set preset") << 13 << "m_btnAddPoint" << 253 << -1 << refused;
    QTest::newRow("set preset, away")
        << 13 << "m_btnAddPoint" << 253 << int(kResultDeviceOffline) << away;
    QTest::newRow("delete preset") << 13 << "m_btnDelPoint" << 254 << -1 << refused;
    QTest::newRow("add cruise point, read back")
        << 4 << "m_btnAddPoint_2" << 256 << int(kResultRefusedReadBack) << readBack;
    QTest::newRow("add cruise point, not read") << 13 << "m_btnAddPoint_2" << 256 << -1 << refused;
    QTest::newRow("add cruise point, away")
        << 4 << "m_btnAddPoint_2" << 256 << int(kResultDeviceOffline) << away;
    QTest::newRow("delete cruise point, no longer held")
        << 4 << "m_btnDelPoint_2" << 257 << int(kResultPointNotHeld) << notHeld;
    QTest::newRow("delete cruise point, cruises unread")
        << 4 << "m_btnDelPoint_2" << 257 << int(kResultCruisesUnread)
        << QStringLiteral("Tip.The cruises could not be read, nothing was deleted!");
    QTest::newRow("delete cruise point, away")
        << 4 << "m_btnDelPoint_2" << 257 << int(kResultDeviceOffline) << away;
    // Without a list (Modelbridge, Netbridge) the camera cannot be read: a
    // delete of a point the client does not know is told as unchecked.
    for (int fac : {13, 0})
      QTest::addRow("delete cruise point without a list, unchecked, code %d", fac)
          << fac << "m_btnDelPoint_2" << 257 << int(kResultPointUnconfirmed)
          << QStringLiteral("Tip.The camera cannot list its cruises; the delete was sent unchecked!");
    QTest::newRow("clear cruise, read back")
        << 4 << "m_btnClear" << 258 << int(kResultRefusedReadBack) << readBack;
    QTest::newRow("set preset, code 2") << 2 << "m_btnAddPoint" << 253 << -1 << refused;
    QTest::newRow("add tour point, code 2, away")
        << 2 << "m_btnAddPoint_2" << 256 << int(kResultDeviceOffline) << away;
  }

  void refusedChangeIsTold() {
    QFETCH(int, fac);
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(QString, told);
    World w;
    const int dev = w.device(fac);
    w.showLive(kWindow, dev, kChannel);
    // A listed point for Delete to take.
    if (button == QLatin1String("m_btnDelPoint_2"))
      ptztest::AddCruisePoint(CDataManager::channelKey(dev, kChannel), 1,
                              ptztest::Point(1, "", 1, 1, 0));
    std::unique_ptr<CPtzSetupDialogBase> dialog;
    std::function<void(const ModuleMessage &, const ModuleMessage &)> apply;
    if (fac == 2) {
      auto *d = new CPtzFunctionSetWidget;
      d->SetChannelInfo(kWindow, dev, kChannel);
      apply = [d](const ModuleMessage &q, const ModuleMessage &r) { d->OnCommandResult(&q, &r); };
      dialog.reset(d);
    } else {
      auto *d = new CPtzFuncSetWidgetEx;
      d->SetChannelInfo(kWindow, dev, kChannel);
      apply = [d](const ModuleMessage &q, const ModuleMessage &r) { d->OnCommandResult(&q, &r); };
      dialog.reset(d);
    }
    dialog->show();
    QTest::mouseClick(dialog->findChild<CPictureButton *>(button), Qt::LeftButton);
    QCOMPARE(w.posted(code).size(), 1);
    const ModuleMessage request = w.posted(code).at(0);

    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    apply(request, ptztest::Reply(request));
    ModuleMessage otherWindow = request;
    otherWindow.setIntAt(568, kWindow + 1);
    apply(otherWindow, ptztest::Reply(otherWindow, result));
    QCOMPARE(seam.shown.size(), 0);
    apply(request, ptztest::Reply(request, result));
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].second, told);
    dialog->hide();
    apply(request, ptztest::Reply(request, result));  // a closed dialog tells nothing
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(seam.shown.size(), 1);
  }
};

QTEST_MAIN(TestPtzSetup)
#include "tst_ptzsetup.moc"
