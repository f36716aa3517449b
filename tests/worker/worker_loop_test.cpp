/*
 * Drives a WorkerLoop through its queue and exit flag, with a device side that writes down what it
 * is asked and a clock that moves only when slept on. Registered handlers and the device side
 * append to one event list, so a test can compare the exact order of requests, connection steps
 * and closing commands. Some tests call RunPass by hand to look between passes; others call Run,
 * which returns once the exit flag is raised, and capture the text it prints.
 */
#include "worker/worker_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace voltrane {
namespace {

// Time stands still except in SleepMs, so NowMs is the sum of the waits asked for, and a test can
// check it exactly without real waiting.
class CountingClock : public Clock {
 public:
  std::uint64_t NowMs() const override { return m_now; }
  std::int64_t WallSeconds() const override { return 0; }
  void SleepMs(std::uint32_t ms) override { m_now += ms; }

 private:
  std::uint64_t m_now = 0;
};

// Records, in order, what the loop asks of the device side; each step
// answers `stepWait` or what `onStep` says.
class RecordingDeviceSide : public WorkerDeviceSide {
 public:
  std::uint32_t RunConnectionStep() override {
    events.push_back("step");
    return onStep ? onStep() : stepWait;
  }
  void SetTurboDisabled(bool disabled) override { events.push_back(disabled ? "turbo-off" : "turbo-on"); }
  void SendClosingCommands() override { events.push_back("close"); }
  std::vector<std::string> events;
  std::uint32_t stepWait = 0;
  std::function<std::uint32_t()> onStep;
};

// Counts one for each data block destroyed. The move constructor takes the pointer away from its
// source, so a moved-from object adds nothing, and declaring it leaves the type without a copy
// constructor that could count a block twice.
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

  // The entry carries the kind's number: ReadConfig gives "req0", ClearDTC "req10" and
  // DiagnosticReport "req41".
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

  // Pass 1 takes the start request and already steps; passes 2 and 3 each handle one request and
  // then step; pass 4 finds the queue empty and only steps.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(loop.RunPass());

  EXPECT_EQ(events, (std::vector<std::string>{"step", "req0", "step", "req10", "step", "step"}));
  EXPECT_EQ(clock.NowMs(), 0u) << "a pass itself never waits";
}

TEST_F(WorkerLoopTest, NoStepBeforeTheProcedureIsEnabledAndSecondEnableChangesNothing) {
  Handle(E_WorkerMessage_ReadConfig);
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ReadConfig));
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(events, (std::vector<std::string>{"req0"}));
  EXPECT_FALSE(loop.ConnectionProcedureEnabled());

  // Both start requests wait at once, and each pass takes one, so two passes give two steps; a
  // second enable that added work would show as a third.
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  ASSERT_TRUE(loop.RunPass());
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(events, (std::vector<std::string>{"req0", "step", "step"})) << "never two steps in one pass";
}

