// The calibration tasks of the connection procedure against the emulated
// unit: the V2 selector panel, the V3 trigger wizard and the V3 selector
// wizard, each through its captures, its verdicts and its save, with the
// frames sent, the values written, and the step or state each wizard hears.
// No calibration task moves the procedure or the adapter mode.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "connection/calibration_tasks.h"
#include "connection/procedure_state.h"
#include "device/d_task.h"
#include "device/device_command.h"
#include "tests/connection/procedure_harness.h"
#include "tests/connection/request_log.h"

namespace voltrane {
namespace {

using testing::Notified;
using testing::ProcedureHarness;
using testing::RequestLog;
using Strings = std::vector<std::string>;

constexpr int kWorking = E_ConnectionProcedure_Device_Connected_With_Software;

// Attaches the emulated unit through the harness, then sets the state to kWorking directly, so a
// test need not step the procedure there. The trace is cleared last, which leaves only what the
// tasks add for the later trace checks. A failed attach is reported with EXPECT, because ASSERT
// returns without a value and cannot be used in a function that returns one.
std::unique_ptr<ProcedureHarness> Working(const std::string& scenario) {
  auto h = std::make_unique<ProcedureHarness>(scenario);
  EXPECT_TRUE(h->AttachUnit()) << scenario;
  h->Context().state = kWorking;
  h->ClearTrace();
  return h;
}

// One step of `task`, its flag set as the wizard's request sets it (unless
// an earlier step left it set); the log and the notifications start empty.
void RunTask(ProcedureHarness& h, int task) {
  if (!h.Unit().GetTask(task)) h.Unit().SetTask(task, true);
  h.Emulator().ClearLog();
  h.Sink().Clear();
  // ASSERT leaves only this helper, not the test that called it, so a test carries on with its own
  // checks after a task that was not run.
  ASSERT_TRUE(h.Context().RunUnitTask(task));
  EXPECT_EQ(h.Context().state, kWorking) << "a calibration task never moves the procedure";
}

// Six is the number of times a capture sends "A" before it gives up, so the default loses the
// reply to each try. The configuration requests "U" and "I" are given up after three, which is why
// some callers pass 3; with the default, the other three losses are simply not used up.
FaultRule LostReplies(char letter, int times = 6) {
  FaultRule fault;
  fault.kind = FaultKind::kMissingReply;
  fault.letter = letter;
  fault.times = times;
  return fault;
}

// The reading that the sensor poll would have left in the model.
void SelectorReading(ProcedureHarness& h, int reading) {
  // The model holds five times the reading: 310 is stored as 1550, and the fourth selector step is
  // expected to capture 310 from it again. Readings above 6553 would no longer fit the 16-bit
  // field.
  h.Unit().m_selectorAdc = static_cast<std::int16_t>(reading * 5);
}

// A task that the runner does not own must come back false and untouched: its flag stays set for
// whoever does handle it, nothing is traced and no request goes to the unit.
TEST(CalibrationTasks, OnlyTheCalibrationTasksAreRunHere) {
  auto h = Working("v3,advanced,0.4,sensors=still");
  // The runner is called directly here because RunTask asserts that the task was run, while this
  // test needs the false result.
  CalibrationTasks runner(h->Context());
  for (int task : {D_Task_ClearDTC, D_Task_Update_DownloadStart, D_Task_Update_Abort, D_Task_StatsResetROF}) {
    h->Unit().SetTask(task, true);
    EXPECT_FALSE(runner.RunUnitTask(task)) << task;
    EXPECT_TRUE(h->Unit().GetTask(task)) << task;
  }
  EXPECT_EQ(h->Trace(), "");
  EXPECT_EQ(RequestLog(h->Emulator()), Strings{});
}

// --- V2 selector panel ---

TEST(V2SelectorCalibration, TwoCapturesAndTheSaveOfBothCoefficients) {
  auto h = Working("v2,normal,2.2,sensors=still");
  h->Emulator().SetSelector(SelectorPosition::kSafeSemi);
  RunTask(*h, D_Task_CalibSafe);
  EXPECT_EQ(RequestLog(h->Emulator()), Strings{"A"});
  EXPECT_EQ(Notified(h->Sink()), Strings{"panel:0x44"});
  // The trace entry pairs the state's name with the task's name. Working cleared the trace, so the
  // entry can only come from this step.
  EXPECT_NE(h->Trace().find("\nE_ConnectionProcedure_Device_Connected_With_Software: D_Task_CalibSafe"),
            std::string::npos);
  // The capture is a copy of the reading that the "A" reply left in the model, kept in a field of
  // its own until the save needs it.
  EXPECT_EQ(h->Unit().m_v2_adcSelSafeSAFESEMI, h->Unit().m_adcSelSafe);

  h->Emulator().SetSelector(SelectorPosition::kSemiAuto);
  RunTask(*h, D_Task_CalibAuto);
  EXPECT_EQ(Notified(h->Sink()), Strings{"panel:0x48"});
  EXPECT_EQ(h->Unit().m_v2_adcSelAutoSEMIAUTO, h->Unit().m_adcSelAuto);

  std::uint8_t c12 = 0, c23 = 0;
  // The expected bytes come from the model's own method, run on the two captures just made. The
  // test thus ties the save to that method's results and does not check the formula itself.
  h->Unit().ComputeSelectorCoefficients(c12, c23);
  RunTask(*h, D_Task_CalibSave);
  // The log shows bare hex digits, so the first two characters of Hex's result are cut off. The
  // configuration request "U" has to come before the two writes.
  const Strings writes{"U", "w 43=" + testing::RecordingSink::Hex(c12).substr(2),
                       "w 44=" + testing::RecordingSink::Hex(c23).substr(2)};
  EXPECT_EQ(RequestLog(h->Emulator()), writes);
  EXPECT_EQ(Notified(h->Sink()), Strings{"panel:0x50"});
  EXPECT_EQ(h->Unit().m_eeprom[0x43], c12);
  EXPECT_EQ(h->Unit().m_eeprom[0x44], c23);
  for (int task : {D_Task_CalibSafe, D_Task_CalibAuto, D_Task_CalibSave}) EXPECT_FALSE(h->Unit().GetTask(task));
}

// Whatever goes wrong, the panel hears the status text first and then 0x60, and the task's flag is
// cleared so that the step does not run again by itself.
TEST(V2SelectorCalibration, EveryFailureCancelsThePanelWithItsText) {
  const std::string comms = "status:Failed to communicate with ZIREL V2. Please try again after connection.";
  struct Case {
    const char* scenario;
    int task;
    // Run after the unit is attached, so an injected fault meets the task and not the attaching.
    // It is null where the scenario alone brings the failure about.
    std::function<void(ProcedureHarness&)> arrange;
    Strings requests;
    std::string status;
  };
  // The rows with a V3 unit, with connection state 1 and with version 1.8 fail before any request
  // is sent. The refused address 67 is 0x43, the first coefficient: the write to 0x44 is still
  // sent after it, so one refusal does not cut the save short but does decide its result.
  const Case cases[] = {
      {"v2,normal,2.2,sensors=still", D_Task_CalibSafe,
       [](ProcedureHarness& h) { h.Emulator().InjectFault(LostReplies('A')); },
       Strings(6, "A"), "status:Failed to communicate with ZIREL. Please try again after connection."},
      {"v2,normal,2.2,sensors=still", D_Task_CalibAuto,
       [](ProcedureHarness& h) { h.Emulator().InjectFault(LostReplies('A')); },
       Strings(6, "A"), "status:Failed to communicate with ZIREL. Please try again after connection."},
      {"v3,advanced,0.4,sensors=still", D_Task_CalibSave, nullptr, {}, comms},
      {"v2,normal,2.2,sensors=still", D_Task_CalibSave, [](ProcedureHarness& h) { h.Unit().m_connectionState = 1; },
       {}, comms},
      {"v2,normal,1.8,sensors=still", D_Task_CalibSave, nullptr, {}, "status:Selector calibration failed."},
      // The configuration mode's reply is lost although the unit entered it:
      // both writes succeed, and the save still counts as failed.
      {"v2,normal,2.2,sensors=still", D_Task_CalibSave,
       [](ProcedureHarness& h) { h.Emulator().InjectFault(LostReplies('U', 3)); },
       {"U", "U", "U", "w 43=", "w 44="}, comms},
      {"v2,normal,2.2,sensors=still,refuse-write=67", D_Task_CalibSave, nullptr, {"U", "w 43=", "w 44="}, comms},
      {"v2,normal,2.2,sensors=still,refuse-config", D_Task_CalibSave, nullptr, {"U", "w 43=", "w 44="}, comms},
  };
  for (const Case& c : cases) {
    auto h = Working(c.scenario);
    if (c.arrange) c.arrange(*h);
    RunTask(*h, c.task);
    Strings requests = RequestLog(h->Emulator());
    for (std::string& r : requests) {
      // Five characters keep "w 43=", the address without its value; "U" and "A" entries are left
      // as they are.
      if (r.rfind("w ", 0) == 0) r.resize(5);  // the coefficients' values do not matter here
    }
    EXPECT_EQ(requests, c.requests) << c.scenario << " " << c.task;
    EXPECT_EQ(Notified(h->Sink()), (Strings{c.status, "panel:0x60"})) << c.scenario << " " << c.task;
    EXPECT_FALSE(h->Unit().GetTask(c.task));
  }
}

// --- V3 trigger wizard ---

TEST(V3TriggerCalibration, PulledThenTwentyReleasedReadingsThenTheSave) {
  auto h = Working("v3,advanced,0.4,sensors=still");
  h->Emulator().SetTriggerPull(100);
  RunTask(*h, D_Task_V3_TrigCalibStep1);
  EXPECT_EQ(RequestLog(h->Emulator()), Strings{"A"});
  EXPECT_EQ(Notified(h->Sink()), Strings{"trigger:2"});
  EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_TrigCalibStep1));
  // Despite its name, this field holds the reading with the trigger pulled, and m_triggerCalibPeak
  // below holds the released one. Swapping them would turn the sign of the difference that the
  // verdict rests on.
  const std::uint16_t pulled = h->Unit().m_triggerCalibRest;
  EXPECT_GE(pulled, 789);

