#pragma once
// The simulated world at run time: every device of a world listening on its
// own address and port, the directory (P2P ids and the port-mapping relay)
// and the control port. Used in-process by tests and by the simdev program.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device.h"
#include "media.h"
#include "threadset.h"
#include "world.h"

namespace simdev {

class Simulator {
 public:
  explicit Simulator(const World &world);
  ~Simulator();
  Simulator(const Simulator &) = delete;
  Simulator &operator=(const Simulator &) = delete;

  // `ephemeral`: every port (devices, directory, control) is chosen by the
  // system; tests use it so that runs never collide.
  bool start(bool ephemeral, std::string *error);
  void stop();
  // Encodes every stream's loop in the background, so that first viewers
  // need not wait for it.
  void warmLoops();

  Device *device(const std::string &name) const;
  std::vector<Device *> devices() const;
  const World &world() const { return m_world; }
  LoopCache &loops() { return m_loops; }

  std::string directoryAddress() const { return m_directoryAddress; }
  uint16_t directoryPort() const { return m_directoryPort; }
  std::string controlAddress() const { return m_controlAddress; }
  uint16_t controlPort() const { return m_controlPort; }

  // One control command ("drop dev", "alarm dev 3 4 on", ...) and its answer
  // (first line "OK ..." or "ERR ...").
  std::string control(const std::string &line);

  int relayMappings() const;
  // The last network set-up sent to searched devices (command, block).
  std::pair<int, std::vector<uint8_t>> lastSearchConfig() const;

 private:
  // The control answer about a TV-wall decoder: one line per output naming
  // the camera it shows, or the failure switch set.
  std::string decoderAnswer(Device &decoder, const std::vector<std::string> &words);

  void directoryLoop();
  void serveDirectory(int fd);
  void controlLoop();
  void serveControl(int fd);
  void alarmTicker();
  void replyTo(int fd, const simwire::Message &request, int status, const std::string &error,
               simwire::Fields fields = simwire::Fields());
  bool trackFd(int fd);
  void releaseFd(int fd);

  World m_world;
  LoopCache m_loops;
  std::vector<std::unique_ptr<Device>> m_devices;
  std::string m_directoryAddress, m_controlAddress;
  uint16_t m_directoryPort = 0, m_controlPort = 0;
  int m_directoryFd = -1, m_controlFd = -1;
  std::atomic<bool> m_running{false};
  std::atomic<Misbehaviour> m_directoryMisbehaviour{Misbehaviour::None};

  mutable std::mutex m_mutex;  // guards the sets below
  std::set<int> m_fds;
  std::map<uint16_t, Device *> m_mappings;  // relay port -> device
  std::pair<int, std::vector<uint8_t>> m_searchConfig{-1, {}};
  std::mutex m_tickMutex;
  std::condition_variable m_tick;

  ThreadSet m_threads;
};

}  // namespace simdev
