/*
 * Support for tests that drive the Netbridge adapter against a device simulator running in the
 * same process. The harness starts the simulator, loads the adapter library and logs in with the
 * address, port and account of a simulated device, so start has to succeed before login or
 * useDirectory. Callbacks write into recorders guarded by a mutex, and tests poll those recorders
 * or the simulator's own state through WaitFor. Other helpers decode what was recorded or
 * downloaded with FFmpeg and check how playback speeds and failed file writes are reported.
 */
#include "netbridgeharness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>

#include <cstring>

#include "filesizelimit.h"
#include "zframe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// The user pointer is the recorder itself, so the recorder must outlive the registration of the
// callback. The bytes are copied because the buffer is the caller's, and a null buffer is stored
// as empty whatever length came with it.
void CallbackRecorder::OnMessage(int32_t login, int32_t kind, const char *buffer, int32_t length,
                                 void *user) {
  auto *r = static_cast<CallbackRecorder *>(user);
  QMutexLocker lock(&r->m_mutex);
  r->m_alarms.append({login, kind, QByteArray(buffer, buffer ? length : 0)});
}

void CallbackRecorder::OnState(int32_t login, int32_t event, int32_t value, void *user) {
  auto *r = static_cast<CallbackRecorder *>(user);
  QMutexLocker lock(&r->m_mutex);
  r->m_states.append({login, event, value});
}

void CallbackRecorder::OnStream(int32_t handle, int32_t dataType, const char *buffer, int32_t size,
                                void *user) {
  auto *r = static_cast<CallbackRecorder *>(user);
  QMutexLocker lock(&r->m_mutex);
  // The count covers all frames, but the contents of the first 64 alone are kept, so a long stream
  // does not fill the memory. After 100 frames frameCount gives 100 and frames holds 64.
  ++r->m_frameCount;
  if (r->m_frames.size() < 64)
    r->m_frames.append({handle, dataType, QByteArray(buffer, buffer ? size : 0)});
}

// Returns a copy made under the lock, so a test can walk through it while further callbacks
// arrive.
QList<AlarmCall> CallbackRecorder::alarms() const {
  QMutexLocker lock(&m_mutex);
  return m_alarms;
}

QList<StateCall> CallbackRecorder::states() const {
  QMutexLocker lock(&m_mutex);
  return m_states;
}

int CallbackRecorder::frameCount() const {
  QMutexLocker lock(&m_mutex);
  return m_frameCount;
}

QList<FrameCall> CallbackRecorder::frames() const {
  QMutexLocker lock(&m_mutex);
  return m_frames;
}

// The count is reset together with the lists, under one lock, so a callback cannot land between
// them.
void CallbackRecorder::clear() {
  QMutexLocker lock(&m_mutex);
  m_alarms.clear();
  m_states.clear();
  m_frames.clear();
  m_frameCount = 0;
}

// A world without devices, which the test adds itself. Pictures are small to keep encoding and
// decoding quick, and 25 frames a second with a gop of 25 makes one group of pictures a second.
simdev::World SmallWorld() {
  simdev::World w;
  w.directoryAddress = "127.0.0.1";
  w.controlAddress = "127.0.0.1";
  w.relayUser = "relay";
  w.relayPassword = "relay-test";
  w.mainWidth = 320;
  w.mainHeight = 240;
  w.subWidth = 160;
  w.subHeight = 128;
  w.fps = 25;
  w.gop = 25;
  w.channelPictures = false;
  return w;
}

// Password and serial are built from the name, so a login to the wrong device of two does not pass
// unnoticed. Port 0 fixes no port: login asks port(name) for the one to use.
simdev::DeviceDef NetbridgeDevice(const std::string &name, int channels) {
  simdev::DeviceDef d;
  d.name = name;
  d.family = simdev::Family::Netbridge;
  d.address = "127.0.0.1";
  d.port = 0;
  d.user = "admin";
  d.password = name + "-pass";
  d.type = "DVR";
  d.model = "NB-TEST";
  d.serial = name + "-serial";
  d.channels = channels;
  d.alarmInputs = 4;
  d.alarmOutputs = 1;
  d.audioChannels = 1;
  return d;
}

// Takes a device from the sample world but moves it to the local machine with no fixed port. The
// found device lies inside the local world, so it is copied before that world goes away.
bool SampleDevice(const std::string &name, simdev::DeviceDef *device, std::string *error) {
  simdev::World sample;
  if (!simdev::loadWorld(ZORV_SAMPLE_WORLD, &sample, error)) return false;
  const simdev::DeviceDef *d = sample.find(name);
  if (!d) {
    *error = "the sample world has no device " + name;
    return false;
  }
  *device = *d;
  device->address = "127.0.0.1";
  device->port = 0;
  return true;
}