  // One reading a pass; the flag stays until the verdict.
  h->Emulator().SetTriggerPull(0);
  // The loop's condition reads the flag before RunTask gets a chance to set it, so without this
  // line the loop would not run at all.
  h->Unit().SetTask(D_Task_V3_TrigCalibStep2, true);
  Strings requests, notified;
  int passes = 0;
  // The limit of 100 passes makes a step that never reaches its verdict fail the count below
  // instead of hanging the test.
  while (h->Unit().GetTask(D_Task_V3_TrigCalibStep2) && passes < 100) {
    RunTask(*h, D_Task_V3_TrigCalibStep2);
    ++passes;
    for (const std::string& r : RequestLog(h->Emulator())) requests.push_back(r);
    for (const std::string& n : Notified(h->Sink())) notified.push_back(n);
  }
  // Twenty passes send one "A" each; the twenty-first finds 20 samples, sends nothing and gives
  // the verdict. That is why there is one request fewer than there are passes.
  EXPECT_EQ(passes, 21);
  EXPECT_EQ(requests, Strings(20, "A"));
  EXPECT_EQ(notified, Strings{"trigger:3"});
  EXPECT_EQ(h->Unit().m_triggerCalibSamples, 20);
  const std::uint16_t released = h->Unit().m_triggerCalibPeak;
  EXPECT_GE(released, 59);
  EXPECT_LE(released, 60);
  ASSERT_TRUE(h->Unit().GetTask(D_Task_V3_TrigCalibStepSave)) << "far enough apart: the save follows";

