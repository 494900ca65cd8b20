// A local record file in the playback window, offscreen, through the real
// player stand-in and decode channels: a clip made at test time with
// libavcodec is chosen for pane 2 and plays there, a snapshot of it lands
// in the picture folder under the pane's name at the clip's size, and two
// presses of "faster" show speed 4096. A clip cut from the playing file
// holds its pictures; one cut while it is paused is not kept, and said so.
// A file whose reads fail is told with the error; a list's next file,
// queued at a file's end, does not start after a stop; a list whose page
// is left, or whose panes all stop, ends with its pane clean.
// A clip of a device's playback (the playback module against a simulated
// recorder) ended by Stop a moment after it began is kept whole; one goes on
// through a seek with the pictures played after it; one ended by closing
// the window or by the device's drop is judged as Stop's is, and so is one
// whose playback ends because nothing came since its start or a seek (a
// file series then goes on to no next file), or nothing after a moment of
// pictures at its start.
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "cpanegrid.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackmdl.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "crecordindextypes.h"
#include "liveworld.h"
#include "netbridgeharness.h"
#include "owndisk.h"
#include "playbackprogress.h"
#include "qmylabel.h"
#include "testmedia.h"
#include "tipsdlg.h"

namespace {

constexpr int kPane = 2;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kWaitMs = 20000;  // upper bound only
constexpr int kDevicePane = 5;
constexpr int kEmptyPane = 0;  // plays nothing in any test
constexpr int32_t kRecordStart = 1797120000 + 10 * 3600;  // 2026-12-13 10:00:00 UTC
constexpr int32_t kRecordSeconds = 600;
constexpr int kPictureMs = 500;        // the recorder's picture time
constexpr int kLostHandleOffset = 44;  // a device-state notice's lost login, 0 for none

// How a device playback comes to get nothing: started onto a stream held
// back, sought onto one after pictures, or started with a moment of
// pictures and then held back.
enum Held { kHeldStart = 0, kHeldSeek = 1, kHeldPulse = 2 };

bool Shaded(const QImage &image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(image.width() / 4, image.height() / 4);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

// Video frames ffprobe counts in the clip at `path`, -1 when it cannot read
// it; `errors` gets what a full decode of it complains of.
int DecodedFrames(const QString &path, QString *errors) {
  const QStringList form = path.endsWith(QLatin1String(".avi"))
                               ? QStringList()
                               : QStringList{QStringLiteral("-f"), QStringLiteral("h264")};
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"),
              QStringList{"-v", "error"} + form +
                  QStringList{"-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", path});
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return -1;
  QProcess decode;
  decode.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error"} + form +
                                             QStringList{"-i", path, "-f", "null", "-"});
  if (!decode.waitForFinished(60000)) return -1;
  *errors = QString::fromUtf8(decode.readAllStandardError());
  bool ok = false;
  const int frames = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
  return ok ? frames : -1;
}

// Hands the handle's requests to the playback module and their replies to
// the window, as the main window's post and dispatch threads do. While
// `hold` is set, requests wait, as posted ones do until the module gets to
// them; release() hands them on.
class ModuleHost : public CHandleHost {
 public:
  LiveWorld *world = nullptr;
  CProcessBase *module = nullptr;
  CPlayBackDlg *dlg = nullptr;
  bool hold = false;

  int PostModuleMessage(void *body) override {
    auto *request = static_cast<ModuleMessage *>(body);
    request->id = ++m_nextId;
    request->source = MODULE_UI;
    request->destination = MODULE_PLAYBACK;
    // A stop posted while a notice is handed on (the sink's own thread)
    // cannot wait for its reply there.
    if (QThread::currentThread() != qApp->thread()) {
      ModuleMessage copy = *request;
      module->Post(&copy);
      return 0;
    }
    if (hold)
      m_held << *request;
    else
      Hand(*request);
    return 0;
  }
  void release() {
    hold = false;
    while (!m_held.isEmpty()) Hand(m_held.takeFirst());
  }

 private:
  void Hand(ModuleMessage request) {
    ModuleMessage copy = request;
    module->Post(&copy);
    ModuleMessage reply;
    const int id = request.id, code = request.code;
    if (world->login().sink().take(
            [id, code](const ModuleMessage &r) {
              return r.kind == MESSAGE_REPLY && r.id == id && r.code == code;
            },
            &reply, kWaitMs))
      dlg->OnPlaybackNotice(&request, &reply);
  }

  std::atomic<int> m_nextId{1000};
  QList<ModuleMessage> m_held;
};

}  // namespace

class TstPlaybackDlgLocal : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void clipOfThePlayingFileHoldsItsPictures_data();
  void clipOfThePlayingFileHoldsItsPictures();
  void clipCutWhilePausedIsNotKeptAndSaid();
  void chosenClipPlaysSnapshotsAndSpeedsUp();
  void clipOrSnapshotThatCannotBeWrittenIsToldOnce_data();
  void clipOrSnapshotThatCannotBeWrittenIsToldOnce();
  void clipOrSnapshotOnARealDiskIsToldWithItsCause_data();
  void clipOrSnapshotOnARealDiskIsToldWithItsCause();
  void clipsEndedByOneFullDiskAreToldOnce();
  void unplayableFileIsToldAndThePaneStaysFree_data();
  void unplayableFileIsToldAndThePaneStaysFree();
  void fileCutWhilePlayingFreesThePane();
  void unplayableFileOverAPlayingOneLeavesNothingOfIt();
  void localListPlaysEachFileInTurn_data();
  void localListPlaysEachFileInTurn();
  void unreadableFileIsToldWithItsError();
  void nextFileOfAStoppedListDoesNotStart_data();
  void nextFileOfAStoppedListDoesNotStart();
  void playButtonShowsPauseWhileThePanePlays_data();
  void playButtonShowsPauseWhileThePanePlays();
  void listStoppedByLeavingOrAStopOfAllEndsCleanly_data();
  void listStoppedByLeavingOrAStopOfAllEndsCleanly();
  void deviceClipEndedByStopIsKept_data();
  void deviceClipEndedByStopIsKept();
  void deviceClipGoesOnThroughASeek_data();
  void deviceClipGoesOnThroughASeek();
  void deviceClipEndedByClosingTheWindowIsJudged_data();
  void deviceClipEndedByClosingTheWindowIsJudged();
  void deviceClipOfAPlaybackThatGetsNothingIsJudged_data();
  void deviceClipOfAPlaybackThatGetsNothingIsJudged();
  // Last: the device's connections are dropped.
  void deviceClipEndedByADropIsJudged();

 private:
  QImage grab();
  // The file plays anew in the pane, showing pictures.
  void playInPane();
  // A local series of `paths` as the local search hands it on.
  static Series_Play_Info_t LocalSeries(const QStringList &paths);
  // The clip files in the clip folder.
  QStringList clips() const;
  // The recorder's channel 1 plays by time from `from` in the device pane,
  // showing pictures.
  void playDeviceInPane(int32_t from);
  // The same start, without waiting for a picture.
  void startDeviceInPane(int32_t from);
  // The by-time session of channel 1 of the recorder in the device pane,
  // from `from` to the recording's end.
  Time_Play_Info_t DeviceSession(int32_t from) const;
  // Channel 1's recording as a series of `files` files of equal length,
  // played in the device pane from the first, which begins at `from`, as
  // the result list plays it; without waiting for a picture.
  void startDeviceFilesInPane(int32_t from, int files);
  // Whether the bar's play button shows pause (checked), as it does while
  // the active pane plays.
  bool barShowsPause() const;
  // Presses the clip button of the device pane; the clip's path.
  QString startDeviceClip();
  // The device time of the picture the device pane shows, 0 without one.
  qint64 shownDeviceTime();
  // The pictures the device pane has shown once it shows no more (the
  // stream held back): none came for three picture times.
  unsigned heldFrames();
  // The clip was kept, and decodes: video frames, no error. The only word
  // said is that the playback of the device `failed` failed, when given.
  void expectClipKept(const QString &clip, const QString &failed = QString());
  // The clip is gone, and the operator was told it caught no picture, and
  // in the same prompt that the playback of the device `failed` failed,
  // when given.
  void expectClipNotKept(const QString &clip, const QString &failed = QString());

  LiveWorld m_w;
  std::unique_ptr<CPlayBackMdl> m_module;
  ModuleHost m_host;
  int m_gate = -1;
  TipsDlg::TestSeam m_tips;
  QTemporaryDir m_dir;
  QString m_clip;
  std::unique_ptr<CPlayBackDlg> m_dlg;
};

