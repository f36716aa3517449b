#include "connection/statistics_tasks.h"

#include <cstddef>
#include <string>

#include "core/text_helpers.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "platform/trace.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

constexpr int kBusyMode = 4;
constexpr int kIdleMode = 3;
constexpr std::uint8_t kStatisticsViewFill = 1;

// --- Resets ---

// The statistics groups of the statistics page, each with its reset writes
// in the order the unit takes them.
struct ResetGroup {
  const EepromWrite* writes;
  std::size_t count;
};

constexpr EepromWrite kRateOfFire[] = {{0x34, 0x00}, {0x36, 0x00}, {0x35, 0xFF}};
constexpr EepromWrite kSemiDuration[] = {{0x37, 0x00}, {0x38, 0x00}, {0x3B, 0x00},
                                         {0x3C, 0x00}, {0x39, 0xFF}, {0x3A, 0xFF}};
constexpr EepromWrite kTemperature[] = {{0x1E, 0xFF}, {0x1F, 0xFF}, {0x20, 0x00}, {0x21, 0x00}};
constexpr EepromWrite kCurrent[] = {{0x28, 0x00}, {0x29, 0x00}, {0x2E, 0x00}, {0x2F, 0x00}, {0x19, 0x00}, {0x1A, 0x00}};
constexpr EepromWrite kVoltage[] = {{0x2A, 0x00}, {0x2B, 0x00}, {0x2C, 0xFF}, {0x2D, 0xFF}, {0x22, 0x00}, {0x23, 0x00}};
constexpr EepromWrite kBb1Counter[] = {{0x30, 0x00}, {0x31, 0x00}};
constexpr EepromWrite kBb2Counter[] = {{0x32, 0x00}, {0x33, 0x00}};
constexpr EepromWrite kTotalCounter[] = {{0x25, 0x00}, {0x26, 0x00}, {0x27, 0x00}};

template <std::size_t N>
constexpr ResetGroup Group(const EepromWrite (&writes)[N]) {
  return {writes, N};
}

constexpr ResetGroup kGroups[] = {Group(kRateOfFire),  Group(kSemiDuration), Group(kTemperature),
                                  Group(kCurrent),     Group(kVoltage),      Group(kBb1Counter),
                                  Group(kBb2Counter),  Group(kTotalCounter)};

// A reset task writes the groups first..last; resetting everything leaves
// the three shot counters alone. Its texts name what it resets (nothing for
// everything), as in "Reset statistics (Rate of fire) has been finished
// successfully.".
struct ResetTask {
  int task;
  int firstGroup;
  int lastGroup;
  const char* name;
};

constexpr ResetTask kResetTasks[] = {
    {D_Task_StatsResetROF, 0, 0, "Rate of fire"},
    {D_Task_StatsResetSD, 1, 1, "Semi duration"},
    {D_Task_StatsResetTemp, 2, 2, "Temperature"},
    {D_Task_StatsResetCurr, 3, 3, "Current"},
    {D_Task_StatsResetVolt, 4, 4, "Voltage"},
    {D_Task_StatsResetBB1, 5, 5, "BB1 Counter"},
    {D_Task_StatsResetBB2, 6, 6, "BB2 Counter"},
    {D_Task_StatsResetTotal, 7, 7, "TOTAL Counter"},
    {D_Task_StatsResetAll, 0, 4, nullptr},
};

const ResetTask& ResetRow(int task) { return kResetTasks[task - D_Task_StatsResetROF]; }

std::string ResetText(const ResetTask& row, const char* outcome) {
  std::string text = "Reset statistics";
  if (row.name != nullptr) text += std::string(" (") + row.name + ")";
  return text + outcome;
}

// --- Validation ---

enum class Reported : std::uint8_t { kDecimal, kDegrees, kVolts };

// One stored statistic: valid from `min` to `max` or when it equals `also`
// (the value a reset leaves; -1 none); out of range it is rewritten with
// `reset`, high byte first.
struct StatisticCheck {
  const char* key;
  std::uint8_t address;
  std::uint8_t width;  // bytes
  unsigned min;
  unsigned max;
  int also;
  Reported reported;
  unsigned reset;
};

