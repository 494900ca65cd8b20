/*
 * Holds each thread with a flag that its job sets at the end. spawn first clears out the finished
 * workers, so a long-running server does not pile them up, and joinAll waits for the rest.
 */
#pragma once
// Threads of a server (one per connection), joined when they finish or when
// the server stops.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace simdev {

class ThreadSet {
 public:
  ~ThreadSet() { joinAll(); }
  void spawn(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    reapLocked();
    auto w = std::make_unique<Worker>();
    Worker *raw = w.get();
    // The thread keeps a plain pointer to its worker, which stays valid because a worker is
    // destroyed only after its join.
    raw->thread = std::thread([raw, job = std::move(job)] {
      job();
      raw->done = true;
    });
    m_workers.push_back(std::move(w));
  }
  void joinAll() {
    std::list<std::unique_ptr<Worker>> all;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Joining happens outside the lock, since a running job may itself call spawn and would
      // otherwise block for ever.
      all.swap(m_workers);
    }
    for (auto &w : all)
      if (w->thread.joinable()) w->thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  // The caller holds m_mutex. Only workers with done set are joined, so this hardly waits.
  void reapLocked() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      if ((*it)->done) {
        (*it)->thread.join();
        it = m_workers.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::mutex m_mutex;
  std::list<std::unique_ptr<Worker>> m_workers;
};

}  // namespace simdev
