// The download queue and its rows offscreen, with the playback module's
// side played by the test: file names, the order tasks run in, progress,
// completion, stop and resume, refused starts, stalls and removal.
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <cstring>

#include "cclock.h"
#include "cdownloaditem.h"
#include "cdownloadlist.h"
#include "cplaybackhandle.h"
#include "cplaywndinfo.h"
#include "downloadrules.h"
#include "handlefixture.h"
#include "owndisk.h"
#include "tipsdlg.h"
#include "zwritefault.h"

namespace {

// Byte offset inside ModuleMessage at which a posted start request carries its target path.
// Target() reads from here without a type to check it, so the number has to change together with
// the message layout.
constexpr int kTargetOffset = 56;

// Builds local time, so the names and row texts expected below come out the same in whichever time
// zone the test runs. The result is cut to 32 bits, which the 2024 and 2026 dates used here fit.
int32_t At(int y, int mo, int d, int h, int mi, int s) {
  return int32_t(QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch());
}

// The record is cleared first, so a field not set here reads as zero. The channel counts from 0
// while names and rows show it from 1: channel 1 appears as 2. Each record lasts 600 seconds.
RecordFileInfo File(int device, int channel, int32_t start) {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.deviceId = device;
  e.channel = uint8_t(channel);
  e.startTime = start;
  e.endTime = start + 600;
  e.fileSize = 1234;
  return e;
}

// Reads the path as a null-terminated string in the local 8-bit encoding. The text is copied into
// the QString, so the message may go away afterwards.
QString Target(const ModuleMessage &m) {
  return QString::fromLocal8Bit(reinterpret_cast<const char *>(&m) + kTargetOffset);
}

}  // namespace

// The test plays the playback module. StartNextDownload() makes the list post a start request,
// which m_host records instead of any device answering it. The test then reports back through
// slot_DownLoadPose() and UpdateDownloadState() with the handle found in the task. The handle
// exists only after a start, so each test reads it after StartNextDownload(), and again after a
// restart.
class TstDownloadList : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void fileNames_data();
  void fileNames();
  void rowTimeTextIsPadded_data();
  void rowTimeTextIsPadded();
  void sameNameTwiceKeepsTheFirstFile();
  void folderThatCannotBeMadeIsRefused();
  void readOnlyFolderIsToldAfterTheOpenBoxOnce();
  void failedRowAndBoxSayTheCause_data();
  void failedRowAndBoxSayTheCause();
  void waitingRowOfALoggedOutDeviceLetsTheNextStart();
  void progressOfTheRunningDownloadOnly();
  void firstCountLeavesWaiting_data();
  void firstCountLeavesWaiting();
  void completionStopsAndLetsTheNextStart();
  void stopAndResumeMakesANewRequestIntoTheSameFile();
  void refusedStartWaitsAgainAndBusyChannelIsRetried();
  void stallShowsFailed();
  void lateReportLeavesAFinishedOrStoppedRow_data();
  void lateReportLeavesAFinishedOrStoppedRow();
  void channelPlayedFromTheDeviceHoldsTheDownloadBack();
  void removingTheLoadingRowStopsIt();
  void removingARowBeforeTheActiveOneMovesTheIndex();
  void rowToggleEmitsPauseThenStart();
  void rightPressOnDeleteDoesNothing();
  void doneLabelGoesWithAShareOnly_data();
  void doneLabelGoesWithAShareOnly();
  void writeFaultIsToldOnceTheOpenBoxIsAnswered();
  void runningRowComesIntoViewUnlessTheOperatorScrolls();

 private:
  // Makes a task with a single record file. The tests pass the pointer straight to AddTask() and
  // do not delete it themselves.
  DownloadTask *task(int device, int channel, int32_t start);
  // Messages of one code recorded since init() last cleared the host. The tests read them by
  // position, so at(0) is the first request and at(1) the second.
  QList<ModuleMessage> posted(int code) const { return m_host.of(code); }

  HandleFixture m_f;
  RecordingHost m_host;
  TipsDlg::TestSeam m_tips;
  // One folder for the whole run. cleanup() empties only its DeviceRecord part, so a test that
  // writes elsewhere in it needs a name of its own, as "twice" and "plain" are.
  QTemporaryDir m_folder;
  std::unique_ptr<CDownloadList> m_list;
  int m_gate = 0;
  int m_yard = 0;
};

