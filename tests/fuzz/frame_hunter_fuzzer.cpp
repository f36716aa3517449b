// The reply hunt on any bytes: the first input byte is the expected letter,
// the second sets how the rest is cut into chunks. Whatever the chunks, the
// hunt must end as it does on the whole input at once, and an accepted
// frame must be one: start byte, length above 3, the expected letter and a
// correct check byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/text_helpers.h"
#include "device/frame_hunter.h"
#include "tests/fuzz/fuzz_support.h"

using voltrane::FrameHunter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t letter = data[0];
  const std::size_t chunk = static_cast<std::size_t>(data[1] % 16) + 1;
  const std::uint8_t* bytes = data + 2;
  const std::size_t count = size - 2;

  FrameHunter whole(letter);
  const bool wholeDone = whole.Feed(bytes, count);

  FrameHunter pieces(letter);
  bool piecesDone = false;
  for (std::size_t at = 0; at < count && !piecesDone; at += chunk) {
    piecesDone = pieces.Feed(bytes + at, std::min(chunk, count - at));
  }

  FUZZ_CHECK(wholeDone == piecesDone);
  FUZZ_CHECK(whole.Result() == pieces.Result());
  FUZZ_CHECK(whole.Trace() == pieces.Trace());
  FUZZ_CHECK(wholeDone == (whole.state() == FrameHunter::State::kDone));
  FUZZ_CHECK(wholeDone == (whole.Result() == voltrane::READ_OK));
  if (wholeDone) {
    const auto& frame = whole.Frame();
    const std::size_t length = whole.FrameLength();
    FUZZ_CHECK(frame == pieces.Frame());
    FUZZ_CHECK(frame[0] == voltrane::kReplyStartByte);
    FUZZ_CHECK(length > 3 && length <= frame.size());
    FUZZ_CHECK(frame[2] == letter);
    FUZZ_CHECK(Lrc(frame.data(), static_cast<int>(length - 1)) == frame[length - 1]);
  }
  return 0;
}
