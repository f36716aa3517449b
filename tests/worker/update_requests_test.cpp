// The update requests through the worker loop's dispatch, with the unit and
// adapter models in the states that decide them; no network here (the
// transfers are in update_requests_e2e_test.cpp).
#include "worker/update_requests.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/worker/worker_test_support.h"
#include "worker/update_selection_queue.h"

namespace voltrane {
namespace {

using Lines = std::vector<std::string>;

// Checks which update requests are accepted, refused with a text or silently dropped, depending on
// the connected unit and adapter and on the tasks already pending. Connect puts the two models in
// a state, Run posts one request and returns the lines it caused, and the test then reads the
// models' task flags and stored fields. A raised task stays pending until a test clears it, so
// tests that reuse the models must reset flags and counts themselves. The selection tests at the
// end skip the loop and call UpdateSelectionQueue directly on the same models.
enum class Attached { Nothing, Zirel, Korvaline, Unsupported, Unidentified };

// The trace lines written while it lives (the trace goes to standard output).
class CapturedTrace {
 public:
  // The call to rdbuf does both halves of the swap: it installs the new buffer and returns the
  // former one, which is kept for the destructor.
  CapturedTrace() : m_old(std::cout.rdbuf(m_text.rdbuf())) {}
  // Without this, std::cout would go on writing to a buffer that is destroyed together with the
  // object.
  ~CapturedTrace() { std::cout.rdbuf(m_old); }
  // A copy would put the old buffer back a second time, possibly while another capture is active,
  // so copying is ruled out.
  CapturedTrace(const CapturedTrace&) = delete;
  CapturedTrace& operator=(const CapturedTrace&) = delete;
  std::string Text() const { return m_text.str(); }

 private:
  // Must stay declared before m_old, whose initialiser already uses this stream's buffer. Members
  // are initialised in the order of declaration.
  std::ostringstream m_text;
  std::streambuf* m_old;
};

class UpdateRequestsTest : public ::testing::Test, protected testing::WorkerHarness {
 protected:
  UpdateRequestsTest() { RegisterUpdateRequests(loop, context); }

  // adapterState: 0 main program, 1 bootloader, 2 none.
  void Connect(int adapterState, Attached attached) {
    padrix.m_connectionState = adapterState;
    // State 1 means no unit is connected and 0 that one is. Going through 1 first drops the unit
    // of an earlier call, and for Nothing the function stops there.
    device.ResetState(1);
    if (attached == Attached::Nothing) return;
    device.ResetState(0);
    switch (attached) {
      case Attached::Zirel: device.m_device = D_Device_ZIREL; break;
      case Attached::Korvaline: device.m_device = D_Device_KORVALINE; break;
      case Attached::Unsupported: device.m_device = D_Device_UNSUPPORTED; break;
      // Covers Unidentified: a unit is connected, but its kind is not known. That differs from
      // Nothing and gets its own refusal text.
      default: device.m_device = D_Device_NONE; break;
    }
  }