// Gives the probe's exit code, or -1 if it did not start, hung or crashed. After a hang or a
// failed start the output arguments are left as they were; err may be null, out may not.
int RunAdapterProbe(const QStringList &args, QByteArray *out, QByteArray *err) {
  QProcess p;
  p.start(QString(ZORV_RUN_DIR) + "/bin/adapter-probe", args);
  // Bounds a hung probe only.
  if (!p.waitForFinished(300000)) {
    p.kill();
    // Waits for the killed process to be gone, so no probe is left running behind the test.
    p.waitForFinished();
    return -1;
  }
  *out = p.readAllStandardOutput();
  if (err) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString NetbridgeHarness::AdapterPath() {
  return QString(ZORV_RUN_DIR) + "/bin/SDK/Netbridge/libNetbridge.so";
}

// The simulator comes first, so its devices already listen when the adapter is loaded. If loading
// fails the simulator is still running, and stop ends it.
bool NetbridgeHarness::start(const simdev::World &world, QString *error) {
  m_sim = std::make_unique<simdev::Simulator>(world);
  std::string e;
  if (!m_sim->start(true, &e)) {
    *error = QString::fromStdString(e);
    return false;
  }
  return m_lib.load(AdapterPath(), error);
}

// Sets the directory as address:port in the environment of the whole process. The port is known
// only once the simulator runs, so call this after start.
void NetbridgeHarness::useDirectory() {
  qputenv("ZORV_SIMDEV_DIRECTORY",
          QByteArray::fromStdString(m_sim->directoryAddress() + ":" +
                                    std::to_string(m_sim->directoryPort())));
}

// Can be called twice or without a start, since the simulator pointer is then empty. The adapter
// library is not unloaded here.
void NetbridgeHarness::stop() {
  if (m_sim) m_sim->stop();
  m_sim.reset();
}

// Returns what the adapter's login call returns. Either output may be null when the test does not
// need it; a local then takes its place, so the adapter still gets a valid pointer.
int32_t NetbridgeHarness::login(const std::string &name, LoginDeviceInfo *info, int32_t *error) {
  LoginDeviceInfo local;
  memset(&local, 0, sizeof local);
  int32_t localError = 0;
  const simdev::DeviceDef &def = device(name).def();
  const std::string a = address(name);
  return KVAR_CALL(m_lib, Kvar_LoginDevice, a.c_str(), int32_t(port(name)), def.user.c_str(),
                   def.password.c_str(), info ? info : &local, error ? error : &localError,
                   int32_t(LOGIN_KIND_DIRECT));
}

// The condition is tested before the time, so it runs at least once even with a limit of 0. It
// runs on the calling thread between sleeps of 5 ms, and no Qt events are handled meanwhile, so it
// must not depend on a queued signal.
bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(5);
  }
  return true;
}

// Speeds are relative to 1024, the normal speed: 512 is half and 2048 double. The last row repeats
// a speed to show that a request sets an absolute speed; if it added a step, the second 512 would
// end at a quarter.
void AddSpeedRows() {
  QTest::addColumn<QVector<int>>("speeds");
  QTest::newRow("slower, slower, faster, faster, faster")
      << QVector<int>{512, 256, 512, 1024, 2048};
  QTest::newRow("up to 8x and down to 1/8")
      << QVector<int>{2048, 4096, 8192, 4096, 2048, 1024, 512, 256, 128};
  QTest::newRow("jumps of several steps") << QVector<int>{4096, 256, 1024, 128, 8192};
  QTest::newRow("the same speed twice") << QVector<int>{512, 512, 1024, 1024};
}

namespace {

bool StepsThroughSpeeds(AdapterLib &lib, const simdev::Device &device, int32_t play,
                        const QVector<int> &speeds, QString *error) {
  for (int i = 0; i < speeds.size(); ++i) {
    // 4096 is halved twice to reach 1024, so steps is 2 and is sent as direction 1, level 2. 256
    // is doubled twice, giving -2, sent as direction 0, level 2. Normal speed goes out as
    // direction 1, level 0. A speed must be above 0, as doubling 0 never reaches 1024.
    int steps = 0;  // doublings (or halvings) of 1024
    for (int v = speeds[i]; v > 1024; v /= 2) ++steps;
    for (int v = speeds[i]; v < 1024; v *= 2) --steps;
    const int32_t direction = steps >= 0 ? 1 : 0, level = qAbs(steps);
    if (!KVAR_CALL(lib, Kvar_PlaybackControl, play, direction, level, int32_t(0), int32_t(0))) {
      *error = QStringLiteral("speed %1 (%2, %3) refused").arg(speeds[i]).arg(direction).arg(level);
      return false;
    }
    // 99 is no step count these rows can ask for. It stays when the device does not have exactly
    // one playback, so that case cannot pass as the wanted speed.
    int seen = 99;
    const bool reached = WaitFor([&] {
      const std::vector<simdev::PlaybackState> p = device.playbacks();
      seen = p.size() == 1 ? p[0].speedSteps : 99;
      return seen == steps;
    });
    if (!reached) {
      *error = QStringLiteral("press %1, speed %2: the device plays at %3 steps from normal, not %4")
                   .arg(i + 1)
                   .arg(speeds[i])
                   .arg(seen)
                   .arg(steps);
      return false;
    }
  }
  return true;
}

}  // namespace