// Runs once. Both devices are shared by all tests, so a test that changes one must have the change
// undone in cleanup().
void TstDownloadList::initTestCase() {
  QVERIFY(m_f.start());
  m_gate = m_f.addDevice("Gate", 4, 7);
  m_yard = m_f.addDevice("Yard", 4, 0);  // not logged in
  QVERIFY(m_gate > 0 && m_yard > 0);
  for (int id : {m_gate, m_yard}) {
    // Each getDevice() in these tests is paired with a ReleaseDevice() once the fields are read or
    // set.
    DEVICE_INFO *d = m_f.dm->getDevice(id);
    // Code 3 gives the "03_" at the front of the expected file names. It also allows the .avi
    // ending, which code 4 does not get for the same format.
    d->DevFac = 3;
    ReleaseDevice(d);
  }
  CPlaybackHandle::GetInstance()->SetHost(&m_host);
}

// Runs before each test and before each data row, so no window state, posted message or shown box
// carries over from the one before.
void TstDownloadList::init() {
  // A playback window left on a device channel would hold back downloads of that channel, so every
  // window is reset first.
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i) m_f.context->playbackWndInfo(i)->reset();
  STORAGE_CONFIG &storage = m_f.dm->systemConfig().Storage;
  // Set anew each time because folderThatCannotBeMadeIsRefused() points it below a plain file.
  storage.RemoteRecordPath = m_folder.path() + QStringLiteral("/DeviceRecord");
  // With record type 1 the tests of the queue expect names ending in .avi.
  storage.RecordType = 1;
  m_host.posted.clear();
  m_tips.shown.clear();
  // The seam is in place before the list is made, so a box the list wants to show is recorded in
  // m_tips.shown.
  TipsDlg::setTestSeam(&m_tips);
  m_list.reset(new CDownloadList);
}

// The list goes first, while its folder, the devices and the box seam are still there.
void TstDownloadList::cleanup() {
  m_list.reset();
  // Files left behind would change the next test's names: a second 03_Gate_2_20240305_090703.avi
  // becomes 03_Gate_2_20240305_090703(1).avi.
  QDir(m_folder.path() + QStringLiteral("/DeviceRecord")).removeRecursively();
  DEVICE_INFO *d = m_f.dm->getDevice(m_yard);
  // waitingRowOfALoggedOutDeviceLetsTheNextStart() logs this device in; other tests count on its
  // rows being passed over.
  d->LoginHandle = 0;
  ReleaseDevice(d);
  TipsDlg::setTestSeam(nullptr);
}

DownloadTask *TstDownloadList::task(int device, int channel, int32_t start) {
  auto *t = new DownloadTask;
  t->deviceId = device;
  t->channel = channel;
  t->files.push_back(File(device, channel, start));
  return t;
}

// A name is the two-digit code, the title, the channel from 1, the date and the time, joined by
// underscores. Code 3, "Gate", channel 1 and 2024-03-05 09:07:03 give 03_Gate_2_20240305_090703.
void TstDownloadList::fileNames_data() {
  QTest::addColumn<int>("fac");
  QTest::addColumn<QString>("title");
  QTest::addColumn<bool>("picture");
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("name");
  QTest::newRow("avi") << 3 << "Gate" << false << 1 << "03_Gate_2_20240305_090703.avi";
  QTest::newRow("no avi for code 4")
      << 4 << "Gate" << false << 1 << "04_Gate_2_20240305_090703.h264";
  QTest::newRow("raw stream") << 3 << "Gate" << false << 0 << "03_Gate_2_20240305_090703.h264";
  // The picture flag wins over the format: format 1 alone would give .avi.
  QTest::newRow("picture") << 3 << "Gate" << true << 1 << "03_Gate_2_20240305_090703.jpg";
  // Slashes become underscores, so a title cannot lead out of the download folder. The dots stay,
  // since they are harmless once they are part of a longer name.
  QTest::newRow("separators") << 3 << "../up/x" << false << 0
                              << "03_.._up_x_2_20240305_090703.h264";
  // A title of dots alone has each dot replaced: the separator, two underscores for "..", and the
  // next separator make the four in a row.
  QTest::newRow("only dots") << 3 << ".." << false << 0 << "03____2_20240305_090703.h264";
  // The title may itself hold %1 or %2. Building the name with chained arg() calls would fill
  // those markers with the channel or the date.
  QTest::newRow("place markers stay")
      << 3 << "Gate %1 %2" << false << 0 << "03_Gate %1 %2_2_20240305_090703.h264";
}

void TstDownloadList::fileNames() {
  QFETCH(int, fac);
  QFETCH(QString, title);
  QFETCH(bool, picture);
  QFETCH(int, format);
  QFETCH(QString, name);
  QCOMPARE(downloadrules::FileName(fac, title, 1, At(2024, 3, 5, 9, 7, 3), picture, format), name);
}

