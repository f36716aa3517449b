#include "platform/gui/sound_player.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace voltrane {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::TempDir;

// A hang is a failure, not a slow run: when the guarded calls have not come
// back after this long, the watchdog names them and ends the test program
// (their own bound is kStopWait, far below).
constexpr auto kHang = 10s;

class Watchdog {
 public:
  explicit Watchdog(std::string what) : m_what(std::move(what)), m_stderr(::dup(2)) {
    m_thread = std::thread([this] {
      std::unique_lock lock(m_mutex);
      if (!m_done.wait_for(lock, kHang, [this] { return m_disarmed; })) {
        const std::string text = "\nhang: " + m_what + " did not return\n";
        (void)!::write(m_stderr, text.data(), text.size());  // past any output capture
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_disarmed = true;
    }
    m_done.notify_all();
    m_thread.join();
    ::close(m_stderr);
  }

 private:
  std::string m_what;
  int m_stderr;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_disarmed = false;
  std::thread m_thread;
};

// 100 ms of silence as a valid 44.1 kHz 16-bit mono WAV: plays, but never
// makes a sound on a machine that does have a sound service.
std::string WriteSilentWav(const std::string& path) {
  const std::uint32_t frames = 4410;
  const std::uint32_t dataBytes = frames * 2;
  std::vector<unsigned char> wav;
  auto text = [&](const char* s) { wav.insert(wav.end(), s, s + 4); };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<unsigned char>(v));
    wav.push_back(static_cast<unsigned char>(v >> 8));
  };
  text("RIFF"), u32(36 + dataBytes), text("WAVE");
  text("fmt "), u32(16), u16(1), u16(1), u32(44100), u32(44100 * 2), u16(2), u16(16);
  text("data"), u32(dataBytes);
  wav.resize(wav.size() + dataBytes, 0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                              static_cast<std::streamsize>(wav.size()));
  return path;
}

// A Unix socket that takes connections into its backlog and never answers:
// a sound server that has stopped responding.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(0, ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    EXPECT_EQ(0, ::listen(m_fd, 16));
  }
  ~SilentServer() { ::close(m_fd); }  // resets the waiting connections
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // True once a client has connected (and waits for an answer that never comes).
  bool WaitForClient(std::chrono::milliseconds timeout) {
    pollfd listening{m_fd, POLLIN, 0};
    return ::poll(&listening, 1, static_cast<int>(timeout.count())) == 1;
  }

 private:
  int m_fd;
};

struct Output {
  std::string out, err;
};

template <typename Body>
Output Captured(Body body) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  body();
  std::fflush(nullptr);
  Output output;
  output.out = testing::internal::GetCapturedStdout();
  output.err = testing::internal::GetCapturedStderr();
  return output;
}

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct NoSoundCase {
  const char* name;
  Environment environment;  // "{dir}" stands for a fresh temporary folder
  bool alsa = false;        // ALSA may write its own diagnostics (below)
};

std::string Expand(std::string value, const std::string& dir) {
  if (const auto at = value.find("{dir}"); at != std::string::npos) value.replace(at, 5, dir);
  return value;
}

