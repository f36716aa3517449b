#include "platform/gui/sound_player.h"

#include <canberra.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/thread_name.h"

namespace voltrane {

namespace {

// After the service could not be reached, requests within this time are
// given up without asking it again: each attempt may cost the service's own
// connection time-out, and the clicks are worthless by then anyway.
constexpr std::chrono::seconds kRetryAfterServiceFailure{5};

enum class Outcome { Played, Missing, Failed };

bool ReadableFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  return std::ifstream(path, std::ios::binary).is_open();
}

// Errors that belong to the file, not to the service: the next file may play.
bool FileError(int code) {
  return code == CA_ERROR_NOTFOUND || code == CA_ERROR_CORRUPT || code == CA_ERROR_NOTSUPPORTED ||
         code == CA_ERROR_TOOBIG || code == CA_ERROR_ACCESS || code == CA_ERROR_IO;
}

// The service connection of the player's thread; only that thread uses it.
class Connection {
 public:
  Connection() = default;
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Outcome Play(const std::string& path) {
    if (!ReadableFile(path)) return Outcome::Missing;
    const auto now = std::chrono::steady_clock::now();
    if (m_context == nullptr) {
      if (now < m_retryAfter || !Open()) {
        return Outcome::Failed;
      }
    }
    const int result = ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                       CA_PROP_MEDIA_ROLE, "event", nullptr);
    if (result == CA_SUCCESS) return Outcome::Played;
    if (!FileError(result)) {
      // Gone or never there: connect afresh later, so a service that
      // starts or restarts meanwhile is found again.
      Close();
      m_retryAfter = now + kRetryAfterServiceFailure;
    }
    return Outcome::Failed;
  }

 private:
  bool Open() {
    // CANBERRA_DRIVER and CANBERRA_DEVICE in the environment are honoured
    // here, as by every program that uses the library.
    if (ca_context_create(&m_context) != CA_SUCCESS) {
      m_context = nullptr;
    } else if (ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Voltrane",
                                       CA_PROP_APPLICATION_ID, "voltrane", nullptr) != CA_SUCCESS ||
               ca_context_open(m_context) != CA_SUCCESS) {
      Close();
    }
    if (m_context == nullptr) {
      m_retryAfter = std::chrono::steady_clock::now() + kRetryAfterServiceFailure;
      return false;
    }
    return true;
  }

  void Close() {
    if (m_context != nullptr) ca_context_destroy(m_context);
    m_context = nullptr;
  }

  ca_context* m_context = nullptr;
  std::chrono::steady_clock::time_point m_retryAfter{};
};

}  // namespace

struct SoundPlayer::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> waiting;
  bool busy = false;      // the thread is handing a file to the service
  bool stop = false;
  bool finished = false;  // the thread has closed the service and ended
  Counts counts;
};

SoundPlayer::SoundPlayer() : m_shared(std::make_shared<Shared>()) {}

SoundPlayer::~SoundPlayer() {
  std::unique_lock lock(m_shared->mutex);
  m_shared->stop = true;
  m_shared->waiting.clear();
  m_shared->changed.notify_all();
  if (!m_thread.joinable()) return;
  const bool finished =
      m_shared->changed.wait_for(lock, kStopWait, [this] { return m_shared->finished; });
  lock.unlock();
  if (finished) {
    m_thread.join();
  } else {
    m_thread.detach();
  }
}

void SoundPlayer::Play(const std::string& path) {
  std::lock_guard lock(m_shared->mutex);
  if (m_shared->stop) return;
  if (!m_thread.joinable() && !m_shared->finished) {
    try {
      m_thread = std::thread(&SoundPlayer::Run, m_shared);
    } catch (const std::system_error&) {
      // No thread to be had: this player stays silent.
      m_shared->finished = true;
    }
  }
  if (m_shared->finished) {
    ++m_shared->counts.failed;
    return;
  }
  m_shared->waiting.push_back(path);
  while (static_cast<int>(m_shared->waiting.size()) > kMaxWaiting) {
    m_shared->waiting.pop_front();
    ++m_shared->counts.dropped;
  }
  m_shared->changed.notify_all();
}

bool SoundPlayer::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_shared->mutex);
  return m_shared->changed.wait_for(lock, timeout, [this] {
    return m_shared->waiting.empty() && !m_shared->busy;
  });
}

SoundPlayer::Counts SoundPlayer::GetCounts() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->counts;
}

void SoundPlayer::Run(std::shared_ptr<Shared> shared) {
  NameThisThread("sound");
  {
    Connection connection;
    std::unique_lock lock(shared->mutex);
    for (;;) {
      shared->changed.wait(lock, [&] { return shared->stop || !shared->waiting.empty(); });
      if (shared->stop) break;
      std::string path = std::move(shared->waiting.front());
      shared->waiting.pop_front();
      shared->busy = true;
      lock.unlock();
      const Outcome outcome = connection.Play(path);
      lock.lock();
      shared->busy = false;
      switch (outcome) {
        case Outcome::Played: ++shared->counts.played; break;
        case Outcome::Missing: ++shared->counts.missing; break;
        case Outcome::Failed: ++shared->counts.failed; break;
      }
      shared->changed.notify_all();
    }
  }  // the connection closes here, outside the lock
  std::lock_guard lock(shared->mutex);
  shared->finished = true;
  shared->changed.notify_all();
}

}  // namespace voltrane
