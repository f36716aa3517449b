#include "worker/worker_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"

namespace voltrane {
namespace {

class CountingClock : public Clock {
 public:
  std::uint64_t NowMs() const override { return m_now; }
  std::int64_t WallSeconds() const override { return 0; }
  void SleepMs(std::uint32_t ms) override { m_now += ms; }

 private:
  std::uint64_t m_now = 0;
};

// Records, in order, what the loop asks of the device side.
class RecordingDeviceSide : public WorkerDeviceSide {
 public:
  void RunConnectionStep() override { events.push_back("step"); }
  void SetTurboDisabled(bool disabled) override { events.push_back(disabled ? "turbo-off" : "turbo-on"); }
  void SendClosingCommands() override { events.push_back("close"); }
  std::vector<std::string> events;
};

struct Counted {
  explicit Counted(int* c) : count(c) {}
  Counted(Counted&& other) noexcept : count(other.count) { other.count = nullptr; }
  ~Counted() {
    if (count) ++*count;
  }
  int* count;
};

class WorkerLoopTest : public ::testing::Test {
 protected:
  MessageQueue queue;
  ExitFlag exitFlag;
  RecordingDeviceSide device;
  CountingClock clock;
  WorkerLoop loop{queue, exitFlag, device, clock};
  std::vector<std::string>& events = device.events;

  void Handle(std::int32_t kind) {
    loop.SetHandler(kind, [this, kind](const WorkerMessage&) { events.push_back("req" + std::to_string(kind)); });
  }
};

TEST_F(WorkerLoopTest, OneRequestPerPassWithOneStepBetween) {
  Handle(E_WorkerMessage_ReadConfig);
  Handle(E_WorkerMessage_ClearDTC);
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ReadConfig));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ClearDTC));

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(loop.RunPass());

  EXPECT_EQ(events, (std::vector<std::string>{"step", "req0", "step", "req10", "step", "step"}));
  EXPECT_EQ(clock.NowMs(), 4u) << "each pass pauses 1 ms";
}

TEST_F(WorkerLoopTest, NoStepBeforeTheProcedureIsEnabledAndSecondEnableChangesNothing) {
  Handle(E_WorkerMessage_ReadConfig);
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ReadConfig));
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(events, (std::vector<std::string>{"req0"}));
  EXPECT_FALSE(loop.ConnectionProcedureEnabled());

  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  ASSERT_TRUE(loop.RunPass());
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(events, (std::vector<std::string>{"req0", "step", "step"})) << "never two steps in one pass";
}

TEST_F(WorkerLoopTest, UnknownAndUnhandledKindsAreDroppedWithTheirData) {
  int released = 0;
  for (std::int32_t kind : {55, -1, 1000, static_cast<std::int32_t>(E_WorkerMessage_ReadConfig)}) {
    queue.Post(MakeWorkerMessage(kind, std::make_shared<Counted>(&released)));
  }
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(loop.RunPass());

  EXPECT_EQ(released, 4) << "every data block is released after its pass";
  EXPECT_EQ(events, (std::vector<std::string>{"step"})) << "dropped kinds still let the pass run its step";
  EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(WorkerLoopTest, HandlerSeesItsOwnDataBlock) {
  std::vector<int> seen;
  loop.SetHandler(E_WorkerMessage_SaveConfigAll, [&](const WorkerMessage& m) {
    const auto* values = m.DataAs<std::vector<int>>();
    ASSERT_NE(values, nullptr);
    seen.push_back(values->front());
  });
  std::vector<int> block{7};
  queue.Post(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, block));
  block[0] = 8;  // the poster's later change never reaches the first request
  queue.Post(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, block));
  loop.RunPass();
  loop.RunPass();
  EXPECT_EQ(seen, (std::vector<int>{7, 8}));
}

TEST_F(WorkerLoopTest, FastReadAllowsTurboOnlyForByteOne) {
  struct Case {
    std::uint8_t byte;
    const char* expected;
  };
  for (Case c : {Case{1, "turbo-on"}, Case{0, "turbo-off"}, Case{2, "turbo-off"}, Case{255, "turbo-off"}}) {
    events.clear();
    queue.Post(MakeWorkerMessage(E_WorkerMessage_SetFastRead, c.byte));
    loop.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{c.expected})) << int(c.byte);
  }
}

TEST_F(WorkerLoopTest, ExitFlagEndsTheLoopAfterClosingCommands) {
  testing::internal::CaptureStdout();
  exitFlag.Raise();
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nExit worker thread: OK\n\n");
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

TEST_F(WorkerLoopTest, CancellationEndsWithoutClosingCommands) {
  testing::internal::CaptureStdout();
  int passes = 0;
  EXPECT_EQ(loop.Run([&] { return ++passes > 2; }), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nExit worker thread: ERR\n\n");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(clock.NowMs(), 2u);
}

}  // namespace
}  // namespace voltrane