  RunTask(*h, D_Task_V3_TrigCalibStepSave);
  // The two sensitivities lie at fixed fractions of the way from released to pulled, cut down to
  // whole numbers. With pulled 790 and released 60, d is 730, so sens1 is 60 + 113.4 = 173 and
  // sens2 is 60 + 356.3 = 416.
  const int d = pulled - released;
  const int sens1 = static_cast<int>(released + d * 0.1553112);
  const int sens2 = static_cast<int>(released + d * 0.4880448);
  // Each reading is split into a high and a low byte: released goes to 0x3F and 0x4B, pulled to
  // 0x4C and 0x4D. The fixed high bytes hold because released is at most 60, and pulled is at
  // least 789 (0x0315), where the high byte stays 03 up to 1023.
  const Strings calibration{"I", "w 3F=00", "w 4B=" + testing::RecordingSink::Hex(released).substr(2),
                            "w 4C=03", "w 4D=" + testing::RecordingSink::Hex(pulled & 0xFF).substr(2)};
  const Strings sent = RequestLog(h->Emulator());
  ASSERT_GE(sent.size(), calibration.size());
  // Only the first five requests are compared, since the writes of the trigger settings follow
  // them. The size check above must stay an ASSERT, or begin() + 5 could run past the end of a
  // shorter log.
  EXPECT_EQ(Strings(sent.begin(), sent.begin() + 5), calibration);
  EXPECT_EQ(Notified(h->Sink()),
            (Strings{"settings-view:0x62", "status:Trigger calibration completed.", "trigger:8"}));
  EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_TrigCalibStepSave));
  // The calibration and the trigger settings that follow from it, in the
  // unit and in the image (selector mode 1: trigger mode 0).
  Device& u = h->Unit();
  EXPECT_EQ(u.m_eeprom[0x3F] << 8 | u.m_eeprom[0x4B], released);
  EXPECT_EQ(u.m_eeprom[0x4C] << 8 | u.m_eeprom[0x4D], pulled);
  EXPECT_EQ(u.GetSetting(15), sens1);
  EXPECT_EQ(u.GetSetting(16), 0);
  EXPECT_EQ(u.GetSetting(17), sens1);
  EXPECT_EQ(u.GetSetting(18), sens2);
  // Compares the emulated unit's own memory with the model's image, so a value that was changed in
  // the image but never reached the unit would show up here.
  h->Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
    ASSERT_NE(unit, nullptr);
    for (std::size_t a : {0x02u, 0x0Fu, 0x10u, 0x11u, 0x3Fu, 0x4Bu, 0x4Cu, 0x4Du, 0x4Eu, 0x4Fu}) {
      EXPECT_EQ(unit->Eeprom().At(a), u.m_eeprom[a]) << a;
    }
  });
  EXPECT_EQ(h->Adapter().m_adapterMode, 2) << "the calibration never sets the adapter mode";
}

