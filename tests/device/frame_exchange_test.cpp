// SendFrame / ReadFrame over the scripted bus on a virtual clock.
#include "device/frame_exchange.h"

#include <gtest/gtest.h>

#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

using test::Bytes;
using test::ReplyFrame;

class FrameExchangeTest : public ::testing::Test {
 protected:
  ReadDataResult Read(char letter, std::uint32_t timeoutMs) {
    return ReadFrame(&bus, clock, static_cast<std::uint8_t>(letter), reply, timeoutMs,
                     TraceStyle::kUnit);
  }
  VirtualClock clock;
  test::ScriptedSerialBus bus{clock};
  std::uint8_t reply[256] = {};
};

TEST_F(FrameExchangeTest, NothingTimesOutAfterTheTimeOutAndAtLeastOneChunk) {
  EXPECT_EQ(Read('V', 0), READ_TIMEOUT);
  EXPECT_EQ(clock.NowMs(), 5u);  // one chunk of the bus's read time-out
  EXPECT_EQ(Read('V', 100), READ_TIMEOUT);
  EXPECT_GE(clock.NowMs(), 105u);
  EXPECT_LT(clock.NowMs(), 115u);
}

TEST_F(FrameExchangeTest, CorruptedReplyAndNothingAfterGivesWrongLrc) {
  Bytes bad = ReplyFrame('V', {1, 2});
  bad.back() ^= 0xFF;
  bus.Deliver(3, bad);
  EXPECT_EQ(Read('V', 50), READ_WRONG_LRC);
}

TEST_F(FrameExchangeTest, SplitReplyAcrossChunksIsFound) {
  const Bytes frame = ReplyFrame('V', {'a', '0', '.', '3'});
  bus.Deliver(2, Bytes(frame.begin(), frame.begin() + 3));
  bus.Deliver(20, Bytes(frame.begin() + 3, frame.end()));
  EXPECT_EQ(Read('V', 100), READ_OK);
  EXPECT_EQ(Bytes(reply, reply + frame.size()), frame);
}

TEST_F(FrameExchangeTest, ReplyCompletingInTheLastChunkIsAccepted) {
  // The chunk that brings the reply ends after the time-out has passed.
  bus.Deliver(9, ReplyFrame('V', {1}));
  EXPECT_EQ(Read('V', 8), READ_OK);
}

TEST_F(FrameExchangeTest, DriverFailureEndsAtOnce) {
  bus.failRead = true;
  EXPECT_EQ(Read('V', 1000), READ_DRIVER_ERROR);
  EXPECT_EQ(clock.NowMs(), 0u);
}

TEST_F(FrameExchangeTest, SendPurgesReceivedBytesAndReportsShortWrites) {
  const Bytes frame = test::RequestFrame('V', {});
  bus.Deliver(0, ReplyFrame('V', {'s', 't', 'a', 'l', 'e'}));
  EXPECT_EQ(SendFrame(&bus, frame.data(), frame.size(), TraceStyle::kAdapter), 0);
  EXPECT_EQ(bus.purges, 1);
  EXPECT_EQ(Read('V', 20), READ_TIMEOUT);  // the stale reply is gone
  ASSERT_EQ(bus.written.size(), 1u);
  EXPECT_EQ(bus.written[0], frame);

  bus.shortWrite = true;
  EXPECT_EQ(SendFrame(&bus, frame.data(), frame.size(), TraceStyle::kUnit), 1);
  bus.shortWrite = false;
  bus.failWrite = true;
  EXPECT_EQ(SendFrame(&bus, frame.data(), frame.size(), TraceStyle::kUnit), 1);
  EXPECT_EQ(SendFrame(nullptr, frame.data(), frame.size(), TraceStyle::kUnit), 1);
}

}  // namespace
}  // namespace voltrane
