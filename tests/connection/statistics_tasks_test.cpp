// The statistics work of the connection procedure against the emulated
// unit: the nine resets of the statistics page (frames, image, views and
// texts; a refused write ends the task with its failure, losses keep the
// task for the next connection, a unit that never answers ends it after a
// bounded number of rounds) and the validation of the stored statistics on
// connection (reports, rewrites, failed rewrites, a refusing unit given up
// for the run, a silent one after a bounded number of rounds).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection/procedure_state.h"
#include "connection/statistics_tasks.h"
#include "device/d_task.h"
#include "tests/connection/procedure_harness.h"
#include "tests/connection/request_log.h"

namespace voltrane {
namespace {

using testing::Notified;
using testing::ProcedureHarness;
using testing::RequestLog;
using Strings = std::vector<std::string>;

constexpr int kWorking = E_ConnectionProcedure_Device_Connected_With_Software;
constexpr int kValidation = E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation;

// A failed attach is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The notifications and the trace of the attach are dropped, so a test sees what its own
// step produces.
std::unique_ptr<ProcedureHarness> Attached(const std::string& scenario) {
  auto h = std::make_unique<ProcedureHarness>(scenario);
  EXPECT_TRUE(h->AttachUnit()) << scenario;
  h->Sink().Clear();
  h->ClearTrace();
  return h;
}

// One pass of a reset task in the working state, the flag set as the
// statistics page's request sets it.
void RunReset(ProcedureHarness& h, int task, bool request = true) {
  // With request false the flag stays as the previous pass left it, so a pass after a loss proves
  // that the task itself was kept.
  if (request) h.Unit().SetTask(task, true);
  // An earlier pass may have ended in a disconnected state, so the working state is put back as if
  // the unit had been found again.
  h.Context().state = kWorking;
  h.Emulator().ClearLog();
  h.Sink().Clear();
  // True means the task was taken, not that it succeeded: passes that lose the unit or are refused
  // return true as well.
  ASSERT_TRUE(h.Context().RunUnitTask(task));
}

// One step of the validation, as after the EEPROM reads.
void RunValidation(ProcedureHarness& h) {
  // The state is forced, so repeated calls on one harness stand for repeated connections of the
  // same unit, with its image carried over.
  h.Context().state = kValidation;
  h.Emulator().ClearLog();
  h.Sink().Clear();
  h.ClearTrace();
  h.Procedure().Step();
}

// The frame of a completed reset. A pass that loses the unit never gets to mode 3, so such tests
// spell out their list instead.
Strings Prefixed(const Strings& writes) {
  Strings out{"mode 4", "I"};
  out.insert(out.end(), writes.begin(), writes.end());
  out.push_back("mode 3");
  return out;
}

// Entries are address and value in hex, in the order of sending. Maxima restart at 00 and minima
// at FF, so that the next measured value replaces them: 0x35 is the minimum rate and gets FF.
const Strings kRofWrites{"w 34=00", "w 36=00", "w 35=FF"};
const Strings kSdWrites{"w 37=00", "w 38=00", "w 3B=00", "w 3C=00", "w 39=FF", "w 3A=FF"};
// The temperature bytes look reversed because the raw value falls as the temperature rises: raw
// 100 is reported as 146 and raw 118 as 122. The maximum in 0x1E/0x1F therefore restarts at FFFF
// and the minimum in 0x20/0x21 at 0.
const Strings kTempWrites{"w 1E=FF", "w 1F=FF", "w 20=00", "w 21=00"};
const Strings kCurrWrites{"w 28=00", "w 29=00", "w 2E=00", "w 2F=00", "w 19=00", "w 1A=00"};
const Strings kVoltWrites{"w 2A=00", "w 2B=00", "w 2C=FF", "w 2D=FF", "w 22=00", "w 23=00"};

// The full reset is the five groups joined in this order. The BB1, BB2 and TOTAL counters (0x30 to
// 0x33 and 0x25 to 0x27) are not in it and keep their values.
Strings All() {
  Strings out;
  for (const Strings* s : {&kRofWrites, &kSdWrites, &kTempWrites, &kCurrWrites, &kVoltWrites}) {
    out.insert(out.end(), s->begin(), s->end());
  }
  return out;
}

TEST(StatisticsResets, OnlyTheResetsAreRunHere) {
  auto h = Attached("v3,advanced,0.4,sensors=still");
  // A runner of its own on the harness's context. False with the flag still set leaves the task to
  // another handler; clearing the flag here would lose the request.
  StatisticsTasks runner(h->Context());
  for (int task : {D_Task_ClearDTC, D_Task_V3_SelCalibStepSave, D_Task_Update_DownloadStart, D_Task_Update_Abort}) {
    h->Unit().SetTask(task, true);
    EXPECT_FALSE(runner.RunUnitTask(task)) << task;
    EXPECT_TRUE(h->Unit().GetTask(task)) << task;
  }
  EXPECT_EQ(h->Trace(), "");
  EXPECT_EQ(RequestLog(h->Emulator()), Strings{});
}

TEST(StatisticsResets, EachResetWritesItsBytesInOrderAndRefreshesThePage) {
  struct Case {
    int task;
    Strings writes;
    const char* text;
  };
  const Case cases[] = {
      {D_Task_StatsResetROF, kRofWrites, "Reset statistics (Rate of fire) has been finished successfully."},
      {D_Task_StatsResetSD, kSdWrites, "Reset statistics (Semi duration) has been finished successfully."},
      {D_Task_StatsResetTemp, kTempWrites, "Reset statistics (Temperature) has been finished successfully."},
      {D_Task_StatsResetCurr, kCurrWrites, "Reset statistics (Current) has been finished successfully."},
      {D_Task_StatsResetVolt, kVoltWrites, "Reset statistics (Voltage) has been finished successfully."},
      {D_Task_StatsResetBB1, {"w 30=00", "w 31=00"}, "Reset statistics (BB1 Counter) has been finished successfully."},
      {D_Task_StatsResetBB2, {"w 32=00", "w 33=00"}, "Reset statistics (BB2 Counter) has been finished successfully."},
      {D_Task_StatsResetTotal, {"w 25=00", "w 26=00", "w 27=00"},
       "Reset statistics (TOTAL Counter) has been finished successfully."},
      {D_Task_StatsResetAll, All(), "Reset statistics has been finished successfully."},
  };
  for (const Case& c : cases) {
    auto h = Attached("v3,advanced,0.4,sensors=still");
    const auto before = h->Unit().m_eeprom;
    RunReset(*h, c.task);
    EXPECT_EQ(RequestLog(h->Emulator()), Prefixed(c.writes)) << c.task;
    EXPECT_EQ(Notified(h->Sink()), (Strings{"stats-view:0x01", "error-box:close", std::string("status:") + c.text}))
        << c.task;
    EXPECT_FALSE(h->Unit().GetTask(c.task)) << c.task;
    EXPECT_EQ(h->Context().state, kWorking) << c.task;
    EXPECT_EQ(h->Adapter().m_adapterMode, 3) << c.task;
    // The single resets share the trace prefix D_Task_StatsReset, so the search does not tell them
    // apart; the full reset must be named in full.
    EXPECT_NE(h->Trace().find(std::string("\nE_ConnectionProcedure_Device_Connected_With_Software: ") +
                              (c.task == D_Task_StatsResetAll ? "D_Task_StatsResetAll" : "D_Task_StatsReset")),
              std::string::npos)
        << c.task;
    // The image holds what the unit acknowledged, and nothing else moved.
    auto expected = before;
    // The expected writes are applied to the copy taken before the reset: "w 35=FF" gives address
    // 0x35 and value 255. Comparing the whole image then also catches a byte changed without a
    // write.
    for (const std::string& w : c.writes) {
      const auto address = std::stoul(w.substr(2, 2), nullptr, 16);
      expected[address] = static_cast<std::uint8_t>(std::stoul(w.substr(5), nullptr, 16));
    }
    EXPECT_EQ(h->Unit().m_eeprom, expected) << c.task;
  }
}

TEST(StatisticsResets, AUnitWithoutStatisticsGetsNoStatisticsView) {
  auto h = Attached("v2,normal,1.9,sensors=still");
  ASSERT_FALSE(h->Unit().SupportsStatistics());
  RunReset(*h, D_Task_StatsResetBB1);
  EXPECT_EQ(Notified(h->Sink()),
            (Strings{"error-box:close", "status:Reset statistics (BB1 Counter) has been finished successfully."}));
}

TEST(StatisticsResets, ALossKeepsTheTaskAndItStartsAgainFromItsFirstWrite) {
  // The third write's reply is lost on both tries.
  auto h = Attached("v3,advanced,0.4,sensors=still");
  FaultRule lost;
  lost.kind = FaultKind::kMissingReply;
  lost.letter = 'w';
  // The count runs over w requests: 34, 36, then 35. Two lost replies use up the first try and the
  // one retry of w 35=FF, and the rule is then spent, so the second pass gets through.
  lost.nth = 3;
  lost.times = 2;
  h->Emulator().InjectFault(lost);
  const std::uint8_t minRof = h->Unit().m_eeprom[0x35];
  RunReset(*h, D_Task_StatsResetROF);
  EXPECT_EQ(RequestLog(h->Emulator()), (Strings{"mode 4", "I", "w 34=00", "w 36=00", "w 35=FF", "w 35=FF"}));
  // A unit loss ends the pass at once: no closing mode 3 was sent, the flag stays for the next
  // connection and the page is told nothing.
  EXPECT_EQ(h->Context().state, E_ConnectionProcedure_Device_Disconnected);
  EXPECT_TRUE(h->Unit().GetTask(D_Task_StatsResetROF));
  EXPECT_EQ(Notified(h->Sink()), Strings{});
  EXPECT_EQ(h->Unit().m_eeprom[0x34], 0);
  EXPECT_EQ(h->Unit().m_eeprom[0x36], 0);
  EXPECT_EQ(h->Unit().m_eeprom[0x35], minRof) << "only acknowledged writes reach the image";

  // Back again, the task runs from its first write.
  RunReset(*h, D_Task_StatsResetROF, false);
  EXPECT_EQ(RequestLog(h->Emulator()), Prefixed(kRofWrites));
  EXPECT_FALSE(h->Unit().GetTask(D_Task_StatsResetROF));
}

TEST(StatisticsResets, AnAdapterThatDoesNotTakeTheModeIsLostAndTheTaskStays) {
  struct Case {
    int nth;  // which ADP_SET_MODE loses its replies
    Strings requests;
  };
  // With nth 1 the opening mode 4 fails and no byte is written. With nth 2 the closing mode 3
  // fails after both writes; the task is still kept, and a repeat writes the same zeros.
  const Case cases[] = {
      {1, {"mode 4", "mode 4"}},
      {2, Strings{"mode 4", "I", "w 30=00", "w 31=00", "mode 3", "mode 3"}},
  };
  for (const Case& c : cases) {
    auto h = Attached("v3,advanced,0.4,sensors=still");
    FaultRule lost;
    lost.kind = FaultKind::kMissingReply;
    lost.letter = '2';
    lost.nth = c.nth;
    lost.times = 2;
    h->Emulator().InjectFault(lost);
    RunReset(*h, D_Task_StatsResetBB1);
    EXPECT_EQ(RequestLog(h->Emulator()), c.requests) << c.nth;
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_Padrix_Disconnected) << c.nth;
    EXPECT_TRUE(h->Unit().GetTask(D_Task_StatsResetBB1)) << c.nth;
    EXPECT_EQ(Notified(h->Sink()), Strings{}) << c.nth;
  }
}

TEST(StatisticsResets, ARefusedWriteEndsTheResetWithItsFailureAndTheUnitStays) {
  // The unit declines 0x36: what it took before stays, the rest is not
  // sent, and the unit is not powered again. A second click meets the same.
  auto h = Attached("v3,advanced,0.4,sensors=still,refuse-write=54");  // 0x36
  const std::uint8_t averageRof = h->Unit().m_eeprom[0x36];
  for (int click = 1; click <= 2; ++click) {
    RunReset(*h, D_Task_StatsResetROF);
    // A refusal is an answer, so it is not retried, and unlike a loss it still ends with mode 3,
    // as the unit stays in the working state.
    EXPECT_EQ(RequestLog(h->Emulator()), (Strings{"mode 4", "I", "w 34=00", "w 36=00", "mode 3"})) << click;
    EXPECT_EQ(h->Context().state, kWorking) << click;
    EXPECT_FALSE(h->Unit().GetTask(D_Task_StatsResetROF)) << click;
    EXPECT_EQ(Notified(h->Sink()), (Strings{"stats-view:0x01", "error-box:close",
                                            "status:Reset statistics (Rate of fire) has failed."}))
        << click;
    EXPECT_EQ(h->Unit().m_eeprom[0x34], 0) << click;
    EXPECT_EQ(h->Unit().m_eeprom[0x36], averageRof) << click;
    EXPECT_EQ(h->Adapter().m_adapterMode, 3) << click;
  }
}

TEST(StatisticsResets, AUnitThatNeverAnswersAWriteEndsTheTaskAfterTheLastRound) {
  auto h = Attached("v3,advanced,0.4,sensors=still,fault=missing@w*1000");
  for (int round = 1; round <= StatisticsTasks::kFailedRoundLimit; ++round) {
    RunReset(*h, D_Task_StatsResetROF, round == 1);
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_Device_Disconnected) << round;
    // The last round still sends the unit away, but it also clears the flag and reports the
    // failure. Without that end the task would cut each new connection again.
    const bool last = round == StatisticsTasks::kFailedRoundLimit;
    EXPECT_EQ(h->Unit().GetTask(D_Task_StatsResetROF), !last) << round;
    const Strings failed{"error-box:close", "status:Reset statistics (Rate of fire) has failed."};
    EXPECT_EQ(Notified(h->Sink()), last ? failed : Strings{}) << round;
  }
}