bool FollowsSpeeds(AdapterLib &lib, const simdev::Device &device, int32_t play,
                   const QVector<int> &speeds, QString *error) {
  const bool followed = StepsThroughSpeeds(lib, device, play, speeds, error);
  // The playback is stopped even if a speed was not followed, so it does not run on into the next
  // test. If the stop is refused as well, its message replaces the earlier one.
  if (!KVAR_CALL(lib, Kvar_StopPlayback, play, int32_t(0), int32_t(0))) {
    *error = QStringLiteral("the playback does not stop");
    return false;
  }
  return followed;
}

namespace {

// Copies row by row because a decoded row may be padded: linesize can be larger than the width.
// The result has no gaps, width * height bytes, so two pictures can be compared directly.
std::vector<uint8_t> LumaOf(const AVFrame *frame) {
  std::vector<uint8_t> luma(size_t(frame->width) * size_t(frame->height));
  for (int y = 0; y < frame->height; ++y)
    std::memcpy(luma.data() + size_t(y) * size_t(frame->width),
                frame->data[0] + y * frame->linesize[0], size_t(frame->width));
  return luma;
}

// A null format lets FFmpeg recognise the file by itself. ok becomes true once a decoder is open
// and falls back to false if a packet is refused. A file without a single picture can still be ok,
// so callers should look at frames too.
Decoded DecodeVideo(const QString &path, const AVInputFormat *format) {
  Decoded d;
  AVFormatContext *fmt = nullptr;
  if (avformat_open_input(&fmt, path.toLocal8Bit().constData(), format, nullptr) < 0) return d;
  AVCodecContext *ctx = nullptr;
  AVPacket *pkt = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  const AVCodec *codec = nullptr;
  const int video = avformat_find_stream_info(fmt, nullptr) >= 0
                        ? av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                        : -1;
  if (video >= 0 && codec && (ctx = avcodec_alloc_context3(codec)) &&
      avcodec_parameters_to_context(ctx, fmt->streams[video]->codecpar) >= 0 &&
      avcodec_open2(ctx, codec, nullptr) >= 0) {
    d.ok = true;
    auto drain = [&] {
      // One packet may give no picture or several, so this takes pictures until the decoder wants
      // more input.
      while (avcodec_receive_frame(ctx, frame) == 0) {
        if (d.frames == 0) d.firstLuma = LumaOf(frame);
        ++d.frames;
        d.width = frame->width;
        d.height = frame->height;
      }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == video && avcodec_send_packet(ctx, pkt) < 0) d.ok = false;
      av_packet_unref(pkt);
      drain();
    }
    // The null packet tells the decoder that the stream has ended, and it hands over the pictures
    // it held back. Without this and the last drain the count could come out short.
    avcodec_send_packet(ctx, nullptr);
    drain();
  }
  // These calls accept null pointers, so the cleanup also serves the cases where no decoder was
  // made.
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return d;
}

}  // namespace

// A bare H.264 stream has no container to describe it, so the format is named instead of guessed.
Decoded DecodeAnnexB(const QString &path) {
  return DecodeVideo(path, av_find_input_format("h264"));
}

Decoded DecodeMediaFile(const QString &path) { return DecodeVideo(path, nullptr); }

// Drops the frame headers and the sound and writes the video payloads one after the other. Returns
// the number of video units, which can be compared with the pictures DecodeAnnexB finds, or -1 if
// a file cannot be opened.
int FramedToAnnexB(const QString &framed, const QString &annexB) {
  QFile in(framed), out(annexB);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return -1;
  const QByteArray bytes = in.readAll();
  zframe::Parser parser;
  parser.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  zframe::Parser::Frame frame;
  int video = 0;
  while (parser.next(&frame)) {
    if (frame.header.kind != zframe::KindVideo) continue;
    ++video;
    out.write(reinterpret_cast<const char *>(frame.payload.data()), qint64(frame.payload.size()));
  }
  return video;
}

