// Every store against hostile files: nothing crashes, a file that does not
// load is kept aside (never over an earlier one), and what a store saves
// after any input loads again.
#include <tinyxml.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cstring>

#include "corefixtures.h"
#include "coretestsupport.h"
#include "cuserstores.h"
#include "storekinds.h"
#include "userfolders.h"
#include "xmlload.h"
#include "zautostart.h"

namespace {

// Opens all levels before closing them, so the text is well-formed and its depth equals levels:
// nested(2) gives <a><a></a></a>.
QByteArray nested(int levels) {
  return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

// Every numeric attribute of the text set to `value`.
QByteArray numbersSetTo(const QByteArray &text, const char *value) {
  QString s = QString::fromUtf8(text);
  // The pattern needs digits, with an optional minus, to fill the whole quoted value. ID="3" is
  // replaced, while version="1.0" in an XML declaration keeps its text because of the dot.
  s.replace(QRegularExpression(QStringLiteral("=\"-?\\d+\"")),
            QStringLiteral("=\"%1\"").arg(QLatin1String(value)));
  return s.toUtf8();
}

// Derives the damaged text for a shape from a good file. The names must match those listed in
// hostileFileIsKeptAndSaveLoadsAgain_data(): a name not known here returns the good text
// unchanged.
QByteArray hostile(const QString &shape, const QByteArray &good) {
  if (shape == QLatin1String("empty")) return QByteArray();
  if (shape == QLatin1String("truncated")) return good.left(good.size() / 2);
  if (shape == QLatin1String("garbage")) {
    QByteArray bytes;
    // The fixed start value gives the same bytes on each run, so a failure can be repeated. The
    // unsigned product wraps at 32 bits, and the shift keeps the top byte of each step.
    quint32 x = 12345;
    for (int i = 0; i < 4096; ++i)
      bytes.append(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
    return bytes;
  }
  if (shape == QLatin1String("utf16")) return utf16(good);
  // Well-formed but far deeper than kMaxXmlDepth, so it is the depth and not the syntax that makes
  // this text hostile.
  if (shape == QLatin1String("deep nesting")) return nested(50000);
  if (shape == QLatin1String("huge counts")) return numbersSetTo(good, "999999999");
  if (shape == QLatin1String("INT_MAX ids")) return numbersSetTo(good, "2147483647");
  return good;
}

// Walks the list with its own cursor and sorts the result, so callers compare who is in the list
// and not the order. Expected lists must therefore be written in sorted order.
QStringList userNames(XMLUserList &list) {
  QStringList names;
  UserListItem item;
  for (int rc = list.First(&item); rc == 0; rc = list.Next(&item, false))
    names << QString::fromUtf8(item.UserName);
  names.sort();
  return names;
}

// Every id the user list file holds, the counter included, is one a later
// load takes as it stands: 1..INT_MAX.
bool idsInRange(const QByteArray &text) {
  // Captures whatever stands between the quotes, so an empty or non-numeric id is found too and
  // then fails the conversion below.
  const QRegularExpression id(QStringLiteral("(?:UserID|ID)=\"([^\"]*)\""));
  auto it = id.globalMatch(QString::fromUtf8(text));
  while (it.hasNext()) {
    bool ok = false;
    // Read as 64 bits so that 2147483648 converts and is turned down by the range check. A text
    // without any id passes.
    const qlonglong value = it.next().captured(1).toLongLong(&ok);
    if (!ok || value < 1 || value > INT_MAX) return false;
  }
  return true;
}

// Returns the load result and hands the save result back through saveRc, so a test can expect a
// failed load followed by a good save.
int loadAndSave(const coretest::StoreKind &kind, const QString &path, int *saveRc) {
  return kind.loadAndSave(QFile::encodeName(path), saveRc);
}

}  // namespace

// Each test takes its rows from the _data function of the same name. Those with a "kind" column go
// through coretest::storeKinds() by index, so a store added there is covered without a change
// here. Tests that write files make their own temporary folder per row, which lets them count the
// copies kept aside.
class TestHostileStores : public QObject {
  Q_OBJECT

 private slots:
  void nestingScan_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("within");
    // This row and the next pin the limit from both sides: a depth of exactly kMaxXmlDepth is
    // accepted, one more is not.
    QTest::newRow("at the limit") << nested(kMaxXmlDepth) << true;
    QTest::newRow("one past") << nested(kMaxXmlDepth + 1) << false;
    // 10000 elements side by side never go deeper than one level below the root, so a scan that
    // counted tags instead of depth would fail here.
    QTest::newRow("siblings are no depth")
        << QByteArray("<r>") + QByteArray("<a x=\"1\" />").repeated(10000) + "</r>" << true;
    // Depth counts as tags open, without waiting for their ends. The rows that repeat the tag 300
    // times have meaning only while kMaxXmlDepth is below 300.
    QTest::newRow("open tags never closed") << QByteArray("<a>").repeated(300) << false;
    QTest::newRow("quoted tags are values")
        << QByteArray("<r v=\"") + QByteArray("<a>").repeated(300) + "\"/>" << true;
    // The quote comes after an unquoted x and so opens no value. A scan that took it for an
    // opening quote would skip the 300 tags behind it and accept the text.
    QTest::newRow("a stray quote hides nothing")
        << QByteArray("<r v=x\"") + QByteArray("<a>").repeated(300) << false;
    QTest::newRow("comments are no depth")
        << QByteArray("<r><!--") + QByteArray("<a>").repeated(300) + "--></r>" << true;
    QTest::newRow("CDATA is no depth")
        << QByteArray("<r><![CDATA[") + QByteArray("<a>").repeated(300) + "]]></r>" << true;
  }
  void nestingScan() {
    QFETCH(QByteArray, text);
    QFETCH(bool, within);
    QCOMPARE(XmlNestingWithin(text.constData(), static_cast<std::size_t>(text.size())), within);
  }

  // A text cut inside a UTF-8 character: the bytes after its end (here a
  // zero, then what would complete the document) are never parsed.
  void parseStopsAtTheTextsEnd_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("beyond");
    // \xf4 announces a four-byte character, but the text ends right after it. A parser trusting
    // that length would swallow the zero and "xy" as the other three bytes, then go on with the
    // quote and <c/>. The explicit length 12 leaves out the literal's own terminator.
    QTest::newRow("four-byte character in a value")
        << QByteArray("<a b=\"\xf4") << QByteArray("xy\"><c/></a>", 12);
    // \xe4 announces three bytes, so here the zero and a single "x" would complete the character.
    QTest::newRow("three-byte character in a value")
        << QByteArray("<a b=\"\xe4") << QByteArray("x\"><c/></a>", 11);
    QTest::newRow("four-byte character in text")
        << QByteArray("<a>\xf4") << QByteArray("xy<c/></a>", 10);
  }
  void parseStopsAtTheTextsEnd() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, beyond);
    // The text is a view of a longer buffer, as a file read into a larger
    // allocation would be.
    text.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
    // Puts the end of the text, one zero, and the tempting remainder next to each other in memory,
    // so reading too far gives a visible element instead of undefined behaviour.
    const QByteArray buffer = text + '\0' + beyond + '\0';
    // fromRawData copies nothing: the view points into buffer, which must outlive it, and only its
    // size says where the text ends.
    const QByteArray view = QByteArray::fromRawData(buffer.constData(), text.size());
    TiXmlDocument document;
    ParseXmlText(document, view);
    const TiXmlElement *root = document.RootElement();
    // A document without a root is a fine outcome for a cut text. The element c exists only in the
    // bytes beyond the end, so finding it proves they were parsed.
    QVERIFY2(!root || !root->FirstChildElement("c"), "an element past the text's end was read");
  }

  void hostileFileIsKeptAndSaveLoadsAgain_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shape");
    const char *const shapes[] = {"empty",        "truncated",   "garbage",    "utf16",
                                  "deep nesting", "huge counts", "INT_MAX ids"};
    // Crosses every store with every shape; the row name joins both, such as a file name followed
    // by "utf16".
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k) {
      for (const char *shape : shapes)
        QTest::addRow("%s %s", coretest::storeKinds()[k].file, shape) << k << QString(shape);
    }
  }
  // Writes a damaged file, lets the store load and save over it, then repeats the round trip on
  // what was saved. The second load must return 0 whatever the first one did.
  void hostileFileIsKeptAndSaveLoadsAgain() {
    QFETCH(int, kind);
    QFETCH(QString, shape);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(store.file));
    const QByteArray text = hostile(shape, fileText(coreFixture(QLatin1String(store.fixture))));
    QVERIFY(coretest::writeAll(path, text));

    // Starts at a failure value, so a save that was not reached cannot pass for a good one.
    int saveRc = -1;
    const int loadRc = loadAndSave(store, path, &saveRc);
    QCOMPARE(saveRc, 0);
    // A hostile shape may still load, since changed numbers leave the XML well-formed, so a kept
    // copy is required only after a failed load.
    if (loadRc != 0) {
      // The file that did not load is still there, byte for byte.
      QCOMPARE(brokenCopies(dir).size(), 1);
      QCOMPARE(fileText(dir.filePath(brokenCopies(dir).first())), text);
    }
    // Whatever was saved is a document the store reads.
    QCOMPARE(loadAndSave(store, path, &saveRc), 0);
    QCOMPARE(saveRc, 0);
  }

  // A folder in a store's place is read as no document (the library's own
  // loader took its size for a length to read), kept aside as the folder it
  // is, with what it holds, and the save writes the store in its place.
  void folderInPlaceIsKeptAsideAsAFolder_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("holdsAFile");
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k) {
      QTest::addRow("%s empty folder", coretest::storeKinds()[k].file) << k << false;
      QTest::addRow("%s folder holding a file", coretest::storeKinds()[k].file) << k << true;
    }
  }
  // Checks the loader alone first, then the store's whole round trip: the load fails, the folder
  // moves to the .bad name, and a regular file takes over the path for the second round.
  void folderInPlaceIsKeptAsideAsAFolder() {
    QFETCH(int, kind);
    QFETCH(bool, holdsAFile);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(store.file));
    const QByteArray good = fileText(coreFixture(QLatin1String(store.fixture)));
    QVERIFY(QDir().mkpath(path));
    // The file inside is a valid store text, so its unchanged content shows that the folder was
    // moved with what it held.
    if (holdsAFile) QVERIFY(coretest::writeAll(path + QStringLiteral("/left.xml"), good));

    TiXmlDocument document;
    QVERIFY(!LoadXmlDocument(document, QFile::encodeName(path).constData()));
    int saveRc = -1;
    QVERIFY(loadAndSave(store, path, &saveRc) != 0);
    QCOMPARE(saveRc, 0);
    const QString kept = path + QStringLiteral(".bad");
    QVERIFY(QFileInfo(kept).isDir());
    if (holdsAFile) QCOMPARE(fileText(kept + QStringLiteral("/left.xml")), good);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(loadAndSave(store, path, &saveRc), 0);
    QCOMPARE(saveRc, 0);
  }

  // A store that is a link to itself (or to nowhere) cannot be read: the
  // link itself is kept aside, and the save writes the store in its place.
  void linkThatLeadsNowhereIsKeptAside_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("toItself");
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k) {
      QTest::addRow("%s link to itself", coretest::storeKinds()[k].file) << k << true;
      QTest::addRow("%s link to nowhere", coretest::storeKinds()[k].file) << k << false;
    }
  }
  void linkThatLeadsNowhereIsKeptAside() {
    QFETCH(int, kind);
    QFETCH(bool, toItself);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(store.file));
    // For the first case the link's target is its own path, which can never be resolved; for the
    // second it is a name that does not exist in the folder.
    const QString leadsTo = toItself ? path : dir.filePath(QStringLiteral("gone.xml"));
    QVERIFY(QFile::link(leadsTo, path));
    int saveRc = -1;
    QVERIFY(loadAndSave(store, path, &saveRc) != 0);
    QCOMPARE(saveRc, 0);
    // QFileInfo's isSymLink looks at the link itself, so this works although the target may be
    // missing.
    const QFileInfo kept(path + QStringLiteral(".bad"));
    QVERIFY2(kept.isSymLink(), "the link was not kept aside");
    // The kept link must still hold its first target. The self-link therefore now points at the
    // old path, where the new store stands.
    QCOMPARE(kept.symLinkTarget(), QFileInfo(leadsTo).absoluteFilePath());
    // isFile follows links, so it alone would also accept a save that wrote through the link and
    // created gone.xml. The second condition demands a real file at the path.
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    QCOMPARE(loadAndSave(store, path, &saveRc), 0);
  }

  // A damaged user list or per-user Config.ini: the file as it was is kept
  // aside, every user the file names is still there, and saves work after.
  void damagedUserStoreKeepsEveryoneAndSaves_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("users");
    // Users' own records as "name=id" ("name=damaged" for one that does not
    // load): after the load each names his id in the list.
    QTest::addColumn<QStringList>("records");
    QTest::newRow("userlist.xml repeated id")
        << "userlist.xml" << fileText(coreFixture("users/userlist_repeated_id.xml"))
        << QStringList({"admin", "alice", "bob", "bobby"}) << QStringList();
    // Same id and same name count as one user, so bob is expected once; the repeated id with
    // different names in other rows keeps both.
    QTest::newRow("userlist.xml same user twice")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><GlobalID ID=\"3\" /><User UserID=\"1\" UserName=\"admin\" />"
               "<User UserID=\"2\" UserName=\"bob\" /><User UserID=\"2\" UserName=\"bob\" />"
               "</Userinfo>")
        << QStringList({"admin", "bob"}) << QStringList();
    QTest::newRow("userlist.xml negative id")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><GlobalID ID=\"3\" /><User UserID=\"1\" UserName=\"admin\" />"
               "<User UserID=\"-2147483648\" UserName=\"neg\" />"
               "<User UserID=\"2\" UserName=\"two\" /></Userinfo>")
        << QStringList({"admin", "neg", "two"}) << QStringList();
    // 2147483648 is INT_MAX + 1, the unsigned spelling of the bits of INT_MIN, so it must be
    // treated like the negative id in the row above. The counter is out of range in the same way.
    QTest::newRow("userlist.xml negative id written unsigned")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><GlobalID ID=\"2147483648\" /><User UserID=\"1\" UserName=\"admin\" />"
               "<User UserID=\"2147483648\" UserName=\"neg\" /></Userinfo>")
        << QStringList({"admin", "neg"}) << QStringList();
    // Neither 0 nor the text "x" is a usable id, and the file has no counter, yet both users must
    // stay in the list.
    QTest::newRow("userlist.xml id zero")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><User UserID=\"0\" UserName=\"zero\" />"
               "<User UserID=\"x\" UserName=\"text\" /></Userinfo>")
        << QStringList({"text", "zero"}) << QStringList();
    // The list gives bob and bobby the id 2, while bobby's own record says 5. The row does not fix
    // which number he ends up with, only that his record and the list agree on it.
    QTest::newRow("userlist.xml renumbered user's record")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><GlobalID ID=\"3\" /><User UserID=\"1\" UserName=\"admin\" />"
               "<User UserID=\"2\" UserName=\"bob\" /><User UserID=\"2\" UserName=\"bobby\" />"
               "</Userinfo>")
        << QStringList({"admin", "bob", "bobby"}) << QStringList({"bob=2", "bobby=5"});
    // Both have the id 5 in the list, and bobby's record cannot be read, so no id can be taken
    // from it.
    QTest::newRow("userlist.xml renumbered user's record damaged")
        << "userlist.xml"
        << QByteArray(
               "<Userinfo><GlobalID ID=\"6\" /><User UserID=\"1\" UserName=\"admin\" />"
               "<User UserID=\"5\" UserName=\"bob\" /><User UserID=\"5\" UserName=\"bobby\" />"
               "</Userinfo>")
        << QStringList({"admin", "bob", "bobby"}) << QStringList({"bob=5", "bobby=damaged"});
    QTest::newRow("Config.ini random bytes")
        << "Config.ini" << randomBytes(2048) << QStringList() << QStringList();
    // For a settings file, "records" holds what still reads of it.
    QTest::newRow("Config.ini UTF-16") << "Config.ini" << utf16("[Others]\nAlarmLogSaveTime=20\n")
                                       << QStringList() << QStringList({"AlarmLogSaveTime=20"});
  }
  // Has one branch for each store. Both load the damaged file through CUserStores, save, and load
  // again into a fresh object, so the final checks see what reached the disk and not what was
  // still in memory.
  void damagedUserStoreKeepsEveryoneAndSaves() {
    QFETCH(QString, store);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, users);
    QFETCH(QStringList, records);
    QTemporaryDir dir;
    if (store == QLatin1String("userlist.xml")) {
      // The administrator's list in his folder beside the users' folders.
      const QString usersRoot = dir.filePath("User");
      const QString admin = usersRoot + "/admin";
      QVERIFY(QDir().mkpath(dir.filePath("bin")));
      QVERIFY(QDir().mkpath(admin));
      const QString path = admin + "/" + store;
      const QByteArray file = QFile::encodeName(path);
      QVERIFY(coretest::writeAll(path, text));
      const QByteArray damagedRecord = randomBytes(512);
      for (const QString &record : records) {
        const QString name = record.section('=', 0, 0);
        const QString recordPath = usersRoot + "/" + name + "/userinfo.xml";
        QVERIFY(QDir().mkpath(usersRoot + "/" + name));
        UserInfo info;
        info.SetUserName(name.toUtf8().constData());
        // For "name=damaged" the conversion gives 0, which is not used: random bytes are written
        // instead of this record.
        info.UserID = record.section('=', 1).toInt();
        if (record.endsWith("=damaged"))
          QVERIFY(coretest::writeAll(recordPath, damagedRecord));
        else
          QCOMPARE(info.SaveFile(QFile::encodeName(recordPath).constData()), 0);
      }
      CUserStores stores;
      stores.setProgramDir(dir.filePath("bin"));
      stores.setUserName("admin");
      stores.setUserFolder(admin);
      // Takes no path, so the program folder, user name and user folder have to be set before it.
      stores.loadUserList();
      XMLUserList &list = stores.userList();
      QCOMPARE(userNames(list), users);
      for (const QString &record : records) {
        const QString name = record.section('=', 0, 0);
        const QString recordPath = usersRoot + "/" + name + "/userinfo.xml";
        if (record.endsWith("=damaged")) {
          // Left as it was: nothing is written over a record that did not load.
          QCOMPARE(fileText(recordPath), damagedRecord);
          QVERIFY(brokenCopies(usersRoot + "/" + name).isEmpty());
          continue;
        }
        UserInfo info;
        QCOMPARE(info.LoadFile(QFile::encodeName(recordPath).constData()), 0);
        // Looks the user up by the id in his own record; getting his name back shows that record
        // and list still belong together after any renumbering.
        UserListItem listed;
        QCOMPARE(list.GetUser(info.UserID, &listed), 0);
        QCOMPARE(QString::fromUtf8(listed.UserName), name);
      }
      QCOMPARE(list.Save(file.constData()), 0);
      // Counted after the explicit save as well: loading and saving together leave one copy aside,
      // holding the bytes first written.
      QCOMPARE(brokenCopies(admin).size(), 1);
      QCOMPARE(fileText(admin + "/" + brokenCopies(admin).first()), text);
      QVERIFY2(idsInRange(fileText(path)), fileText(path).constData());

      XMLUserList again;
      QCOMPARE(again.Load(file.constData()), 0);
      QCOMPARE(userNames(again), users);
      UserListItem added;
      std::strcpy(added.UserName, "added");
      const int id = again.AddUser(&added);
      // Strictly below INT_MAX, so that the number following the new id still fits the range
      // idsInRange() checks in the saved file.
      QVERIFY2(id > 0 && id < INT_MAX, QByteArray::number(id).constData());
      QCOMPARE(again.Count(), users.size() + 1);
      QCOMPARE(again.Save(file.constData()), 0);
      QVERIFY2(idsInRange(fileText(path)), fileText(path).constData());
      QCOMPARE(brokenCopies(admin).size(), 1);  // a good file is not put aside
    } else {
      const QString bin = dir.filePath("bin");
      const QString usersRoot = dir.filePath("User");
      QVERIFY(QDir().mkpath(bin));
      QVERIFY(CreateUserFolder(usersRoot, "admin"));
      const QString folder = usersRoot + "/admin";
      const QString path = folder + "/Config.ini";
      QVERIFY(coretest::writeAll(path, text));
      // Shared by both objects so that the second load sees the same folders as the first, as a
      // later start of the program would.
      auto loadInto = [&](CUserStores &stores) {
        stores.setProgramDir(bin);
        stores.setUserName("admin");
        stores.setUserFolder(folder);
        stores.loadSettings();
      };
      CUserStores first;
      loadInto(first);
      // Read before the test changes or saves anything, so it shows what loadSettings() itself
      // wrote.
      const QByteArray written = fileText(path);
      // Without records the expected entry is the default, AlarmLogSaveTime=10; for the UTF-16 row
      // it is the value 20 from the damaged file. The number after the equals sign is compared
      // with the loaded setting.
      const QByteArray kept = records.isEmpty() ? "AlarmLogSaveTime=10" : records.first().toUtf8();
      QCOMPARE(first.systemConfig().AlarmLogSaveTime, kept.split('=').last().toInt());
      // 30 differs from both the default 10 and the recovered 20, so finding it in the second
      // object proves the save.
      first.systemConfig().AlarmLogSaveTime = 30;
      QVERIFY(first.saveSettings());
      QCOMPARE(first.settingsKeptAside(), path + ".bad");
      QCOMPARE(fileText(path + ".bad"), text);
      QVERIFY(IsReadableIniFile(path));
      // What still read, or else the default, was written at once in place
      // of the damaged file.
      QVERIFY2(written.contains(kept), written.constData());

      CUserStores second;
      loadInto(second);
      QCOMPARE(second.systemConfig().AlarmLogSaveTime, 30);
      // The key must stand in the file once, so the save replaced the earlier value and did not
      // add a second line.
      QCOMPARE(fileText(path).count("AlarmLogSaveTime="), 1);
      QVERIFY(second.settingsKeptAside().isEmpty());  // told once
      QCOMPARE(fileText(path + ".bad"), text);
    }
  }

  // A damaged global Config.ini: kept aside as it was, told once, the
  // defaults written at once and saves work after; the start-with-the-
  // session switch it could not give is taken from the entry itself.
  void damagedGlobalConfigIsKeptAsideAndSaves_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("autostartEntry");
    // AutoStart=true is in the text of both UTF-16 rows, yet the row without an entry expects
    // false: the entry decides, not the value in the damaged file.
    const QByteArray settings = "[Login]\nAutoStart=true\nUser=op\n[DDNS]\nServerIP=ddns.example\n";
    QTest::newRow("random bytes, entry there") << randomBytes(2048) << true;
    QTest::newRow("random bytes, no entry") << randomBytes(2048) << false;
    QTest::newRow("UTF-16, entry there") << utf16(settings) << true;
    QTest::newRow("UTF-16, no entry") << utf16(settings) << false;
  }
  void damagedGlobalConfigIsKeptAsideAndSaves() {
    QFETCH(QByteArray, text);
    QFETCH(bool, autostartEntry);
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    const QString usersRoot = dir.filePath("User");
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(CreateUserFolder(usersRoot, "admin"));
    const QString path = usersRoot + "/Config.ini";
    QVERIFY(coretest::writeAll(path, text));
    // Moves the session's autostart folder into the temporary folder. It has to be set before
    // setAutostart(), which would otherwise write to the real configuration of whoever runs the
    // test.
    qputenv("XDG_CONFIG_HOME", dir.filePath("xdg").toUtf8());
    const QString entry = dir.filePath("xdg/autostart/") + kAutostartEntryName + ".desktop";
    if (autostartEntry) QVERIFY(zplatform::setAutostart(kAutostartEntryName, bin + "/Zorv3"));
    auto loadInto = [&](CUserStores &stores) {
      stores.setProgramDir(bin);
      stores.setUserName("admin");
      stores.setUserFolder(usersRoot + "/admin");
      stores.loadSettings();
    };
    CUserStores first;
    loadInto(first);
    QCOMPARE(first.globalSettingsKeptAside(), path + ".bad");
    // The damage is in the global file, so the per-user notice must stay empty; the two are
    // reported separately.
    QVERIFY(first.settingsKeptAside().isEmpty());
    QCOMPARE(fileText(path + ".bad"), text);
    // The defaults were written at once, in place of the damaged file.
    QVERIFY(IsReadableIniFile(path));
    const QByteArray written = fileText(path);
    QVERIFY2(written.contains("Language=English"), written.constData());
    // The switch is checked in memory and, on the next line, in the file, since loading must both
    // adopt the entry's state and write it down.
    QCOMPARE(first.systemConfig().AutoStart, autostartEntry);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("Login/AutoStart").toBool(),
             autostartEntry);
    // Differs from the ddns.example in the damaged text, so the second load cannot pass by reading
    // the old value.
    first.systemConfig().DDNS.ServerIP = "ddns2.example";
    QVERIFY(first.saveSettings());
    // Saving must neither remove an existing entry nor create one where there was none.
    QCOMPARE(QFile::exists(entry), autostartEntry);

    CUserStores second;
    loadInto(second);
    QVERIFY(second.globalSettingsKeptAside().isEmpty());  // told once
    QCOMPARE(second.systemConfig().DDNS.ServerIP, QString("ddns2.example"));
    QCOMPARE(second.systemConfig().AutoStart, autostartEntry);
    QCOMPARE(fileText(path + ".bad"), text);
    qunsetenv("XDG_CONFIG_HOME");
  }

  void earlierBadFileIsNeverOverwritten_data() {
    QTest::addColumn<int>("kind");
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k)
      QTest::newRow(coretest::storeKinds()[k].file) << k;
  }
  void earlierBadFileIsNeverOverwritten() {
    QFETCH(int, kind);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(store.file));
    const QList<QByteArray> broken = {QByteArray("<first"), QByteArray("<second"),
                                      QByteArray("<third")};
    int saveRc = -1;
    // Each round writes an unreadable text over the good file saved by the round before, so three
    // loads fail and three copies have to be kept.
    for (const QByteArray &text : broken) {
      QVERIFY(coretest::writeAll(path, text));
      QVERIFY(loadAndSave(store, path, &saveRc) != 0);
      QCOMPARE(saveRc, 0);
    }
    QStringList kept;
    // Compares contents and not file names: how the later copies are named is left open, but none
    // of the three texts may be lost.
    for (const QString &name : brokenCopies(dir))
      kept << QString::fromUtf8(fileText(dir.filePath(name)));
    kept.sort();
    QCOMPARE(kept, QStringList({"<first", "<second", "<third"}));
  }

  // A counter or an id at INT_MAX ends the range: the next add is refused
  // instead of wrapping to a negative id.
  void addAtEndOfIdRangeIsRefused_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("data.xml counter") << "data.xml" << QByteArray("<GlobalID ID=\"2147483647\" />");
    // The device holds 2147483646, so the next number would be INT_MAX. The add is expected to
    // refuse that one too, although it still fits an int.
    QTest::newRow("data.xml id") << "data.xml"
                                 << QByteArray(
                                        "<GlobalID ID=\"2147483646\" />"
                                        "<DeviceInfo><Device ID=\"2147483646\" /></DeviceInfo>");
    // There is no counter in this file, so the limit has to come from the user's own id.
    QTest::newRow("userlist.xml id")
        << "userlist.xml"
        << QByteArray("<Userinfo><User UserID=\"2147483647\" UserName=\"a\" /></Userinfo>");
    QTest::newRow("userlist.xml counter")
        << "userlist.xml" << QByteArray("<Userinfo><GlobalID ID=\"2147483647\" /></Userinfo>");
    QTest::newRow("MonitorScheme.xml counter")
        << "MonitorScheme.xml"
        << QByteArray("<MonitorScheme><Tasks idCreator=\"2147483647\" /></MonitorScheme>");
    // The counter is a harmless 1, but a task already has INT_MAX; an add that looked at the
    // counter alone would succeed.
    QTest::newRow("MonitorScheme.xml id")
        << "MonitorScheme.xml"
        << QByteArray(
               "<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"2147483647\" "
               "name=\"t\" windows=\"1\" /></Tasks></MonitorScheme>");
  }
  void addAtEndOfIdRangeIsRefused() {
    QFETCH(QString, store);
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(store);
    QVERIFY(coretest::writeAll(path, text));
    const QByteArray file = QFile::encodeName(path);
    if (store == QLatin1String("data.xml")) {
      XMLDeviceInfo s;
      QCOMPARE(s.LoadFile(file.constData()), 0);
      // The counter itself is accepted, so the refusal below comes from the add and not from the
      // load.
      QCOMPARE(s.ReadGlobalID(nullptr), 0);
      GROUP_INFO group;
      QVERIFY(s.AddOrg(group) == nullptr);
      // A refused add leaves no id behind in the caller's structure.
      QCOMPARE(group.ID, 0);
    } else if (store == QLatin1String("userlist.xml")) {
      XMLUserList s;
      QCOMPARE(s.Load(file.constData()), 0);
      UserListItem item;
      std::strcpy(item.UserName, "new");
      // AddUser reports the refusal as -1, while AddOrg and AddTask return a null pointer.
      QCOMPARE(s.AddUser(&item), -1);
    } else {
      XMLMonitorScheme s;
      QCOMPARE(s.Load(file.constData()), 0);
      QVERIFY(s.AddTask("new", 1) == nullptr);
    }
  }

  // A counter below the id range (INT_MIN, a negative number, 0) is not
  // taken: the next add gets a positive id that no record has, and the file
  // never holds an id above INT_MAX.
  void addBelowIdRangeGivesAPositiveId_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("counter");
    // The lowest int, a plain negative number and zero cover the range below the first valid id,
    // 1.
    for (const char *counter : {"-2147483648", "-1", "0"}) {
      QTest::addRow("data.xml %s", counter) << "data.xml" << QByteArray(counter);
      QTest::addRow("userlist.xml %s", counter) << "userlist.xml" << QByteArray(counter);
      QTest::addRow("MonitorScheme.xml %s", counter) << "MonitorScheme.xml" << QByteArray(counter);
    }
  }
  void addBelowIdRangeGivesAPositiveId() {
    QFETCH(QString, store);
    QFETCH(QByteArray, counter);
    QTemporaryDir dir;
    const QString path = dir.filePath(store);
    const QByteArray file = QFile::encodeName(path);
    if (store == QLatin1String("data.xml")) {
      QVERIFY(coretest::writeAll(
          path, "<GlobalID ID=\"" + counter + "\" /><DeviceInfo><Device ID=\"1\" /></DeviceInfo>"));
      XMLDeviceInfo s;
      QCOMPARE(s.LoadFile(file.constData()), 0);
      // The file loads with 0, but asking for its counter gives -401, where the counter at INT_MAX
      // gave 0.
      QCOMPARE(s.ReadGlobalID(nullptr), -401);
      GROUP_INFO group;
      QVERIFY(s.AddOrg(group) != nullptr);
      // The device already has id 1, so the first free one is 2; the saved counter then stands one
      // further, at 3.
      QCOMPARE(group.ID, 2);
      QCOMPARE(s.SaveFile(), 0);
      const QByteArray saved = coretest::readAll(path);
      QVERIFY2(saved.contains("<GlobalID ID=\"3\""), saved.constData());
    } else if (store == QLatin1String("userlist.xml")) {
      QVERIFY(coretest::writeAll(path, "<Userinfo><GlobalID ID=\"" + counter + "\" /></Userinfo>"));
      XMLUserList s;
      QCOMPARE(s.Load(file.constData()), 0);
      UserListItem item;
      std::strcpy(item.UserName, "new");
      // The list is empty, so with the bad counter ignored numbering starts at 1; the task list
      // below expects the same.
      QCOMPARE(s.AddUser(&item), 1);
    } else {
      QVERIFY(coretest::writeAll(
          path, "<MonitorScheme><Tasks idCreator=\"" + counter + "\" /></MonitorScheme>"));
      XMLMonitorScheme s;
      QCOMPARE(s.Load(file.constData()), 0);
      XMLTask *task = s.AddTask("new", 1);
      QVERIFY(task);
      QCOMPARE(task->GetId(), 1);
    }
  }
};

// Creates a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestHostileStores)
#include "tst_hostilestores.moc"
