#include "device/frame_hunter.h"

#include "core/text_helpers.h"

namespace voltrane {

FrameHunter::FrameHunter(std::uint8_t expectedLetter) : expected_(expectedLetter) {}

void FrameHunter::Drop(ReadDataResult why) {
  result_ = why;
  state_ = State::kSeekStart;
  position_ = 0;
}

bool FrameHunter::Feed(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size && state_ != State::kDone; ++i) {
    const std::uint8_t b = data[i];
    switch (state_) {
      case State::kSeekStart:
        if (b == kReplyStartByte) {
          trace_ += ">START> " + ByteToHex(b) + " ";
          frame_.fill(0);
          frame_[0] = b;
          position_ = 1;
          state_ = State::kLength;
        } else {
          trace_ += ByteToHex(b) + " ";
        }
        break;
      case State::kLength:
        if (b > 3) {
          frame_[1] = b;
          position_ = 2;
          state_ = State::kBody;
        } else {
          trace_ += ByteToHex(b) + "  <Wrong packet size< ";
          Drop(READ_WRONG_SIZE);
        }
        break;
      case State::kBody: {
        trace_ += ByteToHex(b) + " ";
        frame_[position_] = b;
        const std::size_t length = frame_[1];
        if (position_ + 1 < length) {
          ++position_;
          break;
        }
        const std::uint8_t lrc = Lrc(frame_.data(), static_cast<int>(length - 1));
        if (lrc != frame_[length - 1]) {
          trace_ += "<Wrong LRC [lrc = " + ByteToHex(lrc) + "]< ";
          Drop(READ_WRONG_LRC);
        } else if (frame_[2] != expected_) {
          trace_ += "<Wrong command [" + ByteToHex(frame_[2]) + "]< ";
          Drop(READ_WRONG_COMMAND);
        } else {
          result_ = READ_OK;
          state_ = State::kDone;
        }
        break;
      }
      case State::kDone:
        break;
    }
  }
  return state_ == State::kDone;
}

}  // namespace voltrane