// The verdict depends on pulled minus released. A difference of 100 or more sets the save, 99 down
// to 3 gives "trigger:5", and 2 or less gives "trigger:6". The last row has a difference of -1 and
// must also count as too small, which it would not if the subtraction wrapped round as an unsigned
// value.
TEST(V3TriggerCalibration, TheVerdictOnPulledAndReleased) {
  struct Case {
    std::uint16_t pulled;
    std::uint16_t released;
    Strings notified;  // empty: the save is set
  };
  const Case cases[] = {
      {500, 400, {}},
      {500, 401, {"trigger:5"}},
      {500, 497, {"trigger:5"}},
      {500, 498, {"trigger:6"}},
      {500, 500, {"trigger:6"}},
      {500, 501, {"trigger:6"}},
  };
  for (const Case& c : cases) {
    auto h = Working("v3,advanced,0.4,sensors=still");
    h->Unit().m_triggerCalibRest = c.pulled;
    h->Unit().m_triggerCalibPeak = c.released;
    // With all 20 samples already counted, a single pass goes straight to the verdict without a
    // request.
    h->Unit().m_triggerCalibSamples = 20;
    RunTask(*h, D_Task_V3_TrigCalibStep2);
    EXPECT_EQ(RequestLog(h->Emulator()), Strings{}) << c.released;
    EXPECT_EQ(Notified(h->Sink()), c.notified) << c.released;
    EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_TrigCalibStep2)) << c.released;
    EXPECT_EQ(h->Unit().GetTask(D_Task_V3_TrigCalibStepSave), c.notified.empty()) << c.released;
  }
}

