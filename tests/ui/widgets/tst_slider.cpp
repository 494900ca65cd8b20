// The slider reports the user's steps and stays silent on setValue; the
// marquee's pass takes 10 ms a pixel and repeats every 12 ms a pixel.
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "cmyslider.h"
#include "crollingsubtitles.h"

class TestSlider : public QObject {
  Q_OBJECT
 private slots:
  void stepButtonsReportAndStopAtTheLimits_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("reported");
    QTest::newRow("plus at the maximum") << 15 << "m_btnPlus" << 15;
    QTest::newRow("plus") << 8 << "m_btnPlus" << 9;
    QTest::newRow("minus at the minimum") << 1 << "m_btnSub" << 1;
    QTest::newRow("minus") << 8 << "m_btnSub" << 7;
  }
  void stepButtonsReportAndStopAtTheLimits() {
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, reported);
    CMySlider slider;
    slider.setRange(1, 15);
    QSignalSpy spy(&slider, &CMySlider::valueChanged);
    slider.setValue(start);
    QCOMPARE(spy.size(), 0);  // setValue is silent
    slider.findChild<QToolButton *>(button)->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), reported);
    QCOMPARE(slider.value(), reported);
  }

  void marqueeTimingFollowsItsWidth() {
    CRollingSubtitles marquee;
    marquee.m_label->resize(600, 20);
    marquee.resize(400, 30);
    marquee.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marquee));
    auto *animation = marquee.findChild<QPropertyAnimation *>();
    auto *timer = marquee.findChild<QTimer *>();
    QCOMPARE(animation->duration(), 10000);
    QCOMPARE(animation->startValue().toRect(), QRect(400, 5, 600, 20));
    QCOMPARE(animation->endValue().toRect(), QRect(-600, 5, 600, 20));
    marquee.start();
    QCOMPARE(timer->interval(), 12000);

    // A resize restarts the pass from the new right edge with the new timing.
    marquee.resize(200, 30);
    QVERIFY(marquee.isRunning());
    QCOMPARE(timer->interval(), 9600);
    QCOMPARE(animation->duration(), 8000);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->startValue().toRect().x(), 200);
    marquee.stop();
    QVERIFY(!marquee.isRunning());
  }

  void eachPassAsksForTheNextText() {
    CRollingSubtitles marquee;
    QSignalSpy next(&marquee, &CRollingSubtitles::sig_nextItem);
    marquee.start();
    QMetaObject::invokeMethod(marquee.findChild<QTimer *>(), "timeout");
    QCOMPARE(next.size(), 1);
  }

  // The ticker sets a text far longer than the first label and sizes the
  // label to it when asked for the next item: that pass rolls the whole
  // text, from the right edge until its end has left the left edge.
  void aLongerTextRollsWholeFromTheNextPass() {
    CRollingSubtitles marquee;
    marquee.resize(400, 30);
    marquee.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marquee));
    const QString text(300, QLatin1Char('x'));
    connect(&marquee, &CRollingSubtitles::sig_nextItem, &marquee, [&marquee, &text] {
      marquee.m_label->setText(text);
      marquee.m_label->adjustSize();
    });
    marquee.start();
    QMetaObject::invokeMethod(marquee.findChild<QTimer *>(), "timeout");
    const int width = marquee.m_label->sizeHint().width();
    QVERIFY(width > 600);
    auto *animation = marquee.findChild<QPropertyAnimation *>();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->startValue().toRect().topLeft().x(), 400);
    QCOMPARE(animation->startValue().toRect().width(), width);
    QCOMPARE(animation->endValue().toRect().right(), -1);
    QCOMPARE(animation->duration(), (400 + width) * 10);
    QCOMPARE(marquee.findChild<QTimer *>()->interval(), (400 + width) * 12);
    QVERIFY(marquee.isRunning());
  }
};

QTEST_MAIN(TestSlider)
#include "tst_slider.moc"
