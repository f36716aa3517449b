// The adapter's firmware update against the emulated adapter: the whole
// chain from a chosen or a downloaded file, every round's bound, the
// check-byte table, aborts, an unplugged adapter, refused starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "device/u_task.h"
#include "emulator/fault_plan.h"
#include "tests/connection/adapter_rig.h"

namespace voltrane {
namespace {

using namespace testing::adapter_rig;
using testing::WriteBytes;

// --- The firmware update ---------------------------------------------------

TEST(AdapterUpdate, AManualUpdateWritesEveryBlockChecksTheTableAndRestartsTheAdapter) {
  // adapter-after-update is the version the emulated adapter reports once the new program runs;
  // the version row compared at the end depends on it.
  Rig r("none,adapter=0.4,adapter-after-update=0.5,processing=20");
  r.StartManualUpdate(100);
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Pre_Reset, 20000));

  // Each block takes a WriteBlocks step of its own, so exactly 100 of them between clearing the
  // program flag and recalculating the table mean that no block was repeated.
  Lines tasks = {"ManualStart", "Reset", "AfterReset", "ClearProgramFlag"};
  tasks.insert(tasks.end(), 100, "WriteBlocks");
  for (const char* t : {"RecalculateLRCTable", "GetLRCTable", "RunNewProgram", "CheckRestart", "Success"}) {
    tasks.push_back(t);
  }
  EXPECT_EQ(r.Tasks(), tasks);
  // The letters follow the tasks: R resets, v asks for the version, c clears the program flag, D
  // writes a block, F recalculates the table, C reads it and N starts the new program, which the
  // last v confirms.
  EXPECT_EQ(r.Requests(), "Rvc" + std::string(100, 'D') + "FCNv");
  EXPECT_EQ(r.Adapter().m_taskCount, 0);
  r.Emulator().WithDevices([&](AdapterEmulator& adapter, UnitEmulator*) {
    // Image gives the same bytes the file was packed from. A failed ASSERT leaves only the lambda,
    // so the checks after it still run.
    const std::vector<std::uint8_t> image = Image(100);
    for (std::size_t b = 0; b < 100; ++b) {
      ASSERT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(b * 128),
                             image.begin() + static_cast<std::ptrdiff_t>(b * 128 + 128),
                             adapter.Blocks().Block(b).begin()))
          << "block " << b;
    }
    EXPECT_TRUE(adapter.ProgramFlag());
    EXPECT_EQ(adapter.Version(), "0.5");
  });
  // The reset, the table and the new program each get their pause.
  EXPECT_EQ(r.PauseAfter("Reset"), "100");
  EXPECT_EQ(r.PauseAfter("GetLRCTable"), "300");
  EXPECT_EQ(r.PauseAfter("RunNewProgram"), "300");
  // PauseAfter reports on the last step of a task, so this says that the table's recalculation
  // follows the final block at once.
  EXPECT_EQ(r.PauseAfter("WriteBlocks"), "");

  // Progress: trunc(100 i / 102), never 100 during the upload. Estimate:
  // 100 times the first block's duration plus 5 s, less one block's
  // duration after each further block.
  const std::int64_t block = r.Context().blockTimerMs;
  EXPECT_GE(block, 20) << "the emulated adapter takes 20 ms a block";
  Lines progress;
  Lines statuses = {"Uploading... (Calculating estimated time...)"};
  // With a block time of 20 ms, block 1 gives 100 / 102 = 0 percent and (20 * 100 + 5000) / 1000 =
  // 7 s, block 100 gives 10000 / 102 = 98 percent and (20 + 5000) / 1000 = 5 s. Integer division
  // cuts both down. The loop uses the measured time, so the seconds vary with it.
  for (int i = 1; i <= 100; ++i) {
    progress.push_back("percent:PadrixBar:" + std::to_string(100 * i / 102));
    statuses.push_back("Uploading... (Estimated time: ~" + std::to_string((block * (101 - i) + 5000) / 1000) + "s)");
  }
  statuses.push_back("Finalizing... (Estimated time: Less than 5s)");
  statuses.push_back("Firmware updated successfully.");
  EXPECT_EQ(r.Statuses(), statuses);
  EXPECT_EQ(progress.front(), "percent:PadrixBar:0");
  EXPECT_EQ(progress.back(), "percent:PadrixBar:98");

  // The statuses were compared above and are left out here; what remains must come in the order
  // lock, progress, unlock, version and edition.
  Lines interface;
  for (const std::string& n : r.Notes()) {
    if (n.rfind("status:", 0) != 0) interface.push_back(n);
  }
  EXPECT_EQ(interface, Concat({kLockedForUpdate, progress, kUnlocked, {"Version=0.5X/yellow", "edition:111"}}));
}