void TstPlaybackDlgLocal::initTestCase() {
  // Before any thread starts: the writers' threads see the disks mounted.
  OwnDisk::Prepare();
  // A recorder whose stream is small and slow, all key pictures: a clip
  // stopped after one of them holds a few kilobytes.
  simdev::World world = SmallWorld();
  world.fps = 2;
  world.gop = 1;
  simdev::DeviceDef gate = NetbridgeDef("gate");
  gate.mainWidth = 160;
  gate.mainHeight = 128;
  gate.records.push_back({0, kRecordStart, kRecordStart + kRecordSeconds, 1});
  world.devices.push_back(gate);
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_gate = m_w.addLoggedIn("gate", kNetbridgeFac);
  QVERIFY(m_gate > 0);
  m_module = std::make_unique<CPlayBackMdl>(&m_w.login().sink(), m_w.services(),
                                            CPlaybackStore::instance());
  m_module->Start(QThread::InheritPriority);
  CPlaybackHandle::GetInstance()->SetDecodePool(m_w.pool());
  testmedia::ClipParams clip;
  clip.width = kWidth;
  clip.height = kHeight;
  clip.frames = 250;
  clip.gop = 25;
  m_clip = m_dir.filePath(QStringLiteral("gate.avi"));
  QVERIFY(testmedia::writeAviFile(m_clip.toStdString(), testmedia::encodeClip(clip), kWidth,
                                  kHeight, clip.fps));
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  storage.PicturePath = m_dir.filePath(QStringLiteral("pictures"));
  storage.PicBMP = 0;
  storage.HandleRecordPath = m_dir.filePath(QStringLiteral("clips"));
  // The shipped English texts: what the operator is told is read as shown.
  QVERIFY(CInitLanguage::GetInstance()->Init(QStringLiteral(ZORV_RUN_DIR "/bin")));
  QVERIFY(
      CInitLanguage::GetInstance()->LoadLanguage(QStringLiteral(ZORV_RUN_DIR "/User/Config.ini")));
  TipsDlg::setTestSeam(&m_tips);
  m_dlg.reset(new CPlayBackDlg(nullptr));
  m_host.world = &m_w;
  m_host.module = m_module.get();
  m_host.dlg = m_dlg.get();
  CPlaybackHandle::GetInstance()->SetHost(&m_host);
  // Notices of the module reach the window as the dispatcher hands them on;
  // a device's lost login reaches the module as the router passes it on.
  CPlayBackDlg *dlg = m_dlg.get();
  CPlayBackMdl *module = m_module.get();
  m_w.login().sink().setRoute([dlg, module](ModuleMessage *m) {
    if (m->kind != MESSAGE_NOTICE) return false;
    if (m->code == UI_DEVICE_STATE && m->intAt(kLostHandleOffset) != 0) {
      ModuleMessage lost = LiveWorld::PlaybackDeviceLost(m->intAt(kDeviceIdOffset));
      module->Post(&lost);
      return false;
    }
    if (m->code != UI_PLAYBACK_EVENT) return false;
    dlg->OnPlaybackMessage(m);
    return true;
  });
  m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  m_dlg->resize(1046, 772);
  m_dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TstPlaybackDlgLocal::cleanupTestCase() {
  m_w.login().sink().setRoute(nullptr);
  m_host.release();
  CPlaybackHandle::GetInstance()->StopAllWindows();
  CPlaybackHandle::GetInstance()->SetHost(nullptr);
  m_dlg.reset();
  if (m_module) m_module->Stop();
  m_module.reset();
  CPlaybackHandle::GetInstance()->SetDecodePool(nullptr);
  TipsDlg::setTestSeam(nullptr);
}

void TstPlaybackDlgLocal::playInPane() {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nPlayStatus, 1, kWaitMs);
  const unsigned from = m_dlg->Panegrid()->FramesShown(kPane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kPane) > from, kWaitMs);
}

QStringList TstPlaybackDlgLocal::clips() const {
  const QDir folder(CDataManager::instance()->systemConfig().Storage.HandleRecordPath);
  QStringList names = folder.entryList(QDir::Files);
  for (QString &name : names) name = folder.filePath(name);
  return names;
}

void TstPlaybackDlgLocal::clipOfThePlayingFileHoldsItsPictures_data() {
  QTest::addColumn<int>("format");  // the record format setting: 1 AVI
  QTest::addColumn<QString>("suffix");
  QTest::newRow("raw") << 0 << "h264";
  QTest::newRow("AVI") << 1 << "avi";
}

void TstPlaybackDlgLocal::clipOfThePlayingFileHoldsItsPictures() {
  QFETCH(int, format);
  QFETCH(QString, suffix);
  CDataManager::instance()->systemConfig().Storage.RecordType = format;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  playInPane();
  if (QTest::currentTestFailed()) return;
  const QStringList before = clips();
  m_tips.shown.clear();
  m_dlg->slot_BtnClicked(kPane, BTN_RECORD);
  QVERIFY(wnd->bRecord);
  QStringList cut = clips();
  for (const QString &old : before) cut.removeAll(old);
  QCOMPARE(cut.size(), 1);
  const QString clip = cut.first();
  QVERIFY2(QRegularExpression(QStringLiteral("/\\d+_Local_WndNo_2_StartTime_\\d{8}_\\d{6}\\.") +
                              suffix + QLatin1Char('$'))
               .match(clip)
               .hasMatch(),
           qPrintable(clip));
  // Two seconds of pictures, at least one key picture among them.
  const unsigned from = m_dlg->Panegrid()->FramesShown(kPane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kPane) >= from + 50, kWaitMs);
  m_dlg->slot_BtnClicked(kPane, BTN_RECORD);
  QVERIFY(!wnd->bRecord);
  QVERIFY2(QFileInfo::exists(clip), qPrintable(clip));
  expectClipKept(clip);
}

void TstPlaybackDlgLocal::clipCutWhilePausedIsNotKeptAndSaid() {
  CDataManager::instance()->systemConfig().Storage.RecordType = 0;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  playInPane();
  if (QTest::currentTestFailed()) return;
  m_dlg->slot_BtnClicked(kPane, BTN_PLAY_PAUSE);
  QTRY_VERIFY_WITH_TIMEOUT(wnd->nPlayStatus != 1, kWaitMs);
  const QStringList before = clips();
  m_tips.shown.clear();
  m_dlg->slot_BtnClicked(kPane, BTN_RECORD);
  QVERIFY(wnd->bRecord);
  QCOMPARE(clips().size(), before.size() + 1);
  m_dlg->slot_BtnClicked(kPane, BTN_RECORD);
  QVERIFY(!wnd->bRecord);
  QCOMPARE(clips(), before);
  QCOMPARE(m_tips.shown.size(), 1);
  const QString said = CInitLanguage::GetInstance()->GetString(
      QStringLiteral("Tip.The clip caught no picture and was not kept!"));
  QCOMPARE(m_tips.shown.first().second, said);
  m_dlg->slot_BtnClicked(kPane, BTN_PLAY_PAUSE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nPlayStatus, 1, kWaitMs);
}

QImage TstPlaybackDlgLocal::grab() {
  auto *pane = static_cast<QWidget *>(m_dlg->Panegrid()->GetHWND(kPane));
  return pane ? pane->grab().toImage() : QImage();
}

