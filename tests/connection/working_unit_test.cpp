// State 19, the working device: the fixed order of the unit's tasks (one
// step per pass), the hand-over of a firmware update, the sensor poll every
// 10 ms (100 ms while the sensors page is hidden) with its views (handed
// over together), the poll's failure paths,
// the Korvaline's probe, and the settings write list's three outcomes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "connection/working_unit.h"
#include "device/d_device.h"
#include "device/d_task.h"
#include "device/device_command.h"
#include "tests/connection/unit_task_fixture.h"

namespace voltrane {
namespace {

using testing::ProcedureHarness;
using testing::WorkingUnitHarness;
using Strings = std::vector<std::string>;

constexpr int kWorking = E_ConnectionProcedure_Device_Connected_With_Software;

// Owns every task: records the order it is asked for them and clears each
// flag, as a task step does.
class RecordingRunner : public UnitTaskRunner {
 public:
  explicit RecordingRunner(Device& device) : m_device(device) {}
  bool RunUnitTask(int task) override {
    m_order.push_back(task);
    m_device.SetTask(task, false);
    return true;
  }
  std::vector<int> m_order;

 private:
  Device& m_device;
};

TEST(WorkingUnit, RunsOneTaskPerPassInItsFixedOrderAndHandsAnUpdateOver) {
  // clang-format off
  const std::vector<int> order = {
      D_Task_ReadConfig,           D_Task_SaveConfigAll,          D_Task_SaveConfigSensors,
      D_Task_RestoreFactorySettings, D_Task_LoadDefaultSettings,  D_Task_V2_LoadOptimalSettings,
      D_Task_V3_LoadOptimalSettings, D_Task_RegionalLockSwitch,   D_Task_ClearDTC,
      D_Task_CalibSafe,            D_Task_CalibAuto,              D_Task_CalibSave,
      D_Task_V3_TrigCalibStep1,    D_Task_V3_TrigCalibStep2,      D_Task_V3_TrigCalibStepSave,
      D_Task_V3_SelCalibStep1,     D_Task_V3_SelCalibStep2,       D_Task_V3_SelCalibStep3,
      D_Task_V3_SelCalibStep4,     D_Task_V3_SelCalibStepSave,    D_Task_StatsResetROF,
      D_Task_StatsResetSD,         D_Task_StatsResetTemp,         D_Task_StatsResetCurr,
      D_Task_StatsResetVolt,       D_Task_StatsResetBB1,          D_Task_StatsResetBB2,
      D_Task_StatsResetTotal,      D_Task_StatsResetAll};
  // clang-format on
  for (const int updateStart : {D_Task_Update_ManualStart, D_Task_Update_DownloadStart}) {
    WorkingUnitHarness h("v3,advanced,0.4");
    ASSERT_TRUE(h.Attached());
    RecordingRunner runner(h.Unit());
    h.Context().unitTaskRunners = {&runner};
    // Set in reverse, so that value order would show.
    for (auto it = order.rbegin(); it != order.rend(); ++it) h.Unit().SetTask(*it, true);
    h.Unit().SetTask(updateStart, true);

    for (std::size_t pass = 0; pass < 9; ++pass) h.Procedure().Step();
    ASSERT_EQ(runner.m_order, std::vector<int>(order.begin(), order.begin() + 9));
    // The update comes before the calibration: state 39 takes over, flags kept.
    h.Context().stateBeforeUpdate = E_ConnectionProcedure_Device_Disconnected;
    h.Procedure().Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Update) << updateStart;
    EXPECT_EQ(h.Context().stateBeforeUpdate, kWorking);
    EXPECT_EQ(h.Context().waitMs, 0);
    EXPECT_TRUE(h.Unit().GetTask(updateStart));
    EXPECT_EQ(runner.m_order.size(), 9u);

    h.Unit().SetTask(updateStart, false);
    h.Context().state = kWorking;
    for (std::size_t pass = 9; pass < order.size(); ++pass) h.Procedure().Step();
    EXPECT_EQ(runner.m_order, order) << updateStart;
    EXPECT_EQ(h.Requests(), Strings{}) << "no poll while a task waits";
    h.Procedure().Step();
    EXPECT_EQ(h.Requests(), Strings{"A"}) << "then the poll";
  }
}

struct PollCase {
  const char* scenario;
  Strings views;  // per poll
};

TEST(WorkingUnit, PollsTheSensorsEveryTenMillisecondsAndFeedsTheGenerationsView) {
  const PollCase cases[] = {
      {"v3,advanced,0.4", {"sensors-view:0x01", "statistics-view:0x08"}},
      {"v2,normal,2.2", {"sensor-status:0x01", "statistics-view:0x08"}},
      {"v2,normal,1.9", {"sensor-status:0x01"}},  // no statistics below 2.0
  };
  for (const PollCase& c : cases) {
    WorkingUnitHarness h(c.scenario);
    ASSERT_TRUE(h.Attached()) << c.scenario;
    h.RunUntil([&] { return h.Requests().size() == 4; });

    EXPECT_EQ(h.Requests(), (Strings{"A", "A", "A", "A"})) << c.scenario;
    Strings expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), c.views.begin(), c.views.end());
    EXPECT_EQ(h.Seen(), expected) << c.scenario;
    EXPECT_EQ(h.Sink().HandOvers(), std::vector<std::size_t>(4, c.views.size()))
        << c.scenario << ": a poll's views reach the interface together";
    // From the end of one answer to the next request: at least 10 ms.
    const std::vector<LoggedFrame> log = h.Emulator().Log();
    for (std::size_t i = 2; i < log.size(); i += 2) {
      EXPECT_GE(log[i].time_ms, log[i - 1].time_ms + 10) << c.scenario << " poll " << i / 2;
      EXPECT_LE(log[i].time_ms, log[i - 1].time_ms + 11) << c.scenario << " poll " << i / 2;
    }
    EXPECT_EQ(h.Context().state, kWorking);
  }
}