// clang-format off
constexpr StatisticCheck kChecks[] = {
    {"sts_max_rof",    0x34, 1, 0,   120,  -1,     Reported::kDecimal, 0x00},
    {"sts_avg_rof",    0x36, 1, 0,   120,  -1,     Reported::kDecimal, 0x00},
    {"sts_min_rof",    0x35, 1, 1,   120,  0xFF,   Reported::kDecimal, 0xFF},
    {"sts_max_sem_d",  0x37, 2, 0,   500,  -1,     Reported::kDecimal, 0x0000},
    {"sts_avg_sem_d",  0x3B, 2, 0,   500,  -1,     Reported::kDecimal, 0x0000},
    {"sts_min_sem_d",  0x39, 2, 1,   500,  0xFFFF, Reported::kDecimal, 0xFFFF},
    {"sts_max_t",      0x1E, 2, 119, 240,  0xFFFF, Reported::kDegrees, 0xFFFF},
    {"sts_min_t",      0x20, 2, 119, 240,  0,      Reported::kDegrees, 0x0000},
    {"sts_max_i",      0x28, 2, 0,   300,  -1,     Reported::kDecimal, 0x0000},
    {"sts_avg_i",      0x2E, 2, 0,   300,  -1,     Reported::kDecimal, 0x0000},
    {"sts_avg_semi_i", 0x19, 2, 0,   300,  -1,     Reported::kDecimal, 0x0000},
    {"sts_max_v",      0x2A, 2, 0,   1335, -1,     Reported::kVolts,   0x0000},
    {"sts_min_v",      0x2C, 2, 1,   1335, 0xFFFF, Reported::kVolts,   0xFFFF},
};
// clang-format on

constexpr const char* kUnrepairedText = "Statistics out of range could not be reset.";

unsigned StoredValue(const Device& device, const StatisticCheck& check) {
  const unsigned high = device.m_eeprom[check.address];
  return check.width == 1 ? high : (high << 8 | device.m_eeprom[check.address + 1u]);
}

bool InRange(const StatisticCheck& check, unsigned value) {
  return (value >= check.min && value <= check.max) || (check.also >= 0 && value == static_cast<unsigned>(check.also));
}

// The raw temperature in degrees as the unit's sensor curve gives it,
// rounded half up.
std::string Degrees(unsigned raw) {
  const long double x = raw * static_cast<long double>(3000.0f) * static_cast<long double>(1.0f / 1024.0f);
  const long double t = 20.0f + (571.0f - x) * 10.0f / 22.0f;
  return IntToString(static_cast<std::int32_t>(t + 0.5f));
}

std::string Volts(unsigned raw) { return DoubleToFixedString(raw * 3 * 7.66667 / 1024, 2); }

std::string Report(const StatisticCheck& check, unsigned value) {
  switch (check.reported) {
    case Reported::kDegrees: return Degrees(value);
    case Reported::kVolts: return Volts(value);
    case Reported::kDecimal: break;
  }
  return IntToString(static_cast<std::int32_t>(value));
}

// The validation's rounds count one kind of work.
constexpr int kValidationWork = 0;

}  // namespace

bool StatisticsTasks::FailedRounds::Count(const std::string& unitKey, int workKey) {
  if (unitKey != unit || workKey != work) {
    unit = unitKey;
    work = workKey;
    count = 0;
  }
  if (++count < kFailedRoundLimit) return false;
  count = 0;
  return true;
}

bool StatisticsTasks::RunUnitTask(int task) {
  if (task < D_Task_StatsResetROF || task > D_Task_StatsResetAll) return false;
  RunReset(task);
  return true;
}