// A clip or a snapshot of the playing file whose folder cannot be written
// (a folder below a plain file) or whose file stops growing (a full disk)
// is told once, naming the folder and the cause; a clip that does not run
// leaves the button up and no file; the pane plays on.
void TstPlaybackDlgLocal::clipOrSnapshotThatCannotBeWrittenIsToldOnce_data() {
  QTest::addColumn<bool>("clip");
  QTest::addColumn<bool>("full");
  QTest::addColumn<QString>("told");
  QTest::newRow("clip, folder below a plain file")
      << true << false << "The recording could not be started. This folder cannot be written:";
  QTest::newRow("clip, disk full while it runs")
      << true << true << "The recording stopped. The disk of this folder is full:";
  QTest::newRow("snapshot, folder below a plain file")
      << false << false << "The snapshot could not be saved. This folder cannot be written:";
  QTest::newRow("snapshot, disk full")
      << false << true << "The snapshot could not be saved. The disk of this folder is full:";
}

// The same on a real disk whose file system is full (ENOSPC) or read-only.
void TstPlaybackDlgLocal::clipOrSnapshotOnARealDiskIsToldWithItsCause_data() {
  QTest::addColumn<bool>("clip");
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QString>("told");
  QTest::newRow("clip, file system full")
      << true << false << "The disk of this folder is full:";
  QTest::newRow("snapshot, file system full")
      << false << false << "The snapshot could not be saved. The disk of this folder is full:";
  QTest::newRow("clip, read-only file system")
      << true << true << "The recording could not be started. This folder cannot be written:";
  QTest::newRow("snapshot, read-only file system")
      << false << true << "The snapshot could not be saved. This folder cannot be written:";
}

void TstPlaybackDlgLocal::clipOrSnapshotOnARealDiskIsToldWithItsCause() {
  QFETCH(bool, clip);
  QFETCH(bool, readOnly);
  QFETCH(QString, told);
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  const STORAGE_CONFIG kept = storage;
  storage.RecordType = 0;
  const QString folder = m_dir.filePath(QStringLiteral("disk-%1-%2").arg(clip).arg(readOnly));
  QVERIFY(QDir().mkpath(folder));
  OwnDisk disk(folder, 1024, readOnly);
  if (!disk.mounted()) QSKIP("this process may not mount a file system of its own (not root)");
  if (!readOnly) QVERIFY(disk.fill());
  (clip ? storage.HandleRecordPath : storage.PicturePath) = folder;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  playInPane();
  if (QTest::currentTestFailed()) return;
  m_tips.shown.clear();
  m_dlg->slot_BtnClicked(kPane, clip ? BTN_RECORD : BTN_CAPTURE);
  QTRY_VERIFY_WITH_TIMEOUT(!m_tips.shown.isEmpty(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!wnd->bRecord, kWaitMs);
  storage = kept;
  const QString text = m_tips.shown.first().second;
  QVERIFY2(text.contains(told), qPrintable(text));
  QVERIFY2(text.endsWith(folder + QLatin1Char('/')), qPrintable(text));
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(wnd->nState, 3);
}

// Five panes' clips end on one full disk: one box says it, naming what the
// pane that plays plays (the others' playbacks ended already). A snapshot
// saved there since makes the next failure a new one, told again.
void TstPlaybackDlgLocal::clipsEndedByOneFullDiskAreToldOnce() {
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  const STORAGE_CONFIG kept = storage;
  const QString folder = m_dir.filePath(QStringLiteral("filling"));
  QVERIFY(QDir().mkpath(folder));
  storage.PicturePath = folder;
  playInPane();
  if (QTest::currentTestFailed()) return;
  m_tips.shown.clear();
  const auto endClips = [&](int first) {
    for (int pane : {4, 5, kPane, 6, 7}) {
      const QString path = folder + QStringLiteral("/clip%1.avi").arg(first + pane);
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.close();
      m_dlg->FinishClip(pane, path, int(zplatform::WriteFault::NoSpace));
    }
    QCoreApplication::processEvents();
  };
  endClips(0);
  QCOMPARE(m_tips.shown.size(), 1);
  const QString text = m_tips.shown.first().second;
  QVERIFY2(text.startsWith(QLatin1String("The recording stopped. The disk of this folder is full:")),
           qPrintable(text));
  const QStringList lines = text.split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 3);
  QVERIFY2(lines.at(1).endsWith(QLatin1Char(' ') + QFileInfo(m_clip).fileName()),
           qPrintable(text));
  QCOMPARE(lines.at(2), folder + QLatin1Char('/'));
  playInPane();
  if (QTest::currentTestFailed()) return;
  m_dlg->slot_BtnClicked(kPane, BTN_CAPTURE);
  QCOMPARE(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
  endClips(10);
  storage = kept;
  QCOMPARE(m_tips.shown.size(), 2);
}

void TstPlaybackDlgLocal::clipOrSnapshotThatCannotBeWrittenIsToldOnce() {
  QFETCH(bool, clip);
  QFETCH(bool, full);
  QFETCH(QString, told);
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  const STORAGE_CONFIG kept = storage;
  storage.RecordType = 0;
  QFile plain(m_dir.filePath(QStringLiteral("plain")));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  QString &setting = clip ? storage.HandleRecordPath : storage.PicturePath;
  setting = full ? m_dir.filePath(QStringLiteral("full-%1").arg(clip))
                 : m_dir.filePath(QStringLiteral("plain/folder"));
  const QString folder = setting;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  playInPane();
  if (QTest::currentTestFailed()) return;
  m_tips.shown.clear();
  {
    std::unique_ptr<FileSizeLimit> limit;
    if (full) {
      QVERIFY(QDir().mkpath(folder));
      limit = std::make_unique<FileSizeLimit>(clip ? 8192 : 64);
      QVERIFY(limit->set());
    }
    m_dlg->slot_BtnClicked(kPane, clip ? BTN_RECORD : BTN_CAPTURE);
    // A clip that ran ends by itself once its file takes no more.
    QTRY_VERIFY_WITH_TIMEOUT(!m_tips.shown.isEmpty(), kWaitMs);
    QVERIFY(!wnd->bRecord);
  }
  storage = kept;
  const QString text = m_tips.shown.first().second;
  QVERIFY2(text.startsWith(told), qPrintable(text));
  QVERIFY2(text.endsWith(folder + QLatin1Char('/')), qPrintable(text));
  // Once, and the pane plays on.
  const unsigned from = m_dlg->Panegrid()->FramesShown(kPane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kPane) > from + 25, kWaitMs);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(wnd->nState, 3);
  // Nothing empty is left: a stopped clip keeps what it wrote under a
  // name that says it is partial.
  const QDir left(folder);
  for (const QFileInfo &file : left.entryInfoList(QDir::Files))
    QVERIFY2(clip && file.size() > 0 && file.fileName().contains(QLatin1String(".partial.")),
             qPrintable(file.filePath()));
}


void TstPlaybackDlgLocal::chosenClipPlaysSnapshotsAndSpeedsUp() {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  QCOMPARE(int(CAppContext::instance()->m_activePlaybackWnd), kPane);
  m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);

  // Two pictures half a second apart: shaded, and not the same.
  QImage first;
  QTRY_VERIFY_WITH_TIMEOUT((first = grab(), Shaded(first)), kWaitMs);
  QTest::qWait(500);
  QImage second = grab();
  QVERIFY(Shaded(second));
  QVERIFY2(first != second, "the pane shows a still picture");

  m_dlg->slot_BtnClicked(kPane, BTN_CAPTURE);
  const QDir pictures(CDataManager::instance()->systemConfig().Storage.PicturePath);
  QTRY_VERIFY_WITH_TIMEOUT(
      !pictures.entryList({QStringLiteral("WndNo_2CapTime_*.jpg")}, QDir::Files).isEmpty(),
      kWaitMs);
  const QString shot = pictures.filePath(
      pictures.entryList({QStringLiteral("WndNo_2CapTime_*.jpg")}, QDir::Files).first());
  QVERIFY(QRegularExpression(QStringLiteral("WndNo_2CapTime_\\d{8}_\\d{6}\\.jpg$"))
              .match(shot)
              .hasMatch());
  QImage picture;
  QTRY_VERIFY_WITH_TIMEOUT(picture.load(shot), kWaitMs);
  QCOMPARE(picture.size(), QSize(kWidth, kHeight));

  m_dlg->slot_BtnClicked(kPane, BTN_FAST);
  m_dlg->slot_BtnClicked(kPane, BTN_FAST);
  QCOMPARE(wnd->nSpeed, 4096);
  QVERIFY2(m_dlg->Panegrid()->GetSpeedInfo().contains(QLatin1Char('4')),
           qPrintable(m_dlg->Panegrid()->GetSpeedInfo()));
}