// Both targets are accepted: IGNORE, and the text that equals the board data read from the
// adapter.
TEST(AdapterUpdate, ADownloadedUpdateStartsFromTheBootloaderAndLeavesTheAdapterInItsNewProgram) {
  for (const char* target : {"IGNORE", "PADRIX_2019_v1.3"}) {
    SCOPED_TRACE(target);
    Rig r("none,adapter-state=boot,adapter-after-update=0.6");
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
    r.Serve(kUpdateUrl, r.File(12, "0.6"));
    r.Adapter().m_updateEntry = r.UpdateList().front();
    r.Adapter().m_updateEntry.m_target = target;
    // Setting the flag does not change the state. The polling state has to notice it and hand over
    // to the update, which is why the trace begins with one more polling step.
    r.Adapter().SetTask(U_Task_Update_DownloadStart, true);
    r.Sink().Clear();
    r.ClearTrace();
    r.Emulator().ClearLog();
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Pre_Reset));
    EXPECT_EQ(r.States().front(), "Padrix_Without_Software");
    EXPECT_EQ(r.Context().stateBeforeUpdate, E_ConnectionProcedure_Device_Not_Connected);
    EXPECT_EQ(r.Downloads(), Lines{kUpdateUrl});
    EXPECT_EQ(r.Tasks().front(), "DownloadStart");
    EXPECT_EQ(r.Statuses().front(), "Uploading... (Calculating remaining time...)");
    EXPECT_EQ(r.Statuses().back(), "Firmware updated successfully.");
    EXPECT_EQ(r.Requests(), "Rvc" + std::string(12, 'D') + "FCNv") << "the bootloader stays after its reset";
    EXPECT_EQ(r.Adapter().m_connectionState, 0);
    const Lines notes = r.Notes();
    EXPECT_EQ(Lines(notes.end() - 3, notes.end()),
              (Lines{"Version=0.6X/yellow", "edition:111", "status:Firmware updated successfully."}));
  }
}

TEST(AdapterUpdate, ARefusedStartSaysWhyAndReturnsToTheStateBeforeTheUpdate) {
  // kNone leaves the download unserved or the chosen path without a file, so loading fails;
  // kGarbage can be loaded but is refused as firmware.
  enum class File { kNone, kGood, kGarbage };
  const struct {
    const char* name;
    int task;
    const char* kind;
    const char* target;
    File file;  // served, or written to the chosen path
    const char* status;
  } cases[] = {
      {"entry for another device", U_Task_Update_DownloadStart, "ZIREL_V2_NORMAL", "IGNORE", File::kGood,
       "Failed to load firmware data."},
      {"entry for another board", U_Task_Update_DownloadStart, "PADRIX", "PADRIX_2015_v1.0", File::kGood,
       "Failed to load firmware data."},
      {"download failed", U_Task_Update_DownloadStart, "PADRIX", "IGNORE", File::kNone,
       "Failed to load firmware data."},
      {"downloaded file refused", U_Task_Update_DownloadStart, "PADRIX", "IGNORE", File::kGarbage,
       "Failed to load firmware data [ERROR G02]"},
      {"no file chosen", U_Task_Update_ManualStart, "", "", File::kNone, "Firmware file not selected."},
      {"chosen file missing", U_Task_Update_ManualStart, "", "", File::kNone, "Invalid file."},
      {"chosen file refused", U_Task_Update_ManualStart, "", "", File::kGarbage, "Failed to load data [ERROR G02]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("none,adapter-state=boot");
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
    std::vector<std::uint8_t> bytes;
    if (c.file == File::kGood) bytes = r.File(4);
    if (c.file == File::kGarbage) bytes.assign(300, 0x5A);
    if (c.task == U_Task_Update_DownloadStart) {
      r.Adapter().m_updateEntry = r.UpdateList().front();
      r.Adapter().m_updateEntry.m_kind = c.kind;
      r.Adapter().m_updateEntry.m_target = c.target;
      if (c.file != File::kNone) r.Serve(kUpdateUrl, bytes);
    } else if (std::string(c.name) != "no file chosen") {
      // The case without a chosen file is told apart by its name, so renaming it would give it a
      // path and another status.
      r.Adapter().m_firmwareFilePath = r.FolderPath("chosen.bin");
      if (c.file != File::kNone) WriteBytes(r.Adapter().m_firmwareFilePath, std::string(bytes.begin(), bytes.end()));
    }
    r.Adapter().SetTask(c.task, true);
    r.Sink().Clear();
    r.Emulator().ClearLog();
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Not_Connected, 10));
    EXPECT_EQ(r.Notes(), Lines{std::string("status:") + c.status}) << "the interface was never locked";
    EXPECT_EQ(r.Requests(), "");
    EXPECT_EQ(r.Adapter().m_taskCount, 0);
    // The kind and the target are checked before the download, so an entry that fails either check
    // must not cause one. The manual cases have an empty kind and expect no download as well.
    const bool checksPassed = std::string(c.kind) == "PADRIX" && std::string(c.target) == "IGNORE";
    EXPECT_EQ(r.Downloads().size(), checksPassed ? 1u : 0u);
  }
}