void TstDownloadList::rowTimeTextIsPadded_data() {
  QTest::addColumn<int32_t>("when");
  QTest::addColumn<QString>("text");
  QTest::newRow("morning") << At(2024, 3, 5, 9, 7, 3) << "2024.03.05 09:07:03";
  // Hour, minute and second are each padded to two digits, so 0:0:10 must read 00:00:10.
  QTest::newRow("ten seconds past midnight") << At(2026, 12, 15, 0, 0, 10) << "2026.12.15 00:00:10";
  QTest::newRow("on the hour") << At(2026, 12, 15, 11, 0, 0) << "2026.12.15 11:00:00";
}

void TstDownloadList::rowTimeTextIsPadded() {
  QFETCH(int32_t, when);
  QFETCH(QString, text);
  QCOMPARE(downloadrules::RowTimeText(when), text);
  // Here too a place marker in the title has to survive, and channel 1 is shown as 2.
  QCOMPARE(downloadrules::CameraText(QStringLiteral("Gate %1"), 1), QStringLiteral("Gate %1:2"));
}

void TstDownloadList::sameNameTwiceKeepsTheFirstFile() {
  // None of these nested folders exists yet, so the first call also has to make the whole path.
  const QString folder = m_folder.path() + QStringLiteral("/twice/a/b");
  QString first, second, error;
  QVERIFY(downloadrules::CreateTargetFile(folder, QStringLiteral("x.avi"), &first, &error));
  QFile f(first);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("first");
  f.close();
  // The first file now holds 5 bytes. Asking for the same name again must give x(1).avi and leave
  // those bytes alone; opening x.avi afresh would cut it to 0.
  QVERIFY(downloadrules::CreateTargetFile(folder, QStringLiteral("x.avi"), &second, &error));
  QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("x(1).avi"));
  QCOMPARE(QFileInfo(first).size(), qint64(5));
}

void TstDownloadList::folderThatCannotBeMadeIsRefused() {
  QFile plain(m_folder.path() + QStringLiteral("/plain"));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  // A folder cannot be made below a plain file, whatever rights the process has, so this failure
  // does not depend on the user running the test.
  m_f.dm->systemConfig().Storage.RemoteRecordPath = plain.fileName() + QStringLiteral("/sub");
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  // The target file is made before the request is posted, so a folder that fails here means that
  // the module is never asked.
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 0);
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskFailed));
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("Playback.Not writable"));
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY(m_tips.shown[0].second.contains(plain.fileName()));
}

// The download folder is there but on a read-only disk, and the box saying
// the rows were queued is still open: the failure is told once that box is
// answered, as a folder that cannot be written (not one that cannot be
// made), once for both rows.
void TstDownloadList::readOnlyFolderIsToldAfterTheOpenBoxOnce() {
  const QString folder = m_f.dm->systemConfig().Storage.RemoteRecordPath;
  // The folder must exist before the disk is mounted on it, and it has to be there for the failure
  // to be one of writing rather than of making it.
  QVERIFY(QDir().mkpath(folder));
  OwnDisk disk(folder, 64, true);
  if (!disk.mounted()) QSKIP("this process may not mount a file system of its own (not root)");
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->AddTask(task(m_gate, 2, At(2024, 3, 5, 9, 7, 3)));
  QDialog queued;
  queued.setWindowModality(Qt::ApplicationModal);
  queued.show();
  m_list->StartNextDownload();
  // The first row failed at once and left nothing running, so this call goes on to the second row,
  // which fails alike.
  m_list->StartNextDownload();
  // Gives a queued message box the chance to appear, so that the check below would catch one shown
  // too early.
  QCoreApplication::processEvents();
  QVERIFY2(m_tips.shown.isEmpty(), "the failure was told beneath a box still open");
  queued.hide();
  QCoreApplication::processEvents();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 0);
  for (int row : {0, 1}) {
    QCOMPARE(m_list->TaskOfRow(row)->state, int(kTaskFailed));
    QCOMPARE(m_list->Row(row)->StatusText(), QStringLiteral("Playback.Not writable"));
  }
  QCOMPARE(m_tips.shown.size(), 1);
  const QString text = m_tips.shown.first().second;
  QVERIFY2(text.contains(QLatin1String("The download failed. This folder cannot be written:")),
           qPrintable(text));
  QVERIFY2(text.contains(folder), qPrintable(text));
}

void TstDownloadList::failedRowAndBoxSayTheCause_data() {
  QTest::addColumn<int>("fault");
  QTest::addColumn<QString>("word");
  QTest::addColumn<QString>("said");
  QTest::newRow("full") << int(zplatform::WriteFault::NoSpace) << "Playback.Disk full"
                        << "The download failed. The disk of this folder is full:";
  QTest::newRow("write error") << int(zplatform::WriteFault::Failed) << "Playback.Write error"
                               << "The download failed. Writing to this folder failed:";
  // The same word in the row as for a folder that cannot be made.
  QTest::newRow("read-only") << int(zplatform::WriteFault::NotWritable) << "Playback.Not writable"
                             << "The download failed. This folder cannot be written:";
}