Series_Play_Info_t TstPlaybackDlgLocal::LocalSeries(const QStringList &paths) {
  Series_Play_Info_t series;
  series.bLocal = true;
  for (const QString &path : paths) {
    RecordFileInfo entry;
    std::memset(&entry, 0, sizeof entry);
    entry.localFlag = 1;
    const QByteArray name = path.toUtf8();
    recordindex::SetEntryPath(entry, name.constData(), size_t(name.size()));
    series.fileList.push_back(entry);
  }
  series.nCurIndex = 0;
  return series;
}

// A file that does not play is told in one prompt naming it, however it
// was asked for: chosen with the open button, played from the local
// search's results, or next in their list once the one before has ended.
// The pane stays free.
void TstPlaybackDlgLocal::unplayableFileIsToldAndThePaneStaysFree_data() {
  QTest::addColumn<QByteArray>("bytes");  // what the file holds
  QTest::addColumn<int>("way");           // 0 open button, 1 search result, 2 next in the list
  QByteArray garbage(300 * 1000, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + i / 13) % 251 + 1);
  const QByteArray headed = QByteArray("264DV") + garbage;
  const QByteArray folder("<folder>");
  const QByteArray kinds[] = {garbage, headed, QByteArray(), folder};
  const char *names[] = {"garbage", "garbage behind the 264DV header", "empty", "a folder"};
  const char *ways[] = {"open button", "search result", "next in the list"};
  for (int way = 0; way < 3; ++way)
    for (int k = 0; k < 4; ++k)
      QTest::addRow("%s, %s", names[k], ways[way]) << kinds[k] << way;
}

void TstPlaybackDlgLocal::unplayableFileIsToldAndThePaneStaysFree() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, way);
  static int made = 0;
  const QString path = m_dir.filePath(QStringLiteral("unplayable%1.h264").arg(++made));
  if (bytes == "<folder>") {
    QVERIFY(QDir().mkpath(path));
  } else {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
  }
  // A short record before it in the list: it plays to its end at once.
  const QString before = m_dir.filePath(QStringLiteral("short.h264"));
  if (!QFileInfo::exists(before)) {
    testmedia::ClipParams clip;
    clip.frames = 5;
    QVERIFY(testmedia::writeRawFile(before.toStdString(), testmedia::encodeClip(clip), true));
  }
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  CPlaybackHandle::GetInstance()->StopWindow(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  m_tips.shown.clear();
  if (way == 0) {
    m_dlg->SetFileChooser([path](QWidget *) { return path; });
    m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
    m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  } else {
    m_dlg->slot_StartFilePlayback(LocalSeries(way == 1 ? QStringList{path}
                                                       : QStringList{before, path}));
  }
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
  const CInitLanguage *language = CInitLanguage::GetInstance();
  QCOMPARE(m_tips.shown.first().first, language->GetString(QStringLiteral("System.Prompt")));
  QCOMPARE(m_tips.shown.first().second,
           language->GetString(QStringLiteral("Tip.This file cannot be played:")) +
               QLatin1Char('\n') + path);
  QCOMPARE(wnd->nState, 0);
  // Told once: nothing more is queued behind it.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(wnd->nState, 0);
}

// A file that does not play, chosen while another plays in the pane: the
// freed pane says nothing more ("Opening..." of the one before included),
// and the file slider no longer stands where the one before played.
void TstPlaybackDlgLocal::unplayableFileOverAPlayingOneLeavesNothingOfIt() {
  const QString garbage = m_dir.filePath(QStringLiteral("over-a-playing-one.h264"));
  QFile file(garbage);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.write(QByteArray(64 * 1024, '\x33')) == 64 * 1024);
  file.close();
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  auto *label = static_cast<QMyLabel *>(m_dlg->Panegrid()->GetHWND(kPane));
  auto *bar = m_dlg->findChild<QWidget *>(QStringLiteral("m_fileTypeWidget"));
  QSlider *slider = bar ? bar->findChild<QSlider *>() : nullptr;
  QVERIFY(label && slider);
  playInPane();
  if (QTest::currentTestFailed()) return;
  QCOMPARE(label->Message(),
           CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Opening")));
  // Where the window's position reports have taken the file slider.
  m_dlg->slot_SetWndPose(kPane, 500, false);
  QCOMPARE(slider->value(), 500);
  m_tips.shown.clear();
  m_dlg->SetFileChooser([garbage](QWidget *) { return garbage; });
  m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
  m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
  QVERIFY2(m_tips.shown.first().second.endsWith(QLatin1Char('\n') + garbage),
           qPrintable(m_tips.shown.first().second));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(wnd->nState, 0);
  QCOMPARE(label->Message(), QString());
  QCOMPARE(slider->value(), 0);
}

// A raw record cut short by another process while it plays ends its
// playback where it now ends: the pane is freed, and the client lives on.
void TstPlaybackDlgLocal::fileCutWhilePlayingFreesThePane() {
  testmedia::ClipParams clip;
  clip.width = kWidth;
  clip.height = kHeight;
  clip.frames = 250;
  clip.gop = 25;
  const QString path = m_dir.filePath(QStringLiteral("cut.h264"));
  QVERIFY(testmedia::writeRawFile(path.toStdString(), testmedia::encodeClip(clip), true));
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  m_dlg->SetFileChooser([path](QWidget *) { return path; });
  playInPane();
  m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  if (QTest::currentTestFailed()) return;
  m_tips.shown.clear();
  QVERIFY(QFile::resize(path, QFileInfo(path).size() / 10));
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 0, kWaitMs);
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  // The pane plays the next file as ever.
  playInPane();
  CPlaybackHandle::GetInstance()->StopWindow(kPane);
}

// The files of a local list play one after the other in the pane, each
// opened once the one before has ended, whatever the length of their paths,
// and each shows that it opens. A file that cannot be played is told once,
// naming it and why (garbage, or removed after the search), and the list
// goes on with the next; every valid file shows pictures of its own. A long
// path plays through the open button too.
void TstPlaybackDlgLocal::localListPlaysEachFileInTurn_data() {
  QTest::addColumn<QString>("files");   // v valid, g garbage, m missing (removed)
  QTest::addColumn<int>("nameLength");  // of each file's name
  QTest::newRow("three records") << "vvv" << 12;
  QTest::newRow("valid, garbage, valid, removed, valid") << "vgvmv" << 12;
  QTest::newRow("three records named in 245 characters") << "vvv" << 245;
  QTest::newRow("245 characters: garbage, valid, removed") << "gvm" << 245;
  QTest::newRow("the last two cannot be played") << "vgm" << 12;
}