  Lines Run(WorkerMessage message) {
    sink.Clear();
    EXPECT_TRUE(PostAndRun(std::move(message)));
    return sink.Described();
  }
};

struct TaskCase {
  const char* what;
  std::int32_t kind;
  int adapterState;
  Attached attached;
  bool preset;          // the request's task is already pending
  const char* status;   // "" for none
  bool taskSet;
};

// Reads the flag that belongs to a request. The default branch stands for the adapter's download
// request, so another kind passed here would silently read that flag.
bool TaskOf(const Device& device, const Padrix& padrix, std::int32_t kind) {
  switch (kind) {
    case E_WorkerMessage_Device_Update_ManualStart: return device.GetTask(D_Task_Update_ManualStart);
    case E_WorkerMessage_Device_Update_DownloadStart: return device.GetTask(D_Task_Update_DownloadStart);
    case E_WorkerMessage_Padrix_Update_ManualStart: return padrix.m_tasks[U_Task_Update_ManualStart];
    default: return padrix.m_tasks[U_Task_Update_DownloadStart];
  }
}

// Goes through SetTask and does not write the flags directly, so the task counts rise as well. The
// table test adds up those counts.
void PresetTask(Device& device, Padrix& padrix, std::int32_t kind) {
  switch (kind) {
    case E_WorkerMessage_Device_Update_ManualStart: device.SetTask(D_Task_Update_ManualStart, true); break;
    case E_WorkerMessage_Device_Update_DownloadStart: device.SetTask(D_Task_Update_DownloadStart, true); break;
    case E_WorkerMessage_Padrix_Update_ManualStart: padrix.SetTask(U_Task_Update_ManualStart, true); break;
    default: padrix.SetTask(U_Task_Update_DownloadStart, true); break;
  }
}

// The two manual requests need a file path as their data block and would be dropped without it.
// The download requests carry none.
WorkerMessage TaskRequest(std::int32_t kind) {
  if (kind == E_WorkerMessage_Device_Update_ManualStart || kind == E_WorkerMessage_Padrix_Update_ManualStart) {
    return MakeWorkerMessage(kind, ManualFirmwareFile{"/fw/new.bin"});
  }
  return MakeWorkerMessage(kind);
}

TEST_F(UpdateRequestsTest, FirmwareUpdateRequestsTable) {
  constexpr auto U11 = E_WorkerMessage_Device_Update_ManualStart;
  constexpr auto U32 = E_WorkerMessage_Device_Update_DownloadStart;
  constexpr auto A12 = E_WorkerMessage_Padrix_Update_ManualStart;
  constexpr auto A33 = E_WorkerMessage_Padrix_Update_DownloadStart;
  // The rows also fix the order of the checks. A pending task comes first: a repeated request is
  // dropped without a text even when nothing is connected. Then comes the connection, then the
  // kind of unit. The adapter requests want the opposite of the unit's: an adapter in its main
  // program or bootloader, and no unit attached, with a refusal text that depends on the kind of
  // unit found.
  const std::vector<TaskCase> cases = {
      {"unit, nothing connected", U11, 0, Attached::Nothing, false, "Device is not connected.", false},
      {"unit download, nothing connected", U32, 2, Attached::Nothing, false, "Device is not connected.", false},
      {"unit, ZIREL", U11, 0, Attached::Zirel, false, "", true},
      {"unit download, Korvaline", U32, 0, Attached::Korvaline, false, "", true},
      {"unit, unsupported", U11, 0, Attached::Unsupported, false, "Device is not supported.", false},
      {"unit download, unsupported", U32, 0, Attached::Unsupported, false, "Device is not supported.", false},
      {"unit, already pending", U11, 2, Attached::Nothing, true, "", true},
      {"unit download, already pending", U32, 0, Attached::Zirel, true, "", true},
      {"adapter, none", A12, 2, Attached::Nothing, false, "Padrix is not connected.", false},
      {"adapter download, none", A33, 2, Attached::Nothing, false, "Padrix is not connected.", false},
      {"adapter, nothing attached", A12, 0, Attached::Nothing, false, "", true},
      {"adapter download, bootloader", A33, 1, Attached::Nothing, false, "", true},
      {"adapter, ZIREL", A12, 0, Attached::Zirel, false, "Disconnect ZIREL before upgrading Padrix.", false},
      {"adapter download, ZIREL", A33, 0, Attached::Zirel, false, "Disconnect ZIREL before upgrading Padrix.",
       false},
      {"adapter, Korvaline", A12, 1, Attached::Korvaline, false, "Disconnect KRV before upgrading Padrix.", false},
      {"adapter, unsupported", A12, 0, Attached::Unsupported, false, "Error.", false},
      {"adapter download, unidentified", A33, 0, Attached::Unidentified, false,
       "Error. Restart Voltrane and try again.", false},
      {"adapter, already pending", A12, 2, Attached::Nothing, true, "", true},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    device.ClearTasks();
    // The flags and the count are separate fields and have to be reset together. A count left over
    // from the row before would upset the sum checked at the end of the loop.
    padrix.m_tasks.fill(false);
    padrix.m_taskCount = 0;
    Connect(c.adapterState, c.attached);
    // Comes after Connect, so that the resets done there cannot touch the preset task.
    if (c.preset) PresetTask(device, padrix, c.kind);
    const Lines lines = Run(TaskRequest(c.kind));
    EXPECT_EQ(lines, std::string(c.status).empty() ? Lines{} : Lines{std::string("status:") + c.status});
    EXPECT_EQ(TaskOf(device, padrix, c.kind), c.taskSet);
    // Nothing else is raised: a refused request leaves no task behind.
    EXPECT_EQ(device.m_taskCount + padrix.m_taskCount, c.taskSet ? 1 : 0);
  }
}

TEST_F(UpdateRequestsTest, RefusedManualUpdatesStillStoreThePath) {
  Connect(0, Attached::Nothing);
  // No unit is connected, so the request is refused, yet the path is stored. A stored path is
  // therefore no sign that an update was accepted.
  Run(MakeWorkerMessage(E_WorkerMessage_Device_Update_ManualStart, ManualFirmwareFile{"/fw/unit.bin"}));
  EXPECT_EQ(device.m_firmwareFilePath, "/fw/unit.bin");
  // Plugging the unit in later starts nothing.
  Connect(0, Attached::Zirel);
  // The refused request is not kept for later: connecting a unit raises no task, and the user has
  // to ask again.
  EXPECT_FALSE(device.GetTask(D_Task_Update_ManualStart));

  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_ManualStart, ManualFirmwareFile{"/fw/a1.bin"})),
            Lines{"status:Disconnect ZIREL before upgrading Padrix."});
  EXPECT_EQ(padrix.m_firmwareFilePath, "/fw/a1.bin");
  // With the unit gone the same request is accepted, and its path replaces the one stored by the
  // refused request.
  Connect(0, Attached::Nothing);
  Run(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_ManualStart, ManualFirmwareFile{"/fw/a2.bin"}));
  EXPECT_TRUE(padrix.m_tasks[U_Task_Update_ManualStart]);
  EXPECT_EQ(padrix.m_firmwareFilePath, "/fw/a2.bin");
}