// Every step that may fail or repeat has its bound; the request letters
// after the start show each round.
TEST(AdapterUpdate, EveryRoundOfTheChainIsBoundedAndItsLastFailureFailsTheUpdate) {
  // A function pointer carries no default arguments, so the table below has to write out how many
  // times a mismatch occurs.
  const auto mismatch = MismatchFaults;
  // Drops the replies to requests nth to nth + times - 1 with this letter. missing('D', 3, 4) hits
  // the third to sixth block write: two blocks get through, then four tries in a row fail.
  const auto missing = [](char letter, int nth, int times) {
    return std::vector<FaultRule>{Fault(FaultKind::kMissingReply, letter, nth, times)};
  };
  const std::string W = "DDDD";  // the four blocks
  const std::string ok = "FCNv";  // table, new program, check
  // The first block gets five tries and a later one four; in the re-upload the first block gets
  // four and the second five. Clearing the flag, recalculating the table and reading it get three
  // tries each, a mismatching table gets one re-upload, and the new program gets four checks of
  // two version requests.
  const struct {
    const char* name;
    std::vector<FaultRule> faults;
    // Every try counts: a first block that fails four times makes 4 + 1 + 3 = 8 D, while a fifth
    // failure ends the update after 5. A failed update closes with one more R.
    std::string requests;
    bool updated;
  } cases[] = {
      // The second reset restarts the bootloader's program, so the third
      // reset's check is one too many.
      {"no answer after the first reset", missing('v', 1, 2), "RvvRvRR", false},
      {"no answer after two resets", missing('v', 1, 4), "RvvRvvRR", false},
      {"program flag not cleared", missing('c', 1, 3), "RvcccR", false},
      {"first block fails four times", missing('D', 1, 4), "Rvc" + W + "DDDD" + ok, true},
      {"first block fails five times", missing('D', 1, 5), "Rvc" + std::string(5, 'D') + "R", false},
      {"later block fails three times", missing('D', 3, 3), "Rvc" + W + "DDD" + ok, true},
      {"later block fails four times", missing('D', 3, 4), "Rvc" + std::string(6, 'D') + "R", false},
      {"a block's reply comes after its time-out", {Fault(FaultKind::kLateReply, 'D', 2)}, "Rvc" + W + "D" + ok,
       true},
      {"table not recalculated", missing('F', 1, 3), "Rvc" + W + "FFFR", false},
      {"table not read", missing('C', 1, 3), "Rvc" + W + "FCCCR", false},
      {"table mismatch once", mismatch({1}, 1), "Rvc" + W + "FCDFC" + "Nv", true},
      {"table mismatch twice", mismatch({1}, 2), "Rvc" + W + "FCDFCR", false},
      {"first re-uploaded block fails three times",
       Both(mismatch({1, 2}, 1), missing('D', 5, 3)), "Rvc" + W + "FC" + "DDDD" + "D" + "FC" + "Nv", true},
      {"first re-uploaded block fails four times", Both(mismatch({1, 2}, 1), missing('D', 5, 4)),
       "Rvc" + W + "FC" + "DDDDR", false},
      {"second re-uploaded block fails four times", Both(mismatch({1, 2}, 1), missing('D', 6, 4)),
       "Rvc" + W + "FC" + "D" + "DDDDD" + "FC" + "Nv", true},
      {"second re-uploaded block fails five times", Both(mismatch({1, 2}, 1), missing('D', 6, 5)),
       "Rvc" + W + "FC" + "D" + "DDDDDR", false},
      {"new program answers at the fourth check", missing('v', 2, 6), "Rvc" + W + "FCNvvNvvNvvNv", true},
      {"new program never answers", missing('v', 2, 8), "Rvc" + W + "FCNvvNvvNvvNvvNR", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("none");
    r.StartManualUpdate(4);
    // Injected after the adapter was identified, so the first v counted is the check after the
    // reset.
    for (const FaultRule& f : c.faults) r.Emulator().InjectFault(f);
    ASSERT_TRUE(r.RunUntil([&] {
      const int s = r.Procedure().State();
      return s == E_ConnectionProcedure_Device_Pre_Reset || s == E_ConnectionProcedure_Padrix_Without_Software;
    }));
    EXPECT_EQ(r.Requests(), c.requests);
    EXPECT_EQ(r.Adapter().m_taskCount, 0);
    const Lines notes = r.Notes();
    if (c.updated) {
      EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Device_Pre_Reset);
      EXPECT_EQ(notes.back(), "status:Firmware updated successfully.");
      continue;
    }
    EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Padrix_Without_Software);
    // The last 12 notifications are the 10 of kUnlocked, the version row and the status, so the
    // interface is unlocked before the failure is reported.
    EXPECT_EQ(Lines(notes.end() - 12, notes.end()),
              Concat({kUnlocked, {"Version=Unknown (bootloader)/orange", "status:Firmware update failed."}}));
    EXPECT_EQ(r.PauseAfter("Failed"), "200");
  }
}