// A download whose file could not be written fails: its row says why in a
// word, and the box in words; a second row failing alike is not told again
// until a download completes there, and is told then.
void TstDownloadList::failedRowAndBoxSayTheCause() {
  QFETCH(int, fault);
  QFETCH(QString, word);
  QFETCH(QString, said);
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->AddTask(task(m_gate, 2, At(2024, 3, 5, 9, 7, 3)));
  m_list->AddTask(task(m_gate, 3, At(2024, 3, 5, 9, 7, 3)));
  m_list->AddTask(task(m_gate, 4, At(2024, 3, 5, 9, 7, 3)));
  // Takes one row from start to write failure. The row given must be the one StartNextDownload()
  // will pick, because its handle is read right after. The fault comes after the failed state, so
  // the handle must still lead to a row that has already ended, whose general failure text then
  // gives way to the cause.
  const auto fail = [this, fault](int row) {
    m_list->StartNextDownload();
    const ulong h = ulong(m_list->TaskOfRow(row)->handle);
    m_list->slot_DownLoadPose(h, 200);
    m_list->UpdateDownloadState(h, kTaskFailed, QString());
    m_list->TellWriteFault(fault, h);
  };
  fail(0);
  QCOMPARE(m_list->Row(0)->StatusText(), word);
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY2(m_tips.shown.first().second.contains(said), qPrintable(m_tips.shown.first().second));
  // Same folder and same cause: the row still gets its word, but the number of boxes stays at 1.
  fail(1);
  QCOMPARE(m_list->Row(1)->StatusText(), word);
  QCOMPARE(m_tips.shown.size(), 1);
  // Room again: the next row completes, and a later failure is new.
  m_list->StartNextDownload();
  // 10000 lies beyond the share scale, where 1000 is 100%, and marks the end of the download. This
  // completion is what makes the failure of row 3 worth telling again.
  m_list->slot_DownLoadPose(ulong(m_list->TaskOfRow(2)->handle), 10000);
  QCOMPARE(m_list->TaskOfRow(2)->state, int(kTaskComplete));
  fail(3);
  QCOMPARE(m_tips.shown.size(), 2);
}

void TstDownloadList::waitingRowOfALoggedOutDeviceLetsTheNextStart() {
  m_list->AddTask(task(m_yard, 0, At(2024, 3, 5, 8, 0, 0)));
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  QCOMPARE(m_list->count(), 2);
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("Playback.Waiting"));
  QVERIFY(!m_list->Row(0)->StopButton()->isEnabled());
  QVERIFY(!m_list->Row(0)->StopButton()->icon().isNull());  // greyed until it runs
  // Row 0 is passed over but keeps waiting, so a device that is not logged in does not block the
  // rows behind it.
  m_list->StartNextDownload();
  const QList<ModuleMessage> starts = posted(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 1);
  QCOMPARE(starts[0].intAt(20), int(CPlaybackHandle::kDownloadFile));
  QCOMPARE(QFileInfo(Target(starts[0])).fileName(),
           QStringLiteral("03_Gate_2_20240305_090703.avi"));
  // The file is already there when the start is posted, which keeps its name from being given to
  // another task.
  QVERIFY(QFileInfo::exists(Target(starts[0])));
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskWaiting));
  QCOMPARE(m_list->TaskOfRow(1)->state, int(kTaskLoading));
  QCOMPARE(m_list->ActiveRow(), 1);
  QVERIFY(m_list->Row(1)->StopButton()->isEnabled());
  QCOMPARE(m_list->Row(1)->StartText(), QStringLiteral("2024.03.05 09:07:03"));
  QCOMPARE(m_list->Row(1)->CameraText(), QStringLiteral("Gate:2"));
  // The device logs in; its task starts once the running one has ended.
  DEVICE_INFO *d = m_f.dm->getDevice(m_yard);
  d->LoginHandle = 9;
  ReleaseDevice(d);
  // Row 0 could start now, but row 1 is still running and only one download runs at a time, so no
  // request is posted.
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 1);
  m_list->slot_DownLoadPose(ulong(m_list->TaskOfRow(1)->handle), CDownloadList::kComplete);
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 2);
  // The search for the next task also takes in rows above the one that has just ended.
  QCOMPARE(m_list->ActiveRow(), 0);
}

