// SendFrame / ReadFrame over the scripted bus on a virtual clock.
#include "device/frame_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/trace.h"
#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

using test::Bytes;
using test::ReplyFrame;

// Runs SendFrame and ReadFrame against a scripted bus whose time is a virtual clock, so time-outs
// can be checked to the millisecond without waiting. A test first schedules bytes or sets a
// failure flag on the bus, then makes the call and looks at the result, the clock, the reply
// buffer or the recorded writes. The last test compares trace text written at once with text
// collected in a string.
class FrameExchangeTest : public ::testing::Test {
 protected:
  ReadDataResult Read(char letter, std::uint32_t timeoutMs) {
    return ReadFrame(&m_bus, m_clock, static_cast<std::uint8_t>(letter), m_reply, timeoutMs,
                     TraceStyle::kUnit);
  }
  VirtualClock m_clock;
  // Takes the clock by name at construction, so it must stay declared after m_clock.
  test::ScriptedSerialBus m_bus{m_clock};
  std::uint8_t m_reply[256] = {};
};

TEST_F(FrameExchangeTest, NothingTimesOutAfterTheTimeOutAndAtLeastOneChunk) {
  EXPECT_EQ(Read('V', 0), READ_TIMEOUT);
  EXPECT_EQ(m_clock.NowMs(), 5u);  // one chunk of the bus's read time-out
  EXPECT_EQ(Read('V', 100), READ_TIMEOUT);
  // The second read starts at 5 ms, so its 100 ms end at 105. The upper limit leaves room for the
  // chunk in progress to finish.
  EXPECT_GE(m_clock.NowMs(), 105u);
  EXPECT_LT(m_clock.NowMs(), 115u);
}

TEST_F(FrameExchangeTest, CorruptedReplyAndNothingAfterGivesWrongLrc) {
  Bytes bad = ReplyFrame('V', {1, 2});
  // Inverting the last byte guarantees a check byte mismatch. The time then runs out, but the
  // rejected frame decides the result, not READ_TIMEOUT.
  bad.back() ^= 0xFF;
  m_bus.Deliver(3, bad);
  EXPECT_EQ(Read('V', 50), READ_WRONG_LRC);
}

TEST_F(FrameExchangeTest, SplitReplyAcrossChunksIsFound) {
  const Bytes frame = ReplyFrame('V', {'a', '0', '.', '3'});
  m_bus.Deliver(2, Bytes(frame.begin(), frame.begin() + 3));
  // The 18 ms gap spans several empty 5 ms chunks, so the partial frame has to be kept from one
  // read to the next.
  m_bus.Deliver(20, Bytes(frame.begin() + 3, frame.end()));
  EXPECT_EQ(Read('V', 100), READ_OK);
  EXPECT_EQ(Bytes(m_reply, m_reply + frame.size()), frame);
}

TEST_F(FrameExchangeTest, ReplyCompletingInTheLastChunkIsAccepted) {
  // The chunk that brings the reply ends after the time-out has passed.
  m_bus.Deliver(9, ReplyFrame('V', {1}));
  // At 5 ms the 8 are not yet up, so another chunk starts and brings the bytes due at 9. They must
  // be examined before the time is, or the result would be READ_TIMEOUT.
  EXPECT_EQ(Read('V', 8), READ_OK);
}

TEST_F(FrameExchangeTest, DriverFailureEndsAtOnce) {
  m_bus.m_failRead = true;
  EXPECT_EQ(Read('V', 1000), READ_DRIVER_ERROR);
  // The clock has not moved, so the failure was not retried for the 1000 ms allowed.
  EXPECT_EQ(m_clock.NowMs(), 0u);
}

TEST_F(FrameExchangeTest, SendPurgesReceivedBytesAndReportsShortWrites) {
  const Bytes frame = test::RequestFrame('V', {});
  // Due at time 0, so it is already waiting when SendFrame purges; otherwise the next read would
  // take it as the answer.
  m_bus.Deliver(0, ReplyFrame('V', {'s', 't', 'a', 'l', 'e'}));
  EXPECT_EQ(SendFrame(&m_bus, frame.data(), frame.size(), TraceStyle::kAdapter), 0);
  EXPECT_EQ(m_bus.m_purges, 1);
  EXPECT_EQ(Read('V', 20), READ_TIMEOUT);  // the stale reply is gone
  ASSERT_EQ(m_bus.m_written.size(), 1u);
  EXPECT_EQ(m_bus.m_written[0], frame);

  m_bus.m_shortWrite = true;
  EXPECT_EQ(SendFrame(&m_bus, frame.data(), frame.size(), TraceStyle::kUnit), 1);
  // Cleared first so that the next failure comes from m_failWrite alone.
  m_bus.m_shortWrite = false;
  m_bus.m_failWrite = true;
  EXPECT_EQ(SendFrame(&m_bus, frame.data(), frame.size(), TraceStyle::kUnit), 1);
  EXPECT_EQ(SendFrame(nullptr, frame.data(), frame.size(), TraceStyle::kUnit), 1);
}

TEST_F(FrameExchangeTest, HeldLinesAreTheLinesTheTraceWouldHaveHad) {
  // Two exchanges, one answered and one not, in both trace styles: held and
  // written afterwards, they read exactly as written one by one.
  const Bytes frame = test::RequestFrame('V', {});
  for (const TraceStyle style : {TraceStyle::kAdapter, TraceStyle::kUnit}) {
    const auto exchanges = [&](std::string* held) {
      // The answer and the silence are queued before the sends they belong to: the first request
      // is answered, the second runs into its 50 ms time-out.
      m_bus.AnswerFrame(ReplyFrame('V', {1}));
      m_bus.Silence();
      SendFrame(&m_bus, frame.data(), frame.size(), style, held);
      ReadFrame(&m_bus, m_clock, 'V', m_reply, 50, style, held);
      SendFrame(&m_bus, frame.data(), frame.size(), style, held);
      ReadFrame(&m_bus, m_clock, 'V', m_reply, 50, style, held);
    };
    ::testing::internal::CaptureStdout();
    Trace("\n");
    exchanges(nullptr);
    const std::string direct = ::testing::internal::GetCapturedStdout();
    // Without these two checks the comparison below could pass on texts that lack one of the
    // outcomes.
    ASSERT_NE(direct.find("<Valid packet ["), std::string::npos) << direct;
    ASSERT_NE(direct.find("<Timeout [50ms]<"), std::string::npos) << direct;

    std::string held;
    ::testing::internal::CaptureStdout();
    Trace("\n");
    // All four calls share one string, so each has to append to it.
    exchanges(&held);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n") << "nothing written while held";
    ::testing::internal::CaptureStdout();
    Trace("\n");
    Trace(held);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), direct);
  }
}

}  // namespace
}  // namespace voltrane
