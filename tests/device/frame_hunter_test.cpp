// The reply hunt on byte scripts, with no bus and no clock.
#include "device/frame_hunter.h"

#include <gtest/gtest.h>

#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

using test::Bytes;
using test::ReplyFrame;

// Feeds byte scripts to FrameHunter and checks which frame it accepts or which rejection it
// reports. Concat joins noise, broken frames and good replies into one script. The table test
// feeds each script in one call, the next cuts a reply at each position, and the last follows the
// states and the trace text. A hunter is made for one reply letter, and each script gets a new one
// because state and result carry over between Feed calls.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct HuntCase {
  const char* name;
  Bytes script;
  ReadDataResult result;
  Bytes frame;  // the accepted frame when result is READ_OK
};

TEST(FrameHunter, ByteScripts) {
  // The payload holds 0xAC, the byte that opens a reply, so inside a frame the length has to
  // decide where it ends.
  const Bytes good = ReplyFrame('r', {1, 2, 0xAC, 0xAB});  // start bytes inside: no escaping
  Bytes badLrc = good;
  badLrc.back() ^= 0x01;
  const Bytes other = ReplyFrame('x', {1});
  const Bytes second = ReplyFrame('r', {9});
  // Without an accepted frame the latest rejection is the result, and READ_TIMEOUT remains when
  // nothing was rejected, as with noise or a frame one byte short. A length of 3 is refused at the
  // length byte itself: in the script 0xAC, 0x03, good reply, the hunt goes on with the very next
  // byte and finds the reply.
  const HuntCase cases[] = {
      {"clean", good, READ_OK, good},
      {"noise before the start byte", Concat({{0x00, 0x13, 0xAB, 0xFF}, good}), READ_OK, good},
      {"nothing", {}, READ_TIMEOUT, {}},
      {"noise only", {0x01, 0x02, 0x03}, READ_TIMEOUT, {}},
      {"length 3", {0xAC, 0x03, 0x00}, READ_WRONG_SIZE, {}},
      {"length 3, then a good reply", Concat({{0xAC, 0x03}, good}), READ_OK, good},
      {"bad check byte, nothing after", badLrc, READ_WRONG_LRC, {}},
      {"bad check byte, then a good reply", Concat({badLrc, good}), READ_OK, good},
      {"late reply to another letter, then ours", Concat({other, good}), READ_OK, good},
      {"another letter only", other, READ_WRONG_COMMAND, {}},
      {"two replies: the first one wins", Concat({good, second}), READ_OK, good},
      {"incomplete frame", Bytes(good.begin(), good.end() - 1), READ_TIMEOUT, {}},
      // The rejected frame's bytes are not scanned again: the 0xAC inside
      // the wrongly sized frame does not open a new one.
      {"wrong size, last rejection counts", Concat({badLrc, {0xAC, 0x02}}), READ_WRONG_SIZE, {}},
  };
  for (const HuntCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameHunter hunter('r');
    // The "nothing" row passes a size of 0, which must leave the hunter as it was.
    const bool done = hunter.Feed(c.script.data(), c.script.size());
    EXPECT_EQ(done, c.result == READ_OK);
    EXPECT_EQ(hunter.Result(), c.result);
    if (c.result == READ_OK) {
      EXPECT_EQ(hunter.state(), FrameHunter::State::kDone);
      // Only the first FrameLength() bytes of the buffer belong to the frame.
      EXPECT_EQ(Bytes(hunter.Frame().begin(), hunter.Frame().begin() + hunter.FrameLength()),
                c.frame);
    }
  }
}

TEST(FrameHunter, SplitChunksAtEveryByte) {
  const Bytes good = ReplyFrame('V', {'T', '2', '.', '2'});
  // Both ends are included: cut 0 starts with an empty chunk, and a cut at the full size completes
  // the frame in the first call, leaving nothing for a second.
  for (std::size_t cut = 0; cut <= good.size(); ++cut) {
    FrameHunter hunter('V');
    EXPECT_EQ(hunter.Feed(good.data(), cut), cut == good.size());
    if (cut < good.size()) {
      EXPECT_TRUE(hunter.Feed(good.data() + cut, good.size() - cut));
    }
    EXPECT_EQ(hunter.Result(), READ_OK);
    EXPECT_EQ(hunter.FrameLength(), good.size());
  }
}

TEST(FrameHunter, StatesAndTrace) {
  FrameHunter hunter('q');
  const Bytes frame = ReplyFrame('q', {'H', 'I'});
  hunter.Feed(frame.data(), 1);
  EXPECT_EQ(hunter.state(), FrameHunter::State::kLength);
  hunter.Feed(frame.data() + 1, 1);
  EXPECT_EQ(hunter.state(), FrameHunter::State::kBody);
  hunter.Feed(frame.data() + 2, frame.size() - 2);
  EXPECT_EQ(hunter.state(), FrameHunter::State::kDone);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(hunter.Trace().rfind(">START> ac ", 0), 0u);

  FrameHunter wrong('q');
  const Bytes other = ReplyFrame('x', {});
  wrong.Feed(other.data(), other.size());
  // The letter appears in hex: 'x' is 0x78.
  EXPECT_NE(wrong.Trace().find("<Wrong command [78]< "), std::string::npos);
  // The whole frame was consumed before the rejection, and the hunter is ready for the next start
  // byte.
  EXPECT_EQ(wrong.state(), FrameHunter::State::kSeekStart);
}

}  // namespace
}  // namespace voltrane
