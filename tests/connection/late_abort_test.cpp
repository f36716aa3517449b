// An abort that the user confirms after the update it was meant for has
// ended: the worker's loop with its update requests over the real procedure
// and the emulated adapter and unit, on one virtual clock. The late abort
// is dropped, so the next update runs normally and a later unplugging of
// the working unit opens no error box; an abort in time still ends the
// update it meets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "core/installation_settings.h"
#include "device/d_task.h"
#include "device/firmware_pack.h"
#include "device/u_task.h"
#include "platform/environment.h"
#include "tests/connection/adapter_rig.h"
#include "tests/connection/procedure_harness.h"
#include "worker/message_queue.h"
#include "worker/update_requests.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"

namespace voltrane {
namespace {

using testing::ProcedureHarness;

constexpr int kWorking = E_ConnectionProcedure_Device_Connected_With_Software;

// The procedure as the worker's device side steps it.
class ProcedureSide : public WorkerDeviceSide {
 public:
  explicit ProcedureSide(ProcedureHarness& h) : m_h(h) {}
  std::uint32_t RunConnectionStep() override { return m_h.Procedure().Step(); }
  void SetTurboDisabled(bool) override {}
  void SendClosingCommands() override {}

 private:
  ProcedureHarness& m_h;
};

// The worker loop over the harness's models, started as the program starts
// it; each pass is followed by the wait the loop would sleep.
class Worker {
  static constexpr int kMaxPasses = 20000;

 public:
  explicit Worker(ProcedureHarness& h)
      : m_h(h),
        m_side(h),
        m_context(h.Unit(), h.Adapter(), h.Notifier(), h.Clock(), m_environment, m_installation),
        m_loop(m_queue, m_exit, m_side, h.Clock()) {
    RegisterUpdateRequests(m_loop, m_context);
    Post(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  }

  void Post(WorkerMessage message) { m_queue.Post(std::move(message)); }

  // Runs passes until `done`, for at most `limitMs` of the virtual clock
  // (each of these steps takes about a virtual second), so that a step that
  // never ends fails in moments; the pass limit is for a loop that would
  // not let the clock advance.
  bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs = 60000) {
    const std::uint64_t end = m_h.Clock().NowMs() + limitMs;
    for (int pass = 0; pass < kMaxPasses && m_h.Clock().NowMs() <= end; ++pass) {
      if (done()) return true;
      m_loop.RunPass();
      const std::uint32_t wait = m_loop.NextWaitMs();
      if (wait != 0 && wait != WorkerDeviceSide::kNothingDue) m_h.Clock().Advance(wait);
    }
    return done();
  }
  void RunFor(std::uint64_t ms) {
    const std::uint64_t end = m_h.Clock().NowMs() + ms;
    RunUntil([&] { return m_h.Clock().NowMs() >= end; }, ms + 1);
  }

 private:
  ProcedureHarness& m_h;
  ProcedureSide m_side;
  FakeEnvironment m_environment;
  InstallationSettings m_installation;
  WorkerContext m_context;
  MessageQueue m_queue;
  ExitFlag m_exit;
  WorkerLoop m_loop;
};

// How often the status line has shown a text. The passes ask after every
// step, and an update that never ends queues thousands of notifications:
// each is looked at once, so such an update fails as soon as its virtual
// time is up.
class StatusCount {
 public:
  explicit StatusCount(testing::RecordingSink& sink) : m_sink(sink) {}
  int operator()(const std::string& text) {
    for (const Notification& n : m_sink.NotificationsSince(m_mark)) {
      const std::string described = testing::RecordingSink::Describe(n);
      if (described.rfind("status:", 0) == 0) ++m_counts[described.substr(7)];
    }
    const auto found = m_counts.find(text);
    return found == m_counts.end() ? 0 : found->second;
  }