TEST(WorkingUnit, TheTenMillisecondsAreMeasuredFinerThanAMillisecond) {
  // With wire timing the answers end between two milliseconds: two
  // truncated millisecond stamps would let a poll out up to 1 ms early.
  // The procedure is stepped every quarter of a millisecond, as a worker
  // woken by other work would step it, not only when the poll is due.
  WorkingUnitHarness h("v3,advanced,0.4,sensors=still,wire");
  ASSERT_TRUE(h.Attached());
  for (int step = 0; step < 100000 && h.Requests().size() < 200; ++step) {
    h.Procedure().Step();
    h.Clock().AdvanceUs(250);
  }
  const std::vector<LoggedFrame> log = h.Emulator().Log();
  std::uint64_t lastAnswerEndUs = 0;
  int gaps = 0;
  std::set<std::uint64_t> fractions;
  for (const LoggedFrame& frame : log) {
    if (frame.Letter() != 'A') continue;
    if (frame.direction == FrameDirection::kToHost) {
      lastAnswerEndUs = frame.last_us;
      fractions.insert(frame.last_us % 1000);
      continue;
    }
    if (lastAnswerEndUs == 0) continue;
    const std::uint64_t gapUs = frame.first_us - lastAnswerEndUs;
    EXPECT_GE(gapUs, 10000u) << "poll " << gaps;
    EXPECT_LT(gapUs, 11000u) << "poll " << gaps;
    ++gaps;
  }
  EXPECT_GE(gaps, 199);
  EXPECT_GT(fractions.size(), 1u) << "the answers end at several points within a millisecond";
}

// From the end of each poll's answer to the next poll's request, in µs.
std::vector<std::uint64_t> PollGapsUs(WorkingUnitHarness& h) {
  std::vector<std::uint64_t> gaps;
  std::uint64_t lastAnswerEndUs = 0;
  for (const LoggedFrame& frame : h.Emulator().Log()) {
    if (frame.Letter() != 'A') continue;
    if (frame.direction == FrameDirection::kToHost) {
      lastAnswerEndUs = frame.last_us;
    } else if (lastAnswerEndUs != 0) {
      gaps.push_back(frame.first_us - lastAnswerEndUs);
    }
  }
  return gaps;
}