TEST_F(UpdateRequestsTest, SecondDownloadBeforeTheUpdateStartsIsDropped) {
  Connect(0, Attached::Zirel);
  Run(MakeWorkerMessage(E_WorkerMessage_Device_Update_DownloadStart));
  // The first request's task is still pending, so the second is dropped without a status text, and
  // the count below stays at 1.
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Device_Update_DownloadStart)).empty());
  EXPECT_TRUE(device.GetTask(D_Task_Update_DownloadStart));
  EXPECT_EQ(device.m_taskCount, 1);
}

TEST_F(UpdateRequestsTest, ChosenEntriesAndAbortsGoToTheModelsSilently) {
  // The two entries have different values in nearly every field, so an entry that reached the
  // wrong model would fail the comparison.
  UpdateEntry unitEntry{2.31, "ZIREL_V3_NORMAL", "IGNORE", "BETA", "zv3", "aa-bb", "x", true};
  UpdateEntry adapterEntry{1.2, "PADRIX", "PCB7", "STABLE", "pdx", "cc-dd", "", false};
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_SetDeviceUpdateEntry, unitEntry)).empty());
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_SetPadrixUpdateEntry, adapterEntry)).empty());
  EXPECT_EQ(device.m_updateEntry, unitEntry);
  EXPECT_EQ(padrix.m_updateEntry, adapterEntry);

}

