#include "simsession.h"

#include <chrono>

#include "zcrashdump.h"

namespace simclient {

using simwire::Fields;
using simwire::Message;

int openConnection(const std::string &address, uint16_t port, uint16_t type, const Fields &fields,
                   int waitMs, Message *reply, Outcome *outcome, int tries) {
  int fd = -1;
  for (int i = 0; i < tries && fd < 0; ++i) fd = simwire::tcpConnect(address, port, waitMs);
  if (fd < 0) {
    *outcome = Outcome::NoConnection;
    return -1;
  }
  // Only the answer to this very message counts, whole within the wait;
  // stray replies before it are skipped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  bool answered = simwire::sendMessage(fd, type, 1, fields);
  while (answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    answered = left > 0 && simwire::readMessage(fd, reply, static_cast<int>(left));
    if (answered && reply->type == (type | simwire::kReplyBit) && reply->sequence == 1) break;
  }
  if (!answered) {
    simwire::closeSocket(fd);
    *outcome = Outcome::NoReply;
    return -1;
  }
  if (reply->status() != simwire::StatusOk) {
    simwire::closeSocket(fd);
    *outcome = Outcome::Refused;
    return -1;
  }
  *outcome = Outcome::Ok;
  return fd;
}

Session::~Session() {
  // The reader may drop the last reference of its owner: it cannot join itself.
  if (m_reader.joinable() && m_reader.get_id() == std::this_thread::get_id())
    m_reader.detach();
  else
    close();
}

Outcome Session::login(const std::string &address, uint16_t port, const Fields &credentials,
                       int waitMs, int tries, Message *reply) {
  Outcome outcome;
  const int fd =
      openConnection(address, port, simwire::MsgLogin, credentials, waitMs, reply, &outcome, tries);
  if (fd < 0) return outcome;
  if (!reply->fields.has("session")) {
    simwire::closeSocket(fd);
    return Outcome::Refused;
  }
  m_fd = fd;
  m_address = address;
  m_port = port;
  m_token = reply->fields.text("session").substr(0, 64);
  return Outcome::Ok;
}

void Session::start(EventHandler onEvent, ClosedHandler onClosed, std::shared_ptr<void> owner) {
  m_onEvent = std::move(onEvent);
  m_onClosed = std::move(onClosed);
  m_reader = std::thread([this, owner] { read(); });
}

bool Session::confirm() {
  std::lock_guard<std::mutex> lock(m_replyMutex);
  if (m_closed) return false;
  m_confirmed = true;
  return true;
}

void Session::read() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  Message m;
  while (simwire::readMessage(m_fd, &m)) {
    if (m.type & simwire::kReplyBit) {
      // A late answer of a request that gave up waiting is dropped.
      std::lock_guard<std::mutex> lock(m_replyMutex);
      if (m_awaited.count(m.sequence)) m_replies[m.sequence] = std::move(m);
      m_replyReady.notify_all();
      continue;
    }
    if (m_onEvent) m_onEvent(m);
  }
  bool report, closeHere;
  {
    std::lock_guard<std::mutex> lock(m_replyMutex);
    m_closed = true;
    report = !m_closing && m_confirmed;
  }
  // Told before the requests waiting for a reply give up: a caller that
  // finds its request failed has heard of the loss already.
  if (report && m_onClosed) m_onClosed();
  {
    std::lock_guard<std::mutex> lock(m_replyMutex);
    m_replyReady.notify_all();
    closeHere = m_closeOnReader;
  }
  if (closeHere) simwire::closeSocket(m_fd);
}

Session::Request Session::request(uint16_t type, const Fields &fields, int waitMs, Message *reply) {
  uint32_t seq;
  {
    std::lock_guard<std::mutex> lock(m_replyMutex);
    if (m_closed || m_closing) return Request::NotSent;
    seq = m_nextSequence++;
    m_awaited.insert(seq);
  }
  bool sent;
  {
    std::lock_guard<std::mutex> w(m_writeMutex);
    sent = simwire::sendMessage(m_fd, type, seq, fields);
  }
  std::unique_lock<std::mutex> lock(m_replyMutex);
  if (sent)
    m_replyReady.wait_for(lock, std::chrono::milliseconds(waitMs),
                          [&] { return m_closed || m_replies.count(seq); });
  m_awaited.erase(seq);
  auto it = m_replies.find(seq);
  if (it == m_replies.end()) {
    // A device that misses every deadline is as good as gone: closing the
    // connection lets the reader report the disconnection.
    if (sent && !m_closed && ++m_missed >= kMissedRepliesUnusable) simwire::shutdownSocket(m_fd);
    return sent ? Request::NoReply : Request::NotSent;
  }
  m_missed = 0;
  *reply = std::move(it->second);
  m_replies.erase(it);
  return Request::Answered;
}

int Session::openChannel(uint16_t type, Fields fields, int waitMs, Message *reply,
                         Outcome *outcome) const {
  fields.set("session", m_token);
  return openConnection(m_address, m_port, type, fields, waitMs, reply, outcome);
}

void Session::close() {
  {
    std::lock_guard<std::mutex> lock(m_replyMutex);
    if (m_closing || m_fd < 0) return;
    m_closing = true;
  }
  {
    // A request stuck sending to a device that reads nothing must not hold
    // the logout: the goodbye is then left out.
    std::unique_lock<std::mutex> w(m_writeMutex, std::try_to_lock);
    if (w) simwire::sendMessage(m_fd, simwire::MsgLogout, 0, Fields());
  }
  simwire::shutdownSocket(m_fd);
  // Called from a handler on the reader thread, the reader ends on its own
  // and closes the socket it still reads from last.
  if (m_reader.joinable() && m_reader.get_id() == std::this_thread::get_id()) {
    {
      std::lock_guard<std::mutex> lock(m_replyMutex);
      m_closeOnReader = true;
    }
    m_reader.detach();
    return;
  }
  if (m_reader.joinable()) m_reader.join();
  simwire::closeSocket(m_fd);
}

}  // namespace simclient