TEST(WorkingUnit, WithTheSensorsPageHiddenThePollsComeAHundredMillisecondsApartAndShownAgainTen) {
  WorkingUnitHarness h("v3,advanced,0.4");
  ASSERT_TRUE(h.Attached());
  h.Unit().m_sensorsPageShown = false;
  ASSERT_TRUE(h.RunUntil([&] { return h.Requests().size() == 5; }));
  std::vector<std::uint64_t> gaps = PollGapsUs(h);
  ASSERT_EQ(gaps.size(), 4u);
  for (const std::uint64_t gap : gaps) {
    EXPECT_GE(gap, 100000u);
    EXPECT_LT(gap, 101000u);
  }
  // Each poll still feeds the views, handed over together.
  EXPECT_EQ(h.Sink().HandOvers(), std::vector<std::size_t>(5, 2u));
  EXPECT_EQ(h.Context().state, kWorking);

  // The page is shown 30 ms into a long pause: the worker, woken by the
  // request, polls at once (the 10 ms are over), then every 10 ms.
  const std::uint32_t dueMs = h.Procedure().Step();
  EXPECT_GE(dueMs, 99u);
  h.Clock().Advance(30);
  h.Unit().m_sensorsPageShown = true;
  h.Clear();
  h.Procedure().Step();
  EXPECT_EQ(h.Requests(), Strings{"A"}) << "the poll without the rest of the long pause";
  ASSERT_TRUE(h.RunUntil([&] { return h.Requests().size() == 5; }));
  gaps = PollGapsUs(h);
  ASSERT_EQ(gaps.size(), 4u);
  for (const std::uint64_t gap : gaps) {
    EXPECT_GE(gap, 10000u);
    EXPECT_LT(gap, 11000u);
  }
}