void TstPlaybackDlgLocal::localListPlaysEachFileInTurn() {
  QFETCH(QString, files);
  QFETCH(int, nameLength);
  QStringList paths;
  const QString folder = m_dir.filePath(QStringLiteral("list_%1_%2").arg(files).arg(nameLength));
  QVERIFY(QDir().mkpath(folder));
  const CInitLanguage *language = CInitLanguage::GetInstance();
  QStringList told;  // what is to be told, in the list's order
  for (int i = 0; i < files.size(); ++i) {
    const QString stem = QStringLiteral("l%1").arg(i);
    const QString path = folder + QLatin1Char('/') +
                         stem.leftJustified(nameLength - 5, QLatin1Char('n')) +
                         QStringLiteral(".h264");
    const QChar kind = files.at(i);
    if (kind == QLatin1Char('g')) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
      told << language->GetString(QStringLiteral("Tip.This file cannot be played:")) +
                  QLatin1Char('\n') + path;
    } else if (kind == QLatin1Char('m')) {
      told << language->GetString(
                  QStringLiteral("Tip.This file cannot be played; it is not there:")) +
                  QLatin1Char('\n') + path;
    } else {
      // Each its own length: what one shows is not taken for another's.
      testmedia::ClipParams clip;
      clip.frames = 8 + 2 * i;
      clip.gop = 4;
      QVERIFY(testmedia::writeRawFile(path.toStdString(), testmedia::encodeClip(clip), true));
    }
    paths << path;
  }
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  handle->StopWindow(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  m_tips.shown.clear();
  // Per file opened: what the pane said as it opened, and the pictures it
  // showed until it ended.
  struct Opened {
    QString message;
    unsigned from = 0;
    int frames = -1;
  };
  QMutex lock;
  QList<Opened> opened;
  auto *label = static_cast<QMyLabel *>(m_dlg->Panegrid()->GetHWND(kPane));
  QVERIFY(label);
  // Both ends hang on an object of this scope: a check that fails and
  // returns early leaves no handler behind.
  QObject scope;
  connect(
      handle, &CPlaybackHandle::sig_localFileOpening, &scope,
      [&](int window) {
        if (window != kPane) return;
        QMutexLocker hold(&lock);
        opened.append({label->Message(), label->FramesSwapped(), -1});
      },
      Qt::DirectConnection);
  connect(
      handle, &CPlaybackHandle::sig_resetWndBtnStatus, &scope,
      [&](int window) {
        QMutexLocker hold(&lock);
        if (window != kPane || opened.isEmpty() || opened.last().frames >= 0) return;
        opened.last().frames = int(label->FramesSwapped() - opened.last().from);
      },
      Qt::DirectConnection);
  m_dlg->slot_StartFilePlayback(LocalSeries(paths));
  const int session = wnd->nPlayID;
  // The index of the file the session is at: past the last once it ended.
  const auto index = [session] {
    Series_Play_Info_t copy;
    return CPlaybackStore::instance()->copyFileSession(session, &copy) ? copy.nCurIndex : -1;
  };
  QTRY_VERIFY_WITH_TIMEOUT(index() == paths.size() && wnd->nState == 0, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), told.size(), kWaitMs);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(wnd->nState, 0);
  QStringList said;
  for (const auto &tip : m_tips.shown) said << tip.second;
  QCOMPARE(said, told);
  QMutexLocker hold(&lock);
  QCOMPARE(opened.size(), files.count(QLatin1Char('v')));
  const QString opening = language->GetString(QStringLiteral("Playback.Opening"));
  for (int i = 0; i < opened.size(); ++i) {
    QVERIFY2(opened[i].message == opening,
             qPrintable(QStringLiteral("file %1 showed \"%2\"").arg(i).arg(opened[i].message)));
    QVERIFY2(opened[i].frames > 0, qPrintable(QStringLiteral("file %1 showed no picture").arg(i)));
  }
  // The freed pane shows nothing of the last file.
  QCOMPARE(label->Message(), QString());
  if (files.contains(QLatin1Char('g')) || files.contains(QLatin1Char('m'))) return;
  hold.unlock();
  const QString chosen = paths.last();
  m_dlg->SetFileChooser([chosen](QWidget *) { return chosen; });
  playInPane();
  m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  QVERIFY2(m_tips.shown.size() == told.size(), qPrintable(m_tips.shown.value(0).second));
  CPlaybackHandle::GetInstance()->StopWindow(kPane);
}