// ALSA writes its own diagnostics to standard error when it finds no device;
// the program cannot turn them off without linking ALSA itself.
bool OnlyAlsaDiagnostics(const std::string& err) {
  std::size_t start = 0;
  while (start < err.size()) {
    if (err.compare(start, 9, "ALSA lib ") != 0) return false;
    const std::size_t end = err.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

TEST(SoundPlayer, WithoutServiceOrDeviceReturnsAtOnceAndStaysSilent) {
  const NoSoundCase cases[] = {
      // The library's own choice of backend, no server where it looks.
      {"no sound server", {{"CANBERRA_DRIVER", std::nullopt}, {"PULSE_SERVER", "unix:{dir}/none"}}},
      {"no sound server (Pulse)", {{"CANBERRA_DRIVER", "pulse"}, {"PULSE_SERVER", "unix:{dir}/none"}}},
      {"no such backend", {{"CANBERRA_DRIVER", "voltrane_no_such_backend"}}},
      {"no such device (ALSA)", {{"CANBERRA_DRIVER", "alsa"}, {"CANBERRA_DEVICE", "voltrane_no_such_pcm"}},
       true},
  };
  for (const NoSoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string wav = WriteSilentWav(dir / "click.wav");
    std::vector<std::unique_ptr<ScopedEnv>> environment;
    for (const auto& [name, value] : c.environment) {
      environment.push_back(std::make_unique<ScopedEnv>(
          name, value ? std::optional(Expand(*value, dir.path())) : std::nullopt));
    }
    SoundPlayer::Counts counts;
    Watchdog watchdog(std::string("the sound player with ") + c.name);
    const Output output = Captured([&] {
      SoundPlayer player;
      player.Play(wav);
      player.Play(wav);
      EXPECT_TRUE(player.WaitUntilIdle(kHang / 2));
      counts = player.GetCounts();
    });
    EXPECT_EQ(0, counts.played);
    EXPECT_EQ(2, counts.failed);
    EXPECT_EQ("", output.out);
    if (c.alsa) {
      EXPECT_TRUE(OnlyAlsaDiagnostics(output.err)) << output.err;
    } else {
      EXPECT_EQ("", output.err);
    }
  }
}

TEST(SoundPlayer, MissingFilesAreSilentAndNeverReachTheService) {
  TempDir dir;
  // No service, so that a file that did reach it would count as failed.
  ScopedEnv driver("CANBERRA_DRIVER", "voltrane_no_such_backend");
  SoundPlayer::Counts counts;
  Watchdog watchdog("the sound player with missing files");
  const Output output = Captured([&] {
    SoundPlayer player;
    player.Play(dir / "click_100ms_A.wav");  // no such file
    player.Play(dir.path());                 // a folder
    player.Play("");
    EXPECT_TRUE(player.WaitUntilIdle(kHang / 2));
    counts = player.GetCounts();
  });
  EXPECT_EQ(3, counts.missing);
  EXPECT_EQ(0, counts.played + counts.failed + counts.dropped);
  EXPECT_EQ("", output.out + output.err);
}

TEST(SoundPlayer, ServerThatNeverAnswersHoldsUpNeitherPlayNorDestruction) {
  TempDir dir;
  const std::string wav = WriteSilentWav(dir / "click.wav");
  SilentServer server(dir / "native");
  ScopedEnv address("PULSE_SERVER", "unix:" + (dir / "native"));
  ScopedEnv driver("CANBERRA_DRIVER", "pulse");
  SoundPlayer::Counts counts;
  {
    Watchdog watchdog("the sound player with a server that never answers");
    SoundPlayer player;
    player.Play(wav);
    // The player's thread is now inside the sound service, waiting for it.
    ASSERT_TRUE(server.WaitForClient(kHang / 2));
    const int more = SoundPlayer::kMaxWaiting + 3;
    for (int i = 0; i < more; ++i) player.Play(wav);
    EXPECT_FALSE(player.WaitUntilIdle(0ms));
    counts = player.GetCounts();
  }  // gives up on the stuck thread after kStopWait
  EXPECT_EQ(3, counts.dropped);  // the oldest waiting ones: a late click says nothing
  EXPECT_EQ(0, counts.played + counts.failed + counts.missing);
}

TEST(SoundPlayer, DestroyedUnusedOrRightAfterPlayEndsAtOnce) {
  TempDir dir;
  const std::string wav = WriteSilentWav(dir / "click.wav");
  ScopedEnv driver("CANBERRA_DRIVER", "voltrane_no_such_backend");
  Watchdog watchdog("destroying a sound player");
  { SoundPlayer unused; }
  {
    SoundPlayer player;
    for (int i = 0; i < 20; ++i) player.Play(wav);
  }
}

}  // namespace
}  // namespace voltrane