TEST(AdapterUpdate, AMismatchingBlockIsWrittenAgainBeforeTheTableIsReadOnceMore) {
  Rig r("none");
  r.StartManualUpdate(4);
  // The blocks themselves are written as sent. The fault changes the byte at offset 3 + 2 of the
  // table reply, which makes block 2 look wrong.
  InjectMismatch(r.Emulator(), {2});
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Pre_Reset));
  EXPECT_EQ(WrittenBlocks(r.Emulator()), (std::vector<int>{0, 1, 2, 3, 2}));
  const Lines statuses = r.Statuses();
  const Lines tail(statuses.end() - 4, statuses.end());
  EXPECT_EQ(tail, (Lines{"Finalizing... (Estimated time: Less than 5s)", "Finalizing... (be patient...)",
                         "Finalizing... (Estimated time: Less than 5s)", "Firmware updated successfully."}));
  EXPECT_TRUE(r.Adapter().m_resendList.empty());
}

TEST(AdapterUpdate, AnUpdateAfterOneThatFailedWhileReuploadingWritesOnlyItsOwnMismatchesAgain) {
  Rig r("none");
  r.StartManualUpdate(4);
  InjectMismatch(r.Emulator(), {1, 2});
  // The first four D are the upload, so the fifth is block 1 in the re-upload. Four missing
  // replies use up its tries, and the update fails while block 2 is still listed.
  r.Emulator().InjectFault(Fault(FaultKind::kMissingReply, 'D', 5, 4));  // block 1 never written again
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
  ASSERT_FALSE(r.Adapter().m_resendList.empty()) << "block 2 was still to be written";

  r.Adapter().SetTask(U_Task_Update_ManualStart, true);
  r.Emulator().ClearLog();
  // The earlier faults are spent, so this table read reports block 3 alone. A second 2 among the
  // written blocks would mean that the list had survived the failed run.
  InjectMismatch(r.Emulator(), {3});
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Pre_Reset));
  EXPECT_EQ(WrittenBlocks(r.Emulator()), (std::vector<int>{0, 1, 2, 3, 3}));
}