void TstDownloadList::progressOfTheRunningDownloadOnly() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const ulong h = ulong(m_list->TaskOfRow(0)->handle);
  QVERIFY(h != 0);
  // A start reply (state 1) changes no text.
  m_list->UpdateDownloadState(h, kTaskLoading, QStringLiteral("Playback.Down Loading"));
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("Playback.Waiting"));
  m_list->EmitDownLoadPose(h, 500);  // the same thread: a direct call
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("50%"));
  QCOMPARE(m_list->Row(0)->Progress(), 500);
  // No row has this handle, so the report is dropped and the progress stays at 500.
  m_list->slot_DownLoadPose(h + 1, 800);
  QCOMPARE(m_list->Row(0)->Progress(), 500);
  // Positions count tenths of a percent: 123 gives 12.3%, while 500 gives 50% with no ".0".
  m_list->slot_DownLoadPose(h, 123);
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("12.3%"));
}

// The engine tells a download's first bytes with the count it has, 0 while
// its share is below what the count can show; the start's answer may come
// after it.
void TstDownloadList::firstCountLeavesWaiting_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("text");
  // A position of 0 is still a report: it replaces the waiting text and brings up the completed
  // label.
  QTest::newRow("bytes, a zero share") << 0 << "0%";
  QTest::newRow("a tiny share") << 1 << "0.1%";
  QTest::newRow("a share") << 120 << "12%";
}

void TstDownloadList::firstCountLeavesWaiting() {
  QFETCH(int, position);
  QFETCH(QString, text);
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const ulong h = ulong(m_list->TaskOfRow(0)->handle);
  CDownloadListItem *row = m_list->Row(0);
  QVERIFY(!row->CompleteLabelShown());
  m_list->slot_DownLoadPose(h, position);
  // The start's answer arrives after the first count and must not put another text over it.
  m_list->UpdateDownloadState(h, kTaskLoading, QStringLiteral("Playback.Down Loading"));
  QCOMPARE(row->StatusText(), text);
  QVERIFY(row->CompleteLabelShown());
  QCOMPARE(row->Progress(), position);
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskLoading));
  QVERIFY(row->StopButton()->isEnabled());
  QVERIFY(m_list->IsActive());
}

void TstDownloadList::completionStopsAndLetsTheNextStart() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));  // the same record again
  m_list->StartNextDownload();
  const QString firstTarget = Target(posted(BUS_PLAYBACK_START).at(0));
  const int h = m_list->TaskOfRow(0)->handle;
  // The end is told by a value of its own, not by a share; the row turns it into 100% and a
  // progress of 1000.
  m_list->slot_DownLoadPose(ulong(h), CDownloadList::kComplete);
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("100%"));
  QCOMPARE(m_list->Row(0)->Progress(), 1000);
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskComplete));
  // The list itself posts the stop on completion, with the finished download's handle at offset
  // 16.
  QCOMPARE(posted(BUS_PLAYBACK_STOP).size(), 1);
  QCOMPARE(posted(BUS_PLAYBACK_STOP).at(0).intAt(16), h);
  QVERIFY(!m_list->IsActive());
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 2);
  // The second task of the same record gets a file of its own.
  const QString secondTarget = Target(posted(BUS_PLAYBACK_START).at(1));
  // Both tasks would have the same name. Sharing one file would let the second download overwrite
  // the first.
  QVERIFY(secondTarget != firstTarget);
  QCOMPARE(QFileInfo(secondTarget).fileName(), QStringLiteral("03_Gate_2_20240305_090703(1).avi"));
}

void TstDownloadList::stopAndResumeMakesANewRequestIntoTheSameFile() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const int first = m_list->TaskOfRow(0)->handle;
  m_list->slot_DownLoadPose(ulong(first), 300);
  CDownloadListItem *row = m_list->Row(0);
  // The same button stops and resumes. Stopping posts the stop request and frees the queue but
  // leaves the share on show.
  row->StopButton()->click();
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskStopped));
  QCOMPARE(posted(BUS_PLAYBACK_STOP).size(), 1);
  QCOMPARE(row->StatusText(), QStringLiteral("30%"));  // left as it was
  QCOMPARE(row->Progress(), 300);
  QVERIFY(!m_list->IsActive());
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 1);  // stopped: not started again
  row->StopButton()->click();                      // resume
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskWaiting));
  // Resuming only sets the row waiting again; the request is posted when the queue next looks for
  // work.
  m_list->StartNextDownload();
  const QList<ModuleMessage> starts = posted(BUS_PLAYBACK_START);
  QCOMPARE(starts.size(), 2);
  // With a new handle, a late report about the stopped request no longer matches this row.
  QVERIFY(m_list->TaskOfRow(0)->handle != first);
  // The file already exists, yet the task keeps its own target and gets no "(1)" name.
  QCOMPARE(Target(starts[1]), Target(starts[0]));
}

