#pragma once
// What the Netbridge tests share: a simulated world started in-process on
// ephemeral ports, the adapter library loaded by path as the engine loads it,
// and recorders for the callbacks the adapter makes.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "adapterlib.h"
#include "kvarapi.h"
#include "simulator.h"

struct AlarmCall {
  int32_t login;
  int32_t kind;
  QByteArray buffer;
};

struct StateCall {
  int32_t login;
  int32_t event;
  int32_t value;
};

struct FrameCall {
  int32_t handle;
  int32_t dataType;
  QByteArray bytes;
};

// Records every callback of the adapter; the user value is the recorder.
class CallbackRecorder {
 public:
  static void OnMessage(int32_t login, int32_t kind, const char *buffer, int32_t length,
                        void *user);
  static void OnState(int32_t login, int32_t event, int32_t value, void *user);
  static void OnStream(int32_t handle, int32_t dataType, const char *buffer, int32_t size,
                       void *user);

  QList<AlarmCall> alarms() const;
  QList<StateCall> states() const;
  int frameCount() const;
  QList<FrameCall> frames() const;
  void clear();

 private:
  mutable QMutex m_mutex;
  QList<AlarmCall> m_alarms;
  QList<StateCall> m_states;
  QList<FrameCall> m_frames;  // the first few only
  int m_frameCount = 0;
};

// A small world: sizes and frame rate kept small so that the loops encode
// quickly. Devices get ephemeral ports.
simdev::World SmallWorld();
simdev::DeviceDef NetbridgeDevice(const std::string &name, int channels);
// A device of the sample world moved to 127.0.0.1 on an ephemeral port;
// false with a message when the world cannot be read or has no such device.
bool SampleDevice(const std::string &name, simdev::DeviceDef *device, std::string *error);

// Runs adapter-probe with `args` and waits for it; its exit code (-1 when it
// crashed or never ended), its standard output and error (`err` may be null).
int RunAdapterProbe(const QStringList &args, QByteArray *out, QByteArray *err = nullptr);

class NetbridgeHarness {
 public:
  // Starts the world and loads the adapter; false with a message on failure.
  bool start(const simdev::World &world, QString *error);
  void stop();

  AdapterLib &lib() { return m_lib; }
  simdev::Simulator &sim() { return *m_sim; }
  simdev::Device &device(const std::string &name) { return *m_sim->device(name); }
  std::string address(const std::string &name) { return device(name).boundAddress(); }
  int port(const std::string &name) { return device(name).boundPort(); }

  // Points the SDK stand-ins (and child processes) at this world's directory.
  void useDirectory();

  // Direct login to a device of the world with its own account.
  int32_t login(const std::string &name, LoginDeviceInfo *info = nullptr, int32_t *error = nullptr);

  static QString AdapterPath();

 private:
  AdapterLib m_lib;
  std::unique_ptr<simdev::Simulator> m_sim;
};

struct Decoded {
  int frames = 0;
  int width = 0;
  int height = 0;
  bool ok = false;
  std::vector<uint8_t> firstLuma;  // the first picture's luma, width by height
};

// Decodes an Annex-B H.264 file the way a plain FFmpeg reader does.
Decoded DecodeAnnexB(const QString &path);
// Decodes the video of a file whose format FFmpeg finds itself (AVI, raw
// H.264).
Decoded DecodeMediaFile(const QString &path);

// The video payloads of a file of framed units, written out as Annex-B;
// the number of video units, -1 when the file cannot be read or written.
int FramedToAnnexB(const QString &framed, const QString &annexB);

// Every report of a download's position callback; the user value is the
// log.
struct PosCalls {
  static void On(int32_t handle, int32_t total, int32_t done, void *user);
  // The reports whose done is `done`.
  int count(int32_t done) const;
  // The reports that came after the first whose done is `done`.
  int after(int32_t done) const;
  // The reports' done values, for a failure's message.
  QString toldText() const;

 private:
  mutable QMutex m_mutex;
  QList<int32_t> m_dones;
};

// A download into a file that fails, from its first write (a link to
// /dev/full) or, with `lastBytes`, only at its close (a file size limit
// under its last bytes, measured on the same download made whole first).
// `start` starts the download into a path with a position log and gives
// its handle (0 when refused), `stop` stops it, `deviceDone` holds once the
// device has sent everything, and `complete` is the done value of a whole
// download. Told once as not written, nothing after, never complete: an
// empty text; else what came instead.
// Its rows: bool "lastBytes".
void AddUnwrittenRows();
QString UnwrittenDownloadText(bool lastBytes, const QString &folder,
                              const std::function<int32_t(const QString &, PosCalls *)> &start,
                              const std::function<void(int32_t)> &stop,
                              const std::function<bool()> &deviceDone, int32_t complete);

// Polls `done` until it holds or `timeoutMs` pass; the wait only bounds a
// broken run, the tests never depend on how long it takes.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 10000);

// Playback speed in synchronous play: the engine asks every adapter for an
// absolute speed (1024 normal, 2048 twice, 512 half ...) as the pair
// (direction, steps from normal). Rows of "speeds" the operator's presses
// ask in turn from normal speed.
void AddSpeedRows();
// Asks each speed of `speeds` in turn on the playback `play` and waits,
// after each, until the device's one running playback plays at that speed
// (the simulator's traced speed state), then stops the playback; false with
// what it saw instead.
bool FollowsSpeeds(AdapterLib &lib, const simdev::Device &device, int32_t play,
                   const QVector<int> &speeds, QString *error);