TEST(AdapterUpdate, AnAbortEndsTheUpdateAsFailedAtTheNextStepWhereverItComes) {
  const struct {
    const char* name;
    int due;  // the abort comes when this task is next; -1: with the start
    std::string requests;
  } cases[] = {
      {"with the start", -1, "R"},
      {"during the reset", U_Task_Update_AfterReset, "RR"},
      {"during the upload", U_Task_Update_WriteBlocks, "RvcDDR"},
      {"during the re-upload", U_Task_Update_ReuploadBlocks, "RvcDDDDFCR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("none");
    r.StartManualUpdate(4);
    if (c.due == U_Task_Update_ReuploadBlocks) InjectMismatch(r.Emulator(), {0});
    if (c.due >= 0) {
      // WriteBlocks is due from the first block to the last, so its flag cannot mark the middle of
      // the upload. The block index can: at 2, two blocks are written, hence DD in the expected
      // letters.
      ASSERT_TRUE(c.due == U_Task_Update_WriteBlocks
                      ? r.RunUntil([&] { return r.Adapter().m_adapterBlockIndex == 2; })
                      : r.RunUntilTask(c.due));
    }
    // The flag joins the task already due and the abort goes first, so the pending task must not
    // appear in the trace, which is cleared next.
    r.Adapter().SetTask(U_Task_Update_Abort, true);
    r.ClearTrace();
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
    EXPECT_EQ(r.Tasks(), (Lines{"Abort", "Failed"}));
    // The log, unlike the trace, still reaches back to the start, so the letters include what was
    // sent before the abort.
    EXPECT_EQ(r.Requests(), c.requests);
    EXPECT_EQ(r.Adapter().m_taskCount, 0);
    const Lines notes = r.Notes();
    EXPECT_EQ(Lines(notes.end() - 12, notes.end()),
              Concat({kUnlocked, {"Version=Unknown (bootloader)/orange", "status:Firmware update failed."}}));
  }
}

TEST(AdapterUpdate, AnAdapterUnpluggedDuringTheUploadIsFoundAgainInItsBootloaderAndCanBeUpdated) {
  Rig r("none");
  r.StartManualUpdate(6);
  r.Emulator().InjectFault(Fault(FaultKind::kUnplug, 'D', 3));
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Not_Connected));
  Lines tasks = {"ManualStart", "Reset", "AfterReset", "ClearProgramFlag"};
  // The third write unplugs the adapter, and its block then uses up the four tries of a later
  // block, each a step of its own.
  tasks.insert(tasks.end(), 2 + 4, "WriteBlocks");  // two written, the third tried four times
  tasks.push_back("Failed");
  EXPECT_EQ(r.Tasks(), tasks);
  Lines states = r.States();
  EXPECT_EQ(Lines(states.end() - 2, states.end()), (Lines{"Padrix_Without_Software", "Padrix_Disconnected"}));
  EXPECT_FALSE(r.Port().IsOpen());
  const Lines notes = r.Notes();
  EXPECT_EQ(Lines(notes.end() - static_cast<std::ptrdiff_t>(kColumnLost.size()), notes.end()), kColumnLost);

  r.RunFor(500);
  EXPECT_EQ(r.States().back(), "Padrix_Not_Connected");
  r.Emulator().Replug();
  // The program flag was cleared before the first block, so the half-written adapter answers from
  // its bootloader once it is back.
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
  // The chosen file's path is still set from the first update, so the task alone starts a full new
  // one.
  r.Adapter().SetTask(U_Task_Update_ManualStart, true);
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Pre_Reset));
  EXPECT_EQ(r.Statuses().back(), "Firmware updated successfully.");
  r.Emulator().WithDevices([](AdapterEmulator& adapter, UnitEmulator*) { EXPECT_TRUE(adapter.ProgramFlag()); });
}

// Unlike HandOver, this enters the update state without setting a task. The state then ends after
// one step as if the adapter were lost.
TEST(AdapterUpdate, WithoutATaskTheUpdateStateEndsInTheAdapterLoss) {
  Rig r("none");
  ASSERT_TRUE(r.AttachAdapter());
  r.Context().Next(E_ConnectionProcedure_Padrix_Update);
  r.ClearTrace();
  r.Step();
  EXPECT_EQ(r.Trace(), "\nE_ConnectionProcedure_Padrix_Update: End");
  EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Padrix_Disconnected);
}

}  // namespace
}  // namespace voltrane
