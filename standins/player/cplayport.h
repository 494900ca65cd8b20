#pragma once
// One port of the player: a received stream or a local file, decoded on the
// port's own thread and handed to the display callback as tight I420.
//
// InputData only copies into the port's queue. StopPlay and CloseStream wait
// for the thread, so no callback runs or will run once they return; called
// from a callback on the port's own thread they only ask it to end.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdatarecorder.h"
#include "cmediafile.h"
#include "cpixmillhost.h"
#include "csoundout.h"
#include "playapi.h"
#include "zframe.h"

namespace player {

class CPlayPort {
 public:
  explicit CPlayPort(int port) : m_port(port) {}
  ~CPlayPort();

  bool openStream(size_t bufferBytes, PlayDisplayCallback display, void *user);
  bool openFile(const QString &path, PlayFileRefCallback fileRef, PlayDisplayCallback display,
                void *user);
  bool close();  // CloseStream and CloseFile
  bool isOpen() const;

  bool startPlay();
  bool stopPlay();

  bool inputData(const uint8_t *data, size_t size);
  bool resetSourceBuffer();
  int sourceBufferRemain() const;
  bool refreshPlay();

  bool setFileEndCallback(PlayFileEndCallback callback, void *user);
  bool changeSpeed(int delta);
  bool pause(bool paused);
  bool stepForward();
  bool stepBack();
  float playPosition() const;
  bool setPlayPosition(float position);

  bool playSound(bool on);
  bool setVolume(int volume);
  int volume() const { return m_volume; }

  bool catchPicture(const std::string &path, bool jpeg);
  // The errno of the last picture whose file could not be written, 0 when
  // it was (or there was no picture to write).
  int pictureFault() const { return m_pictureFault.load(); }
  bool setColour(int brightness, int contrast, int saturation, int hue);
  void colour(int *brightness, int *contrast, int *saturation, int *hue) const;

  bool startRecord(const std::string &path, bool avi);
  [[nodiscard]] bool stopRecord();
  // The errno that stopped the current or last record's writing, else 0.
  int recordFault() const;

  // Why the last file open was refused, or why the file's playback ended
  // before its end; all zero otherwise.
  playapi::FileFault fileFault() const;

  // Device time of the last shown stream picture (milliseconds since 1970);
  // false when none is known (files carry no device time).
  bool frameTime(int64_t *ms) const;

  // Pictures handed to the display callback since the port was opened.
  uint64_t picturesShown() const { return m_pictures; }
  // Stream frames dropped because the input queue was full.
  uint64_t framesDropped() const { return m_dropped; }

  // The input queue's bounds: a decoder that falls behind loses frames up to
  // the next key frame instead of holding seconds of stream.
  static constexpr size_t kMaxQueuedVideoFrames = 50;
  static constexpr int64_t kMaxQueuedSpanMs = 2000;

 private:
  enum class Source { None, Stream, File };

  void run();
  void runStream(std::unique_lock<std::mutex> &lock);
  void runFile(std::unique_lock<std::mutex> &lock);
  // Makes the opened file's units playable: an AVI indexed here, a raw
  // file's first units found behind; the lock is let go meanwhile.
  void indexFile(std::unique_lock<std::mutex> &lock);
  // With m_lock held: a position asked for becomes the unit shown next,
  // once the index has reached it (false until then).
  bool takePendingPosition();
  void handleFrame(const zframe::Parser::Frame &frame);
  // Input side, under m_lock: queues a parsed frame or drops it.
  void admitFrame(zframe::Parser::Frame &&frame);
  bool queueFullFor(const zframe::Parser::Frame &frame) const;
  void clearInputLocked();
  // Decodes unit `index` of the file; how many pictures came out, -1 when
  // the file no longer holds the unit.
  int decodeFileUnit(int index, bool show);
  // Hands unit `index` of the file to a running record; `afterJump` when
  // the unit before it was not the one played last.
  void recordFileUnit(int index, bool afterJump);
  void redeliver();
  void reportFileEnd(std::unique_lock<std::mutex> &lock);
  void releaseLocked();
  // Decodes one unit; pictures are shown unless `show` is false. Returns
  // how many came out.
  int decodeUnit(const uint8_t *data, size_t size, int64_t stamp, bool show);
  void showPicture(const PxFrame &frame, bool show);
  // With m_pictureLock held: the kept picture copied out of the decoder,
  // which is about to let go of it.
  void keepOwnCopyLocked();
  void keepOwnCopy();
  // A tight copy of the kept picture in the port's colour; false when none.
  bool keptPicture(Picture *picture) const;
  struct Display {
    PlayDisplayCallback callback = nullptr;
    void *user = nullptr;
    bool stream = false;  // a received stream: pictures carry device time
  };
  // With m_lock held: the display callback, false once the port is stopped.
  bool displayLocked(Display *display) const;
  void deliver(const PxFrame &frame, const Display &display);
  void deliver(const Picture &picture, const uint8_t *i420, const Display &display);
  void applyColour(Picture *picture) const;
  bool colourIsDefault() const;
  // Joins a finished or stopping thread; false when called from it.
  bool joinThread(std::unique_lock<std::mutex> &lock);
  void updateSound(bool on);

