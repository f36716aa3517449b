/*
 * Assembles request frames from single received bytes and builds the replies. Feed hunts for the
 * start byte, takes the length, then collects until that many bytes are held and checks the XOR.
 */
#include "emulator/request_parser.h"

#include <utility>

namespace voltrane {

std::uint8_t XorCheck(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < count; ++i) x = static_cast<std::uint8_t>(x ^ bytes[i]);
  return x;
}

std::vector<std::uint8_t> BuildReplyFrame(char letter, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> f;
  // The four extra bytes are start, length, letter and check, so an 11-byte payload gives length
  // 15.
  f.reserve(payload.size() + 4);
  f.push_back(kReplyStart);
  f.push_back(static_cast<std::uint8_t>(payload.size() + 4));
  f.push_back(static_cast<std::uint8_t>(letter));
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(XorCheck(f.data(), f.size()));
  return f;
}

// The rejected count survives, as it runs over the parser's whole life.
void RequestParser::Reset() {
  m_state = State::kHunt;
  m_frame.clear();
  m_expected = 0;
}

std::optional<RequestFrame> RequestParser::Feed(std::uint8_t byte) {
  switch (m_state) {
    case State::kHunt:
      if (byte == kRequestStart) {
        m_frame.assign(1, byte);
        m_state = State::kLength;
      }
      return std::nullopt;
    case State::kLength:
      if (byte < 4) {
        ++m_rejected;
        Reset();
        return std::nullopt;
      }
      m_expected = byte;
      m_frame.push_back(byte);
      m_state = State::kBody;
      return std::nullopt;
    case State::kBody:
      m_frame.push_back(byte);
      // The length includes the bytes already stored. For AB 04 41 EE the fourth byte completes
      // the frame, and AB^04^41 = EE matches. A start value inside the body is plain data.
      if (m_frame.size() < m_expected) return std::nullopt;
      {
        RequestFrame f{std::move(m_frame)};
        Reset();
        if (XorCheck(f.bytes.data(), f.bytes.size() - 1) != f.bytes.back()) {
          ++m_rejected;
          return std::nullopt;
        }
        return f;
      }
  }
  return std::nullopt;
}

}  // namespace voltrane
