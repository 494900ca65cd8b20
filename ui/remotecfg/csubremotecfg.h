#pragma once
// The page of the main window's centre area that hosts the outside
// remote-configuration library. The library's screens read and write a
// device's configuration blocks through the two callbacks below: code 0
// is answered from the device's record, every other block becomes request
// 262 or 263 to the configuration module, whose reply the page waits for.
//
// The module fills or reads the block on its own thread, so it is given a
// buffer of the page's (kept until the reply comes, even after a time-out)
// and the library's buffer is touched only on the GUI thread.
#include <QMutex>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "configureapi.h"

class CClock;
class CConfigureLibrary;

// How the page posts its requests; each returns the request's sequence id.
struct CRemoteCfgRequests {
  std::function<int(int device, int channel, int code, int size, void *buffer, int flag)> read;
  std::function<int(int device, int channel, int code, void *buffer, int size)> write;
};

class CSubRemoteCfg : public QWidget {
  Q_OBJECT
 public:
  // Longest wait for a reply: the module may first log a second session in
  // and then waits for the device itself.
  static constexpr int kReplyWaitMs = 20000;
  // Result given to the library when no reply came in time.
  static constexpr int kReplyTimedOut = -2;
  // Largest block the page forwards; anything bigger is refused.
  static constexpr int kMaxBlockBytes = 1 << 20;

  CSubRemoteCfg(QWidget *parent, CRemoteCfgRequests requests,
                std::unique_ptr<CConfigureLibrary> library, CClock *clock = nullptr);
  ~CSubRemoteCfg() override;

  using QWidget::show;
  // Makes the page visible, then hands the library its geometry.
  void show(bool flag);
  // The device whose configuration is shown; the library reads it again.
  void setDevice(int deviceId);
  int deviceId() const { return m_deviceId; }

  // Answers of the dispatch thread (replies 262 and 263).
  void OnReadAnswer(int requestId, int word44, int word32, int result);
  void OnWriteAnswer(int requestId, int word44, int word32, int result);

  // The library's callbacks; `user` is the page.
  static int ReadCallback(int32_t configCode, int32_t channel, int32_t size, void *buffer,
                          void *user, int32_t flag);
  static int WriteCallback(int32_t configCode, int32_t channel, void *buffer, void *user,
                           int32_t size);

  int ReadConfig(int configCode, int channel, int size, void *buffer, int flag);
  int WriteConfig(int configCode, int channel, void *buffer, int size);

 signals:
  void sig_exit();

 private:
  using Block = std::shared_ptr<std::vector<char>>;
  // Posts through `post` (which returns the id), waits, and returns the
  // reply's result or kReplyTimedOut.
  int Exchange(const Block &block, const std::function<int(void *)> &post);
  void Answer(int requestId, int result);
  int FillSummary(void *buffer);

  CRemoteCfgRequests m_requests;
  std::unique_ptr<CConfigureLibrary> m_library;
  CClock *m_clock;
  int m_deviceId = 0;
  bool m_waiting = false;  // GUI thread only

  // Shared with the dispatch thread.
  QMutex m_lock;
  int m_waitId = 0;
  int m_result = 0;
  bool m_answered = false;
  bool m_posting = false;             // a post runs; its id is not known yet
  std::map<int, int> m_earlyAnswers;  // id -> result, answered while posting
  std::map<int, Block> m_lateBlocks;  // timed-out requests' buffers, until their reply
};
