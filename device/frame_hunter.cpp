/*
 * Finds one acceptable reply frame in a byte stream that may be cut into chunks at any point. Feed
 * runs each byte through the state machine; state, position and partial frame are members, so a
 * frame may begin in one call and end in another. An accepted frame ends the hunt for good, so the
 * next reply needs a new hunter.
 */
#include "device/frame_hunter.h"

#include "core/text_helpers.h"

namespace voltrane {

FrameHunter::FrameHunter(std::uint8_t expectedLetter, bool keepTrace)
    : m_expected(expectedLetter), m_keepTrace(keepTrace) {}

void FrameHunter::TraceByte(const char* before, std::uint8_t byte, const char* after) {
  if (!m_keepTrace) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  m_trace += before;
  m_trace += kDigits[byte >> 4];
  m_trace += kDigits[byte & 0x0F];
  m_trace += after;
}

// Leaves the reason in m_result until another rejection or an accepted frame replaces it.
void FrameHunter::Drop(ReadDataResult why) {
  m_result = why;
  m_state = State::kSeekStart;
  m_position = 0;
}

bool FrameHunter::Feed(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size && m_state != State::kDone; ++i) {
    const std::uint8_t b = data[i];
    switch (m_state) {
      case State::kSeekStart:
        if (b == kReplyStartByte) {
          TraceByte(">START> ", b, " ");
          m_frame.fill(0);
          m_frame[0] = b;
          m_position = 1;
          m_state = State::kLength;
        } else {
          TraceByte("", b, " ");
        }
        break;
      case State::kLength:
        if (b > 3) {
          m_frame[1] = b;
          m_position = 2;
          m_state = State::kBody;
        } else {
          TraceByte("", b, "  <Wrong packet size< ");
          Drop(READ_WRONG_SIZE);
        }
        break;
      case State::kBody: {
        TraceByte("", b, " ");
        m_frame[m_position] = b;
        const std::size_t length = m_frame[1];
        // The length counts the whole frame. With length 5, index 4 is the check byte, so storing
        // goes on until m_position is 4.
        if (m_position + 1 < length) {
          ++m_position;
          break;
        }
        // The check covers the start and length bytes too, and comes before the letter test
        // because a damaged frame's letter means nothing.
        const std::uint8_t lrc = Lrc(m_frame.data(), static_cast<int>(length - 1));
        if (lrc != m_frame[length - 1]) {
          TraceByte("<Wrong LRC [lrc = ", lrc, "]< ");
          Drop(READ_WRONG_LRC);
        } else if (m_frame[2] != m_expected) {
          TraceByte("<Wrong command [", m_frame[2], "]< ");
          Drop(READ_WRONG_COMMAND);
        } else {
          m_result = READ_OK;
          m_state = State::kDone;
        }
        break;
      }
      case State::kDone:
        break;
    }
  }
  return m_state == State::kDone;
}

}  // namespace voltrane
