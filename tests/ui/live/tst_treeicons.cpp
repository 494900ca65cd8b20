// The device tree's status pictures as the build draws them: a device row
// that is online shows the green dot whether it is a recorder or an IP
// camera, and an offline one shows none.
#include <QImage>
#include <QSettings>
#include <QtTest>

namespace {
const QString kIcons = QStringLiteral(ZORV_RUN_DIR "/Resources/icons");

QImage StatusPicture(const QString &key) {
  QSettings s(kIcons + QStringLiteral("/IconSetting.Conf"), QSettings::IniFormat);
  return QImage(kIcons + QLatin1Char('/') + s.value(QStringLiteral("MainWnd/") + key).toString());
}

// The dot sits in the lower right corner of the 16 px picture.
bool HasGreenDot(const QImage &picture) {
  const QColor c = picture.pixelColor(picture.width() * 78 / 100, picture.height() * 78 / 100);
  return c.alpha() > 200 && c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}
}  // namespace

class TstTreeIcons : public QObject {
  Q_OBJECT
 private slots:
  void onlineDevicesCarryTheDot_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("online");
    QTest::newRow("recorder online") << "DVRConnected" << true;
    QTest::newRow("recorder offline") << "DVRDisConnected" << false;
    QTest::newRow("ip camera online") << "IPC_norm" << true;
    QTest::newRow("ip camera video open") << "IPC_open" << true;
    QTest::newRow("ip camera offline") << "IPCDiscon" << false;
  }
  void onlineDevicesCarryTheDot() {
    QFETCH(QString, key);
    QFETCH(bool, online);
    const QImage picture = StatusPicture(key);
    QVERIFY2(!picture.isNull(), qPrintable(key));
    QCOMPARE(HasGreenDot(picture), online);
  }
};

QTEST_MAIN(TstTreeIcons)
#include "tst_treeicons.moc"
