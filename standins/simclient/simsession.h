#pragma once
// A login session with a simulated device (PROTOCOL.md in standins/simdev):
// one connection, a reader thread that routes replies to their requests by
// sequence number and hands every other message to the stand-in, and the
// opening of the further connections (media, talk) that carry its token.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "simwire.h"

namespace simclient {

// How opening a connection ended.
enum class Outcome {
  Ok,
  NoConnection,  // nothing listens there, or not within the wait
  NoReply,       // connected, but no well-formed answer in time
  Refused,       // the device answered with a failure status (in the reply)
};

// Connects to address:port (`tries` attempts of `waitMs` each), sends `type`
// with `fields` and reads the answer within `waitMs`. The connection's
// descriptor when the device accepted; otherwise -1 and the connection closed.
int openConnection(const std::string &address, uint16_t port, uint16_t type,
                   const simwire::Fields &fields, int waitMs, simwire::Message *reply,
                   Outcome *outcome, int tries = 1);

class Session {
 public:
  // Device messages that are not replies (alarm events), on the reader thread.
  using EventHandler = std::function<void(const simwire::Message &)>;
  // The device closed the connection; not called after close().
  using ClosedHandler = std::function<void()>;
  enum class Request { Answered, NotSent, NoReply };
  // After this many requests in a row without a reply in time the session
  // counts as lost: the connection is closed and reported as closed.
  static constexpr int kMissedRepliesUnusable = 3;

  Session() = default;
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Connects and logs in with `credentials`; Ok when the device accepted and
  // named a session. `reply` holds the device's answer.
  Outcome login(const std::string &address, uint16_t port, const simwire::Fields &credentials,
                int waitMs, int tries, simwire::Message *reply);
  // Starts the reader thread; call once, after a successful login. The
  // reader keeps `owner` (the object that holds this session) alive while it
  // runs, so a handler may log the session out. A connection that ends
  // before confirm() is not reported.
  void start(EventHandler onEvent, ClosedHandler onClosed, std::shared_ptr<void> owner);
  // Ends the login: from now on a closed connection is reported. False when
  // the connection has closed already (the login counts as failed).
  bool confirm();
  // Sends one request and waits up to `waitMs` for its whole reply (any
  // status); a reply that comes later is dropped.
  Request request(uint16_t type, const simwire::Fields &fields, int waitMs,
                  simwire::Message *reply);
  // Opens a connection of its own to the device with `type`, the session's
  // token added to `fields`; see openConnection().
  int openChannel(uint16_t type, simwire::Fields fields, int waitMs, simwire::Message *reply,
                  Outcome *outcome) const;
  // Says goodbye, ends the reader thread and closes the connection.
  void close();

  const std::string &address() const { return m_address; }
  uint16_t port() const { return m_port; }
  const std::string &token() const { return m_token; }

 private:
  void read();

  int m_fd = -1;
  std::string m_address;
  uint16_t m_port = 0;
  std::string m_token;
  EventHandler m_onEvent;
  ClosedHandler m_onClosed;
  std::thread m_reader;
  std::mutex m_writeMutex;  // one message on the wire at a time
  std::mutex m_replyMutex;  // guards the members below
  std::condition_variable m_replyReady;
  std::set<uint32_t> m_awaited;  // sequences of requests still waiting
  std::map<uint32_t, simwire::Message> m_replies;
  uint32_t m_nextSequence = 2;   // the login used 1
  int m_missed = 0;              // requests in a row that got no reply
  bool m_closed = false;         // the connection ended
  bool m_closing = false;        // close() was called
  bool m_confirmed = false;      // the login is done: closing is reported
  bool m_closeOnReader = false;  // close() ran on the reader: it closes the socket
};

// Removes and returns the entry of `handle` when `accept` takes it; null
// otherwise. The caller holds the lock that guards `table`.
template <class T, class Accept>
std::shared_ptr<T> take(std::map<int32_t, std::shared_ptr<T>> &table, int32_t handle,
                        Accept accept) {
  auto it = table.find(handle);
  if (it == table.end() || !accept(*it->second)) return nullptr;
  std::shared_ptr<T> entry = std::move(it->second);
  table.erase(it);
  return entry;
}

}  // namespace simclient