TEST(V3TriggerCalibration, TooMuchLightStopsTheSamplingAtOnce) {
  auto h = Working("v3,advanced,0.4,sensors=still");
  h->Unit().m_triggerCalibRest = 790;
  h->Unit().SetTask(D_Task_V3_TrigCalibStep2, true);
  // Four normal readings come first, to show that light is noticed in the middle of the sampling
  // and not just at its start.
  for (int pass = 0; pass < 4; ++pass) RunTask(*h, D_Task_V3_TrigCalibStep2);
  h->Emulator().SetExternalLight(true);
  RunTask(*h, D_Task_V3_TrigCalibStep2);
  // RunTask empties the sink on each pass, so this sees only the fifth one. The "trigger:3" that
  // announces the sampling belongs to the first pass and is already gone.
  EXPECT_EQ(Notified(h->Sink()), Strings{"trigger:7"});
  // The reading taken in too much light is still counted, but the sampling ends there without a
  // verdict on the distance and without setting the save.
  EXPECT_EQ(h->Unit().m_triggerCalibSamples, 5);
  EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_TrigCalibStep2));
  EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_TrigCalibStepSave));
}

TEST(V3TriggerCalibration, FailuresEndInTheFailedState) {
  struct Case {
    const char* scenario;
    int task;
    char lost;  // the letter whose replies are lost on every try, or 0
    Strings requests;
    Strings notified;
  };
  // The refused addresses are decimal: 75 is 0x4B, the low byte of the released reading, and 78 is
  // 0x4E, the first trigger setting sent after the calibration. When the replies to "I" are lost,
  // this save stops before its first write, whereas the V2 save and the V3 selector save still
  // send theirs.
  const Case cases[] = {
      {"v3,advanced,0.4,sensors=still", D_Task_V3_TrigCalibStep1, 'A', Strings(6, "A"), {"trigger:4"}},
      {"v3,advanced,0.4,sensors=still", D_Task_V3_TrigCalibStep2, 'A', Strings(6, "A"),
       {"trigger:3", "trigger:4"}},
      {"v3,advanced,0.4,sensors=still", D_Task_V3_TrigCalibStepSave, 'I', Strings(3, "I"),
       {"trigger:4", "status:Permission denied."}},
      // A refused calibration byte: the other three are still sent, the
      // trigger settings are not.
      {"v3,advanced,0.4,sensors=still,refuse-write=75", D_Task_V3_TrigCalibStepSave, 0,
       {"I", "w 3F=00", "w 4B=3C", "w 4C=03", "w 4D=16"}, {"trigger:4"}},
      // Configuration mode refused: every write is refused.
      {"v3,advanced,0.4,sensors=still,refuse-config", D_Task_V3_TrigCalibStepSave, 0,
       {"I", "w 3F=00", "w 4B=3C", "w 4C=03", "w 4D=16"}, {"trigger:4"}},
      // A refused trigger setting ends the settings list.
      {"v3,advanced,0.4,sensors=still,refuse-write=78", D_Task_V3_TrigCalibStepSave, 0,
       {"I", "w 3F=00", "w 4B=3C", "w 4C=03", "w 4D=16", "w 4E=00"}, {"trigger:4"}},
  };
  for (const Case& c : cases) {
    auto h = Working(c.scenario);
    // These two readings give the bytes expected above: 790 is 0x0316, sent as 03 and 16, and 60
    // is 0x003C, sent as 00 and 3C. They are set directly because neither capture step runs before
    // the save here.
    h->Unit().m_triggerCalibRest = 790;
    h->Unit().m_triggerCalibPeak = 60;
    if (c.lost != 0) h->Emulator().InjectFault(LostReplies(c.lost));
    RunTask(*h, c.task);
    EXPECT_EQ(RequestLog(h->Emulator()), c.requests) << c.scenario << " " << c.task;
    EXPECT_EQ(Notified(h->Sink()), c.notified) << c.scenario << " " << c.task;
    EXPECT_FALSE(h->Unit().GetTask(c.task)) << c.task;
  }
}