// Keeps the third value of the call alone, in order of arrival, under a lock because the test
// thread reads the list meanwhile.
void PosCalls::On(int32_t, int32_t, int32_t done, void *user) {
  auto *log = static_cast<PosCalls *>(user);
  QMutexLocker lock(&log->m_mutex);
  log->m_dones.append(done);
}

int PosCalls::count(int32_t done) const {
  QMutexLocker lock(&m_mutex);
  return int(m_dones.count(done));
}

// Counts the calls that came after the first one with this value: in 5 9 7 7, after(9) is 2. It is
// also 0 when the value never came, so check count as well.
int PosCalls::after(int32_t done) const {
  QMutexLocker lock(&m_mutex);
  const int first = int(m_dones.indexOf(done));
  return first < 0 ? 0 : int(m_dones.size()) - first - 1;
}

QString PosCalls::toldText() const {
  QMutexLocker lock(&m_mutex);
  QStringList told;
  for (int32_t done : m_dones) told << QString::number(done);
  return told.join(' ');
}

namespace {

// A file size limit under which a file written through stdio loses only
// its last bytes, those its close writes: every full buffer of the whole
// file `whole` fits below it. 0 when the file is too small for that.
unsigned long LastBytesCut(const QString &whole) {
  struct stat st {};
  if (::stat(QFile::encodeName(whole).constData(), &st) != 0 || st.st_blksize <= 0) return 0;
  // stdio writes whole buffers of the file system's block size while the
  // file is written, and what is left at its close.
  const unsigned long block = static_cast<unsigned long>(st.st_blksize);
  const unsigned long size = static_cast<unsigned long>(st.st_size);
  // A file of one block or less is written by its close alone, so no limit could spare the earlier
  // writes.
  if (size <= block) return 0;
  // The largest multiple of the block below the size. With blocks of 4096, 10000 bytes give 8192.
  // The minus one matters for exact multiples: 8192 gives 4096, not 8192, so something is left to
  // fail.
  return (size - 1) / block * block;
}

}  // namespace

void AddUnwrittenRows() {
  QTest::addColumn<bool>("lastBytes");
  QTest::newRow("every write fails") << false;
  QTest::newRow("its last bytes, at the close, fail") << true;
}

// Runs a download whose file cannot be completed and returns an empty text if it was reported
// properly, otherwise what went wrong. The start function returns a handle, with 0 meaning
// failure, and the recorder given to it must live until stop.
QString UnwrittenDownloadText(bool lastBytes, const QString &folder,
                              const std::function<int32_t(const QString &, PosCalls *)> &start,
                              const std::function<void(int32_t)> &stop,
                              const std::function<bool()> &deviceDone, int32_t complete) {
  const QString target = folder + (lastBytes ? "/cut" : "/unwritable");
  std::unique_ptr<FileSizeLimit> limit;
  if (lastBytes) {
    const QString whole = folder + "/whole";
    // A complete download to an ordinary file comes first, to learn the size. It is stopped before
    // being measured, so its last bytes are on the disk.
    PosCalls calls;
    const int32_t h = start(whole, &calls);
    if (h == 0) return "the whole download did not start";
    const bool ended = WaitFor([&] { return calls.count(complete) > 0; }, 30000);
    stop(h);
    if (!ended || calls.count(kDownloadWriteFailedMarker) != 0)
      return "the whole download reported: " + calls.toldText();
    const unsigned long cut = LastBytesCut(whole);
    if (cut == 0) return "the whole download is too small to cut";
    // Set after the whole file is written, since that file would otherwise hit the limit too. The
    // pointer keeps the limit in force through the failing download and releases it on any return.
    limit = std::make_unique<FileSizeLimit>(cut);
    if (!limit->set()) return "no file size limit";
  } else if (!QFile::link(QStringLiteral("/dev/full"), target)) {
    return "no link to /dev/full";
  }
  PosCalls failing;
  const int32_t h = start(target, &failing);
  if (h == 0) return "the download did not start";
  const bool told = WaitFor([&] { return failing.count(kDownloadWriteFailedMarker) > 0; }, 30000);
  // The device through, nothing more comes.
  const bool through = WaitFor(deviceDone, 30000);
  stop(h);
  limit.reset();
  // The failure must be told exactly once, must be the last call, and must not be joined by a
  // report of completion.
  if (!told || !through || failing.count(kDownloadWriteFailedMarker) != 1 ||
      failing.after(kDownloadWriteFailedMarker) != 0 || failing.count(complete) != 0)
    return QStringLiteral("reported: ") + failing.toldText() +
           (through ? "" : " (the device still sends)");
  return QString();
}
