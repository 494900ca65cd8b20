// Accordion sections open and close from their title unless pinned; the
// tool box shows exactly the current item's page.
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "cappcontext.h"
#include "celadtictitle.h"
#include "celasticwnd.h"
#include "cmytoolbox.h"
#include "ctoolboxitem.h"

// Drives the accordion section, its title and the tool box with real mouse clicks, and compares
// what is visible with the state they report. Windows are shown and exposed before visibility is
// checked, since a child widget counts as visible only when its parents are shown. The last test
// grabs a rendered title and compares its pixels with the skin picture it was drawn from.
class TestAccordion : public QObject {
  Q_OBJECT
 private slots:
  void titleClickTogglesUnlessPinned_data() {
    QTest::addColumn<bool>("pinned");
    QTest::newRow("free") << false;
    QTest::newRow("pinned") << true;
  }
  void titleClickTogglesUnlessPinned() {
    QFETCH(bool, pinned);
    CElasticWnd section;
    auto *title = new CEladticTitle(QStringLiteral("Title"), true);
    auto *content = new QLabel(QStringLiteral("content"));
    section.setTitleWidget(title, true);
    section.setContentWidget(content);
    section.setExpanded(true);
    // setOpened() is what pins the section. A left click then still emits sig_activeWidget, but
    // the content stays visible and the title stays checked; in the free row the same click closes
    // both.
    if (pinned) section.setOpened(true);
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    // The spy is attached after the set-up, so it counts clicks only. The right click below must
    // leave the count at 1.
    QSignalSpy active(&section, &CElasticWnd::sig_activeWidget);
    QTest::mouseClick(title, Qt::LeftButton);
    QCOMPARE(active.size(), 1);
    QCOMPARE(content->isVisible(), pinned);
    QCOMPARE(title->isChecked(), pinned);
    QTest::mouseClick(title, Qt::RightButton);
    QCOMPARE(active.size(), 1);
  }

  void aSecondTitleDeletesTheFirst() {
    CElasticWnd section;
    QPointer<QLabel> first = new QLabel(QStringLiteral("one"));
    section.setTitleWidget(first, false);
    section.setTitleWidget(new QLabel(QStringLiteral("two")), false);
    // No event loop runs between the second setTitleWidget() and this check, so the first title
    // has to be deleted at once and not through deleteLater(). A caller must not use its old title
    // pointer after replacing it.
    QVERIFY(first.isNull());
  }

  void setTitleTextSwitchesToTextMode() {
    CEladticTitle title(QStringLiteral("picture"), false);
    title.setChecked(true);
    // The checked picture style is kept for comparison: once in text mode, unchecking must leave
    // exactly this style sheet in place.
    const QString pictureStyle = title.styleSheet();
    QVERIFY(pictureStyle.contains(QLatin1String("background-image")));
    title.setTitleText(QStringLiteral("text"));
    QVERIFY(title.isTextMode());
    title.setChecked(false);
    QCOMPARE(title.styleSheet(), pictureStyle);  // no longer restyled
  }

  void toolBoxShowsOnlyTheCurrentPage() {
    CMyToolBox box;
    QWidget *pages[3];
    for (int i = 0; i < 3; ++i) {
      pages[i] = new QLabel(QString::number(i));
      box.addItem(QStringLiteral("item %1").arg(i), pages[i], 0);
    }
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    for (QWidget *page : pages) QVERIFY(!page->isVisible());
    QCOMPARE(box.currentIndex(), -1);
    // currentItemChanged is overloaded, so the int version has to be picked explicitly.
    QSignalSpy changed(&box, qOverload<int>(&CMyToolBox::currentItemChanged));
    box.setCurrentItem(0);
    QVERIFY(pages[0]->isVisible() && !pages[1]->isVisible() && !pages[2]->isVisible());
    QTest::mouseClick(box.item(2), Qt::LeftButton);
    QVERIFY(!pages[0]->isVisible() && pages[2]->isVisible());
    // One signal came from setCurrentItem(0) and one from the click, which carries index 2.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 2);

    // -1 hides the open page but is not a new selection: the index stays 2 and no signal is sent.
    box.setCurrentItem(-1);
    QVERIFY(!pages[2]->isVisible());
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.size(), 2);

    box.setCurrentItem(3);  // past the items: refused
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.size(), 2);
  }

  // A title wider than its picture shows the picture once: both ends as
  // they are (the icon at the left, the arrow at the right edge) and the
  // plain middle stretched between them, with no second icon.
  void toolBoxTitleDrawsItsPictureOnce_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("as wide as the picture") << 0;
    QTest::newRow("wider") << 400;
    QTest::newRow("much wider") << 900;
  }
  void toolBoxTitleDrawsItsPictureOnce() {
    QFETCH(int, width);  // 0: the narrowest the item can be
    QString normal, hover, checked, disable;
    CAppContext::instance()->setCheckableButtonSkin(QStringLiteral("ItemTitle_type1"), &normal,
                                                    &hover, &checked, &disable,
                                                    QStringLiteral("PicSetting.Conf"));
    const QImage picture(normal);
    QVERIFY2(!picture.isNull(), qPrintable(normal));
    CToolBoxItem item(QStringLiteral("A"), nullptr, 1);
    // The item cannot get narrower than its minimum size hint, so the 0 row takes the larger of
    // that and the picture's width.
    if (width == 0) width = qMax(picture.width(), item.minimumSizeHint().width());
    item.resize(width, item.sizeHint().height());
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    const QImage shown = item.grab().toImage();
    // grab() returns device pixels, so this equality, and the column arithmetic below, holds only
    // at a device pixel ratio of 1.
    QCOMPARE(shown.width(), width);
    int end = 0;  // the skin's text indent: the icon lies left of it
    CAppContext::instance()->toolBoxItemStyle(QStringLiteral("ItemTitle_type1"), &end, nullptr,
                                              nullptr, QStringLiteral("PicSetting.Conf"));
    // Keeping the indent under half the picture's width stops the two ends from overlapping and
    // leaves the middle column, sampled below as the band, outside both.
    QVERIFY(end > 0 && end < picture.width() / 2);
    const int row = shown.height() / 2, pictureRow = picture.height() / 2;
    auto same = [](QRgb a, QRgb b) {
      // The three channel differences are summed, so being off by 2 in each still passes, while 7
      // in a single channel fails.
      return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) <= 6;
    };
    for (int x = 0; x < end; ++x) {
      QVERIFY2(same(shown.pixel(x, row), picture.pixel(x, pictureRow)),
               qPrintable(QString::number(x)));
      // The right end is aligned to the right edges: with an indent of 30 and a width of 400, x =
      // 0 compares column 370 with the picture's 30th column from its right.
      QVERIFY2(same(shown.pixel(width - end + x, row),
                    picture.pixel(picture.width() - end + x, pictureRow)),
               qPrintable(QString::number(width - end + x)));
    }
    // Right of the short title, up to the right end: the plain band only.
    const QRgb band = picture.pixel(picture.width() / 2, pictureRow);
    // With those numbers the loop covers columns 90 to 369. At the narrowest width the range may
    // be empty, and then only the ends are checked.
    for (int x = end + 60; x < width - end; ++x)
      QVERIFY2(same(shown.pixel(x, row), band), qPrintable(QString::number(x)));
  }
};

QTEST_MAIN(TestAccordion)
#include "tst_accordion.moc"