// --- V3 selector wizard ---

TEST(V3SelectorCalibration, FourCapturesFromThePolledReadingsThenTheSave) {
  struct Case {
    std::uint8_t type;
    Strings steps;  // the states of steps 1 to 3
    std::uint8_t typeBits;
  };
  for (const Case& c : {Case{0, {"selector:3", "selector:4", "selector:5"}, 0x00},
                        Case{1, {"selector:7", "selector:8", "selector:9"}, 0x40}}) {
    auto h = Working("v3,advanced,0.4,sensors=still");
    h->Unit().m_selectorType = c.type;
    // The middle position is captured twice, once on the way from SAFE and once on the way back
    // from the far end. Steps 1 to 4 fill captures [0], [1], [3] and [2] in that order, so the
    // array ends up sorted by position and not by time.
    const SelectorPosition positions[] = {SelectorPosition::kSafe, SelectorPosition::kSemi, SelectorPosition::kAuto,
                                          SelectorPosition::kSemi};
    const int tasks[] = {D_Task_V3_SelCalibStep1, D_Task_V3_SelCalibStep2, D_Task_V3_SelCalibStep3,
                         D_Task_V3_SelCalibStep4};
    for (int i = 0; i < 4; ++i) {
      h->Emulator().SetSelector(positions[i]);
      // The steps take their reading from the model and send no request themselves. Without this
      // poll after the selector has moved, a step would capture the reading of the previous
      // position.
      ASSERT_EQ(h->Unit().ExecuteDeviceCommand(DEV_GET_ADC), 0);  // the poll between two steps
      RunTask(*h, tasks[i]);
      EXPECT_EQ(RequestLog(h->Emulator()), Strings{}) << "steps send nothing";
      // The fourth step tells the wizard nothing when it succeeds; it sets the save's flag
      // instead, and the save reports the outcome.
      EXPECT_EQ(Notified(h->Sink()), i < 3 ? Strings{c.steps[static_cast<std::size_t>(i)]} : Strings{}) << i;
      EXPECT_FALSE(h->Unit().GetTask(tasks[i]));
    }
    const auto& p = h->Unit().m_selectorCapture;  // [0] SAFE, [1] and [2] middle, [3] far end
    // Each switching point is halfway between an end and the middle capture nearer to it, rounded
    // down. Captures 100, 300, 310 and 600 give (300 + 100) / 2 = 200 and (310 + 600) / 2 = 455.
    const unsigned p1 = (std::min(p[1], p[2]) + p[0]) / 2u;
    const unsigned p2 = (std::max(p[1], p[2]) + p[3]) / 2u;
    EXPECT_NE(h->Trace().find("\n\ncoeff12 = >" + std::to_string(p1) + "<; coeff23 = >" + std::to_string(p2) + "<\n"),
              std::string::npos)
        << h->Trace();
    ASSERT_TRUE(h->Unit().GetTask(D_Task_V3_SelCalibStepSave));

    RunTask(*h, D_Task_V3_SelCalibStepSave);
    const auto hex = [](unsigned v) { return testing::RecordingSink::Hex(v & 0xFF).substr(2); };
    // Both limits travel in one number, the largest capture above the lowest ten bits and the
    // smallest within them, sent as three bytes from high to low. A smallest capture of 1024 or
    // more would spill into the largest.
    const unsigned limits = *std::max_element(p.begin(), p.end()) * 1024u + *std::min_element(p.begin(), p.end());
    EXPECT_EQ(RequestLog(h->Emulator()),
              (Strings{"I", "w 41=" + hex((p1 >> 8) | c.typeBits), "w 42=" + hex(p1), "w 43=" + hex(p2 >> 8),
                       "w 44=" + hex(p2), "w 70=" + hex(limits >> 16), "w 71=" + hex(limits >> 8),
                       "w 72=" + hex(limits)}));
    EXPECT_EQ(Notified(h->Sink()),
              (Strings{"settings-view:0x82", "status:Selector calibration completed.", "selector:15"}));
    EXPECT_EQ(h->Unit().GetSetting(20), c.type) << "the type bit is the selector mode";
    EXPECT_EQ(h->Unit().GetSetting(21), static_cast<int>(p1));
    EXPECT_EQ(h->Unit().GetSetting(22), static_cast<int>(p2));
    EXPECT_EQ(h->Unit().GetSelectorMin(), *std::min_element(p.begin(), p.end()));
    EXPECT_EQ(h->Unit().GetSelectorMax(), *std::max_element(p.begin(), p.end()));
  }
}

