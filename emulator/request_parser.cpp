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
  f.reserve(payload.size() + 4);
  f.push_back(kReplyStart);
  f.push_back(static_cast<std::uint8_t>(payload.size() + 4));
  f.push_back(static_cast<std::uint8_t>(letter));
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(XorCheck(f.data(), f.size()));
  return f;
}

void RequestParser::Reset() {
  state_ = State::kHunt;
  frame_.clear();
  expected_ = 0;
}

std::optional<RequestFrame> RequestParser::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::kHunt:
      if (byte == kRequestStart) {
        frame_.assign(1, byte);
        state_ = State::kLength;
      }
      return std::nullopt;
    case State::kLength:
      if (byte < 4) {
        ++rejected_;
        Reset();
        return std::nullopt;
      }
      expected_ = byte;
      frame_.push_back(byte);
      state_ = State::kBody;
      return std::nullopt;
    case State::kBody:
      frame_.push_back(byte);
      if (frame_.size() < expected_) return std::nullopt;
      {
        RequestFrame f{std::move(frame_)};
        Reset();
        if (XorCheck(f.bytes.data(), f.bytes.size() - 1) != f.bytes.back()) {
          ++rejected_;
          return std::nullopt;
        }
        return f;
      }
  }
  return std::nullopt;
}

}  // namespace voltrane