TEST_F(UpdateRequestsTest, AnAbortIsTakenOnlyWhileAnUpdateOfThatDeviceRuns) {
  // The aborts need no connected device: the procedure ends what runs, and
  // any step of the chain, from its start request to its end, is running.
  for (int step : {D_Task_Update_ManualStart, D_Task_Update_DownloadStart, D_Task_Update_WriteBlocks,
                   D_Task_Update_ReconnectDevice_2, D_Task_Update_Success}) {
    // Also removes the abort flag of the round before, which would otherwise make the check below
    // pass without the request doing anything.
    device.ClearTasks();
    device.SetTask(step, true);
    EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Device_Update_Abort)).empty()) << step;
    EXPECT_TRUE(device.GetTask(D_Task_Update_Abort)) << step;
  }
  for (int step : {U_Task_Update_ManualStart, U_Task_Update_DownloadStart, U_Task_Update_WriteBlocks,
                   U_Task_Update_Failed}) {
    // Only the flags are reset here. The count keeps growing through the loop, which does no harm
    // as it is not checked until it has been set to zero further down.
    padrix.m_tasks.fill(false);
    padrix.SetTask(step, true);
    EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_Abort)).empty()) << step;
    EXPECT_TRUE(padrix.m_tasks[U_Task_Update_Abort]) << step;
  }

  // An abort answered after its update ended is dropped, with a trace
  // line, even when other work of the unit is pending: it must not fail
  // the next update or count as a pending task.
  device.ClearTasks();
  // A pending task that is no update step. It shows that the abort looks for a running update and
  // not just for a unit with work to do.
  device.SetTask(D_Task_ReadConfig, true);
  padrix.m_tasks.fill(false);
  padrix.m_taskCount = 0;
  // Starts right before the two requests, so the captured text consists of what they write.
  CapturedTrace trace;
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Device_Update_Abort)).empty());
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_Update_Abort)).empty());
  EXPECT_FALSE(device.GetTask(D_Task_Update_Abort));
  // The one counted task is the config read set above. The dropped abort neither added to the
  // count nor removed that task.
  EXPECT_EQ(device.m_taskCount, 1);
  EXPECT_FALSE(padrix.m_tasks[U_Task_Update_Abort]);
  EXPECT_EQ(padrix.m_taskCount, 0);
  // Trace lines begin with a line break and do not end with one, which is why the expected text
  // starts with it. The exact comparison also rules out further output.
  EXPECT_EQ(trace.Text(),
            "\nE_WorkerMessage_Device_Update_Abort: no unit update running, dropped"
            "\nE_WorkerMessage_Padrix_Update_Abort: no adapter update running, dropped");
}

TEST_F(UpdateRequestsTest, RequestsWithoutTheirDataBlockAreDropped) {
  Connect(0, Attached::Nothing);
  // A known path, so that the check after the loop notices if a request without a usable block
  // clears or replaces it.
  device.m_firmwareFilePath = "/fw/kept.bin";
  for (std::int32_t kind : {E_WorkerMessage_Device_Update_ManualStart, E_WorkerMessage_Padrix_Update_ManualStart,
                            E_WorkerMessage_SetDeviceUpdateEntry, E_WorkerMessage_Vlt_DownloadStart}) {
    // With nothing connected, a manual unit request that got as far as the connection check would
    // answer "Device is not connected." No lines at all means the data block is checked before
    // that.
    EXPECT_TRUE(Run(MakeWorkerMessage(kind)).empty()) << kind;
    // A block of another type is no better.
    EXPECT_TRUE(Run(MakeWorkerMessage(kind, 7)).empty()) << kind;
  }
  EXPECT_EQ(device.m_firmwareFilePath, "/fw/kept.bin");
  EXPECT_FALSE(padrix.m_tasks[U_Task_Update_ManualStart]);
}

TEST_F(UpdateRequestsTest, UnsupportedDeviceRefusesUnitCheckAndInstallerAtOnce) {
  Connect(0, Attached::Unsupported);
  // A single line is expected, without "Checking...", so the unit check is refused before a fetch
  // is announced.
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Device_CheckUpdates)), Lines{"status:Device is not supported."});
  // No control changes state when the installer download is refused.
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Vlt_DownloadStart, InstallerRequest{"voltrane.run", "aa"})),
            Lines{"status:Device is not supported."});
}

// The selection routines read the models as they are at the time of the call.
class UpdateSelectionQueueTest : public UpdateRequestsTest {
 protected:
  // Built from the notifier and models of the harness. These belong to a base class, so they exist
  // before this member and outlive it.
  UpdateSelectionQueue m_selection{notifier, device, padrix};
  const std::vector<UpdateEntry> m_list = {
      {2.5, "VLT", "LNX", "STABLE", "voltrane-2.5.run", "", "", false},
      {2.5, "VLT", "MSW", "STABLE", "setup.exe", "", "", false},
      {1.0, "VLT", "IMG", "0", "pic", "", "", false},
      {1.3, "PADRIX", "IGNORE", "STABLE", "pdx-any", "", "", false},
      {1.4, "PADRIX", "PCB7", "STABLE", "pdx-pcb7", "", "", false},
      {1.4, "PADRIX", "", "STABLE", "pdx-blank", "", "", false},
      {2.4, "ZIREL_V3_NORMAL", "IGNORE", "STABLE", "zv3", "", "", false},
      {2.4, "ZIREL_V3_NORMAL", "b3", "STABLE", "zv3-b3", "", "", false},
      {2.4, "ZIREL_V2_NORMAL", "IGNORE", "STABLE", "zv2", "", "", false},
      {1.1, "KRV", "IGNORE", "STABLE", "krv", "", "", false},
  };
};

