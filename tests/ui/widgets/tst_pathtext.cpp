// Where a text that names paths may break: a path that fits the width is
// moved whole onto a line of its own, a wider one breaks after a "/" only;
// other words are left to the layout.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtTest>

#include "pathtext.h"

namespace {
// Breaks wherever the layout would, as the widgets do (at `width`).
QStringList laidLines(const QString &text, const QFont &font, int width) {
  QString laid = text;
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << laid.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  return lines;
}
}  // namespace

class TestPathText : public QObject {
  Q_OBJECT
 private slots:
  void pathsBreakOnlyAfterASlash_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no path: left as it is")
        << QStringLiteral("one two three four five six seven eight nine ten") << 120
        << QStringList();
    QTest::newRow("a path that fits moves to a line of its own")
        << QStringLiteral("see /tmp/x/TVWall.xml.1.bad now") << 0
        << QStringList{QStringLiteral("see"), QStringLiteral("/tmp/x/TVWall.xml.1.bad"),
                       QStringLiteral("now")};
    QTest::newRow("indented path line with spaces in its names")
        << QStringLiteral("  /home/op/My Videos/Recorded by the client/") << -40
        << QStringList{QStringLiteral("/home/op/My Videos/"),
                       QStringLiteral("Recorded by the client/")};
  }
  void pathsBreakOnlyAfterASlash() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    // 0: the width of the path's line; below 0: that much less than the widest path.
    int used = width;
    if (width == 0) used = metrics.horizontalAdvance(QStringLiteral("/tmp/x/TVWall.xml.1.bad")) + 2;
    if (width < 0) used = WidestPathWidth(text, font) + width;
    const QString shown = KeepPathsWhole(text, font, used);
    // Only line ends are added, or put for spaces.
    QCOMPARE(QString(shown).remove(QRegularExpression(QStringLiteral("\\s"))),
             QString(text).remove(QRegularExpression(QStringLiteral("\\s"))));
    QVERIFY(shown.count(QLatin1Char(' ')) <= text.count(QLatin1Char(' ')));
    if (lines.isEmpty())
      QCOMPARE(shown, text);
    else
      QCOMPARE(laidLines(shown, font, used), lines);
  }

  // A single name wider than the width cannot be kept whole; the text is
  // returned without looping and with its words.
  void aNameWiderThanTheWidthIsLeftToTheLayout() {
    const QString text = QStringLiteral("/a/averyveryveryverylongname.bad");
    const QString shown = KeepPathsWhole(text, QApplication::font(), 30);
    QString words = shown;
    QCOMPARE(words.remove(QLatin1Char('\n')), text);
    QVERIFY(shown.count(QLatin1Char('\n')) <= 2);
  }

  void widestPathWidth() {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    QCOMPARE(WidestPathWidth(QStringLiteral("no path here"), font), 0);
    const int longer = WidestPathWidth(QStringLiteral("a/b and /tmp/longer/one.xml"), font);
    QVERIFY(qAbs(longer - metrics.horizontalAdvance(QStringLiteral("/tmp/longer/one.xml"))) <= 1);
  }
};

QTEST_MAIN(TestPathText)
#include "tst_pathtext.moc"
