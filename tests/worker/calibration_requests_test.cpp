/*
 * Drives the worker's calibration messages through its message loop and checks three results: the
 * notifications sent, the task flags raised on the Device and the selector type it stores. Each
 * test builds a harness, gives the notifier its models and registers the handlers before posting
 * anything. The first test walks a table that pairs a unit state with a message kind, reusing one
 * harness, so each row has to reset what the row before it left. The second starts from steps
 * already waiting and checks which of them a cancel removes.
 */
#include "worker/calibration_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/worker/worker_test_support.h"

namespace voltrane {
namespace {

using testing::UnitState;

// clang-format off
const UnitState kNothing     {"nothing",        1, D_Device_NONE,        D_DeviceType_UNKNOWN, D_FirmwareState_Unknown,     D_FirmwareType_Unknown, 0.0};
// Matches kV3 in all columns but the name and the second one, 1 here against 0 there. That column
// alone is enough for the not-connected answer, although the unit's type is already known.
const UnitState kIdentifying {"V3 identifying", 1, D_Device_ZIREL,       D_DeviceType_V3,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  0.4};
const UnitState kV2          {"V2",             0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  2.3};
// For CalibStart the three V2 versions end in three ways: 1.5 is refused as unsupported firmware,
// 1.8 passes that check but is told it has no selector calibration, and 2.3 gets panel 0x42.
const UnitState kV2NoSelCal  {"V2 1.8",         0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  1.8};
const UnitState kV2Old       {"V2 1.5",         0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  1.5};
const UnitState kV3          {"V3",             0, D_Device_ZIREL,       D_DeviceType_V3,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  0.4};
// The bootloader text does not depend on the generation matching: CalibAuto, which raises a task
// on the V2 unit, still answers with the firmware update request on this V3 one.
const UnitState kV3Boot      {"V3 bootloader",  0, D_Device_ZIREL,       D_DeviceType_V3,      D_FirmwareState_Bootloader,  D_FirmwareType_Normal,  0.0};
const UnitState kKrv         {"Korvaline",      0, D_Device_KORVALINE,   D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Unknown, 1.0};
const UnitState kUnsupported {"unsupported",    0, D_Device_UNSUPPORTED, D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Unknown, 0.0};
// clang-format on

using Texts = std::vector<std::string>;
using Tasks = std::vector<int>;

// Differs from the 0 and 1 that the two type messages store, so a row that still reads 7
// afterwards proves the handler did not write the field.
constexpr std::uint8_t kTypeUntouched = 7;

// A row that leaves out the last member expects the selector type to stay untouched; only the V3
// TypeAK and TypeG36 rows give one.
struct CalibrationCase {
  const UnitState* state;
  std::int32_t kind;
  Texts notifications;
  Tasks tasks;
  std::uint8_t selectorType = kTypeUntouched;
};

// Must stay above the table: objects in one source file are initialised in order of definition,
// and the rows copy this string.
const std::string kNotConnected = "status:Device is not connected.";

// The order of the notifications counts. On V2 1.8, CalibStart first sends an empty status, then
// the refusal, then panel 0x41, and a swap of these would fail the row.
const CalibrationCase kCalibrationCases[] = {
    // No unit: the V2 panel goes idle, the V3 wizards get their RETRY state.
    {&kNothing, E_WorkerMessage_CalibStart, {"panel:0x41", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_CalibSave, {"panel:0x41", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_TrigCalibShow, {"trigger:9", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_TrigCalibStep2, {"trigger:9", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_SelCalibShow, {"selector:16", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_SelCalibTypeG36, {"selector:16", kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_SelCalibStep1, {"selector:16", kNotConnected}, {}},
    {&kIdentifying, E_WorkerMessage_V3_TrigCalibStep1, {"trigger:9", kNotConnected}, {}},
    // Other refusals: the panel still goes idle, the wizards hear nothing.
    {&kUnsupported, E_WorkerMessage_CalibSafe, {"panel:0x41", "status:Device is not supported."}, {}},
    {&kUnsupported, E_WorkerMessage_V3_TrigCalibShow, {"status:Device is not supported."}, {}},
    {&kUnsupported, E_WorkerMessage_V3_SelCalibShow, {"status:Device is not supported."}, {}},
    {&kV2Old, E_WorkerMessage_CalibStart, {"panel:0x41", "status:Current firmware type is not supported."}, {}},
    {&kV2Old, E_WorkerMessage_V3_SelCalibStep2, {"status:Current firmware type is not supported."}, {}},
    {&kV3Boot, E_WorkerMessage_CalibAuto, {"panel:0x41", "status:Update firmware before calibrating selector."}, {}},
    {&kV3Boot, E_WorkerMessage_V3_TrigCalibShow, {"status:Update firmware before calibrating trigger."}, {}},
    {&kV3Boot, E_WorkerMessage_V3_SelCalibTypeAK, {"status:Update firmware before calibrating selector."}, {}},
    {&kKrv, E_WorkerMessage_CalibStart, {"panel:0x41", "status:ZIREL is not connected."}, {}},
    {&kKrv, E_WorkerMessage_V3_TrigCalibShow, {"status:ZIREL V3 is not connected."}, {}},
    {&kV2, E_WorkerMessage_V3_TrigCalibShow, {"status:ZIREL V3 is not connected."}, {}},
    {&kV2, E_WorkerMessage_V3_SelCalibShow, {"status:ZIREL V3 is not connected."}, {}},
    {&kV2, E_WorkerMessage_V3_SelCalibTypeAK, {"status:ZIREL V3 is not connected."}, {}},
    // V2 selector calibration.
    {&kV2, E_WorkerMessage_CalibStart, {"status:", "panel:0x42"}, {}},
    {&kV2NoSelCal,
     E_WorkerMessage_CalibStart,
     {"status:", "status:Current ZIREL firmware does not support selector calibration.", "panel:0x41"},
     {}},
    {&kV2, E_WorkerMessage_CalibSafe, {}, {D_Task_CalibSafe}},
    {&kV2, E_WorkerMessage_CalibAuto, {}, {D_Task_CalibAuto}},
    {&kV2, E_WorkerMessage_CalibSave, {}, {D_Task_CalibSave}},
    // V3 trigger wizard.
    {&kV3, E_WorkerMessage_V3_TrigCalibShow, {"trigger:0"}, {}},
    {&kV3, E_WorkerMessage_V3_TrigCalibStep1, {}, {D_Task_V3_TrigCalibStep1}},
    {&kV3, E_WorkerMessage_V3_TrigCalibStep2, {}, {D_Task_V3_TrigCalibStep2}},
    {&kV3, E_WorkerMessage_V3_TrigCalibStepSave, {}, {D_Task_V3_TrigCalibStepSave}},
    // V3 selector wizard.
    {&kV3, E_WorkerMessage_V3_SelCalibShow, {"selector:0"}, {}},
    {&kV3, E_WorkerMessage_V3_SelCalibTypeAK, {"selector:2"}, {}, 0},
    {&kV3, E_WorkerMessage_V3_SelCalibTypeG36, {"selector:6"}, {}, 1},
    {&kV3, E_WorkerMessage_V3_SelCalibStep1, {}, {D_Task_V3_SelCalibStep1}},
    {&kV3, E_WorkerMessage_V3_SelCalibStep2, {}, {D_Task_V3_SelCalibStep2}},
    {&kV3, E_WorkerMessage_V3_SelCalibStep3, {}, {D_Task_V3_SelCalibStep3}},
    {&kV3, E_WorkerMessage_V3_SelCalibStep4, {}, {D_Task_V3_SelCalibStep4}},
    {&kV3, E_WorkerMessage_V3_SelCalibStepSave, {}, {D_Task_V3_SelCalibStepSave}},
};

TEST(CalibrationRequestsTest, EveryCalibrationKindChecksTheUnitThenAnswersOrRaisesItsTask) {
  testing::WorkerHarness worker;
  worker.notifier.SetModels(&worker.device, &worker.padrix);
  RegisterCalibrationRequests(worker.loop, worker.context);
  Device& device = worker.device;

  for (const CalibrationCase& c : kCalibrationCases) {
    SCOPED_TRACE(std::string(c.state->name) + ", kind " + std::to_string(c.kind));
    device.ClearTasks();
    // Without this reset the 0 or 1 stored by a type row would carry over into the rows after it.
    device.m_selectorType = kTypeUntouched;
    worker.sink.Clear();
    testing::Apply(device, *c.state);

    // A failure here ends the whole test, not just this row, so later rows are not reported.
    ASSERT_TRUE(worker.PostAndRun(MakeWorkerMessage(c.kind)));

    EXPECT_EQ(worker.sink.Described(), c.notifications);
    // Also guards the refusals: an empty list means the handler answered without leaving a task
    // behind for a later unit.
    EXPECT_EQ(testing::RaisedTasks(device), c.tasks);
    EXPECT_EQ(device.m_selectorType, c.selectorType);
  }
}

// Two selector steps and one trigger step wait, and only the trigger step may survive. The second
// pass repeats this with no unit, where the other selector messages tested are refused.
TEST(CalibrationRequestsTest, SelectorCancelDropsOnlyTheSelectorStepsStillWaiting) {
  testing::WorkerHarness worker;
  worker.notifier.SetModels(&worker.device, &worker.padrix);
  RegisterCalibrationRequests(worker.loop, worker.context);
  Device& device = worker.device;
  // Whatever the unit: a lost one keeps its flags until it is back.
  for (const UnitState* state : {&kV3, &kNothing}) {
    SCOPED_TRACE(state->name);
    device.ClearTasks();
    worker.sink.Clear();
    testing::Apply(device, *state);
    device.SetTask(D_Task_V3_SelCalibStep4, true);
    device.SetTask(D_Task_V3_SelCalibStepSave, true);
    // The control: a cancel that simply cleared all tasks would remove this one too and fail.
    device.SetTask(D_Task_V3_TrigCalibStep1, true);

    ASSERT_TRUE(worker.PostAndRun(MakeWorkerMessage(E_WorkerMessage_V3_SelCalibCancel)));

    // The braces build a list holding this one task number, not a vector of that length.
    EXPECT_EQ(testing::RaisedTasks(device), Tasks{D_Task_V3_TrigCalibStep1});
    // Cancel is silent even with no unit, unlike the selector messages in the table, which answer
    // that nothing is connected.
    EXPECT_TRUE(worker.sink.Described().empty());
  }
}

}  // namespace
}  // namespace voltrane