void TstDownloadList::refusedStartWaitsAgainAndBusyChannelIsRetried() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const int h = m_list->TaskOfRow(0)->handle;
  // The module answers the start with -10 (the device channel is busy).
  QSignalSpy states(CPlaybackHandle::GetInstance(), &CPlaybackHandle::sig_downLoadStatus);
  // The reply is a copy of the request with only kind and result changed, so it still carries the
  // handle of the download it answers.
  ModuleMessage request = posted(BUS_PLAYBACK_START).at(0);
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = -10;
  CPlaybackHandle::GetInstance()->OnResponse(&request, &reply);
  QCOMPARE(states.size(), 1);
  QCOMPARE(states[0][1].toInt(), int(kTaskWaiting));
  // The spy only records the signal, so the test passes the reported state and text on to the list
  // by hand.
  m_list->UpdateDownloadState(ulong(h), states[0][1].toInt(), states[0][2].toString());
  QCOMPARE(m_list->TaskOfRow(0)->state, int(kTaskWaiting));
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("Playback.Waiting"));
  QVERIFY(!m_list->IsActive());
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 2);
  // The retry is a request of its own with a new handle, not the old one sent again.
  QVERIFY(m_list->TaskOfRow(0)->handle != h);
}

void TstDownloadList::stallShowsFailed() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const ulong h = ulong(m_list->TaskOfRow(0)->handle);
  m_list->slot_DownLoadPose(h, 200);
  // The text given with a failure is not shown: the row reads "Playback.Failed", not "stalled",
  // and keeps its progress of 200.
  m_list->UpdateDownloadState(h, kTaskFailed, QStringLiteral("stalled"));
  QCOMPARE(m_list->Row(0)->StatusText(), QStringLiteral("Playback.Failed"));
  QCOMPARE(m_list->Row(0)->Progress(), 200);
  QVERIFY(!m_list->Row(0)->StopButton()->isEnabled());
  QVERIFY(!m_list->IsActive());
  m_list->StartNextDownload();  // failed is final
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 1);
}

// The start's answer travels apart from the progress notices and may come
// after the download's end, its failure or the operator's stop; so may the
// count the engine tells on a download's first bytes.
void TstDownloadList::lateReportLeavesAFinishedOrStoppedRow_data() {
  // "end" says how the download ended, "report" is the state in the late answer, and "state" is
  // what the row must still have afterwards.
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("report");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("stopUsable");
  QTest::newRow("started after complete")
      << "complete" << int(kTaskLoading) << int(kTaskComplete) << "100%" << false;
  QTest::newRow("refused after complete")
      << "complete" << int(kTaskWaiting) << int(kTaskComplete) << "100%" << false;
  QTest::newRow("started after failed")
      << "failed" << int(kTaskLoading) << int(kTaskFailed) << "Playback.Failed" << false;
  // A stopped row keeps its button enabled, because that button now resumes it; rows that
  // completed or failed have it disabled.
  QTest::newRow("started after stop")
      << "stop" << int(kTaskLoading) << int(kTaskStopped) << "30%" << true;
  QTest::newRow("refused after stop")
      << "stop" << int(kTaskWaiting) << int(kTaskStopped) << "30%" << true;
}

void TstDownloadList::lateReportLeavesAFinishedOrStoppedRow() {
  QFETCH(QString, end);
  QFETCH(int, report);
  QFETCH(int, state);
  QFETCH(QString, text);
  QFETCH(bool, stopUsable);
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const ulong h = ulong(m_list->TaskOfRow(0)->handle);
  // 300 gives the 30% that the stopped rows must still show at the end.
  m_list->slot_DownLoadPose(h, 300);
  if (end == "complete")
    m_list->slot_DownLoadPose(h, CDownloadList::kComplete);
  else if (end == "failed")
    m_list->UpdateDownloadState(h, kTaskFailed, QString());
  else
    m_list->Row(0)->StopButton()->click();
  m_list->UpdateDownloadState(h, report, QStringLiteral("late"));
  // The engine's word on the first bytes comes late as well.
  m_list->slot_DownLoadPose(h, 0);
  QCOMPARE(m_list->TaskOfRow(0)->state, state);
  // The state is held twice, in the task and in the row's item data, and a late report must change
  // neither.
  QCOMPARE(m_list->Row(0)->itemData(CDownloadListItem::kStateRole).toInt(), state);
  QCOMPARE(m_list->Row(0)->StatusText(), text);
  QCOMPARE(m_list->Row(0)->StopButton()->isEnabled(), stopUsable);
  // An ended row offers no stop at all, a stopped one its resume.
  QCOMPARE(!m_list->Row(0)->StopButton()->icon().isNull(), stopUsable);
  QVERIFY(!m_list->IsActive());
  m_list->StartNextDownload();  // nothing is started again on its own
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 1);
}