// A file whose reads fail (EIO, as a failing disk gives) is told as one
// that could not be read, naming it and the error the player met.
void TstPlaybackDlgLocal::unreadableFileIsToldWithItsError() {
  // Reading a process's memory at address 0 fails with EIO.
  const QString path = QStringLiteral("/proc/self/mem");
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  CPlaybackHandle::GetInstance()->StopWindow(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  m_tips.shown.clear();
  m_dlg->slot_StartFilePlayback(LocalSeries(QStringList{path}));
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
  const CInitLanguage *language = CInitLanguage::GetInstance();
  QCOMPARE(m_tips.shown.first().second,
           language->GetString(QStringLiteral("Tip.This file cannot be played; it could not be read:")) +
               QLatin1Char('\n') + path + QStringLiteral("\n(%1)").arg(qt_error_string(EIO)));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(wnd->nState, 0);
}

// The first file of a list ends and the next is queued to open; the
// operator's Stop, a file chosen for the pane that does not play, or the
// window's close comes before it opens: it never opens.
void TstPlaybackDlgLocal::nextFileOfAStoppedListDoesNotStart_data() {
  QTest::addColumn<int>("way");  // 0 Stop, 1 an unplayable file chosen, 2 the window closed
  QTest::newRow("Stop pressed") << 0;
  QTest::newRow("a file that does not play chosen for the pane") << 1;
  QTest::newRow("the window closed") << 2;
}

void TstPlaybackDlgLocal::nextFileOfAStoppedListDoesNotStart() {
  QFETCH(int, way);
  const QString next = m_dir.filePath(QStringLiteral("queued-next.h264"));
  const QString garbage = m_dir.filePath(QStringLiteral("queued-garbage.h264"));
  if (!QFileInfo::exists(next)) {
    testmedia::ClipParams clip;
    clip.frames = 50;
    QVERIFY(testmedia::writeRawFile(next.toStdString(), testmedia::encodeClip(clip), true));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
  }
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  handle->StopWindow(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  // The long clip first: it does not end by itself meanwhile.
  m_dlg->slot_StartFilePlayback(LocalSeries(QStringList{m_clip, next}));
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);
  QObject scope;
  int opened = 0;
  connect(handle, &CPlaybackHandle::sig_localFileOpening, &scope, [&opened](int window) {
    if (window == kPane) ++opened;
  });
  // The player's end of the first file, as its thread reports it: the
  // pane is freed and the next file queued.
  handle->OnFileEnd(CPlaybackHandle::kFirstDecodeChannel + kPane);
  QCOMPARE(wnd->nState, 0);
  if (way == 0) {
    m_dlg->slot_BtnClicked(kPane, BTN_STOP);
  } else if (way == 1) {
    m_dlg->SetFileChooser([garbage](QWidget *) { return garbage; });
    m_dlg->slot_BtnClicked(kPane, BTN_OPEN_FILE);
    m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
  } else {
    QVERIFY(QMetaObject::invokeMethod(m_dlg.get(), "on_closeBtn_clicked"));
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(opened, 0);
  QCOMPARE(wnd->nState, 0);
  m_tips.shown.clear();
  if (way == 2) {
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  }
}

bool TstPlaybackDlgLocal::barShowsPause() const {
  const auto *button = m_dlg->findChild<QAbstractButton *>(QStringLiteral("m_playBtn"));
  return button && button->isChecked();
}

// The bar's play button shows pause while the selected pane plays, and play
// while it is paused or free, however the playback came: a local file
// opened or played from the local search (and the list's next file), a
// device's files or its time line; through pause and resume, a change of
// the selected pane to a free one or to a device's playback and back, a
// file that fails over a playing one, and Stop.
void TstPlaybackDlgLocal::playButtonShowsPauseWhileThePanePlays_data() {
  QTest::addColumn<int>("way");  // 0 open button, 1 local list, 2 device files, 3 device time
  QTest::newRow("local file opened") << 0;
  QTest::newRow("local list") << 1;
  QTest::newRow("device files") << 2;
  QTest::newRow("device time line") << 3;
}

void TstPlaybackDlgLocal::playButtonShowsPauseWhileThePanePlays() {
  QFETCH(int, way);
  const bool local = way < 2;
  const int pane = local ? kPane : kDevicePane;
  const int other = local ? kDevicePane : kPane;
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  handle->StopWindow(kPane);
  handle->StopWindow(kDevicePane);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(pane);
  const unsigned shown = m_dlg->Panegrid()->FramesShown(pane);
  // The list's first file ends early: the second is the one then shown.
  const QString next = m_dir.filePath(QStringLiteral("play-button-next.h264"));
  if (way == 0) {
    m_dlg->Panegrid()->SetActiveWnd(pane);
    m_dlg->slot_BtnClicked(pane, BTN_OPEN_FILE);
  } else if (way == 1) {
    if (!QFileInfo::exists(next)) {
      testmedia::ClipParams clip;
      clip.frames = 250;
      QVERIFY(testmedia::writeRawFile(next.toStdString(), testmedia::encodeClip(clip), true));
    }
    m_dlg->Panegrid()->SetActiveWnd(pane);
    m_dlg->slot_StartFilePlayback(LocalSeries(QStringList{m_clip, next}));
  } else if (way == 2) {
    startDeviceFilesInPane(kRecordStart, 2);
  } else {
    startDeviceInPane(kRecordStart);
  }
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(pane) > shown, kWaitMs);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(wnd->nPlayStatus, 1);
  QVERIFY2(barShowsPause(), "playing: the bar shows play");

  m_dlg->slot_BtnClicked(pane, BTN_PLAY_PAUSE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nPlayStatus, 2, kWaitMs);
  QVERIFY2(!barShowsPause(), "paused: the bar shows pause");
  m_dlg->slot_BtnClicked(pane, BTN_PLAY_PAUSE);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nPlayStatus, 1, kWaitMs);
  QVERIFY2(barShowsPause(), "resumed: the bar shows play");

  // A free pane selected shows play; the playing one selected again, pause.
  m_dlg->Panegrid()->SetActiveWnd(0);
  QVERIFY2(!barShowsPause(), "a free pane selected: the bar shows pause");
  m_dlg->Panegrid()->SetActiveWnd(pane);
  QVERIFY2(barShowsPause(), "selected again: the bar shows play");

  // The other kind plays in another pane: each shows pause when selected.
  if (local) {
    playDeviceInPane(kRecordStart);
  } else {
    m_dlg->Panegrid()->SetActiveWnd(other);
    playInPane();
  }
  if (QTest::currentTestFailed()) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QVERIFY2(barShowsPause(), "the other pane plays: the bar shows play");
  m_dlg->Panegrid()->SetActiveWnd(pane);
  QVERIFY2(barShowsPause(), "back on the first pane: the bar shows play");
  handle->StopWindow(other);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();

  if (way == 1) {
    // The player's end of the first file: the list's next one plays.
    const unsigned before = m_dlg->Panegrid()->FramesShown(pane);
    handle->OnFileEnd(CPlaybackHandle::kFirstDecodeChannel + pane);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 3, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(pane) > before, kWaitMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY2(barShowsPause(), "the list's next file: the bar shows play");
  }
  if (local) {
    // A file that cannot be played, chosen over the playing one.
    const QString garbage = m_dir.filePath(QStringLiteral("play-button-garbage.h264"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
    file.close();
    m_tips.shown.clear();
    m_dlg->SetFileChooser([garbage](QWidget *) { return garbage; });
    m_dlg->slot_BtnClicked(pane, BTN_OPEN_FILE);
    m_dlg->SetFileChooser([this](QWidget *) { return m_clip; });
    QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(wnd->nState, 0);
    QVERIFY2(!barShowsPause(), "a failed file: the bar shows pause");
    m_tips.shown.clear();
    playInPane();
    if (QTest::currentTestFailed()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY2(barShowsPause(), "played again: the bar shows play");
  }
  m_dlg->slot_BtnClicked(pane, BTN_STOP);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(wnd->nState, 0);
  QVERIFY2(!barShowsPause(), "stopped: the bar shows pause");
  m_tips.shown.clear();
}

// While the second file of a list plays, the operator leaves the page
// for another tab or closes the window, or a stop of every pane comes with
// synchronous play (the time line's double click on an empty pane, a file
// of the results started in another pane): the list ends as Stop
// ends it. The pane plays nothing and says nothing ("Opening..." of its
// file included), and no later file of the list opens.
void TstPlaybackDlgLocal::listStoppedByLeavingOrAStopOfAllEndsCleanly_data() {
  QTest::addColumn<int>("way");  // 0 another tab, 1 window closed, 2 time line, 3 a file elsewhere
  QTest::newRow("another tab chosen") << 0;
  QTest::newRow("the window closed") << 1;
  QTest::newRow("in step: the time line double-clicked on an empty pane") << 2;
  QTest::newRow("in step: a file of the results started in another pane") << 3;
}

void TstPlaybackDlgLocal::listStoppedByLeavingOrAStopOfAllEndsCleanly() {
  QFETCH(int, way);
  QStringList paths;
  for (int i = 0; i < 4; ++i) {
    const QString path = m_dir.filePath(QStringLiteral("leave-%1.h264").arg(i));
    if (!QFileInfo::exists(path)) {
      // The second file is long: it still plays when the operator acts.
      testmedia::ClipParams clip;
      clip.frames = i == 1 ? 250 : 8;
      clip.gop = 4;
      QVERIFY(testmedia::writeRawFile(path.toStdString(), testmedia::encodeClip(clip), true));
    }
    paths << path;
  }
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kPane);
  CPlayWndInfo *device = CAppContext::instance()->playbackWndInfo(kDevicePane);
  CPlaybackHandle *handle = CPlaybackHandle::GetInstance();
  auto *label = static_cast<QMyLabel *>(m_dlg->Panegrid()->GetHWND(kPane));
  QVERIFY(label);
  handle->StopWindow(kPane);
  m_dlg->Panegrid()->SetActiveWnd(kPane);
  m_tips.shown.clear();
  m_dlg->slot_StartFilePlayback(LocalSeries(paths));
  const int session = wnd->nPlayID;
  const auto index = [session] {
    Series_Play_Info_t copy;
    return CPlaybackStore::instance()->copyFileSession(session, &copy) ? copy.nCurIndex : -1;
  };
  QTRY_VERIFY_WITH_TIMEOUT(index() == 1 && wnd->nState == 3, kWaitMs);
  const unsigned from = label->FramesSwapped();
  QTRY_VERIFY_WITH_TIMEOUT(label->FramesSwapped() > from, kWaitMs);
  QCOMPARE(label->Message(),
           CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Opening")));
  if (way >= 2) {
    // A device channel plays in step in another pane.
    handle->StartTimePlaybackAll({DeviceSession(kRecordStart)});
    QVERIFY(handle->SyncMode());
    QCOMPARE(device->nState, 2);
    QCOMPARE(wnd->nState, 3);
  }
  QObject scope;
  int opened = 0;
  connect(handle, &CPlaybackHandle::sig_localFileOpening, &scope, [&opened](int window) {
    if (window == kPane) ++opened;
  });
  if (way == 0) {
    m_dlg->slot_btnClicked(5);  // the settings tab
  } else if (way == 1) {
    QVERIFY(QMetaObject::invokeMethod(m_dlg.get(), "on_closeBtn_clicked"));
  } else if (way == 2) {
    m_dlg->Panegrid()->SetActiveWnd(kEmptyPane);
    m_dlg->slot_StartTimePlayback();
  } else {
    m_dlg->Panegrid()->SetActiveWnd(kDevicePane);
    m_dlg->slot_StartFilePlayback(LocalSeries(QStringList{m_clip}));
    QCOMPARE(device->nState, 3);
  }
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCOMPARE(wnd->nState, 0);
  QCOMPARE(opened, 0);
  QCOMPARE(index(), 1);
  QCOMPARE(label->Message(), QString());
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  m_dlg->slot_BtnClicked(kDevicePane, BTN_STOP);
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("gate").playbackCount(), 0, kWaitMs);
  if (way <= 1) {
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  }
  QCOMPARE(label->Message(), QString());
}

void TstPlaybackDlgLocal::deviceClipEndedByStopIsKept_data() {
  clipOfThePlayingFileHoldsItsPictures_data();
}

// The engine stops a device's stream only once it gets to the stop the
// page posts; the clip ended with it is judged by what it caught all the
// same, not by what its writer had let out by then.
void TstPlaybackDlgLocal::deviceClipEndedByStopIsKept() {
  QFETCH(int, format);
  QFETCH(QString, suffix);
  CDataManager::instance()->systemConfig().Storage.RecordType = format;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  playDeviceInPane(kRecordStart);
  if (QTest::currentTestFailed()) return;

  m_tips.shown.clear();
  const QString clip = startDeviceClip();
  QVERIFY(wnd->bRecord);
  QVERIFY(!clip.isEmpty());
  QVERIFY2(clip.endsWith(QLatin1Char('.') + suffix), qPrintable(clip));
  // The second picture shown from here on has been handed to the clip (each
  // is a key one); the first may have passed the recorder just before the
  // clip began.
  const unsigned from = m_dlg->Panegrid()->FramesShown(kDevicePane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > from + 1, kWaitMs);
  m_host.hold = true;
  m_dlg->slot_BtnClicked(kDevicePane, BTN_STOP);
  QCOMPARE(wnd->nState, 0);
  QVERIFY(!wnd->bRecord);
  m_host.release();
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("gate").playbackCount(), 0, kWaitMs);

  QVERIFY2(QFileInfo::exists(clip), qPrintable(clip + " was removed"));
  expectClipKept(clip);
}

void TstPlaybackDlgLocal::playDeviceInPane(int32_t from) {
  const unsigned shown = m_dlg->Panegrid()->FramesShown(kDevicePane);
  startDeviceInPane(from);
  if (QTest::currentTestFailed()) return;
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > shown, kWaitMs);
}