 private:
  testing::RecordingSink& m_sink;
  std::size_t m_mark = 0;
  std::map<std::string, int> m_counts;
};

std::vector<std::uint8_t> Image(std::size_t blocks) {
  std::vector<std::uint8_t> image(blocks * 128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 131 + 1) % 251 + 1);
  return image;
}

TEST(LateAbort, AUnitUpdateAbortedAfterItsEndLeavesNothingBehind) {
  ProcedureHarness h("v3,advanced,0.4,after-update=0.5,sensors=still");
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Unit;
  options.format = 2;
  options.version = "0.5";
  options.deviceLetter = 'Q';
  options.typeLetter = 'A';
  options.secret = h.Unit().m_firmwareKeySecret;
  h.Serve("https://updates.test/VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin", PackFirmwareFile(options, Image(20)));
  UpdateEntry entry;
  entry.m_kind = "ZIREL_V3_ADVANCED";
  entry.m_target = "IGNORE";
  entry.m_fileName = "ZIREL_V3_A_0.5";

  Worker worker(h);
  ASSERT_TRUE(worker.RunUntil([&] { return h.Procedure().State() == kWorking; }));
  StatusCount statuses(h.Sink());
  const auto updated = [&](int times) {
    return [&h, &statuses, times] {
      return statuses("Firmware updated successfully.") == times && h.Procedure().State() == kWorking;
    };
  };

  worker.Post(MakeWorkerMessage(E_WorkerMessage_SetDeviceUpdateEntry, entry));
  worker.Post(MakeWorkerMessage(E_WorkerMessage_Device_Update_DownloadStart));
  ASSERT_TRUE(worker.RunUntil(updated(1)));
  // The user answers the abort question only now.
  h.ClearTrace();
  worker.Post(MakeWorkerMessage(E_WorkerMessage_Device_Update_Abort));
  worker.RunFor(100);
  EXPECT_FALSE(h.Unit().GetTask(D_Task_Update_Abort));
  EXPECT_EQ(h.Unit().m_taskCount, 0);
  EXPECT_NE(h.Trace().find("\nE_WorkerMessage_Device_Update_Abort: no unit update running, dropped"),
            std::string::npos);

  // The next update runs to its end.
  worker.Post(MakeWorkerMessage(E_WorkerMessage_Device_Update_DownloadStart));
  ASSERT_TRUE(worker.RunUntil(updated(2)));
  EXPECT_EQ(statuses("Firmware update failed."), 0);

  // And the working unit unplugged later is a plain loss, no error box.
  h.Sink().Clear();
  h.Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) { unit->PowerOff(); });
  ASSERT_TRUE(worker.RunUntil([&] { return h.Procedure().State() == E_ConnectionProcedure_Device_Pre_Reset; }));
  for (const std::string& n : h.Sink().Described()) EXPECT_EQ(n.rfind("error-box:open", 0), std::string::npos) << n;
}

TEST(LateAbort, AnAdapterUpdateAbortedAfterItsEndLeavesTheNextOneToRun) {
  using namespace testing::adapter_rig;
  Rig r("none,adapter=0.4,adapter-after-update=0.5");
  r.StartManualUpdate(10);
  Worker worker(r);
  StatusCount statuses(r.Sink());
  const auto updated = [&](int times) {
    return [&r, &statuses, times] {
      return statuses("Firmware updated successfully.") == times && r.Adapter().m_taskCount == 0;
    };
  };
  ASSERT_TRUE(worker.RunUntil(updated(1)));
  worker.Post(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_Abort));
  worker.RunFor(100);
  EXPECT_FALSE(r.Adapter().m_tasks[U_Task_Update_Abort]);

  worker.Post(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_ManualStart,
                                ManualFirmwareFile{r.FolderPath("padrix.bin")}));
  ASSERT_TRUE(worker.RunUntil(updated(2)));
  EXPECT_EQ(statuses("Firmware update failed."), 0);
  EXPECT_EQ(r.Adapter().m_firmwareState, 1) << "the adapter runs its main program";
}

TEST(LateAbort, AnAbortInTimeStillEndsTheUpdate) {
  using namespace testing::adapter_rig;
  Rig r("none,adapter=0.4,adapter-after-update=0.5");
  r.StartManualUpdate(50);
  Worker worker(r);
  ASSERT_TRUE(worker.RunUntil([&] { return r.Adapter().m_tasks[U_Task_Update_WriteBlocks]; }));
  worker.Post(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_Abort));
  StatusCount statuses(r.Sink());
  ASSERT_TRUE(worker.RunUntil([&] { return statuses("Firmware update failed.") == 1; }));
  EXPECT_EQ(statuses("Firmware updated successfully."), 0);
  EXPECT_EQ(r.Adapter().m_taskCount, 0);
}

}  // namespace
}  // namespace voltrane
