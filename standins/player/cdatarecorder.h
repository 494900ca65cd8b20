#pragma once
// StartDataRecord's writer: the received video units, from the next key
// frame on, as a raw stream behind the "264DV" header or as an AVI file.
#include <cstdint>
#include <cstdio>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace player {

class CDataRecorder {
 public:
  ~CDataRecorder();
  // Creates the file at once, so that a bad path fails the call.
  bool start(const std::string &path, bool avi);
  void write(const uint8_t *data, size_t size, bool key, int width, int height, int fps);
  // False when a write, the flush or the close failed: the file is not whole.
  [[nodiscard]] bool stop();
  // The next unit written must be a key frame again (the units given after
  // a jump refer to pictures the file does not hold).
  void resumeAtKey() { m_started = false; }
  bool isRecording() const { return m_raw || m_aviPending || m_avi; }
  int64_t unitsWritten() const { return m_units; }
  // The errno of the first write that failed since start (the recording
  // stopped writing then), 0 while every write went through.
  int fault() const { return m_fault; }

 private:
  // 0, or the errno that kept the file from being begun.
  int openAvi(int width, int height, int fps);
  void fail(int error);
  void closeFiles();

  std::string m_path;
  FILE *m_raw = nullptr;
  bool m_aviPending = false;  // waits for the first key frame to learn the size
  AVFormatContext *m_avi = nullptr;
  AVPacket *m_packet = nullptr;
  bool m_started = false;  // a key frame has been written
  int64_t m_units = 0;
  int m_fps = 25;
  int m_fault = 0;
};

}  // namespace player