  const int m_port;
  mutable std::mutex m_lock;  // everything below but the decode-thread-only state
  std::condition_variable m_wake;
  Source m_source = Source::None;
  PlayDisplayCallback m_display = nullptr;
  void *m_user = nullptr;
  std::thread m_thread;
  std::thread::id m_runningId;      // the decode thread until it has fully ended
  std::atomic<bool> m_stop{false};  // written under m_lock, read by the thread
  bool m_closePending = false;      // closed from a callback: the thread releases

  // Stream input, cut into frames as it arrives.
  zframe::Parser m_inputParser;
  std::deque<zframe::Parser::Frame> m_input;
  size_t m_inputBytes = 0;
  size_t m_inputVideoFrames = 0;
  size_t m_inputLimit = 0;
  bool m_resetInput = false;
  bool m_dropToKey = false;  // the queue overflowed: wait for a key frame
  std::atomic<uint64_t> m_dropped{0};

  // File playback.
  std::unique_ptr<CMediaFile> m_file;
  bool m_fileIndexed = false;       // its units can be played (more may be found)
  float m_pendingPosition = -1.0f;  // a seek the port's thread has not taken yet
  bool m_cutShort = false;          // a unit could not be had: the play ends there
  playapi::FileFault m_fileFault{playapi::kFileSound, 0};
  PlayFileRefCallback m_fileRef = nullptr;
  PlayFileEndCallback m_fileEnd = nullptr;
  void *m_fileEndUser = nullptr;
  int m_next = 0;         // next unit to decode
  int m_seekTarget = -1;  // unit to show next after a seek, -1 none
  int m_steps = 0;        // single steps asked while paused
  bool m_paused = false;
  bool m_ended = false;       // the last picture has been shown
  bool m_endPending = false;  // ended, not yet reported to a file-end callback
  int m_speedStep = 0;
  bool m_refresh = false;

  // Sound, recording, colour.
  bool m_soundOn = false;
  std::atomic<int> m_volume{playapi::kVolumeMax};
  std::atomic<int> m_pictureFault{0};
  mutable std::mutex m_recordLock;  // leaf lock: file writes never hold up InputData
  CDataRecorder m_recorder;
  int m_colour[4] = {playapi::kColourDefault, playapi::kColourDefault, playapi::kColourDefault,
                     playapi::kColourDefault};

  // Last picture, for CatchPic and RefreshPlay: the decoder's own planes
  // while it keeps them (until its next picture's callback has returned,
  // see pxapi.h), a copy of them once it is stopped or closed. Readers copy
  // it under the lock, so the decode thread never lets go of one being read.
  mutable std::mutex m_pictureLock;
  PxFrame m_keptFrame{};
  bool m_keptInDecoder = false;
  PictureRef m_keptCopy;

  // Decode-thread-only state.
  CVideoDecoder m_decoder;
  CSoundOut m_sound;
  int m_streamFps = 0;
  int m_fileWidth = 0;  // of the last decoded picture, for an AVI record
  int m_fileHeight = 0;
  bool m_soundActive = false;
  int m_appliedVolume = -1;
  std::chrono::steady_clock::time_point m_nextDue;

  std::atomic<uint64_t> m_pictures{0};
  std::atomic<int64_t> m_frameTimeMs{-1};
};

}  // namespace player
