// The device side of the frame protocol: requests from the PC start with
// 0xAB, replies to it with 0xAC; both are [start][length][letter][payload]
// [check], length counting every byte, check = XOR of all bytes before it.
//
// RequestParser is a pure state machine (bytes in, frames out) over the
// device's receive line. The check byte is computed here on purpose rather
// than with the PC side's helper, so that a fault in either shows up as a
// disagreement on the wire. Not thread-safe; one per receive line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace voltrane {

inline constexpr std::uint8_t kRequestStart = 0xAB;
inline constexpr std::uint8_t kReplyStart = 0xAC;

// XOR of `count` bytes.
std::uint8_t XorCheck(const std::uint8_t* bytes, std::size_t count);

struct RequestFrame {
  std::vector<std::uint8_t> bytes;  // the whole frame, start to check byte
  char Letter() const { return bytes.size() > 2 ? static_cast<char>(bytes[2]) : 0; }
  std::size_t Length() const { return bytes.size(); }
  // Payload byte i (0 when missing).
  std::uint8_t Payload(std::size_t i) const { return 3 + i + 1 < bytes.size() ? bytes[3 + i] : 0; }
  std::size_t PayloadSize() const { return bytes.size() >= 4 ? bytes.size() - 4 : 0; }
};

// A reply frame: 0xAC, length, letter, payload, check.
std::vector<std::uint8_t> BuildReplyFrame(char letter, const std::vector<std::uint8_t>& payload);

class RequestParser {
 public:
  enum class State { kHunt, kLength, kBody };

  // Takes one received byte; returns a frame when this byte completed one
  // with a correct check byte. A frame with a bad check byte or a length
  // below 4 is dropped and the hunt resumes with the next byte.
  std::optional<RequestFrame> Feed(std::uint8_t byte);
  State CurrentState() const { return m_state; }
  void Reset();
  // Frames dropped for a bad length or check byte since construction.
  std::size_t Rejected() const { return m_rejected; }

 private:
  State m_state = State::kHunt;
  std::vector<std::uint8_t> m_frame;
  std::size_t m_expected = 0;
  std::size_t m_rejected = 0;
};

}  // namespace voltrane
