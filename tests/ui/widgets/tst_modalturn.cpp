// A box raised by an event waits while another modal box is open: shown at
// once when none is, after the open one (and every one stacked on it) has
// closed, never inside the open box's own loop, in the order asked, and
// not at all when what asked for it has gone.
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "modalturn.h"

class TstModalTurn : public QObject {
  Q_OBJECT
 private slots:
  void shownAtOnceWithNoBoxOpen();
  void waitsUntilTheOpenBoxCloses_data();
  void waitsUntilTheOpenBoxCloses();
  void waitsForEveryBoxStackedOnTheOpenOne();
  void comesAfterTheOpenBoxsLoopHasEnded();
  void keepsTheOrderAsked();
  void droppedWhenItsAskerHasGone();
};

namespace {
std::unique_ptr<QDialog> openBox() {
  auto box = std::make_unique<QDialog>();
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  return box;
}
// Posted calls and what they post in turn.
void settle() {
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}
}  // namespace

void TstModalTurn::shownAtOnceWithNoBoxOpen() {
  QObject asker;
  int shown = 0;
  InModalTurn(&asker, [&shown] { ++shown; });
  QCOMPARE(shown, 1);
}

void TstModalTurn::waitsUntilTheOpenBoxCloses_data() {
  QTest::addColumn<bool>("deleted");
  QTest::newRow("hidden") << false;
  QTest::newRow("deleted") << true;
}

void TstModalTurn::waitsUntilTheOpenBoxCloses() {
  QFETCH(bool, deleted);
  QObject asker;
  int shown = 0;
  std::unique_ptr<QDialog> box = openBox();
  InModalTurn(&asker, [&shown] { ++shown; });
  settle();
  QCOMPARE(shown, 0);
  if (deleted)
    box.reset();
  else
    box->hide();
  settle();
  QCOMPARE(shown, 1);
}

void TstModalTurn::waitsForEveryBoxStackedOnTheOpenOne() {
  QObject asker;
  int shown = 0;
  std::unique_ptr<QDialog> lower = openBox();
  InModalTurn(&asker, [&shown] { ++shown; });
  std::unique_ptr<QDialog> upper = openBox();
  lower->hide();
  settle();
  QCOMPARE(shown, 0);
  upper->hide();
  settle();
  QCOMPARE(shown, 1);
}

void TstModalTurn::comesAfterTheOpenBoxsLoopHasEnded() {
  // As a download's failure comes while the box saying it was queued runs.
  QObject asker;
  QDialog box;
  bool boxReturned = false;
  int shown = 0, shownAfterTheBox = 0;
  QTimer::singleShot(0, &box, [&] {
    InModalTurn(&asker, [&] {
      ++shown;
      if (boxReturned) ++shownAfterTheBox;
    });
    box.accept();
  });
  box.exec();
  boxReturned = true;
  QCOMPARE(shown, 0);
  settle();
  QCOMPARE(shown, 1);
  QCOMPARE(shownAfterTheBox, 1);
}

void TstModalTurn::keepsTheOrderAsked() {
  QObject asker;
  QString order;
  std::unique_ptr<QDialog> box = openBox();
  for (QChar c : QStringLiteral("abc")) InModalTurn(&asker, [&order, c] { order += c; });
  box->hide();
  settle();
  QCOMPARE(order, QStringLiteral("abc"));
}

void TstModalTurn::droppedWhenItsAskerHasGone() {
  auto asker = std::make_unique<QObject>();
  int shown = 0;
  std::unique_ptr<QDialog> box = openBox();
  InModalTurn(asker.get(), [&shown] { ++shown; });
  asker.reset();
  box->hide();
  settle();
  QCOMPARE(shown, 0);
}

QTEST_MAIN(TstModalTurn)
#include "tst_modalturn.moc"
