// A section title in text mode shows its arrow just after its text, at the
// same distance whatever the text, also when the page's style sheet gives
// the text another font than the one it had when the text was set.
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

#include "celadtictitle.h"

class TestEladticTitle : public QObject {
  Q_OBJECT
 private slots:
  void arrowFollowsTheShownText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("Alarms");
    QTest::newRow("long") << QStringLiteral("Recordings and pictures");
  }
  void arrowFollowsTheShownText() {
    QFETCH(QString, text);
    QWidget page;
    page.setStyleSheet(QStringLiteral("QLabel{font-size:9px;}"));
    auto *layout = new QHBoxLayout(&page);
    auto *title = new CEladticTitle;
    title->setTitleText(text);
    layout->addWidget(title);
    layout->addStretch(1);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *label = title->findChild<QLabel *>();
    QVERIFY(label);
    const int textEnd = label->x() + label->fontMetrics().horizontalAdvance(text);
    // The arrow is drawn from 16 pixels before the title's right end.
    const int arrowStart = title->width() - 16;
    QVERIFY2(
        arrowStart >= textEnd && arrowStart <= textEnd + 6,
        qPrintable(
            QStringLiteral("text ends at %1, arrow starts at %2").arg(textEnd).arg(arrowStart)));
  }
};

QTEST_MAIN(TestEladticTitle)
#include "tst_eladtictitle.moc"
