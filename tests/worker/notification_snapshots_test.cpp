/*
 * Checks that the notifier turns the state of a device and an adapter into the right event
 * records, and how it hands them over. The fixture joins the notifier to both models and fills the
 * device's image with a known pattern; a test then sets a few fields, queues a notification and
 * reads the record back through Last(). Last() expects exactly one notification in the sink, so a
 * test that queues again has to clear the sink first. The final test looks at the sink's
 * hand-overs instead, to see how nested batches group what is queued.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/worker/worker_test_support.h"
#include "worker/settings_values.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

class SnapshotsTest : public ::testing::Test, protected testing::WorkerHarness {
 protected:
  // The notifier gets the addresses of both models, so a field changed later in a test shows up in
  // the next notification queued. Image bytes are eight bits wide: the pattern would wrap above
  // address 255, far beyond the addresses the tests read.
  SnapshotsTest() {
    notifier.SetModels(&device, &padrix);
    // Every image byte holds its own address, so each value names its source.
    for (std::size_t i = 0; i < device.m_eeprom.size(); ++i) device.m_eeprom[i] = static_cast<std::uint8_t>(i);
  }

  // Uses EXPECT because a fatal ASSERT needs a function returning void. If the notification is
  // missing or duplicated, the test is marked failed and the caller reads a static empty record
  // instead of going through null. The reference points into the sink, so it must not be used
  // after the next Queue() or Clear().
  template <class T>
  const T& Last(NotificationType type) {
    EXPECT_EQ(sink.Notifications().size(), 1u);
    const T* record = sink.Only<T>(type);
    EXPECT_NE(record, nullptr);
    static const T empty{};
    return record != nullptr ? *record : empty;
  }
};

using Values = std::array<std::int16_t, kSettingCount>;

// The first 16 values are the same in each row; indexes 16 to 19 are filled for V2, 20 to 26 for
// V3, and stay 0 otherwise. V2 carries byte 0xC5 whole, while V3 splits it: the top two bits give
// 3 and the low bits give the 5 in (0x05 << 8) | 15.
struct SettingsViewCase {
  const char* name;
  int deviceType;
  Values values;
  // The trigger sensor mask, then image bytes 63, 75, 76 and 77, then the selector minimum and
  // maximum, high byte first: 0x01, 0x72 is 370 and 0x00, 0x1C is 28. The last four stay 0 unless
  // the device is a V3.
  std::array<std::uint8_t, 9> extra;
};

// Image bytes beyond their addresses: 2 = 0xC5, 61 = 40 (braking 40 %),
// 78/79 = 0x9001 (above 32767: the snapshot keeps the low 16 bits, signed).
// V3 0.4 reads its selector range from bytes 112..114: max 28, min 370.
// clang-format off
const SettingsViewCase kSettingsViewCases[] = {
    {"V2", D_DeviceType_V2,
     {5, 0, 6, 7, 1, 10, 8, 13, 3, 9, 4, 11, 18, 14, 12, 3,
      0xC5, 15, 16, 17,
      0, 0, 0, 0, 0, 0, 0},
     {0x5A, 63, 75, 76, 77, 0, 0, 0, 0}},
    {"V3", D_DeviceType_V3,
     {5, 0, 6, 7, 1, 10, 8, 13, 3, 9, 4, 11, 18, 14, 12, 3,
      0, 0, 0, 0,
      -28671, 3, (0x05 << 8) | 15, (16 << 8) | 17, 1, (1 << 8) | 66, (67 << 8) | 68},
     {0x5A, 63, 75, 76, 77, 0x01, 0x72, 0x00, 0x1C}},
    {"neither", D_DeviceType_UNKNOWN,
     {5, 0, 6, 7, 1, 10, 8, 13, 3, 9, 4, 11, 18, 14, 12, 3,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0x5A, 63, 75, 76, 77, 0, 0, 0, 0}},
};
// clang-format on

TEST_F(SnapshotsTest, SettingsViewFillsOnlyTheConnectedGenerationsEntries) {
  device.m_eeprom[2] = 0xC5;
  device.m_eeprom[61] = 40;
  // The pair is read high byte first: 0x9001 is 36865, and 36865 - 65536 = -28671, the signed
  // value in the V3 row.
  device.m_eeprom[78] = 0x90;
  device.m_eeprom[79] = 0x01;
  device.m_triggerSensorMask = 0x5A;
  device.m_version = 0.4;
  for (const SettingsViewCase& c : kSettingsViewCases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    // The image stays the same from row to row, so differences between the rows come from the
    // device type alone.
    device.m_deviceType = c.deviceType;
    notifier.QueueSettingsView(0x00E3);
    const auto& view = Last<SettingsViewEventData>(NotificationType::EVT_WK_SETTINGS_VIEW);
    EXPECT_EQ(view.flags, 0x00E3);
    // Whole arrays are compared, so an entry filled for the wrong generation fails the test as
    // well.
    EXPECT_EQ(view.values, c.values);
    EXPECT_EQ(view.extra, c.extra);
  }
}

// Multiples of 20 up to 100 become percent / 20 + 1, so 40 gives 3. The value 101 has an option of
// its own, 0, and the other percentages tried give -1 instead of being rounded to a neighbour.
TEST_F(SnapshotsTest, BrakingPercentageBecomesThePagesOption) {
  struct Case {
    std::uint8_t percent;
    std::int16_t option;
  };
  const Case cases[] = {{0, 1},   {20, 2},   {40, 3},  {60, 4},  {80, 5},
                        {100, 6}, {101, 0},  {1, -1},  {99, -1}, {102, -1}, {255, -1}};
  for (const Case& c : cases) {
    sink.Clear();
    device.m_eeprom[61] = c.percent;
    notifier.QueueSettingsView(0x0021);
    EXPECT_EQ(Last<SettingsViewEventData>(NotificationType::EVT_WK_SETTINGS_VIEW).values[D_Setting_ActiveBreak],
              c.option)
        << int(c.percent);
  }
}

// The record is not in address order: the live temperature reading comes first, high byte before
// low, then bytes 30 to 33, 40 to 60, 34, 35, 37 to 39, 25 and 26. Byte 36 is left out.
TEST_F(SnapshotsTest, StatisticsViewCopiesTheImageInRecordOrder) {
  device.m_adcTemp = 0x1234;
  notifier.QueueStatisticsView(0x08);
  const auto& stats = Last<StatisticsEventData>(NotificationType::EVT_WK_STATISTICS_VIEW);
  const std::array<std::uint8_t, 34> expected = {0x12, 0x34, 30, 31, 32, 33, 40, 41, 42, 43, 44, 45,
                                                 46,   47,   48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                                                 58,   59,   60, 34, 35, 37, 38, 39, 25, 26};
  EXPECT_EQ(stats.flags, 0x08);
  EXPECT_EQ(stats.statistics, expected);
  // Byte 69 travels in a field of its own, outside the 34 bytes.
  EXPECT_EQ(stats.temperatureCorrection, 69);
}

TEST_F(SnapshotsTest, DtcAndV2SensorViewsCopyTheirImageBytes) {
  notifier.QueueDtcView(2);
  const auto& dtc = Last<DtcEventData>(NotificationType::EVT_WK_DTC_VIEW);
  EXPECT_EQ(dtc.flags, 2);
  EXPECT_EQ(dtc.codes, (std::array<std::uint8_t, 5>{70, 71, 72, 73, 74}));

  sink.Clear();
  notifier.QueueSensorStatus(1);
  const auto& sensors = Last<SensorStatusEventData>(NotificationType::EVT_WK_SENSOR_STATUS);
  EXPECT_EQ(sensors.flags, 1);
  EXPECT_EQ(sensors.states, (std::array<std::uint8_t, 5>{75, 76, 77, 78, 79}));
}

// The status bytes mix live fields with the two modes, which sit in the top two bits of bytes 2
// and 65 (0x80 and 0x81 both give 2). The second reading joins bytes that are not neighbours: 63
// is its high byte and 75 its low byte.
TEST_F(SnapshotsTest, V3SensorsViewCarriesLiveStatesAndReadings) {
  device.m_deviceType = D_DeviceType_V3;
  device.m_version = 0.4;
  device.m_indicatorState = 1;
  device.m_selectorBits = 0x08;
  device.m_triggerStage1 = 133;
  device.m_triggerStage2 = 0;
  device.m_triggerAdc = 500;                                   // scaled by 1/5
  // Only the low 15 bits are scaled: 1000 / 5 = 200, and the flag is put back as 0x8000 | 200.
  device.m_selectorAdc = static_cast<std::int16_t>(0x8000 | 1000);  // overexposed: bit 15 kept
  device.m_eeprom[2] = 0x80;   // trigger mode 2
  device.m_eeprom[65] = 0x81;  // selector mode 2, point 1 high bits 1
  notifier.QueueSensorsView(2);
  const auto& view = Last<SensorReadingsEventData>(NotificationType::EVT_WK_SENSORS_VIEW);
  EXPECT_EQ(view.flags, 2);
  EXPECT_EQ(view.status, (std::array<std::uint8_t, 6>{1, 0x08, 133, 0, 2, 2}));
  EXPECT_EQ(view.readings,
            (std::array<std::uint16_t, 8>{(76 << 8) | 77, (63 << 8) | 75, 100, 0x8000 | 200, (1 << 8) | 66,
                                          (67 << 8) | 68, 370, 28}));
}

// State 0 means present and running the main program, 1 present without it, 2 absent. The lock
// capability is passed on whatever the state, as the last case shows with an absent adapter.
TEST_F(SnapshotsTest, AdapterEditionFollowsTheAdaptersState) {
  struct Case {
    int connectionState;
    bool capable;
    AdapterEditionEventData expected;
  };
  const Case cases[] = {{0, true, {true, true, 1}}, {1, false, {true, false, 0}}, {2, true, {false, false, 1}}};
  for (const Case& c : cases) {
    sink.Clear();
    padrix.m_connectionState = c.connectionState;
    padrix.m_regionalLockCapable = c.capable;
    notifier.QueueAdapterEdition();
    const auto& edition = Last<AdapterEditionEventData>(NotificationType::EVT_WK_ADAPTER_EDITION);
    EXPECT_EQ(edition.adapterPresent, c.expected.adapterPresent) << c.connectionState;
    EXPECT_EQ(edition.adapterMainProgram, c.expected.adapterMainProgram) << c.connectionState;
    EXPECT_EQ(edition.regionalLockCapable, c.expected.regionalLockCapable) << c.connectionState;
  }
}

// The texts follow the order device, device type, firmware type, firmware state. Numbers outside
// the known ones fall back differently: device 42 and device type 3 become UNSUPPORTED, whereas
// firmware type 9 and firmware state 7 become UNKNOWN.
struct DeviceInfoCase {
  int device;
  int deviceType;
  int firmwareType;
  int firmwareState;
  const char* texts[4];
};

const DeviceInfoCase kDeviceInfoCases[] = {
    {D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Normal, D_FirmwareState_MainProgram,
     {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM"}},
    {D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Basic, D_FirmwareState_Bootloader,
     {"ZIREL", "V3", "BASIC", "BOOTLOADER"}},
    {D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Advanced, D_FirmwareState_MainProgram,
     {"ZIREL", "V3", "ADVANCED", "MAIN_PROGRAM"}},
    {D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Expert, D_FirmwareState_MainProgram,
     {"ZIREL", "V2", "EXPERT", "MAIN_PROGRAM"}},
    {D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareType_Unknown, D_FirmwareState_MainProgram,
     {"KRV", "UNKNOWN", "UNKNOWN", "MAIN_PROGRAM"}},
    {D_Device_NONE, D_DeviceType_UNKNOWN, D_FirmwareType_Unknown, D_FirmwareState_Unknown,
     {"NONE", "UNKNOWN", "UNKNOWN", "UNKNOWN"}},
    {D_Device_UNSUPPORTED, 3, 9, 7, {"UNSUPPORTED", "UNSUPPORTED", "UNKNOWN", "UNKNOWN"}},
    {42, -1, -1, -1, {"UNSUPPORTED", "UNSUPPORTED", "UNKNOWN", "UNKNOWN"}},
};

TEST_F(SnapshotsTest, DeviceInfoTranslatesTheIdentity) {
  for (const DeviceInfoCase& c : kDeviceInfoCases) {
    SCOPED_TRACE(c.texts[0] + std::string("/") + c.texts[1] + "/" + c.texts[2] + "/" + c.texts[3]);
    sink.Clear();
    device.m_device = c.device;
    device.m_deviceType = c.deviceType;
    device.m_firmwareType = c.firmwareType;
    device.m_firmwareState = c.firmwareState;
    ::testing::internal::CaptureStdout();
    // This call also prints a trace to standard output; it is captured and dropped here to keep
    // the test log readable.
    notifier.QueueDeviceInfo();
    ::testing::internal::GetCapturedStdout();
    const auto& info = Last<DeviceInfoEventData>(NotificationType::EVT_WK_DEVICE_INFO);
    EXPECT_EQ(info.device, c.texts[0]);
    EXPECT_EQ(info.deviceType, c.texts[1]);
    EXPECT_EQ(info.deviceFirmwareType, c.texts[2]);
    EXPECT_EQ(info.deviceFirmwareState, c.texts[3]);
  }
}

TEST_F(SnapshotsTest, DeviceInfoCopiesNumbersAndWritesItsTrace) {
  device.m_device = D_Device_ZIREL;
  device.m_deviceType = D_DeviceType_V3;
  device.m_firmwareType = D_FirmwareType_Normal;
  device.m_firmwareState = D_FirmwareState_MainProgram;
  device.m_version = 0.45;
  device.m_betaNumber = 7;
  device.m_eeprom[64] = 1;  // Regional Lock on
  // With fixed set and the default precision of 6, the version would print as 0.450000 instead of
  // 0.45.
  std::cout.setf(std::ios::fixed);  // a caller's stream format must not leak into the trace
  ::testing::internal::CaptureStdout();
  notifier.QueueDeviceInfo();
  const std::string trace = ::testing::internal::GetCapturedStdout();
  // std::cout is shared by the whole process, so the flag is taken off again before other tests
  // print.
  std::cout.unsetf(std::ios::fixed);

  EXPECT_EQ(trace,
            "\n"
            "evt_data->device = >ZIREL<\n"
            "evt_data->deviceType = >V3<\n"
            "evt_data->deviceFirmwareType = >NORMAL<\n"
            "evt_data->deviceVersionNumber = >0.45<\n"
            "evt_data->deviceBetaVersionNumber = >7<\n"
            "evt_data->regionalLockState = >true<\n");
  const auto& info = Last<DeviceInfoEventData>(NotificationType::EVT_WK_DEVICE_INFO);
  EXPECT_DOUBLE_EQ(info.deviceVersionNumber, 0.45);
  EXPECT_EQ(info.deviceBetaVersionNumber, 7);
  EXPECT_TRUE(info.regionalLockState);

  sink.Clear();
  // The value 2 is non-zero but still reads as lock off.
  device.m_eeprom[64] = 2;
  ::testing::internal::CaptureStdout();
  notifier.QueueDeviceInfo();
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("evt_data->regionalLockState = >false<\n"),
            std::string::npos);
  EXPECT_FALSE(Last<DeviceInfoEventData>(NotificationType::EVT_WK_DEVICE_INFO).regionalLockState);
}

// Three notifications queued inside nested batches must arrive as one hand-over of 3, between two
// single ones. In the described list, type:13 is the sensors view and type:14 the statistics view.
TEST_F(SnapshotsTest, ABatchHandsWhatItHoldsOverAtOnceInOrder) {
  using Sizes = std::vector<std::size_t>;
  notifier.QueueStatus("before");
  {
    const WorkerNotifier::Batch batch(notifier);
    notifier.QueueSensorsView(1);
    {
      const WorkerNotifier::Batch inner(notifier);  // joins the outer batch
      notifier.QueueStatisticsView(8);
    }
    // The inner batch has already ended here, yet the sink has seen nothing but the first status.
    EXPECT_EQ(sink.HandOvers(), Sizes{1}) << "nothing leaves before the outermost batch ends";
    notifier.QueueStatus("last");
  }
  { const WorkerNotifier::Batch empty(notifier); }
  notifier.QueueStatus("after");

  EXPECT_EQ(sink.HandOvers(), (Sizes{1, 3, 1})) << "an empty batch hands nothing over";
  EXPECT_EQ(sink.Described(), (std::vector<std::string>{"status:before", "type:13", "type:14", "status:last",
                                                        "status:after"}));
}

}  // namespace
}  // namespace voltrane