TEST(WorkingUnit, ATaskRequestedDuringTheLongPauseRunsAtOnce) {
  WorkingUnitHarness h("v3,advanced,0.4");
  ASSERT_TRUE(h.Attached());
  RecordingRunner runner(h.Unit());
  h.Context().unitTaskRunners = {&runner};
  h.Unit().m_sensorsPageShown = false;
  ASSERT_TRUE(h.RunUntil([&] { return h.Requests().size() == 2; }));
  // The step after the poll asks for the rest of the 100 ms; a request
  // wakes the worker 20 ms in, and its task runs at the next step.
  EXPECT_GE(h.Procedure().Step(), 99u);
  const std::uint64_t pausedAtMs = h.Clock().NowMs();
  h.Clock().Advance(20);
  h.Unit().SetTask(D_Task_ClearDTC, true);
  h.Procedure().Step();
  EXPECT_EQ(runner.m_order, std::vector<int>{D_Task_ClearDTC});
  EXPECT_EQ(h.Clock().NowMs(), pausedAtMs + 20);
  // The pace is still the slow one afterwards.
  h.Clear();
  ASSERT_TRUE(h.RunUntil([&] { return h.Requests().size() == 3; }));
  for (const std::uint64_t gap : PollGapsUs(h)) EXPECT_GE(gap, 100000u);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kPollSent = "\nSendData - ab 04 41 ee <SUCCESS<";

TEST(WorkingUnit, PollsAreCountedInTheTraceNotTracedOneByOne) {
  WorkingUnitHarness h("v3,advanced,0.4,sensors=still");
  ASSERT_TRUE(h.Attached());
  h.RunFor(1000);
  const std::size_t polls = h.Requests().size();
  ASSERT_GE(polls, 80u);
  // A second of polling: the first poll's exchange and nothing else.
  EXPECT_EQ(h.Trace().rfind(kPollSent + "\nReadData - >START> ac ", 0), 0u) << h.Trace();
  EXPECT_EQ(Count(h.Trace(), "\nSendData"), 1u) << h.Trace();
  EXPECT_EQ(Count(h.Trace(), "\nReadData"), 1u);
  EXPECT_EQ(Count(h.Trace(), "\nE_ConnectionProcedure_"), 0u) << h.Trace();

  // The count comes when something else happens: here a task. The run
  // after it shows its first poll again.
  h.ClearTrace();
  h.Unit().SetTask(D_Task_ClearDTC, true);
  h.RunUntil([&] { return !h.Unit().GetTask(D_Task_ClearDTC); });
  EXPECT_EQ(h.Trace().rfind("\nSensor polls: " + std::to_string(polls) +
                                "\nE_ConnectionProcedure_Device_Connected_With_Software: D_Task_ClearDTC",
                            0),
            0u)
      << h.Trace();
  h.ClearTrace();
  h.RunFor(100);
  EXPECT_EQ(Count(h.Trace(), kPollSent), 1u) << h.Trace();

  // A long run says now and then that it goes on.
  ASSERT_TRUE(h.RunUntil([&] { return h.Trace().find("so far: 2000") != std::string::npos; }, 50000));
  EXPECT_NE(h.Trace().find("\nSensor polls so far: 1000\n"), std::string::npos) << h.Trace();
  EXPECT_NE(h.Trace().find("\nSensor polls so far: 2000"), std::string::npos);
  EXPECT_EQ(Count(h.Trace(), "\nSensor polls"), 2u);
  EXPECT_EQ(Count(h.Trace(), kPollSent), 1u);

  // The worker's close ends the run too, once.
  h.ClearTrace();
  h.Procedure().EndSensorPolls();
  h.Procedure().EndSensorPolls();
  EXPECT_EQ(h.Trace(), "\nSensor polls: 2000");
}

TEST(WorkingUnit, APollWithTroubleShowsItsExchangeInTheTrace) {
  const unsigned tries = [] {
    WorkingUnitHarness h("v3,advanced,0.4");
    return h.Unit().CommandRetriesAndTimeout(DEV_GET_ADC, 0);
  }();
  ASSERT_GE(tries, 2u);
  WorkingUnitHarness h("v3,advanced,0.4,sensors=still");
  ASSERT_TRUE(h.Attached());
  h.RunFor(100);
  const std::size_t polls = h.Requests().size();

  // A try without its answer: the poll's every try, in the middle of the run.
  h.ClearTrace();
  h.Inject("missing@A#3*1");
  h.RunUntil([&] { return h.Requests().size() >= polls + 10; });
  const std::string retried = h.Trace();
  EXPECT_EQ(Count(retried, kPollSent), 2u) << retried;
  const std::size_t timeout = retried.find("<Timeout [");
  ASSERT_NE(timeout, std::string::npos) << retried;
  EXPECT_LT(retried.find(kPollSent), timeout);
  EXPECT_LT(timeout, retried.rfind(kPollSent));
  EXPECT_NE(retried.find("<Valid packet [", timeout), std::string::npos);
  EXPECT_EQ(Count(retried, "\nSensor polls"), 0u) << "the run goes on";
  EXPECT_EQ(h.Context().state, kWorking);

  // A poll that fails: its exchange, then the count that ends the run.
  h.ClearTrace();
  h.UnplugUnit();
  h.RunUntil([&] { return h.Context().state != kWorking; });
  const std::string failed = h.Trace() + "\n";  // the count may be the last line
  EXPECT_EQ(Count(failed, kPollSent), tries) << failed;
  EXPECT_EQ(Count(failed, "<Timeout ["), tries);
  std::size_t answered = 0;
  for (const LoggedFrame& frame : h.Emulator().Log()) {
    answered += frame.direction == FrameDirection::kToHost && frame.Letter() == 'A' ? 1 : 0;
  }
  const std::size_t count = failed.find("\nSensor polls: " + std::to_string(answered) + "\n");
  ASSERT_NE(count, std::string::npos) << failed;
  EXPECT_GT(count, failed.rfind("<Timeout [")) << failed;
}

TEST(WorkingUnit, TheViewsCarryWhatThePollRead) {
  WorkingUnitHarness v2("v2,normal,2.2");
  ASSERT_TRUE(v2.Attached());
  v2.Step();
  const auto* status = v2.Sink().Only<SensorStatusEventData>(NotificationType::EVT_WK_SENSOR_STATUS);
  ASSERT_NE(status, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(status->states[static_cast<std::size_t>(i)], v2.UnitByte(75 + i)) << i;

  WorkingUnitHarness v3("v3,advanced,0.4,sensors=still");
  ASSERT_TRUE(v3.Attached());
  v3.Emulator().SetTriggerPull(100);
  v3.Step();
  const auto* readings = v3.Sink().Only<SensorReadingsEventData>(NotificationType::EVT_WK_SENSORS_VIEW);
  ASSERT_NE(readings, nullptr);
  EXPECT_EQ(readings->readings[2], static_cast<std::uint16_t>(v3.Unit().GetTriggerAdc()));
  EXPECT_NE(v3.Unit().GetTriggerAdc(), 0) << "the pulled trigger, read by this poll";
}

TEST(WorkingUnit, ATaskAskedForBetweenTwoPollsRunsBeforeTheNextPoll) {
  WorkingUnitHarness h("v3,advanced,0.4");
  ASSERT_TRUE(h.Attached());
  h.Step();  // poll
  // The next poll is not due yet: the step names the time it is due in.
  EXPECT_GT(h.Procedure().Step(), 0u);
  ASSERT_EQ(h.Context().state, kWorking);
  h.Unit().SetTask(D_Task_ClearDTC, true);
  h.RunUntil([&] { return h.Requests().size() >= 6; });
  EXPECT_EQ(h.Requests(), (Strings{"A", "2 04", "I 73", "C", "2 03", "A"}));
}

struct PollLossCase {
  const char* scenario;
  int next;
};

TEST(WorkingUnit, AFailedPollRenegotiatesTurboOrGivesTheUnitUp) {
  const PollLossCase cases[] = {
      {"v3,advanced,0.4", E_ConnectionProcedure_Device_Pre_Disconnected},
      {"v2,normal,2.2", E_ConnectionProcedure_Device_Pre_Disconnected},
      {"v2,normal,2.1", E_ConnectionProcedure_Device_Disconnected},  // no turbo before 2.2
  };
  for (const PollLossCase& c : cases) {
    WorkingUnitHarness h(c.scenario);
    ASSERT_TRUE(h.Attached()) << c.scenario;
    h.Unit().m_turboRetries = 5;
    const std::int64_t lastPoll = h.Context().sensorPollEndUs;
    h.UnplugUnit();
    h.Step();
    EXPECT_EQ(h.Context().state, c.next) << c.scenario;
    if (c.next == E_ConnectionProcedure_Device_Pre_Disconnected) {
      EXPECT_EQ(h.Unit().m_turboRetries, 0) << c.scenario;
    }
    EXPECT_EQ(h.Context().sensorPollEndUs, lastPoll) << "no poll succeeded";
    EXPECT_EQ(h.Seen(), Strings{}) << c.scenario;
    EXPECT_TRUE(h.Port().IsOpen()) << "a silent unit is no lost adapter";
  }
}

TEST(WorkingUnit, ADeviceNeitherUnitNorKorvalineIsGivenUp) {
  for (const int kind : {D_Device_UNSUPPORTED, D_Device_NONE}) {
    WorkingUnitHarness h("v3,advanced,0.4");
    h.Unit().m_device = kind;
    h.Unit().SetTask(D_Task_ReadConfig, true);
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Disconnected) << kind;
    EXPECT_EQ(h.Requests(), Strings{}) << kind;
  }
}

// A Korvaline as state 18 leaves it: identified, in state 19.
bool AttachKorvaline(ProcedureHarness& h) {
  if (!h.AttachAdapter()) return false;
  h.Adapter().m_powerOn = 1;
  if (h.Adapter().ExecuteAdapterCommand(ADP_SET_POWER) != 0) return false;
  h.Clock().Advance(100);
  if (h.Unit().ExecuteDeviceCommand(DEV_GET_VERSION) != 0) return false;
  h.Unit().m_connectionState = 0;
  h.Context().state = kWorking;
  h.Emulator().ClearLog();
  return h.Unit().m_device == D_Device_KORVALINE;
}

TEST(WorkingUnit, AKorvalineIsProbedEvery250MillisecondsAndNothingElse) {
  ProcedureHarness h("korvaline");
  ASSERT_TRUE(AttachKorvaline(h));
  h.Unit().SetTask(D_Task_ReadConfig, true);  // not a Korvaline's task
  h.RunFor(1000);
  const std::vector<LoggedFrame> log = h.Emulator().Log();
  EXPECT_EQ(testing::Requests(h.Emulator()), (Strings{"V", "V", "V", "V"}));
  for (std::size_t i = 2; i < log.size(); i += 2) EXPECT_GE(log[i].time_ms, log[i - 2].time_ms + 250);
  EXPECT_TRUE(h.Sink().Notifications().empty());
  EXPECT_TRUE(h.Unit().GetTask(D_Task_ReadConfig));

  // An update waits out the pause too, then state 39 takes over.
  h.Emulator().ClearLog();
  h.Unit().SetTask(D_Task_Update_DownloadStart, true);
  h.RunUntil([&] { return h.Context().state != kWorking; });
  h.Step();  // the wait starts
  const std::uint64_t start = h.Clock().NowMs();
  ASSERT_TRUE(h.RunUntilState(E_ConnectionProcedure_Device_Update, 10));
  EXPECT_GE(h.Clock().NowMs(), start + 250);
  EXPECT_EQ(h.Context().stateBeforeUpdate, kWorking);
  EXPECT_EQ(testing::Requests(h.Emulator()), Strings{});

  // A silent Korvaline is lost, after the same pause.
  h.Unit().SetTask(D_Task_Update_DownloadStart, false);
  h.Context().state = kWorking;
  h.Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) { unit->PowerOff(); });
  h.Step();
  EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Init_Wait);
  EXPECT_EQ(h.Context().stateAfterWait, E_ConnectionProcedure_Device_Disconnected);
}

