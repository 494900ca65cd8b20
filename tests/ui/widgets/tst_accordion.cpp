// Accordion sections open and close from their title unless pinned; the
// tool box shows exactly the current item's page.
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "celadtictitle.h"
#include "celasticwnd.h"
#include "cmytoolbox.h"
#include "ctoolboxitem.h"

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
    if (pinned) section.setOpened(true);
    section.show();
    QVERIFY(QTest::qWaitForWindowExposed(&section));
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
    QVERIFY(first.isNull());
  }

  void setTitleTextSwitchesToTextMode() {
    CEladticTitle title(QStringLiteral("picture"), false);
    title.setChecked(true);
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
    QSignalSpy changed(&box, qOverload<int>(&CMyToolBox::currentItemChanged));
    box.setCurrentItem(0);
    QVERIFY(pages[0]->isVisible() && !pages[1]->isVisible() && !pages[2]->isVisible());
    QTest::mouseClick(box.item(2), Qt::LeftButton);
    QVERIFY(!pages[0]->isVisible() && pages[2]->isVisible());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 2);

    box.setCurrentItem(-1);
    QVERIFY(!pages[2]->isVisible());
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.size(), 2);

    box.setCurrentItem(3);  // past the items: refused
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(changed.size(), 2);
  }
};

QTEST_MAIN(TestAccordion)
#include "tst_accordion.moc"
