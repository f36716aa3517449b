// The snapshot builders of WorkerNotifier: copies of the unit and adapter
// models' current values. The connection procedure reads the unit first;
// nothing here talks to a device.
#include "worker/worker_notifier.h"

#include <cstddef>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

#include "device/device.h"
#include "device/padrix.h"
#include "worker/settings_values.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

// Which units fill a table row. Any also covers a unit that is neither V2 nor V3.
enum class Generation : std::uint8_t { Any, V2, V3 };

// One table row: the slot in the notification's value array and the setting number read for it.
// The number alone does not name the slot: number 15 fills D_Setting_TriggerSensitivity on a V2
// unit but D_Setting_V3TriggerSensitivity on a V3 unit.
struct SnapshotSource {
  SettingIndex index;
  int number;  // Device::GetSetting number
  Generation generation;
};

// Where each of the 27 snapshot values comes from. D_Setting_ActiveBreak is
// translated from the unit's braking percentage to the page's option.
// clang-format off
constexpr SnapshotSource kSnapshotSources[] = {
    {D_Setting_FireSelectorMode,      0, Generation::Any},
    {D_Setting_PrecockingMode,        1, Generation::Any},
    {D_Setting_PrecockingBoost,       2, Generation::Any},
    {D_Setting_BurstMode,             3, Generation::Any},
    {D_Setting_Burst,                 4, Generation::Any},
    {D_Setting_RofStabilization,      5, Generation::Any},
    {D_Setting_RofControl,            6, Generation::Any},
    {D_Setting_SniperDelay,           7, Generation::Any},
    {D_Setting_BatteryProtection,     8, Generation::Any},
    {D_Setting_BatteryCell,           9, Generation::Any},
    {D_Setting_LowBatWarning,        10, Generation::Any},
    {D_Setting_30RoundsLimit,        11, Generation::Any},
    {D_Setting_CycleDetection,       12, Generation::Any},
    {D_Setting_Equalizer,            13, Generation::Any},
    {D_Setting_GearRatio,            14, Generation::Any},
    {D_Setting_ActiveBreak,          19, Generation::Any},
    {D_Setting_TriggerSensitivity,   15, Generation::V2},
    {D_Setting_AugMode,              16, Generation::V2},
    {D_Setting_TriggerSensitivity1,  17, Generation::V2},
    {D_Setting_TriggerSensitivity2,  18, Generation::V2},
    {D_Setting_V3TriggerSensitivity, 15, Generation::V3},
    {D_Setting_TriggerMode,          16, Generation::V3},
    {D_Setting_V3TriggerSensitivity1,17, Generation::V3},
    {D_Setting_V3TriggerSensitivity2,18, Generation::V3},
    {D_Setting_SelectorMode,         20, Generation::V3},
    {D_Setting_SelectorCalibration1, 21, Generation::V3},
    {D_Setting_SelectorCalibration2, 22, Generation::V3},
};
// clang-format on
static_assert(std::size(kSnapshotSources) == kSettingCount);

// The braking percentage as the settings page's option; -1 for a value the
// page has no option for.
std::int16_t ActiveBreakOption(int percent) {
  // The options do not follow the numeric order: 101 comes first as option 0, then 0 as option 1.
  // From there each step of 20 adds one, so 60 gives 4, while 50 gives -1.
  switch (percent) {
    case 101:
      return 0;
    case 0:
      return 1;
    case 20:
      return 2;
    case 40:
      return 3;
    case 60:
      return 4;
    case 80:
      return 5;
    case 100:
      return 6;
    default:
      return -1;
  }
}

// Keeps the low 16 bits and reads them as signed: 40000 becomes -25536 and 65535 becomes -1.
std::int16_t Low16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }

// High and Low split a value into two bytes, so 0x0123 gives 0x01 and 0x23. Bits above the lowest
// 16 are lost.
std::uint8_t High(int value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
std::uint8_t Low(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Joins two bytes of the EEPROM image that need not be neighbours, such as 63 and 75. The indexes
// are not checked, so the caller must keep them inside the image. Bytes 2 and 10 give 2 * 256 + 10
// = 522.
std::uint16_t Word(const Device& d, std::size_t high, std::size_t low) {
  return static_cast<std::uint16_t>(d.m_eeprom[high] << 8 | d.m_eeprom[low]);
}

// A missing device ("NONE") stays distinct from one with an unlisted value ("UNSUPPORTED"). The
// short "KRV" differs from the "KORVALINE" that DeviceLabel() uses in the report.
const char* DeviceText(int device) {
  switch (device) {
    case D_Device_ZIREL:
      return "ZIREL";
    case D_Device_NONE:
      return "NONE";
    case D_Device_KORVALINE:
      return "KRV";
    default:
      return "UNSUPPORTED";
  }
}

// Here "UNKNOWN" is a value of its own, and an unlisted one gives "UNSUPPORTED"; the two firmware
// texts below fall back to "UNKNOWN" instead.
const char* DeviceTypeText(int type) {
  switch (type) {
    case D_DeviceType_V2:
      return "V2";
    case D_DeviceType_UNKNOWN:
      return "UNKNOWN";
    case D_DeviceType_V3:
      return "V3";
    default:
      return "UNSUPPORTED";
  }
}

const char* FirmwareTypeText(int type) {
  switch (type) {
    case D_FirmwareType_Normal:
      return "NORMAL";
    case D_FirmwareType_Basic:
      return "BASIC";
    case D_FirmwareType_Advanced:
      return "ADVANCED";
    case D_FirmwareType_Expert:
      return "EXPERT";
    default:
      return "UNKNOWN";
  }
}

const char* FirmwareStateText(int state) {
  switch (state) {
    case D_FirmwareState_Bootloader:
      return "BOOTLOADER";
    case D_FirmwareState_MainProgram:
      return "MAIN_PROGRAM";
    default:
      return "UNKNOWN";
  }
}

// Statistics record positions: {first position, EEPROM image byte, byte count}.
struct StatisticsSpan {
  // An offset in bytes, not a count of values: a two-byte value at 2 also takes 3. Together the
  // table's rows cover positions 2 to 33 without gap or overlap, the last being 32 + 2 = 34, the
  // size of the record.
  std::size_t position;
  std::size_t eepromByte;
  std::size_t length;
};

// Positions 0-1 (temperature now) come from the live reading, not the image.
// clang-format off
constexpr StatisticsSpan kStatisticsSpans[] = {
    { 2, 30, 2},  // temperature maximum
    { 4, 32, 2},  // temperature minimum
    { 6, 40, 2},  // current maximum
    { 8, 42, 2},  // voltage maximum
    {10, 44, 2},  // voltage minimum
    {12, 46, 2},  // current average
    {14, 48, 2},  // BB1 shot counter
    {16, 50, 2},  // BB2 shot counter
    {18, 52, 1},  // rate of fire maximum
    {19, 53, 1},  // rate of fire minimum (255 = no value)
    {20, 54, 1},  // rate of fire average
    {21, 55, 2},  // semi-auto shot duration maximum
    {23, 57, 2},  // semi-auto shot duration minimum
    {25, 59, 2},  // semi-auto shot duration average
    {27, 34, 2},  // voltage now
    {29, 37, 3},  // total shot counter (24 bits)
    {32, 25, 2},  // current average in semi-auto
};
// clang-format on

}  // namespace

// Without a unit model the view is still queued, with the caller's flags and zeros for the values
// and extra bytes.
void WorkerNotifier::QueueSettingsView(std::uint16_t flags) {
  SettingsViewEventData data;
  data.flags = flags;
  if (m_device != nullptr) {
    const Device& d = *m_device;
    for (const SnapshotSource& source : kSnapshotSources) {
      // A V2 unit fills 20 of the 27 values, a V3 unit 23, and a unit of neither type just the 16
      // marked Any.
      const bool fills = source.generation == Generation::Any ||
                         (source.generation == Generation::V2 && d.m_deviceType == D_DeviceType_V2) ||
                         (source.generation == Generation::V3 && d.m_deviceType == D_DeviceType_V3);
      if (!fills) continue;  // the other generation's entries stay 0
      const int value = d.GetSetting(source.number);
      // The braking percentage is the one value translated: 60 is sent as option 4. The others go
      // out as the unit model gives them, cut to 16 bits.
      data.values[static_cast<std::size_t>(source.index)] =
          source.index == D_Setting_ActiveBreak ? ActiveBreakOption(value) : Low16(value);
    }
    const int selectorMin = d.GetSelectorMin();
    const int selectorMax = d.GetSelectorMax();
    // The order is fixed by position: the sensor mask, four image bytes, then the selector minimum
    // and maximum, high byte first. A minimum of 0x0123 puts 0x01 in extra[5] and 0x23 in
    // extra[6].
    data.extra = {d.m_triggerSensorMask, d.m_eeprom[63], d.m_eeprom[75], d.m_eeprom[76], d.m_eeprom[77],
                  High(selectorMin),     Low(selectorMin), High(selectorMax), Low(selectorMax)};
  }
  Queue(NotificationType::EVT_WK_SETTINGS_VIEW, data);
}

void WorkerNotifier::QueueSensorStatus(std::uint8_t flags) {
  SensorStatusEventData data;
  data.flags = flags;
  if (m_device != nullptr) {
    // Copies image bytes 75 to 79 unchanged. QueueSensorsView() reads 75 to 77 as halves of words
    // instead, so the meaning of these bytes depends on which view is queued.
    for (std::size_t i = 0; i < data.states.size(); ++i) data.states[i] = m_device->m_eeprom[75 + i];
  }
  Queue(NotificationType::EVT_WK_SENSOR_STATUS, data);
}

void WorkerNotifier::QueueSensorsView(std::uint8_t flags) {
  SensorReadingsEventData data;
  data.flags = flags;
  if (m_device != nullptr) {
    const Device& d = *m_device;
    // Settings 16 and 20 are the trigger mode and selector mode in the V3 rows of
    // kSnapshotSources. They are narrowed to one byte here, so just their low 8 bits arrive.
    data.status = {d.m_indicatorState, d.m_selectorBits,         d.m_triggerStage1,
                   d.m_triggerStage2,  Low(d.GetSetting(16)), Low(d.GetSetting(20))};
    // The second word is built from bytes 63 and 75, the pair TriggerReference() describes as the
    // V3 trigger rest value. Settings 21 and 22 are the selector calibrations; here they are
    // unsigned, so a -1 would arrive as 65535, while the settings view sends it as -1.
    data.readings = {Word(d, 76, 77),
                     Word(d, 63, 75),
                     static_cast<std::uint16_t>(d.GetTriggerAdc()),
                     static_cast<std::uint16_t>(d.GetSelectorAdc()),
                     static_cast<std::uint16_t>(d.GetSetting(21)),
                     static_cast<std::uint16_t>(d.GetSetting(22)),
                     static_cast<std::uint16_t>(d.GetSelectorMin()),
                     static_cast<std::uint16_t>(d.GetSelectorMax())};
  }
  Queue(NotificationType::EVT_WK_SENSORS_VIEW, data);
}

void WorkerNotifier::QueueStatisticsView(std::uint8_t flags) {
  StatisticsEventData data;
  data.flags = flags;
  if (m_device != nullptr) {
    const Device& d = *m_device;
    // The live temperature word goes in high byte first: a raw 195 is stored as 0 and 195. It
    // stays raw; no conversion to degrees happens here.
    data.statistics[0] = High(d.m_adcTemp);
    data.statistics[1] = Low(d.m_adcTemp);
    for (const StatisticsSpan& span : kStatisticsSpans) {
      for (std::size_t i = 0; i < span.length; ++i) {
        // Bytes keep their image order, so the row {29, 37, 3} copies bytes 37, 38 and 39 to
        // positions 29, 30 and 31. Nothing checks the bounds: a new row must end within the 34
        // positions.
        data.statistics[span.position + i] = d.m_eeprom[span.eepromByte + i];
      }
    }
    data.temperatureCorrection = d.m_eeprom[69];
  }
  Queue(NotificationType::EVT_WK_STATISTICS_VIEW, data);
}

void WorkerNotifier::QueueDtcView(std::uint8_t flags) {
  DtcEventData data;
  data.flags = flags;
  if (m_device != nullptr) {
    // Image bytes 70 to 74 hold the trouble code bits. They are sent undecoded, and the record
    // does not say which generation they belong to, although a code's bit can differ between V2
    // and V3.
    for (std::size_t i = 0; i < data.codes.size(); ++i) data.codes[i] = m_device->m_eeprom[70 + i];
  }
  Queue(NotificationType::EVT_WK_DTC_VIEW, data);
}

void WorkerNotifier::QueueAdapterEdition() {
  AdapterEditionEventData data;
  if (m_padrix != nullptr) {
    // State 0 is the main program, 1 the bootloader, 2 no adapter.
    data.adapterPresent = m_padrix->m_connectionState >= 0 && m_padrix->m_connectionState <= 1;
    // In the bootloader (state 1) the adapter counts as present but not as running its main
    // program. With state 2, or without an adapter model, both flags are false.
    data.adapterMainProgram = m_padrix->m_connectionState == 0;
    data.regionalLockCapable = m_padrix->m_regionalLockCapable ? 1 : 0;
  }
  Queue(NotificationType::EVT_WK_ADAPTER_EDITION, data);
}

void WorkerNotifier::QueueDeviceInfo() {
  // These texts are what the interface receives when there is no unit model; otherwise each field
  // is overwritten below.
  DeviceInfoEventData data{"NONE", "UNKNOWN", "UNKNOWN", "UNKNOWN", 0.0, 0, false};
  if (m_device != nullptr) {
    const Device& d = *m_device;
    data.device = DeviceText(d.m_device);
    data.deviceType = DeviceTypeText(d.m_deviceType);
    data.deviceFirmwareType = FirmwareTypeText(d.m_firmwareType);
    data.deviceFirmwareState = FirmwareStateText(d.m_firmwareState);
    data.deviceVersionNumber = d.m_version;
    data.deviceBetaVersionNumber = d.m_betaNumber;
    data.regionalLockState = d.IsRegionalLockOn();
  }
  // The firmware state is not part of the trace.
  std::ostringstream trace;
  // The text has to be built before the record is queued, because queuing moves the strings out of
  // it. The >< marks make an empty text or stray blanks visible.
  trace << "\n"
        << "evt_data->device = >" << data.device << "<\n"
        << "evt_data->deviceType = >" << data.deviceType << "<\n"
        << "evt_data->deviceFirmwareType = >" << data.deviceFirmwareType << "<\n"
        << "evt_data->deviceVersionNumber = >" << data.deviceVersionNumber << "<\n"
        << "evt_data->deviceBetaVersionNumber = >" << data.deviceBetaVersionNumber << "<\n"
        << "evt_data->regionalLockState = >" << (data.regionalLockState ? "true" : "false") << "<\n";
  Trace(trace.str());
  // The record is handed over by move, so its texts must not be read after this call.
  Queue(NotificationType::EVT_WK_DEVICE_INFO, std::move(data));
}

}  // namespace voltrane