struct WriteListCase {
  const char* scenario;
  const char* fault;  // "" none
  std::vector<EepromWrite> list;
  EepromListOutcome outcome;
  Strings requests;
  std::vector<int> unitBytes;   // at 0x05, 0x07, 0x08 afterwards (factory: 0, 0, 5)
  std::vector<int> modelBytes;  // the image: only what the unit acknowledged
};

TEST(WorkingUnit, WritesASettingsListUpToItsFirstFailure) {
  const std::vector<EepromWrite> list = {{0x05, 2}, {0x07, 1}, {0x08, 3}};
  const WriteListCase cases[] = {
      {"v3,advanced,0.4", "", {}, EepromListOutcome::kWritten, {}, {0, 0, 5}, {0, 0, 5}},
      {"v3,advanced,0.4",
       "",
       list,
       EepromListOutcome::kWritten,
       {"w 05 02", "w 07 01", "w 08 03"},
       {2, 1, 3},
       {2, 1, 3}},
      // The unit refuses the third write: the first two stay.
      {"v3,advanced,0.4,refuse-write=8",
       "",
       list,
       EepromListOutcome::kRefused,
       {"w 05 02", "w 07 01", "w 08 03"},
       {2, 1, 5},
       {2, 1, 5}},
      // The second write's answer is lost on both tries: the third is not sent.
      {"v3,advanced,0.4",
       "missing@w#2*2",
       list,
       EepromListOutcome::kFailed,
       {"w 05 02", "w 07 01", "w 07 01"},
       {2, 1, 5},
       {2, 0, 5}},
  };
  for (const WriteListCase& c : cases) {
    const std::string name = std::string(c.scenario) + " " + c.fault;
    WorkingUnitHarness h(c.scenario);
    ASSERT_TRUE(h.Attached()) << name;
    ASSERT_EQ(h.Unit().ExecuteDeviceCommand(DEV_ENTER_CONFIG), 0);
    ASSERT_EQ(h.Unit().m_replyText, "OK");
    h.Clear();
    if (*c.fault != '\0') h.Inject(c.fault);
    EXPECT_EQ(WriteEepromList(h.Context(), c.list), c.outcome) << name;
    EXPECT_EQ(h.Requests(), c.requests) << name;
    EXPECT_EQ((std::vector<int>{h.UnitByte(0x05), h.UnitByte(0x07), h.UnitByte(0x08)}), c.unitBytes) << name;
    const auto& image = h.Unit().m_eeprom;
    EXPECT_EQ((std::vector<int>{image[0x05], image[0x07], image[0x08]}), c.modelBytes) << name;
    EXPECT_EQ(h.Context().state, kWorking) << "the caller decides: " << name;
  }
}

}  // namespace
}  // namespace voltrane