TEST_F(WorkerLoopTest, UnknownAndUnhandledKindsAreDroppedWithTheirData) {
  int released = 0;
  // Three kinds lie outside the catalogue: at its end, below it and far above; ReadConfig lies
  // inside it but has no handler in this test.
  for (std::int32_t kind : {kWorkerMessageKinds, -1, 1000, static_cast<std::int32_t>(E_WorkerMessage_ReadConfig)}) {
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
  // No handler is set: the loop deals with this kind itself. 2 and 255 show that it compares with
  // 1 and does not take any nonzero byte as yes.
  for (Case c : {Case{1, "turbo-on"}, Case{0, "turbo-off"}, Case{2, "turbo-off"}, Case{255, "turbo-off"}}) {
    events.clear();
    queue.Post(MakeWorkerMessage(E_WorkerMessage_SetFastRead, c.byte));
    loop.RunPass();
    EXPECT_EQ(events, (std::vector<std::string>{c.expected})) << int(c.byte);
  }
}

TEST_F(WorkerLoopTest, ExitFlagEndsTheLoopAfterClosingCommands) {
  testing::internal::CaptureStdout();
  // Raised before Run, so no request or step comes first; with nothing waiting, the trace has no
  // line about dropped requests.
  exitFlag.Raise(queue);
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nExit worker thread: OK\n\n");
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

// The exit comes while a request is handled (an update check that the
// close stops): of the requests waiting behind it, the kinds marked to run
// at the close are still handled, in their order and before the closing
// commands; the others are dropped with their data.
TEST_F(WorkerLoopTest, AtTheExitOnlyTheKindsMarkedToRunAtTheCloseAreStillHandled) {
  Handle(E_WorkerMessage_ReadConfig);
  Handle(E_WorkerMessage_ClearDTC);
  Handle(E_WorkerMessage_DiagnosticReport);
  loop.RunAtClose(E_WorkerMessage_DiagnosticReport);
  loop.RunAtClose(kWorkerMessageKinds);  // outside the catalogue: ignored
  loop.RunAtClose(-1);
  loop.SetHandler(E_WorkerMessage_Vlt_CheckUpdates, [this](const WorkerMessage&) {
    events.push_back("check");
    exitFlag.Raise(queue);
  });
  int released = 0;
  queue.Post(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ReadConfig, std::make_shared<Counted>(&released)));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_DiagnosticReport));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ClearDTC, std::make_shared<Counted>(&released)));
  queue.Post(MakeWorkerMessage(E_WorkerMessage_DiagnosticReport));

  testing::internal::CaptureStdout();
  EXPECT_EQ(loop.Run(), 0);
  const std::string trace = testing::internal::GetCapturedStdout();
  // ReadConfig and ClearDTC are dropped, which gives the 2 in released and in the trace; both
  // reports run although a dropped request lay between them.
  EXPECT_EQ(events, (std::vector<std::string>{"check", "req41", "req41", "close"}));
  EXPECT_EQ(released, 2);
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(trace, "\nAt the close: 2 waiting requests dropped\n\nExit worker thread: OK\n\n");
}

TEST_F(WorkerLoopTest, WaitAfterAPassFollowsTheRequestsAndTheProcedure) {
  EXPECT_EQ(loop.NextWaitMs(), WorkerDeviceSide::kNothingDue) << "idle before the procedure starts";
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  EXPECT_EQ(loop.NextWaitMs(), 0u) << "a waiting request is due at once";

  device.stepWait = 250;
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(loop.NextWaitMs(), 250u) << "the procedure's deadline";
  device.stepWait = 0;
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(loop.NextWaitMs(), 0u) << "a busy procedure steps again at once";
  device.stepWait = WorkerDeviceSide::kNothingDue;
  ASSERT_TRUE(loop.RunPass());
  EXPECT_EQ(loop.NextWaitMs(), WorkerDeviceSide::kNothingDue);
}

TEST_F(WorkerLoopTest, RunSleepsUntilTheProceduresDeadlines) {
  // Three steps, each due 500 ms after the last; the third raises the exit.
  queue.Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  int steps = 0;
  device.onStep = [&] {
    // Steps fall at 0, 500 and 1000 ms; the third raises the exit, so its own 500 is not waited
    // for.
    if (++steps == 3) exitFlag.Raise(queue);
    return 500u;
  };
  testing::internal::CaptureStdout();
  EXPECT_EQ(loop.Run(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(clock.NowMs(), 1000u) << "two waits of 500 ms, none after the exit";
}

TEST_F(WorkerLoopTest, AnIdleLoopWakesForARequestAndForTheExit) {
  // A promise can be set once only, so this test posts a single ReadConfig.
  std::promise<void> handled;
  loop.SetHandler(E_WorkerMessage_ReadConfig, [&](const WorkerMessage&) { handled.set_value(); });
  testing::internal::CaptureStdout();
  std::thread worker([this] { loop.Run(); });
  // The loop has nothing due: only the request can wake it.
  queue.Post(MakeWorkerMessage(E_WorkerMessage_ReadConfig));
  // Waiting here keeps the exit from overtaking the request: ReadConfig is not marked to run at
  // the close and would be dropped, and the promise would never be set.
  handled.get_future().wait();
  exitFlag.Raise(queue);
  // The clock and the event list have no lock; they are read only once the worker has ended.
  worker.join();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(clock.NowMs(), 0u) << "no deadline was ever waited for";
  EXPECT_EQ(events, (std::vector<std::string>{"close"}));
}

}  // namespace
}  // namespace voltrane
