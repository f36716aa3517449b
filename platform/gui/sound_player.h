// Short sound files (the click WAVs) played through the desktop's sound
// service (libcanberra: PulseAudio or PipeWire's Pulse server, else ALSA).
//
// Play may be called from any thread and returns at once: the player's own
// thread, started by the first Play, hands the files to the service, so a
// slow, absent or hung service never holds up the caller. Nothing is ever
// reported: no sound service, no output device, a missing or unplayable file
// all give silence, with no message, no dialog and no output on standard
// output or error from the player itself (ALSA, when it is the chosen
// backend, writes its own diagnostics to standard error when it finds no
// device). Sounds overlap; a request that
// waits behind a slow service is dropped once several newer ones wait, as a
// late click says nothing.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace voltrane {

class SoundPlayer {
 public:
  // What became of the requests so far (each request counts once).
  struct Counts {
    int played = 0;   // accepted by the sound service
    int missing = 0;  // no readable file at the path: the service was not asked
    int failed = 0;   // no service or device, or the service refused the file
    int dropped = 0;  // waited too long behind a slow service
  };

  // Requests waiting beyond this many drop the oldest.
  static constexpr int kMaxWaiting = 4;
  // The destructor waits at most this long for the player's thread; a
  // thread stuck in the sound service is left to end on its own, holding
  // only its own state.
  static constexpr std::chrono::milliseconds kStopWait{1500};

  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Starts playing the file at `path` (a WAV file) without waiting for it.
  void Play(const std::string& path);

  // Waits until every request so far has been handed to the service or
  // given up, at most `timeout`; true when that happened. For tests and
  // diagnostics: Play never needs it.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

  Counts GetCounts() const;

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;  // not joinable until the first Play
};

}  // namespace voltrane
