// The load after login reads each data.xml once, for groups and devices
// alike: counted as the kernel sees the file opened.
#include <sys/inotify.h>
#include <unistd.h>

#include <QtTest>
#include <cstring>

#include "cclock.h"
#include "cdatamanager.h"
#include "datamanagertree.h"

namespace {

// Opens of files in `folder` named `name`, as reported so far.
class OpenCounter {
 public:
  explicit OpenCounter(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
    // Closes are watched too: the kernel merges a repeated event that was
    // not read yet, and open, close, open are no repeat.
    if (m_fd >= 0)
      inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE);
  }
  ~OpenCounter() {
    if (m_fd >= 0) close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }
  int opensOf(const char *name) {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(m_fd, buffer, sizeof buffer)) > 0) {
      for (char *p = buffer; p < buffer + n;) {
        const auto *event = reinterpret_cast<const inotify_event *>(p);
        if ((event->mask & IN_OPEN) && event->len && std::strcmp(event->name, name) == 0) ++m_count;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return m_count;
  }

 private:
  int m_fd;
  int m_count = 0;
};

}  // namespace

class TestLoadAllReadsOnce : public QObject {
  Q_OBJECT

 private slots:
  void eachDataFileIsReadOnce_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("administrator") << "admin";
    QTest::newRow("user beside the administrator") << "bob";
  }
  void eachDataFileIsReadOnce() {
    QFETCH(QString, user);
    coretest::UserTree tree;
    QVERIFY(tree.put(QStringLiteral("admin"), "admin_data.xml"));
    QVERIFY(tree.put(QStringLiteral("bob"), "user_data.xml"));
    OpenCounter adminOpens(tree.folder(QStringLiteral("admin")));
    OpenCounter userOpens(tree.folder(QStringLiteral("bob")));
    QVERIFY(adminOpens.ok() && userOpens.ok());
    CManualClock clock;
    CDataManager *manager = tree.login(user, &clock);
    QVERIFY(manager);
    QCOMPARE(adminOpens.opensOf("data.xml"), 1);
    QCOMPARE(userOpens.opensOf("data.xml"), user == QLatin1String("bob") ? 1 : 0);
    CDataManager::destroyInstance();
  }
};

QTEST_GUILESS_MAIN(TestLoadAllReadsOnce)
#include "tst_loadallreadsonce.moc"
