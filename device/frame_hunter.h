// The reply hunt as a pure state machine: bytes in, at most one accepted
// frame out, no I/O and no clock. ReadData feeds it chunk by chunk.
//
// A 0xAC byte opens a frame; the next byte is its length (more than 3, or
// the frame is dropped as READ_WRONG_SIZE); when the length is reached the
// check byte and then the letter are tested. A rejected frame's bytes are not
// scanned again: the hunt resumes with the byte after the one that failed.
// Result() is READ_OK once a frame was accepted, else the last rejection,
// else READ_TIMEOUT. The trace text (two hex digits and a blank per byte,
// with the markers ">START> ", " <Wrong packet size< ", "<Wrong LRC [lrc = ..]< "
// and "<Wrong command [..]< ") collects in Trace(), unless the hunter was made
// without it (the trace is off: a poll a hundred times a second then builds
// no text nobody reads).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/command_packet.h"
#include "device/read_data_result.h"

namespace voltrane {

class FrameHunter {
 public:
  enum class State {
    kSeekStart,  // no frame open
    kLength,     // start byte seen, waiting for the length byte
    kBody,       // storing letter, payload and check byte
    kDone,       // a frame was accepted; further bytes are ignored
  };

  explicit FrameHunter(std::uint8_t expectedLetter, bool keepTrace = true);

  // Takes bytes until a frame is accepted (true; the rest of the chunk is
  // dropped) or the chunk is used up (false).
  bool Feed(const std::uint8_t* data, std::size_t size);

  State state() const { return m_state; }
  ReadDataResult Result() const { return m_result; }
  // The accepted frame, start byte to check byte; valid when state() is kDone.
  const std::array<std::uint8_t, kReplyBufferSize>& Frame() const { return m_frame; }
  std::size_t FrameLength() const { return m_frame[1]; }
  const std::string& Trace() const { return m_trace; }

 private:
  void Drop(ReadDataResult why);
  void TraceByte(const char* before, std::uint8_t byte, const char* after);

  std::uint8_t m_expected;
  bool m_keepTrace;
  State m_state = State::kSeekStart;
  ReadDataResult m_result = READ_TIMEOUT;
  std::array<std::uint8_t, kReplyBufferSize> m_frame{};
  std::size_t m_position = 0;
  std::string m_trace;
};

}  // namespace voltrane