void TstDownloadList::channelPlayedFromTheDeviceHoldsTheDownloadBack() {
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(6);  // not the first window
  wnd->nState = 3;  // a local file of the same channel does not hold it back
  wnd->lDevID = m_gate;
  wnd->nChannel = 1;
  // This window comes before window 6 and stays in state 3 to the end. A search that stopped at
  // the first window with the same channel would miss the one that counts.
  CPlayWndInfo *other = m_f.context->playbackWndInfo(2);
  other->nState = 3;
  other->lDevID = m_gate;
  other->nChannel = 1;
  // State 2 is the one that holds the download back; the start after the reset below shows that
  // state 3 does not.
  wnd->nState = 2;
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 0);
  wnd->reset();
  m_list->StartNextDownload();
  QCOMPARE(posted(BUS_PLAYBACK_START).size(), 1);
}

void TstDownloadList::removingTheLoadingRowStopsIt() {
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  const int h = m_list->TaskOfRow(0)->handle;
  // The press alone removes the row, with no release needed. A row that is loading has its
  // download stopped first.
  QTest::mousePress(m_list->Row(0)->DeleteButton(), Qt::LeftButton);
  QCOMPARE(posted(BUS_PLAYBACK_STOP).size(), 1);
  QCOMPARE(posted(BUS_PLAYBACK_STOP).at(0).intAt(16), h);
  // The row may go only once events are processed, so the count is polled instead of read once.
  QTRY_COMPARE(m_list->count(), 0);
  QCOMPARE(m_list->ActiveRow(), -1);
  QCOMPARE(m_tips.shown.size(), 0);  // no question asked
}

void TstDownloadList::removingARowBeforeTheActiveOneMovesTheIndex() {
  m_list->AddTask(task(m_yard, 0, At(2024, 3, 5, 8, 0, 0)));
  m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, 7, 3)));
  m_list->StartNextDownload();
  QCOMPARE(m_list->ActiveRow(), 1);
  const ulong h = ulong(m_list->TaskOfRow(1)->handle);
  m_list->slot_itemRemoved(m_list->Row(0));
  QTRY_COMPARE(m_list->count(), 1);
  // The running download moved up from row 1 to row 0. An index left at 1 would point past the end
  // of the list.
  QCOMPARE(m_list->ActiveRow(), 0);
  // Reports are matched by handle, so they still reach the row at its new place.
  m_list->slot_DownLoadPose(h, 700);
  QCOMPARE(m_list->Row(0)->Progress(), 700);
}

void TstDownloadList::rowToggleEmitsPauseThenStart() {
  CDownloadListItem row;
  QCOMPARE(row.CompleteLabelText(), QStringLiteral("Playback.Has Completed:"));
  QVERIFY(row.StopButton()->isEnabled());  // follows the state only once it is set
  row.setItemData(CDownloadListItem::kStateRole, kTaskWaiting);
  QVERIFY(!row.StopButton()->isEnabled());
  row.setItemData(CDownloadListItem::kStateRole, kTaskLoading);
  QVERIFY(row.StopButton()->isEnabled());
  QStringList order;
  connect(&row, &CDownloadListItem::pause, this,
          [&order](bool v, CDownloadListItem *) { order << QStringLiteral("pause %1").arg(v); });
  connect(&row, &CDownloadListItem::start, this,
          [&order](bool v, CDownloadListItem *) { order << QStringLiteral("start %1").arg(v); });
  row.StopButton()->click();
  row.StopButton()->click();
  // Each click sends both signals, pause first and start second, with opposite values. The first
  // click pauses (1, 0) and the second starts again (0, 1).
  QCOMPARE(order, (QStringList{"pause 1", "start 0", "pause 0", "start 1"}));
  row.SetProgress(1000);
  QCOMPARE(row.StatusText(), QStringLiteral("100%"));
  QCOMPARE(row.Progress(), 1000);
  row.SetProgress(400);
  // A status text leaves the progress value alone, so a failed row can still tell how far it got.
  row.SetStatusText(QStringLiteral("Failed"));
  QCOMPARE(row.Progress(), 400);
}

void TstDownloadList::rightPressOnDeleteDoesNothing() {
  CDownloadListItem row;
  QSignalSpy removed(&row, &CDownloadListItem::remove);
  QTest::mousePress(row.DeleteButton(), Qt::RightButton);
  QCOMPARE(removed.size(), 0);
  QTest::mousePress(row.DeleteButton(), Qt::LeftButton);
  QCOMPARE(removed.size(), 1);
}