Time_Play_Info_t TstPlaybackDlgLocal::DeviceSession(int32_t from) const {
  Time_Play_Info_t session;
  std::memset(&session, 0, sizeof session);
  session.nStartTime = kRecordStart;
  session.nPlayTime = from;
  session.nEndTime = kRecordStart + kRecordSeconds;
  session.nDevId = m_gate;
  session.nWndIndex = kDevicePane;
  return session;
}

void TstPlaybackDlgLocal::startDeviceInPane(int32_t from) {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  m_dlg->Panegrid()->SetActiveWnd(kDevicePane);
  Time_Play_Info_t session = DeviceSession(from);
  QVERIFY(CPlaybackHandle::GetInstance()->StartTimePlayback(&session));
  QCOMPARE(wnd->nState, 2);
}

void TstPlaybackDlgLocal::startDeviceFilesInPane(int32_t from, int files) {
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  m_dlg->Panegrid()->SetActiveWnd(kDevicePane);
  Series_Play_Info_t series;
  series.nDevId = m_gate;
  series.nChannel = 0;
  const int32_t length = (kRecordStart + kRecordSeconds - from) / files;
  for (int i = 0; i < files; ++i) {
    RecordFileInfo entry;
    std::memset(&entry, 0, sizeof entry);
    entry.deviceId = m_gate;
    entry.startTime = from + i * length;
    entry.endTime = entry.startTime + length;
    entry.fileSize = 1 << 20;
    series.fileList.push_back(entry);
  }
  m_dlg->slot_StartFilePlayback(series);
  QCOMPARE(wnd->nState, 2);
}

QString TstPlaybackDlgLocal::startDeviceClip() {
  const QStringList before = clips();
  m_dlg->slot_BtnClicked(kDevicePane, BTN_RECORD);
  QStringList cut = clips();
  for (const QString &old : before) cut.removeAll(old);
  return cut.size() == 1 ? cut.first() : QString();
}

qint64 TstPlaybackDlgLocal::shownDeviceTime() {
  const QDateTime t = CPlaybackHandle::GetInstance()->ShownFrameTime(kDevicePane);
  return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

unsigned TstPlaybackDlgLocal::heldFrames() {
  unsigned shown = m_dlg->Panegrid()->FramesShown(kDevicePane);
  for (QDeadlineTimer deadline(kWaitMs); !deadline.hasExpired();) {
    QTest::qWait(3 * kPictureMs);
    const unsigned now = m_dlg->Panegrid()->FramesShown(kDevicePane);
    if (now == shown) break;
    shown = now;
  }
  return shown;
}

namespace {
QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// What the operator is told when the playback of the device `title` fails.
QString FailureText(const QString &title) {
  return Tr("Tip.The playback of this device failed:") + QLatin1Char('\n') + title;
}
}  // namespace

void TstPlaybackDlgLocal::expectClipKept(const QString &clip, const QString &failed) {
  if (failed.isEmpty()) {
    QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
    QCOMPARE(m_tips.shown.first().second, FailureText(failed));
  }
  QString errors;
  const int frames = DecodedFrames(clip, &errors);
  QVERIFY2(
      frames > 0,
      qPrintable(QStringLiteral("%1 frames in %2 bytes").arg(frames).arg(QFileInfo(clip).size())));
  QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TstPlaybackDlgLocal::expectClipNotKept(const QString &clip, const QString &failed) {
  QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(clip), qPrintable(clip + " was left behind"),
                            kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
  QString told = Tr("Tip.The clip caught no picture and was not kept!");
  if (!failed.isEmpty()) told = FailureText(failed) + QLatin1String("\n\n") + told;
  QCOMPARE(m_tips.shown.first().second, told);
}

void TstPlaybackDlgLocal::deviceClipGoesOnThroughASeek_data() {
  clipOfThePlayingFileHoldsItsPictures_data();
}

// A seek starts the device's session anew; the clip goes on with the
// pictures played after it, and is judged only when the operator ends it.
void TstPlaybackDlgLocal::deviceClipGoesOnThroughASeek() {
  QFETCH(int, format);
  CDataManager::instance()->systemConfig().Storage.RecordType = format;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  playDeviceInPane(kRecordStart);
  if (QTest::currentTestFailed()) return;
  m_tips.shown.clear();
  const QString clip = startDeviceClip();
  QVERIFY(!clip.isEmpty());
  QVERIFY(wnd->bRecord);
  simdev::Device &gate = m_w.login().device("gate");
  const unsigned from = m_dlg->Panegrid()->FramesShown(kDevicePane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > from + 1, kWaitMs);
  // The stream is held back before the seek and what was on its way shown:
  // the clip's pictures from before the seek are at most those shown since
  // it began.
  gate.setStall(-1, -1, true);
  const unsigned beforeSeek = heldFrames() - from;

  constexpr int32_t kSeekTo = kRecordStart + 300;
  Time_Play_Info_t seek;
  QVERIFY(CPlaybackStore::instance()->copyTimeSession(wnd->nPlayID, &seek));
  seek.nPlayTime = kSeekTo;
  QVERIFY(CPlaybackHandle::GetInstance()->SeekAllByTime(&seek));
  gate.setStall(-1, -1, false);
  QTRY_VERIFY_WITH_TIMEOUT(shownDeviceTime() >= kSeekTo, kWaitMs);
  // Every picture shown after the seek has passed the recorder first.
  constexpr unsigned kAfterSeek = 6;
  const unsigned after = m_dlg->Panegrid()->FramesShown(kDevicePane);
  QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) >= after + kAfterSeek,
                           kWaitMs);
  QVERIFY2(wnd->bRecord, "the seek ended the clip");
  m_dlg->slot_BtnClicked(kDevicePane, BTN_RECORD);
  QVERIFY(!wnd->bRecord);
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  QVERIFY2(QFileInfo::exists(clip), qPrintable(clip + " was removed"));
  QString errors;
  const int frames = DecodedFrames(clip, &errors);
  // The first picture shown after the clip began may have passed the
  // recorder before; the one that showed the time sought came after it.
  QVERIFY2(frames >= int(beforeSeek + kAfterSeek) - 1,
           qPrintable(QStringLiteral("%1 frames in %2 bytes: %3 pictures shown before the seek, "
                                     "%4 after")
                          .arg(frames)
                          .arg(QFileInfo(clip).size())
                          .arg(beforeSeek)
                          .arg(kAfterSeek)));
  QVERIFY2(errors.isEmpty(), qPrintable(errors));
  CPlaybackHandle::GetInstance()->StopWindow(kDevicePane);
}