TEST(StatisticsValidation, StatisticsInRangeOrNotKeptAreLeftAlone) {
  for (const char* scenario : {"v3,advanced,0.4,sensors=still", "v2,normal,1.9,stats=bad,sensors=still"}) {
    auto h = Attached(scenario);
    // A leftover text shows that the step writes the report even when it finds nothing. The v2
    // unit has bad values but keeps no statistics, so it gets the same -1.
    h->Unit().m_statsErrorReportMsg = "stale";
    RunValidation(*h);
    EXPECT_EQ(h->Unit().m_statsErrorReportMsg, "-1") << scenario;
    EXPECT_EQ(RequestLog(h->Emulator()), Strings{}) << scenario;
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC) << scenario;
    EXPECT_EQ(h->Trace(), "\nE_ConnectionProcedure_ZIREL_Restore_Statistics_Validation\n\nstatsErrorReportMsg = -1\n")
        << scenario;
  }
}

TEST(StatisticsValidation, ValuesOutOfRangeAreReportedAndRewrittenWithoutConfigurationMode) {
  auto h = Attached("v3,advanced,0.4,stats=bad,sensors=still");
  RunValidation(*h);
  // The reported values are rewritten and the others left alone. 0x37/0x38 hold 0x01F5, which is
  // 501, and go to 00; the two minima go to FF.
  EXPECT_EQ(h->Unit().m_statsErrorReportMsg,
            R"({"sts_max_rof":130,"sts_min_rof":0,"sts_max_sem_d":501,"sts_min_v":0.00})");
  EXPECT_EQ(RequestLog(h->Emulator()), (Strings{"w 34=00", "w 35=FF", "w 37=00", "w 38=00", "w 2C=FF", "w 2D=FF"}));
  EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC);
  EXPECT_EQ(Notified(h->Sink()), Strings{});
  const auto& e = h->Unit().m_eeprom;
  EXPECT_EQ(e[0x34], 0x00);
  EXPECT_EQ(e[0x35], 0xFF);
  EXPECT_EQ(e[0x37] << 8 | e[0x38], 0);
  EXPECT_EQ(e[0x2C] << 8 | e[0x2D], 0xFFFF);
  // The next connection finds them valid.
  RunValidation(*h);
  EXPECT_EQ(h->Unit().m_statsErrorReportMsg, "-1");
}