// The rows turn on the distance from the SAFE capture to the far end. A distance of 11 sets the
// save, while 10 and 5 give "selector:12", and 2 and 0 give "selector:14". Captures that fall from
// SAFE to the far end give "selector:13", however far apart they are in that row.
TEST(V3SelectorCalibration, TheVerdictOfTheFourthStep) {
  struct Case {
    std::array<std::uint16_t, 3> first;  // captures [0], [1], [3] of steps 1 to 3
    int fourth;                          // capture [2]
    Strings notified;                    // empty: the save is set
  };
  const Case cases[] = {
      {{100, 300, 600}, 310, {}},
      {{100, 103, 105}, 104, {"selector:12"}},
      {{100, 101, 111}, 105, {}},
      {{100, 101, 110}, 105, {"selector:12"}},
      {{200, 200, 200}, 200, {"selector:14"}},
      {{200, 201, 202}, 200, {"selector:14"}},
      {{600, 300, 100}, 310, {"selector:13"}},
  };
  for (const Case& c : cases) {
    auto h = Working("v3,advanced,0.4,sensors=still");
    // The third value of a row belongs in [3], not [2]. The zero in [2] is a gap that the fourth
    // step has to fill from the current reading.
    h->Unit().m_selectorCapture = {c.first[0], c.first[1], 0, c.first[2]};
    SelectorReading(*h, c.fourth);
    RunTask(*h, D_Task_V3_SelCalibStep4);
    EXPECT_EQ(h->Unit().m_selectorCapture[2], c.fourth);
    EXPECT_EQ(Notified(h->Sink()), c.notified) << c.first[0] << "," << c.first[1] << "," << c.fourth;
    EXPECT_EQ(h->Unit().GetTask(D_Task_V3_SelCalibStepSave), c.notified.empty()) << c.fourth;
  }
}