void TstPlaybackDlgLocal::deviceClipEndedByClosingTheWindowIsJudged_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<bool>("stalled");  // the stream is held back through the clip
  QTest::newRow("stalled, raw") << 0 << true;
  QTest::newRow("stalled, AVI") << 1 << true;
  QTest::newRow("with pictures, AVI") << 1 << false;
}

// Closing the window ends a running clip, which is judged as Stop's is:
// kept when it caught pictures; else (the stream held back from its
// start) removed and the operator told why.
void TstPlaybackDlgLocal::deviceClipEndedByClosingTheWindowIsJudged() {
  QFETCH(int, format);
  QFETCH(bool, stalled);
  CDataManager::instance()->systemConfig().Storage.RecordType = format;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  simdev::Device &gate = m_w.login().device("gate");
  if (!m_dlg->isVisible()) {
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
  }
  playDeviceInPane(kRecordStart);
  if (QTest::currentTestFailed()) return;
  if (stalled) {
    gate.setStall(-1, -1, true);
    // What was on its way when the stream stopped is shown first.
    QTest::qWait(1000);
  }
  const unsigned shown = m_dlg->Panegrid()->FramesShown(kDevicePane);
  m_tips.shown.clear();
  const QString clip = startDeviceClip();
  QVERIFY(!clip.isEmpty());
  if (!stalled)
    QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > shown + 1, kWaitMs);
  QVERIFY(QMetaObject::invokeMethod(m_dlg.get(), "on_closeBtn_clicked"));
  gate.setStall(-1, -1, false);
  QCOMPARE(wnd->nState, 0);
  QVERIFY(!wnd->bRecord);
  if (stalled) {
    QCOMPARE(m_dlg->Panegrid()->FramesShown(kDevicePane), shown);
    QVERIFY2(!QFileInfo::exists(clip), qPrintable(clip + " was left behind"));
    QCOMPARE(m_tips.shown.size(), 1);
    QCOMPARE(m_tips.shown.first().second, CInitLanguage::GetInstance()->GetString(QStringLiteral(
                                              "Tip.The clip caught no picture and was not kept!")));
  } else {
    expectClipKept(clip);
  }
  QTRY_COMPARE_WITH_TIMEOUT(gate.playbackCount(), 0, kWaitMs);
  m_dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TstPlaybackDlgLocal::deviceClipOfAPlaybackThatGetsNothingIsJudged_data() {
  QTest::addColumn<int>("files");  // 0: by time; else a series of that many files
  QTest::addColumn<int>("held");   // a Held
  QTest::newRow("time seek") << 0 << int(kHeldSeek);
  QTest::newRow("time start") << 0 << int(kHeldStart);
  QTest::newRow("time pulse") << 0 << int(kHeldPulse);
  QTest::newRow("file of two, start") << 2 << int(kHeldStart);
  QTest::newRow("file pulse") << 1 << int(kHeldPulse);
}

// The stream is held back and the playback sought (its session starts
// anew), or started, with a clip running: nothing comes from there on, and
// once the quiet has lasted from the seek or the start (the clock moves on)
// the playback fails, told naming the device, and the clip is judged: kept
// with the pictures from before the seek; removed, and said in the same
// prompt, when it caught none. A file series
// that got nothing does not go on to its next file. Or the start shows a
// moment of pictures, the first of its span, and then nothing: it ends by
// the quiet all the same, and the clip keeps that moment.
void TstPlaybackDlgLocal::deviceClipOfAPlaybackThatGetsNothingIsJudged() {
  QFETCH(int, files);
  QFETCH(int, held);
  CDataManager::instance()->systemConfig().Storage.RecordType = 1;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  simdev::Device &gate = m_w.login().device("gate");
  m_tips.shown.clear();
  QString clip;
  if (held == kHeldSeek) {
    playDeviceInPane(kRecordStart + 60);
    if (QTest::currentTestFailed()) return;
    clip = startDeviceClip();
    const unsigned from = m_dlg->Panegrid()->FramesShown(kDevicePane);
    QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > from + 1, kWaitMs);
    gate.setStall(-1, -1, true);
    heldFrames();
    Time_Play_Info_t sought;
    QVERIFY(CPlaybackStore::instance()->copyTimeSession(wnd->nPlayID, &sought));
    sought.nPlayTime = kRecordStart + 300;
    QVERIFY(CPlaybackHandle::GetInstance()->SeekAllByTime(&sought));
  } else {
    gate.setStall(-1, -1, true);
    // A pulse shows the first pictures of the span.
    const int32_t from = held == kHeldPulse ? kRecordStart : kRecordStart + 60;
    if (files > 0)
      startDeviceFilesInPane(from, files);
    else
      startDeviceInPane(from);
    if (QTest::currentTestFailed()) return;
    clip = startDeviceClip();
    if (held == kHeldPulse) {
      const unsigned shown = m_dlg->Panegrid()->FramesShown(kDevicePane);
      gate.setStall(-1, -1, false);
      QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Panegrid()->FramesShown(kDevicePane) > shown, kWaitMs);
      gate.setStall(-1, -1, true);
      heldFrames();
    }
  }
  QVERIFY(!clip.isEmpty());
  QVERIFY(wnd->bRecord);
  QCOMPARE(wnd->nState, 2);
  const unsigned shown = m_dlg->Panegrid()->FramesShown(kDevicePane);
  m_w.clock().advance((kQuietEndSeconds + 1) * 1000);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 0, kWaitMs);
  QVERIFY(!wnd->bRecord);
  QTRY_COMPARE_WITH_TIMEOUT(gate.playbackCount(), 0, kWaitMs);
  gate.setStall(-1, -1, false);
  QCOMPARE(m_dlg->Panegrid()->FramesShown(kDevicePane), shown);
  // A playback that got nothing since its start or seek failed, and says
  // so; one that got a moment of pictures ended.
  const QString failed = held == kHeldPulse ? QString() : QStringLiteral("gate");
  if (held == kHeldStart)
    expectClipNotKept(clip, failed);
  else
    expectClipKept(clip, failed);
  if (QTest::currentTestFailed()) return;
  // Nothing went on to a next file meanwhile.
  QCOMPARE(wnd->nState, 0);
  QCOMPARE(gate.playbackCount(), 0);
}

// The stream is held back, a clip begun, and the device drops: the
// playback ends at once, by the drop (the clock stands, so no quiet can end
// it), and the clip, which caught no picture, is removed and the operator
// told why, in the prompt that tells the device's playback failed.
void TstPlaybackDlgLocal::deviceClipEndedByADropIsJudged() {
  CDataManager::instance()->systemConfig().Storage.RecordType = 1;
  CPlayWndInfo *wnd = CAppContext::instance()->playbackWndInfo(kDevicePane);
  simdev::Device &gate = m_w.login().device("gate");
  playDeviceInPane(kRecordStart + 60);
  if (QTest::currentTestFailed()) return;
  gate.setStall(-1, -1, true);
  const unsigned shown = heldFrames();
  m_tips.shown.clear();
  const QString clip = startDeviceClip();
  QVERIFY(!clip.isEmpty());
  QVERIFY(gate.dropConnections() > 0);
  QTRY_COMPARE_WITH_TIMEOUT(wnd->nState, 0, kWaitMs);
  QVERIFY(!wnd->bRecord);
  gate.setStall(-1, -1, false);
  QCOMPARE(m_dlg->Panegrid()->FramesShown(kDevicePane), shown);
  QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(clip), qPrintable(clip + " was left behind"),
                            kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(m_tips.shown.size(), 1, kWaitMs);
  const QString said = m_tips.shown.first().second;
  QCOMPARE(said, FailureText(QStringLiteral("gate")) + QLatin1String("\n\n") +
                     Tr("Tip.The clip caught no picture and was not kept!"));
  // What happened: a clip begins at a key picture, and none reached it.
  QVERIFY2(said.contains(QLatin1String("key picture")), qPrintable(said));
}

QTEST_MAIN(TstPlaybackDlgLocal)
#include "tst_playbackdlg_local.moc"