TEST_F(UpdateSelectionQueueTest, EachPickerGetsItsEntriesWithTheMode) {
  Connect(0, Attached::Zirel);
  device.m_deviceType = D_DeviceType_V3;
  device.m_firmwareType = D_FirmwareType_Normal;
  // This text picks the zv3-b3 entry in addition to the IGNORE entry zv3. The V2 entry stays out
  // because the unit type is V3.
  device.m_pcbDataText = "b3";
  padrix.m_pcbDataText = "PCB7";
  m_selection.SelectProgramUpdate(0x20, m_list);
  m_selection.SelectAdapterUpdate(0x80, m_list);
  m_selection.SelectDeviceUpdate(0x40, m_list);
  padrix.m_pcbDataText = "";  // not reported yet: only "IGNORE" lines
  // The type V3 and normal firmware set above stay in the model, yet the Korvaline unit gets its
  // own krv entry: they do not affect its choice.
  device.m_device = D_Device_KORVALINE;
  m_selection.SelectAdapterUpdate(1, m_list);
  m_selection.SelectDeviceUpdate(1, m_list);
  device.m_device = D_Device_UNSUPPORTED;
  // An unsupported unit still causes a notification, with no entries, so the picker does not keep
  // the list of the unit before.
  m_selection.SelectDeviceUpdate(1, m_list);
  EXPECT_EQ(sink.Described(), (Lines{"program:0x20:voltrane-2.5.run", "adapter:0x80:pdx-any,pdx-pcb7",
                                 "device:0x40:zv3,zv3-b3", "adapter:0x1:pdx-any", "device:0x1:krv",
                                 "device:0x1:"}));
}

TEST_F(UpdateSelectionQueueTest, ReferenceEntryDescribesTheRunningFirmware) {
  Connect(0, Attached::Zirel);
  device.m_deviceType = D_DeviceType_V2;
  device.m_firmwareType = D_FirmwareType_Expert;
  device.m_firmwareState = D_FirmwareState_MainProgram;
  device.m_version = 2.28;
  device.m_betaNumber = 3;
  // An expert-firmware V2 unit is reported with the kind UNKNOWN. The beta number 3 turns the
  // channel into BETA, and the version is taken from the model as 2.28.
  m_selection.CheckDeviceUpdates();
  // The model's version stays at 2.28, but in the bootloader no main program is running, so the
  // reference entry must say 0.0. With the beta number at 0 the channel becomes STABLE.
  device.m_firmwareState = D_FirmwareState_Bootloader;
  device.m_betaNumber = 0;
  m_selection.CheckDeviceUpdates();
  Connect(0, Attached::Unsupported);
  m_selection.CheckDeviceUpdates();

  // The payloads are compared and not the described lines, since a reference entry has no file
  // name and the three notifications would read alike.
  const std::vector<Notification> sent = sink.Notifications();
  ASSERT_EQ(sent.size(), 3u);
  const auto* beta = sent[0].As<UpdateListEventData>();
  ASSERT_EQ(beta->entries.size(), 1u);
  EXPECT_EQ(beta->mode, 0x80);
  EXPECT_EQ(beta->entries[0],
            (UpdateEntry{2.28, "UNKNOWN", "IGNORE", "BETA", "", "", "", false}));
  const auto* boot = sent[1].As<UpdateListEventData>();
  ASSERT_EQ(boot->entries.size(), 1u);
  EXPECT_EQ(boot->entries[0].m_version, 0.0);
  EXPECT_EQ(boot->entries[0].m_channel, "STABLE");
  EXPECT_TRUE(sent[2].As<UpdateListEventData>()->entries.empty());
}

}  // namespace
}  // namespace voltrane