// Each of the four steps has to make these checks itself, so every condition is tried on every
// step with a fresh unit.
TEST(V3SelectorCalibration, AStepWithoutAV3UnitOrWithTooMuchLightEndsAtOnce) {
  struct Case {
    const char* scenario;
    bool connected;
    bool light;
    const char* notified;
  };
  const Case cases[] = {
      {"v3,advanced,0.4,sensors=still", false, false, "selector:16"},
      {"v2,normal,2.2,sensors=still", true, false, "selector:16"},
      {"v3,advanced,0.4,sensors=still", true, true, "selector:11"},
  };
  for (const Case& c : cases) {
    for (int task : {D_Task_V3_SelCalibStep1, D_Task_V3_SelCalibStep2, D_Task_V3_SelCalibStep3,
                     D_Task_V3_SelCalibStep4}) {
      auto h = Working(c.scenario);
      if (!c.connected) h->Unit().m_connectionState = 1;
      // Four different values, so that a step which stored its reading in any place, or moved the
      // captures about, would be noticed below.
      h->Unit().m_selectorCapture = {1, 2, 3, 4};
      // The top bit of the polled value marks too much light and makes the signed field negative:
      // 0x8000 | 2400 is stored as -30368. Without the bit, 2400 stands for a reading of 480.
      h->Unit().m_selectorAdc = static_cast<std::int16_t>(c.light ? 0x8000 | 2400 : 2400);
      RunTask(*h, task);
      EXPECT_EQ(Notified(h->Sink()), Strings{c.notified}) << c.scenario << " " << task;
      EXPECT_FALSE(h->Unit().GetTask(task)) << "the poll may run again";
      EXPECT_EQ(h->Unit().m_selectorCapture, (std::array<std::uint16_t, 4>{1, 2, 3, 4})) << task;
    }
  }
}

TEST(V3SelectorCalibration, TheSaveOfPointsAndLimits) {
  struct Case {
    const char* scenario;
    Strings requests;
    Strings notified;
  };
  const Strings done{"settings-view:0x82", "status:Selector calibration completed.", "selector:15"};
  // Captures 12, 300, 310, 900: points 156 (0x009C) and 605 (0x025D);
  // limits 900 x 1024 + 12 = 0x0E100C.
  const Strings points{"I", "w 41=00", "w 42=9C", "w 43=02", "w 44=5D"};
  // Works on a copy, so the shared list of the four point writes stays as it is for each row that
  // extends it.
  auto with = [&points](Strings more) {
    Strings out = points;
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  // With version 0.2 the save leaves out the three limit bytes and still counts as completed. The
  // refused addresses 66 and 114 are 0x42 and 0x72, one among the points and one the last limit
  // byte. In both rows all seven writes are sent, and the failure shows only in "selector:10",
  // with no completion text.
  const Case cases[] = {
      {"v3,advanced,0.4,sensors=still", with({"w 70=0E", "w 71=10", "w 72=0C"}), done},
      {"v3,advanced,0.2,sensors=still", points, done},
      {"v3,advanced,0.4,sensors=still,refuse-write=66", with({"w 70=0E", "w 71=10", "w 72=0C"}), {"selector:10"}},
      {"v3,advanced,0.4,sensors=still,refuse-write=114", with({"w 70=0E", "w 71=10", "w 72=0C"}), {"selector:10"}},
  };
  for (const Case& c : cases) {
    auto h = Working(c.scenario);
    h->Unit().m_selectorCapture = {12, 300, 310, 900};
    h->Unit().m_selectorType = 0;
    RunTask(*h, D_Task_V3_SelCalibStepSave);
    EXPECT_EQ(RequestLog(h->Emulator()), c.requests) << c.scenario;
    EXPECT_EQ(Notified(h->Sink()), c.notified) << c.scenario;
    EXPECT_FALSE(h->Unit().GetTask(D_Task_V3_SelCalibStepSave));
  }
  // The configuration mode's replies lost on every try: the writes are
  // still sent, and the save fails.
  auto h = Working("v3,advanced,0.4,sensors=still");
  h->Unit().m_selectorCapture = {12, 300, 310, 900};
  h->Emulator().InjectFault(LostReplies('I', 3));
  RunTask(*h, D_Task_V3_SelCalibStepSave);
  const Strings sent = RequestLog(h->Emulator());
  // Three tries of "I", then the four bytes of the points and the three of the limits.
  EXPECT_EQ(sent.size(), 3u + 7u);
  EXPECT_EQ(Notified(h->Sink()), Strings{"selector:10"});
}

}  // namespace
}  // namespace voltrane