void TstDownloadList::doneLabelGoesWithAShareOnly_data() {
  QTest::addColumn<int>("progress");    // -1: none set
  QTest::addColumn<QString>("status");  // empty: none set after the progress
  QTest::addColumn<bool>("shown");
  QTest::newRow("waiting") << -1 << "Playback.Waiting" << false;
  QTest::newRow("a share") << 680 << "" << true;
  QTest::newRow("complete") << 1000 << "100%" << true;
  // The label belongs to a percentage. Once the text says "Failed" it has to go, although the
  // progress is still 680.
  QTest::newRow("failed on its way") << 680 << "Playback.Failed" << false;
}

void TstDownloadList::doneLabelGoesWithAShareOnly() {
  QFETCH(int, progress);
  QFETCH(QString, status);
  QFETCH(bool, shown);
  CDownloadListItem row;
  row.SetStatusText(QStringLiteral("Playback.Waiting"));  // as a new row is filled
  if (progress >= 0) row.SetProgress(progress);
  if (!status.isEmpty()) row.SetStatusText(status);
  QCOMPARE(row.CompleteLabelShown(), shown);
  QCOMPARE(row.CompleteLabelText(), QStringLiteral("Playback.Has Completed:"));
}
void TstDownloadList::writeFaultIsToldOnceTheOpenBoxIsAnswered() {
  // The box saying a row was queued is open when its download fails at once.
  QDialog queued;
  queued.setWindowModality(Qt::ApplicationModal);
  queued.show();
  // Told without a handle: the box does not depend on a row, and the list here is empty.
  m_list->TellWriteFault(int(zplatform::WriteFault::NoSpace));
  QCoreApplication::processEvents();
  QVERIFY2(m_tips.shown.isEmpty(), "the failure was told over a box still open");
  queued.hide();
  // The box held back is shown from the event loop after the open one has gone, not from within
  // hide().
  QCoreApplication::processEvents();
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY2(m_tips.shown.first().second.contains(
               QLatin1String("The download failed. The disk of this folder is full:")),
           qPrintable(m_tips.shown.first().second));
}

// Runs the private slots in the order they are declared. The generated moc file is included here
// because the Q_OBJECT class lives in this .cpp file and not in a header.
QTEST_MAIN(TstDownloadList)
#include "tst_downloadlist.moc"

// Each download that starts below the rows in view is scrolled into view;
// one that starts just after the operator scrolled elsewhere is not, until
// his scroll is a while past.
void TstDownloadList::runningRowComesIntoViewUnlessTheOperatorScrolls() {
  // The list reads its time from this clock, so the hold after a scroll can be tested to the
  // millisecond without waiting.
  CManualClock clock(1000);
  m_list->SetClock(&clock);
  // Low enough that eight rows do not fit, so the later ones start out of view.
  m_list->resize(254, 200);
  m_list->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
  constexpr int kRows = 8;
  for (int i = 0; i < kRows; ++i) m_list->AddTask(task(m_gate, 1, At(2024, 3, 5, 9, i, 0)));
  QTRY_VERIFY(m_list->verticalScrollBar()->maximum() > 0);  // the rows laid out
  // True only if the whole row lies in the viewport; a row cut off at the edge counts as out of
  // view.
  const auto inView = [this](int index) {
    const QWidget *row = m_list->Row(index);
    const QRect shown(row->mapTo(m_list->viewport(), QPoint()), row->size());
    return m_list->viewport()->rect().contains(shown);
  };
  // Completes the running download first, since otherwise StartNextDownload() would start nothing,
  // and then checks that the expected row has become active.
  const auto startNext = [this](int expected) {
    if (m_list->IsActive())
      m_list->slot_DownLoadPose(ulong(m_list->TaskOfRow(m_list->ActiveRow())->handle),
                                CDownloadList::kComplete);
    m_list->StartNextDownload();
    QCOMPARE(m_list->ActiveRow(), expected);
  };
  QVERIFY(!inView(kRows - 1));
  for (int i = 0; i < 5; ++i) {
    startNext(i);
    QVERIFY2(inView(i), qPrintable(QStringLiteral("row %1 started out of view").arg(i)));
  }
  // The operator goes back to the first rows: the next start leaves them.
  m_list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  QVERIFY(inView(0));
  // One millisecond short of the hold time, so row 5 starts without moving the view.
  clock.advance(CDownloadList::kOperatorScrollHoldMs - 1);
  startNext(5);
  QVERIFY(inView(0));
  QVERIFY(!inView(5));
  // Now exactly the hold time has passed since the operator's scroll, and that already counts as
  // past: row 6 is scrolled into view.
  clock.advance(1);
  startNext(6);
  QVERIFY(inView(6));
}
