// Picture buttons show the picture of their state; press buttons report
// press and release; each part of the PTZ pad takes only its own presses.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "../scaledpicture.h"
#include "cappcontext.h"
#include "cmytoolbutton.h"
#include "cpicturebutton.h"
#include "cptzbuttons.h"
#include "cpushbutton.h"
#include "ctitledialog.h"
#include "widgettestutil.h"

namespace {
const QColor kStateColours[8] = {Qt::red,  Qt::green,   Qt::blue,   Qt::gray,
                                 Qt::cyan, Qt::magenta, Qt::yellow, Qt::darkGreen};

using widgettest::sendMouse;

void enter(QWidget *w) {
  QEvent event(QEvent::Enter);
  QApplication::sendEvent(w, &event);
}
void leave(QWidget *w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}
void press(QWidget *w) {
  sendMouse(w, QEvent::MouseButtonPress, w->rect().center(), Qt::LeftButton, Qt::LeftButton);
}
void release(QWidget *w) {
  sendMouse(w, QEvent::MouseButtonRelease, w->rect().center(), Qt::LeftButton, Qt::NoButton);
}
}  // namespace

class TestButtons : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QStringList m_pictures;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    for (int s = 0; s < 8; ++s)
      m_pictures << widgettest::solidPicture(m_dir.path(), QString::number(s), kStateColours[s]);
  }

  void pictureFollowsTheState_data() {
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("state");
    QTest::newRow("new") << false << "" << 0;
    QTest::newRow("hover") << false << "e" << 1;
    QTest::newRow("pressed then left") << false << "epl" << 2;
    QTest::newRow("hover gone") << false << "el" << 0;
    QTest::newRow("released inside") << false << "epr" << 1;
    QTest::newRow("disabled") << false << "d" << 3;
    QTest::newRow("disabled ignores hover") << false << "de" << 3;
    QTest::newRow("checked") << true << "c" << 4;
    QTest::newRow("checked hover") << true << "ce" << 5;
    QTest::newRow("checked pressed then left") << true << "cepl" << 6;
    QTest::newRow("checked disabled") << true << "cd" << 7;
    QTest::newRow("click checks") << true << "epr" << 5;
    QTest::newRow("click unchecks") << true << "cepr" << 1;
  }
  void pictureFollowsTheState() {
    QFETCH(bool, checkable);
    QFETCH(QString, steps);
    QFETCH(int, state);
    CPictureButton button;
    button.setCheckable(checkable);
    button.resize(40, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    if (steps.startsWith(QLatin1Char('c'))) button.setChecked(true);
    button.setPictures(checkable ? m_pictures : m_pictures.mid(0, 4));
    for (const QChar step : steps) {
      switch (step.toLatin1()) {
        case 'e':
          enter(&button);
          break;
        case 'l':
          leave(&button);
          break;
        case 'p':
          press(&button);
          break;
        case 'r':
          release(&button);
          break;
        case 'd':
          button.setBtnEnabled(false);
          break;
        default:
          break;
      }
    }
    QCOMPARE(widgettest::centrePixel(&button), kStateColours[state]);
  }

  // A parent's plain style sheet (a bare background colour, as the title
  // strips have) reaches every child: the picture still shows over it, set
  // before or after the button is shown.
  void pictureShowsUnderAParentsBackground_data() {
    QTest::addColumn<bool>("beforeShow");
    QTest::newRow("set before shown") << true;
    QTest::newRow("set after shown") << false;
  }
  void pictureShowsUnderAParentsBackground() {
    QFETCH(bool, beforeShow);
    QWidget strip;
    strip.setStyleSheet(QStringLiteral("background-color:#1e2633;"));
    auto *button = new CPictureButton(&strip);
    button->setGeometry(10, 10, 40, 20);
    if (beforeShow) button->setPictures(m_pictures.mid(0, 4));
    strip.resize(60, 40);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    if (!beforeShow) button->setPictures(m_pictures.mid(0, 4));
    QCOMPARE(widgettest::centrePixel(button), kStateColours[0]);
  }

  // A page disables a whole group of picture buttons through their parent
  // and enables it again: the buttons follow with their pictures.
  void pictureFollowsTheParentsEnabledState_data() {
    QTest::addColumn<bool>("checked");
    QTest::newRow("plain") << false;
    QTest::newRow("checked") << true;
  }
  void pictureFollowsTheParentsEnabledState() {
    QFETCH(bool, checked);
    QWidget parent;
    parent.resize(80, 40);
    auto *button = new CPictureButton(&parent);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setPictures(m_pictures);
    parent.setEnabled(false);
    button->resize(40, 20);  // laid out while the parent is disabled
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(widgettest::centrePixel(button), kStateColours[checked ? 7 : 3]);
    parent.setEnabled(true);
    QCOMPARE(widgettest::centrePixel(button), kStateColours[checked ? 4 : 0]);
    parent.setEnabled(false);
    QCOMPARE(widgettest::centrePixel(button), kStateColours[checked ? 7 : 3]);
  }

  // The picture fills the button whole at any scale factor (the test runs
  // at several): never repeated in tiles, never at its own size.
  void pictureIsScaledWhole() {
    QImage quarters(20, 20, QImage::Format_ARGB32);
    quarters.fill(Qt::blue);
    QPainter(&quarters).fillRect(0, 0, 10, 10, Qt::red);
    const QString picture = m_dir.filePath(QStringLiteral("quarters.png"));
    QVERIFY(quarters.save(picture));
    CPictureButton button;
    button.resize(40, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setPictures({picture, picture, picture, picture});
    const double difference = scaledpicture::differenceFromPicture(&button, picture);
    QVERIFY2(difference < 8, qPrintable(QString::number(difference)));
  }

  // The dialogs' plain buttons are wider and taller than their picture: it
  // is stretched over them whole, not repeated where it ends (a second
  // rounded edge inside the button), at any scale factor.
  void dialogButtonPictureIsStretchedWhole() {
    QToolButton button;
    button.setFocusPolicy(Qt::NoFocus);  // a focused one shows the hover picture
    button.setStyleSheet(CTitleDialog::dialogButtonStyle());
    button.resize(120, 45);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QString path =
        CAppContext::instance()->resourcesDir() + QStringLiteral("/buttons/sys_bdbtn_normal.png");
    const QImage picture(path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    QVERIFY(picture.width() < 120 && picture.height() < 45);
    const QImage shot = button.grab().toImage();
    const auto near = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                 std::abs(qBlue(a) - qBlue(b)) <
             24;
    };
    // The picture's edges, its inside, at the button's edges and inside:
    // where a repeated picture would show its fill or its edge again.
    const int w = picture.width(), h = picture.height();
    const int sw = shot.width(), sh = shot.height();
    const QPoint at[][2] = {{{w - 1, h / 2}, {sw - 1, sh / 2}},
                            {{w / 2, h - 1}, {sw / 2, sh - 1}},
                            {{w / 2, h / 2}, {sw * (w - 1) / w - 2, sh / 2}},
                            {{w / 2, h / 2}, {sw / 2, sh * (h - 1) / h - 2}}};
    for (const auto &pair : at)
      QVERIFY2(near(picture.pixel(pair[0]), shot.pixel(pair[1])),
               qPrintable(QStringLiteral("(%1, %2) of the button is not (%3, %4) of the picture")
                              .arg(pair[1].x())
                              .arg(pair[1].y())
                              .arg(pair[0].x())
                              .arg(pair[0].y())));
  }

  // The pad shows its picture whole, scaled smoothly with the screen, its
  // round edge too.
  void padPictureIsScaledWhole() {
    CPTZButtons pad;
    pad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pad));
    QString normal, hover, checked, disable;
    CAppContext::instance()->setCheckableButtonSkin(QStringLiteral("PTZ_DIRECTION"), &normal,
                                                    &hover, &checked, &disable,
                                                    QStringLiteral("PicSetting.Conf"));
    // Its ring's edge and glyphs enlarged pixel by pixel, or cut by the
    // sectors' masks, leave some hundredths of the pixels far off.
    double far = 0;
    const double difference = scaledpicture::differenceFromPicture(&pad, normal, &far);
    QVERIFY2(
        difference < 3 && far < 0.005,
        qPrintable(QStringLiteral("mean difference %1, far pixels %2").arg(difference).arg(far)));
  }

  void tooFewPicturesIgnoreStates() {
    CPictureButton button;
    button.resize(40, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setPictures(m_pictures.mid(0, 4));
    button.setPictures(m_pictures.mid(4, 3));  // three: not skinned
    button.setState(1);
    QCOMPARE(widgettest::centrePixel(&button), kStateColours[0]);
    button.setPictures(m_pictures.mid(0, 4));
    button.setState(5);  // no checked pictures: refused, not read past
    QCOMPARE(widgettest::centrePixel(&button), kStateColours[0]);
  }

  void checkedStatesTakeThePressedTextColour_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("normal") << 0 << QColor(1, 1, 1);
    QTest::newRow("disabled") << 3 << QColor(4, 4, 4);
    for (int s = 4; s < 8; ++s)
      QTest::newRow(qPrintable(QString::number(s))) << s << QColor(3, 3, 3);
  }
  void checkedStatesTakeThePressedTextColour() {
    QFETCH(int, state);
    QFETCH(QColor, colour);
    CPictureButton button;
    button.setCheckable(true);
    button.setTextColors({"rgb(1,1,1);", "rgb(2,2,2);", "rgb(3,3,3);", "rgb(4,4,4);"});
    button.setPictures(m_pictures);
    button.setState(state);
    button.ensurePolished();
    QCOMPARE(button.palette().color(QPalette::ButtonText), colour);
  }

  void pushButtonReportsPressAndRelease() {
    CPushButton plain;
    plain.setId(7);
    QSignalSpy spy(&plain, &CPushButton::sig_btnClick);
    press(&plain);
    QVERIFY(plain.font().bold());
    release(&plain);
    QVERIFY(!plain.font().bold());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), (QList<QVariant>{7, 0}));
    QCOMPARE(spy.at(1), (QList<QVariant>{7, 1}));
  }

  void toggleButtonReportsOnlyTheCheckAClickLeaves() {
    CPushButton toggle;
    toggle.setCheckable(true);
    toggle.setToggleMode(true);
    toggle.setId(3);
    toggle.resize(30, 30);
    QSignalSpy spy(&toggle, &CPushButton::sig_btnClick);
    press(&toggle);
    QCOMPARE(spy.size(), 0);
    release(&toggle);
    press(&toggle);
    release(&toggle);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), (QList<QVariant>{3, 0}));  // checked
    QCOMPARE(spy.at(1), (QList<QVariant>{3, 1}));  // unchecked
  }

  void emitCheckedChecksAndBolds() {
    CPushButton button;
    button.setCheckable(true);
    button.emitChecked(true);
    QVERIFY(button.isChecked());
    QVERIFY(button.font().bold());
  }

  void rowButtonShowsItsWidgetWhenChecked() {
    QWidget associated;
    CMyToolButton row(QStringLiteral("row"), &associated);
    row.setChecked(true);
    QVERIFY(associated.isVisible());
    QVERIFY(row.font().bold());
    row.setChecked(false);
    QVERIFY(!associated.isVisible());
    QVERIFY(!row.font().bold());
  }

  void padPressReachesOnlyItsButton_data() {
    QTest::addColumn<int>("angle");  // degrees clockwise from up; -1 the centre
    QTest::addColumn<int>("button");
    const char *names[] = {"up",   "up-right",  "right", "down-right",
                           "down", "down-left", "left",  "up-left"};
    for (int d = 0; d < 8; ++d) QTest::newRow(names[d]) << d * 45 << d;
    QTest::newRow("up-right near its start") << 25 << 1;
    QTest::newRow("up-right near its end") << 65 << 1;
    QTest::newRow("centre") << -1 << 8;
  }
  void padPressReachesOnlyItsButton() {
    QFETCH(int, angle);
    QFETCH(int, button);
    CPTZButtons pad;
    pad.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pad));
    const CAppContext *ctx = CAppContext::instance();
    const double outer = ctx->m_ptzOutRadius, inner = ctx->m_ptzInRadius;
    QVERIFY(outer > inner && inner > 0);
    CPushButton *buttons[] = {pad.m_btnUp,        pad.m_btnUpRight, pad.m_btnRight,
                              pad.m_btnDownRight, pad.m_btnDown,    pad.m_btnDownLeft,
                              pad.m_btnLeft,      pad.m_btnUpLeft,  pad.m_btnCenter};
    QList<QSignalSpy *> spies;
    for (int i = 0; i < 9; ++i) {
      buttons[i]->setId(i);
      spies << new QSignalSpy(buttons[i], &CPushButton::sig_btnClick);
    }
    QPoint at = QPoint(int(outer), int(outer));
    if (angle >= 0) {
      const double a = angle * M_PI / 180, q = (outer + inner) / 2;
      at += QPoint(int(std::lround(q * std::sin(a))), -int(std::lround(q * std::cos(a))));
    }
    // Through the window, so that the masks pick the receiver.
    QTest::mouseClick(pad.windowHandle(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 9; ++i) QCOMPARE(spies.at(i)->size() > 0, i == button);
    qDeleteAll(spies);
  }

  // The buttons' frames lie along the pad's square edges, hidden by the
  // masks: where the ring touches an edge, no frame pixel may show.
  void padShowsNoFrameWhereTheRingTouchesItsEdge() {
    QWidget back;
    back.setStyleSheet(QStringLiteral("background: rgb(240, 240, 240)"));
    back.setAutoFillBackground(true);
    CPTZButtons pad(&back);
    back.resize(pad.size());
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back));
    const QImage shot = back.grab().toImage();
    const int w = pad.width(), h = pad.height();
    const QRgb outside = shot.pixel(0, 0);
    // The ring's own edge, as its picture draws it there, is no frame.
    QString normal, hover, checked, disable;
    CAppContext::instance()->setCheckableButtonSkin(QStringLiteral("PTZ_DIRECTION"), &normal,
                                                    &hover, &checked, &disable,
                                                    QStringLiteral("PicSetting.Conf"));
    QImage ring(pad.size(), QImage::Format_ARGB32);
    ring.fill(outside);
    QPainter(&ring).drawImage(ring.rect(), QImage(normal));
    const QPoint edges[] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}};
    for (const QPoint &p : edges) {
      const int grey = qGray(shot.pixel(p));
      QVERIFY2(grey >= qMin(qGray(outside), qGray(ring.pixel(p))) - 40,
               qPrintable(QStringLiteral("a dark pixel (%1) at %2,%3 of the %4x%5 pad")
                              .arg(grey)
                              .arg(p.x())
                              .arg(p.y())
                              .arg(w)
                              .arg(h)));
    }
  }
};

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