TEST(StatisticsValidation, RangesEdgesAndReportedUnits) {
  struct Case {
    std::vector<std::pair<int, int>> bytes;  // address, value set in the image
    const char* report;
    Strings writes;
  };
  // The first case holds accepted edges: 0x01F4 is 500, the highest semi duration in range, and
  // the values left by a reset are no errors. One step further is reported: 0xFFFE as 65534,
  // 0x01F5 as 501. Temperatures and voltages appear converted, so raw 0x0538 reads 30.01. In the
  // last case 0x012D is 301 and is rewritten, while 0x012C in 0x19/0x1A is 300 and stays.
  const Case cases[] = {
      {{{0x35, 0xFF}, {0x39, 0xFF}, {0x3A, 0xFF}, {0x37, 0x01}, {0x38, 0xF4}, {0x20, 0}, {0x21, 0}}, "-1", {}},
      {{{0x35, 0}}, R"({"sts_min_rof":0})", {"w 35=FF"}},
      {{{0x39, 0xFF}, {0x3A, 0xFE}}, R"({"sts_min_sem_d":65534})", {"w 39=FF", "w 3A=FF"}},
      {{{0x37, 0x01}, {0x38, 0xF5}}, R"({"sts_max_sem_d":501})", {"w 37=00", "w 38=00"}},
      {{{0x34, 130}, {0x36, 121}}, R"({"sts_max_rof":130,"sts_avg_rof":121})", {"w 34=00", "w 36=00"}},
      {{{0x1E, 0}, {0x1F, 100}}, R"({"sts_max_t":146})", {"w 1E=FF", "w 1F=FF"}},
      {{{0x20, 0}, {0x21, 118}}, R"({"sts_min_t":122})", {"w 20=00", "w 21=00"}},
      {{{0x2C, 0}, {0x2D, 0}}, R"({"sts_min_v":0.00})", {"w 2C=FF", "w 2D=FF"}},
      {{{0x2A, 0x05}, {0x2B, 0x38}}, R"({"sts_max_v":30.01})", {"w 2A=00", "w 2B=00"}},
      {{{0x28, 0x01}, {0x29, 0x2D}, {0x19, 0x01}, {0x1A, 0x2C}}, R"({"sts_max_i":301})", {"w 28=00", "w 29=00"}},
  };
  for (const Case& c : cases) {
    auto h = Attached("v3,advanced,0.4,sensors=still");
    // The bytes go into the host's image and not into the emulated unit, because the validation
    // judges the image that the EEPROM reads filled.
    for (const auto& [address, value] : c.bytes) {
      h->Unit().m_eeprom[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    }
    RunValidation(*h);
    EXPECT_EQ(h->Unit().m_statsErrorReportMsg, c.report);
    EXPECT_EQ(RequestLog(h->Emulator()), c.writes) << c.report;
    EXPECT_NE(h->Trace().find(std::string("\n\nstatsErrorReportMsg = ") + c.report + "\n"), std::string::npos);
  }
}

TEST(StatisticsValidation, AWriteLostOnceIsRetriedALostOneSendsTheUnitAwayAfterTheOtherChecks) {
  struct Case {
    int times;  // tries of the first rewrite that lose their reply
    int nextState;
  };
  // One lost reply is made good by the retry. Two use up both tries, and the unit is sent away
  // once the remaining checks are done.
  const Case cases[] = {{1, E_ConnectionProcedure_ZIREL_Get_ADC}, {2, E_ConnectionProcedure_Device_Disconnected}};
  for (const Case& c : cases) {
    auto h = Attached("v3,advanced,0.4,stats=bad,sensors=still");
    FaultRule lost;
    lost.kind = FaultKind::kMissingReply;
    lost.letter = 'w';
    lost.times = c.times;
    h->Emulator().InjectFault(lost);
    RunValidation(*h);
    Strings expected{"w 34=00", "w 34=00", "w 35=FF", "w 37=00", "w 38=00", "w 2C=FF", "w 2D=FF"};
    EXPECT_EQ(RequestLog(h->Emulator()), expected) << c.times;
    EXPECT_EQ(h->Context().state, c.nextState) << c.times;
    EXPECT_EQ(Notified(h->Sink()), Strings{}) << "a failed rewrite is not shown";
    EXPECT_EQ(h->Unit().m_eeprom[0x35], 0xFF) << "the later rewrites still ran";
  }
}

TEST(StatisticsValidation, ARefusedRewriteIsGivenUpForThatUnitForTheRestOfTheRun) {
  auto h = Attached("v3,advanced,0.4,stats=bad,sensors=still,refuse-write=52");  // 0x34
  const std::string report = R"({"sts_max_rof":130,"sts_min_rof":0,"sts_max_sem_d":501,"sts_min_v":0.00})";
  const Strings rewrites{"w 34=00", "w 35=FF", "w 37=00", "w 38=00", "w 2C=FF", "w 2D=FF"};
  const Strings givenUp{"status:Statistics out of range could not be reset."};
  // The refusal is no loss: the other rewrites run and the connection goes on.
  RunValidation(*h);
  EXPECT_EQ(RequestLog(h->Emulator()), rewrites);
  EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC);
  EXPECT_EQ(Notified(h->Sink()), givenUp);
  EXPECT_EQ(h->Unit().m_statsErrorReportMsg, report);
  EXPECT_EQ(h->Unit().m_eeprom[0x34], 130) << "the unit kept it";
  // Every later connection of that unit reports without rewriting.
  for (int round = 2; round <= 5; ++round) {
    RunValidation(*h);
    EXPECT_EQ(RequestLog(h->Emulator()), Strings{}) << round;
    // The other three values were rewritten in the first round, so the refused one is left alone
    // in the report. The giving up is announced once, when it happens.
    EXPECT_EQ(h->Unit().m_statsErrorReportMsg, R"({"sts_max_rof":130})") << round;
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC) << round;
    EXPECT_EQ(Notified(h->Sink()), Strings{}) << round;
  }
  // Another unit (another serial number) is asked again.
  h->Unit().m_serialNumber = "ZR03999999";
  // The giving up is tied to the serial number. With a new one the step tries the one value still
  // out of range, is refused and tells the user again.
  RunValidation(*h);
  EXPECT_EQ(RequestLog(h->Emulator()), Strings{"w 34=00"});
  EXPECT_EQ(Notified(h->Sink()), givenUp);
  EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC);
}

TEST(StatisticsValidation, AUnitThatNeverAnswersARewriteEndsTheRounds) {
  auto h = Attached("v3,advanced,0.4,stats=bad,sensors=still,fault=missing@w*1000");
  for (int round = 1; round <= StatisticsTasks::kFailedRoundLimit; ++round) {
    RunValidation(*h);
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_Device_Disconnected) << round;
    // The failed rounds are counted across connections. In the last one the unit is still lost,
    // but the rewrites are given up, since otherwise it could never get past this check.
    const bool last = round == StatisticsTasks::kFailedRoundLimit;
    const Strings givenUp{"status:Statistics out of range could not be reset."};
    EXPECT_EQ(Notified(h->Sink()), last ? givenUp : Strings{}) << round;
  }
  // The rewrites are given up: the unit's connections go on from now on.
  for (int round = 0; round < 2; ++round) {
    RunValidation(*h);
    EXPECT_EQ(RequestLog(h->Emulator()), Strings{});
    EXPECT_EQ(h->Context().state, E_ConnectionProcedure_ZIREL_Get_ADC);
  }
}

}  // namespace
}  // namespace voltrane