void StatisticsTasks::RunReset(int task) {
  ProcedureContext::TraceUnitTask(E_ConnectionProcedure_Device_Connected_With_Software, task);
  const ResetTask& row = ResetRow(task);
  if (!m_context.SendMode(kBusyMode)) {
    m_context.AdapterLost();
    return;
  }
  // The configuration mode's answer text is not judged: a refusal shows in
  // the writes.
  if (!m_context.Unit(DEV_ENTER_CONFIG)) {
    LostDuringReset(task);
    return;
  }
  for (int g = row.firstGroup; g <= row.lastGroup; ++g) {
    const ResetGroup& group = kGroups[g];
    for (std::size_t i = 0; i < group.count; ++i) {
      if (m_context.WriteEeprom(group.writes[i].address, group.writes[i].data)) continue;
      if (!m_context.WriteRefused()) {
        LostDuringReset(task);
        return;
      }
      // The unit answered and declined the value: it is still there, so
      // this is the reset's failure, not a lost unit to power again. What
      // it took stays written, and the page shows the image as it is.
      TraceLine() << "\nStatistics reset refused by the unit at 0x" << ByteToHex(group.writes[i].address);
      EndReset(task, " has failed.");
      return;
    }
  }
  EndReset(task, " has been finished successfully.");
}

void StatisticsTasks::LostDuringReset(int task) {
  const ResetTask& row = ResetRow(task);
  // The flag stays for the next connection, unless this unit has failed
  // the task too often in a row.
  if (m_resetRounds.Count(UnitKey(), task)) {
    m_context.links.device.SetTask(task, false);
    m_context.links.notifier.QueueErrorDialog(false);
    m_context.Status(ResetText(row, " has failed."));
    TraceLine() << "\nStatistics reset given up after " << static_cast<int>(kFailedRoundLimit) << " failed rounds";
  }
  m_context.UnitLost();
}

void StatisticsTasks::EndReset(int task, const char* outcome) {
  const ResetTask& row = ResetRow(task);
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  m_resetRounds.Clear();
  if (!m_context.SendMode(kIdleMode)) {
    m_context.AdapterLost();
    return;
  }
  device.SetTask(task, false);
  if (device.SupportsStatistics()) notifier.QueueStatisticsView(kStatisticsViewFill);
  notifier.QueueErrorDialog(false);
  m_context.Status(ResetText(row, outcome));
}

void StatisticsTasks::RunState(int state) {
  ProcedureContext::TraceState(state);
  Device& device = m_context.links.device;
  const std::string unit = UnitKey();
  const bool rewrite = m_givenUpUnits.count(unit) == 0;

  std::string text = "{";
  bool failed = false;
  bool refused = false;
  if (device.SupportsStatistics()) {
    for (const StatisticCheck& check : kChecks) {
      const unsigned value = StoredValue(device, check);
      if (InRange(check, value)) continue;
      text += "\"" + std::string(check.key) + "\":" + Report(check, value) + ",";
      if (!rewrite) continue;
      // Plain writes: the unit takes its statistics outside configuration
      // mode. Every check and write runs whatever an earlier one answered.
      for (unsigned b = 0; b < check.width; ++b) {
        const unsigned shift = 8 * (check.width - 1 - b);
        const auto address = static_cast<std::uint8_t>(check.address + b);
        if (m_context.WriteEeprom(address, static_cast<std::uint8_t>(check.reset >> shift))) continue;
        if (m_context.WriteRefused()) {
          refused = true;
        } else {
          failed = true;
        }
      }
    }
  }
  if (text == "{") {
    text = "-1";
  } else {
    text.back() = '}';
  }
  device.m_statsErrorReportMsg = text;
  TraceLine() << "\n\nstatsErrorReportMsg = " << text << "\n";

  if (refused) {
    // A unit that declines a rewrite answers and keeps its value: asking it
    // again at every connection would only power it off and on for good.
    GiveUpRewrites(unit, "\nStatistics rewrite refused by the unit; not asked again for this unit");
  }
  if (!failed) {
    m_validationRounds.Clear();
    m_context.Next(E_ConnectionProcedure_ZIREL_Get_ADC);
    return;
  }
  if (m_validationRounds.Count(unit, kValidationWork)) {
    GiveUpRewrites(unit, "\nStatistics rewrite given up after " + std::to_string(kFailedRoundLimit) + " failed rounds");
  }
  m_context.UnitLost();
}

void StatisticsTasks::GiveUpRewrites(const std::string& unit, const std::string& traceLine) {
  if (!m_givenUpUnits.insert(unit).second) return;
  m_context.Status(kUnrepairedText);
  TraceLine() << traceLine;
}

std::string StatisticsTasks::UnitKey() const { return m_context.links.device.m_serialNumber; }

}  // namespace voltrane
