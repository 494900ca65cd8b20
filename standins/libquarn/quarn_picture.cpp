// Picture downloads of the libquarn stand-in: a picture entry names no file,
// so the picture is fetched by channel and time and written by the library
// on a worker of its own, which then reports the byte count once.
#include <cstdio>

#include "quarn_client.h"
#include "zcrashdump.h"

namespace quarn {

struct Client::PictureJob {
  std::mutex mutex;  // held while the position function runs
  bool stopped = false;
  std::thread worker;
  // The library's own end waits for a fetch still running.
  ~PictureJob() {
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id())
      worker.detach();
    else
      worker.join();
  }
};

namespace {

// Writes the whole picture, or nothing: a failed write leaves no file.
[[nodiscard]] bool writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !ok) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int32_t Client::downloadPicture(int32_t login, const QuarnFileRecord &record,
                                const std::string &targetPath, QuarnPosCallback pos, void *user) {
  if (!session(login)) {
    setLastError(QUARN_ERR_NOT_LOGGED_IN);
    return 0;
  }
  simwire::Fields f;
  f.set("channel", record.index);
  f.set("time", fromQuarnTime(record.start));
  auto job = std::make_shared<PictureJob>();
  int32_t handle;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    handle = m_nextHandle++;
  }
  // The worker reports only once its job is in the table; it keeps the job
  // alive, since a stop from its own report detaches it.
  std::unique_lock<std::mutex> starting(job->mutex);
  job->worker = std::thread([this, job, login, f, targetPath, pos, user, handle] {
    const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
    simwire::Message reply;
    std::vector<uint8_t> picture;
    const bool fetched = call(login, simwire::MsgPictureGet, f, 0, &reply) &&
                         simwire::fromHex(reply.fields.text("data"), &picture) &&
                         !picture.empty();
    const bool written = fetched && writeFile(targetPath, picture);
    std::lock_guard<std::mutex> lock(job->mutex);
    if (job->stopped || !pos) return;
    const int32_t bytes = static_cast<int32_t>(picture.size());
    // A picture that could not be fetched ends the download at once; one
    // that could not be written says so.
    if (written)
      pos(handle, bytes, bytes, user);
    else
      pos(handle, bytes, fetched ? QUARN_POS_WRITE_FAILED : -1, user);
  });
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pictures[handle] = job;
  }
  return handle;
}

bool Client::stopPicture(int32_t handle) {
  std::shared_ptr<PictureJob> job;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pictures.find(handle);
    if (it == m_pictures.end()) return false;
    job = it->second;
    m_pictures.erase(it);
  }
  // Stopped from its own position report, which holds the job's lock: the
  // worker ends by itself.
  if (job->worker.get_id() == std::this_thread::get_id()) {
    job->stopped = true;
    job->worker.detach();
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->stopped = true;
  }
  if (job->worker.joinable()) job->worker.join();
  return true;
}

}  // namespace quarn
