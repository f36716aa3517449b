// What the tests of the working unit and its tasks share: a unit attached
// and working (state 19) with the notifier reading the real models, the
// requests on the line in a short form, and the notifications in text form
// including the views.
//
// Test thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "emulator/frame_log.h"
#include "tests/connection/procedure_harness.h"

namespace voltrane::testing {

// Each request frame to the adapter or the unit as its letter and payload
// bytes in hex: "2 04" (mode 4), "w 05 01" (write 1 at 0x05), "A".
inline std::vector<std::string> Requests(DeviceEmulator& emulator) {
  std::vector<std::string> out;
  for (const LoggedFrame& frame : emulator.Log()) {
    if (frame.direction != FrameDirection::kToDevice || frame.bytes.size() < 4) continue;
    std::string text(1, frame.Letter());
    for (std::size_t i = 3; i + 1 < frame.bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", frame.bytes[i]);
      text += hex;
    }
    out.push_back(text);
  }
  return out;
}

// RecordingSink::Describe, with the views named: "sensor-status:0x01",
// "sensors-view:0x01", "statistics-view:0x08", "dtc-view:0x02",
// "device-info", "event-report:<kind>".
inline std::string DescribeWithViews(const Notification& n) {
  using T = NotificationType;
  switch (n.type) {
    case T::EVT_WK_SENSOR_STATUS:
      return "sensor-status:" + RecordingSink::Hex(n.As<SensorStatusEventData>()->flags);
    case T::EVT_WK_SENSORS_VIEW:
      return "sensors-view:" + RecordingSink::Hex(n.As<SensorReadingsEventData>()->flags);
    case T::EVT_WK_STATISTICS_VIEW:
      return "statistics-view:" + RecordingSink::Hex(n.As<StatisticsEventData>()->flags);
    case T::EVT_WK_DTC_VIEW:
      return "dtc-view:" + RecordingSink::Hex(n.As<DtcEventData>()->flags);
    case T::EVT_WK_DEVICE_INFO:
      return "device-info";
    case T::EVT_WK_EVENT_REPORT:
      return "event-report:" + n.As<EventReportEventData>()->eventKind;
    default:
      return RecordingSink::Describe(n);
  }
}

class WorkingUnitHarness : public ProcedureHarness {
 public:
  // The unit of `scenario` attached and read, in state 19, with an empty
  // frame log, trace and notification record.
  explicit WorkingUnitHarness(const std::string& scenario) : ProcedureHarness(scenario) {
    Notifier().SetModels(&Unit(), &Adapter());
    m_attached = AttachUnit();
    Context().state = E_ConnectionProcedure_Device_Connected_With_Software;
    Clear();
  }

  bool Attached() const { return m_attached; }

  void Clear() {
    Emulator().ClearLog();
    Sink().Clear();
    ClearTrace();
  }

  std::vector<std::string> Requests() { return testing::Requests(Emulator()); }
  std::vector<std::string> Seen() {
    std::vector<std::string> out;
    for (const Notification& n : Sink().Notifications()) out.push_back(DescribeWithViews(n));
    return out;
  }

  // Arms a fault in its scenario form ("missing@w#2*2", fault_plan.h).
  void Inject(const std::string& text) {
    FaultRule fault;
    std::string error;
    ASSERT_TRUE(ParseFaultRule(text, fault, error)) << error;
    Emulator().InjectFault(fault);
  }

  // Sets `task` and runs one step: the task's single pass.
  void RunTask(int task) {
    Unit().SetTask(task, true);
    Step();
  }

  // What the unit's EEPROM holds at `address` (not the model's image).
  int UnitByte(int address) {
    int value = -1;
    Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
      if (unit != nullptr) value = unit->Eeprom().At(static_cast<std::size_t>(address));
    });
    return value;
  }

  // The unit stops answering, as if its cable were pulled: the adapter
  // still answers, relayed frames get no reply.
  void UnplugUnit() {
    Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) {
      if (unit != nullptr) unit->PowerOff();
    });
  }
  // The unit back as the reconnecting states leave it (the adapter out of
  // its busy mode first, so that the unit starts its main program), then
  // state 19 again with empty records.
  bool ReattachUnit() {
    Adapter().m_adapterMode = 1;
    if (Adapter().ExecuteAdapterCommand(ADP_SET_MODE) != 0) return false;
    Adapter().m_powerOn = 0;
    if (Adapter().ExecuteAdapterCommand(ADP_SET_POWER) != 0) return false;
    if (!AttachUnit()) return false;
    Context().state = E_ConnectionProcedure_Device_Connected_With_Software;
    Clear();
    return true;
  }

 private:
  bool m_attached = false;
};

}  // namespace voltrane::testing
