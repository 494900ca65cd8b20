// The live side panel: the device notices it passes to the tree from the
// dispatch thread, and a wheel over it that does not scroll it.
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QWheelEvent>
#include <QtTest>
#include <thread>

#include "cdatamanager.h"
#include "cdevicetreewidget.h"
#include "crtmonitoroption.h"
#include "livetestworld.h"
#include "modulemessage.h"

namespace {

// Each test builds its own world and panel and judges from outside: by the recorder's child rows
// after a notice, or by the scroll bar's value after a wheel.
constexpr int kRecorder = 10;

// Gives -1 when the device has no tree item, so comparing with 0 also proves that the row exists.
int ChildrenOf(int device) {
  auto *item = static_cast<QTreeWidgetItem *>(CDataManager::instance()->deviceTreeItem(device));
  return item ? item->childCount() : -1;
}

}  // namespace

class TestRtMonitorOption : public QObject {
  Q_OBJECT

 private slots:
  void deviceNoticeReachesTheTree_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1 device state") << int(UI_DEVICE_STATE) << true;
    QTest::newRow("5 log entry") << int(UI_INFO_NOTICE) << false;
    QTest::newRow("15 colour values") << int(UI_COLOR) << false;
  }
  void deviceNoticeReachesTheTree() {
    QFETCH(int, code);
    QFETCH(bool, shown);
    livetest::World world;
    CRTMonitorOption panel;
    CDataManager::instance()->setLoginState(kRecorder, 2);
    QCOMPARE(ChildrenOf(kRecorder), 0);

    ModuleMessage notice;
    ClearModuleMessage(&notice);
    notice.kind = MESSAGE_NOTICE;
    notice.code = code;
    SetModuleMessageInt(&notice, kDeviceIdOffset, kRecorder);
    int result = -1;
    // The join makes `result` safe to read and blocks this thread's event loop meanwhile, so the
    // call must return without waiting for that loop.
    std::thread dispatch([&] { result = panel.OnDeviceEvent(&notice); });
    dispatch.join();
    QCOMPARE(result, 0);
    if (shown) {
      QTRY_VERIFY(ChildrenOf(kRecorder) > 0);
    } else {
      // Delivers what the joined thread has already posted; otherwise the count could be 0 merely
      // because nothing had run yet.
      QCoreApplication::processEvents();
      QCOMPARE(ChildrenOf(kRecorder), 0);
    }
  }

  void wheelDoesNotScroll() {
    livetest::World world;
    CRTMonitorOption panel;
    panel.resize(240, 60);
    // Content 600 high in a panel 60 high gives the bar a range; without one its value would stay
    // 0 whatever the wheel did.
    panel.widget()->setMinimumHeight(600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QScrollBar *bar = panel.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(panel.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // -120 is one notch downwards, the only direction that could move a bar resting at 0.
    QWheelEvent wheel(QPointF(10, 10), panel.mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &wheel);
    QCOMPARE(bar->value(), 0);
  }
};

QTEST_MAIN(TestRtMonitorOption)
#include "tst_rtmonitoroption.moc"
