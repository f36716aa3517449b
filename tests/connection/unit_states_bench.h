// What the unit-state tests share: a harness with the program's English
// texts and the adapter found (next state 12), a run that steps over the
// statistics check of state 29 (with valid statistics it sends nothing), and
// short text forms of the request frames, the traced states and the
// notifications, so that a test lists what the unit and the interface see.
//
// Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "core/language_resources.h"
#include "tests/connection/procedure_harness.h"

namespace voltrane::testing {

using Lines = std::vector<std::string>;

inline const LanguageResources& EnglishTexts() {
  static const LanguageResources texts("en", VOLTRANE_SOURCE_DIR);
  return texts;
}

// A harness with the program's English texts and snapshots of the models,
// the adapter found and nothing logged yet.
struct Bench {
  explicit Bench(const std::string& scenario) : h(scenario) {
    h.Context().links.texts = &EnglishTexts();
    h.Notifier().SetModels(&h.Unit(), &h.Adapter());
    attached = h.AttachAdapter();
    h.Emulator().ClearLog();
  }
  ProcedureHarness h;
  bool attached = false;
};

inline bool RunTo(ProcedureHarness& h, int state, int maxSteps = 5000) {
  return h.RunUntil(
      [&] {
        if (h.Context().state == E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation) {
          h.Context().Next(E_ConnectionProcedure_ZIREL_Get_ADC);
        }
        return h.Context().state == state;
      },
      maxSteps);
}

// Runs one state's step (and the wait it asks for) from `state`.
inline void StepFrom(ProcedureHarness& h, int state) {
  h.Context().Next(state);
  h.Step();
}

// The state the procedure goes to, whether or not through a wait.
inline int NextState(ProcedureHarness& h) {
  const int state = h.Context().state;
  return state == E_ConnectionProcedure_Init_Wait || state == E_ConnectionProcedure_Wait ? h.Context().stateAfterWait
                                                                                         : state;
}

// The traced states without their common prefix: "Device_Reset", "Init_Wait: 80".
inline Lines States(const ProcedureHarness& h) {
  Lines out;
  for (const std::string& line : h.TracedStates()) out.push_back(line.substr(22));
  return out;
}

// The request frames as letter and payload: "V", "3 01", "r 00 14".
inline Lines Requests(ProcedureHarness& h) {
  Lines out;
  for (const LoggedFrame& f : h.Emulator().Log()) {
    if (f.direction != FrameDirection::kToDevice || f.bytes.size() < 4) continue;
    std::string text(1, f.Letter());
    for (std::size_t i = 3; i + 1 < f.bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", f.bytes[i]);
      text += hex;
    }
    out.push_back(text);
  }
  return out;
}

inline std::vector<std::uint64_t> RequestTimes(ProcedureHarness& h) {
  std::vector<std::uint64_t> out;
  for (const LoggedFrame& f : h.Emulator().Log()) {
    if (f.direction == FrameDirection::kToDevice) out.push_back(f.time_ms);
  }
  return out;
}

inline std::string Name(UiTarget t) {
  switch (t) {
    case UiTarget::DeviceStatusLabel: return "StatusLabel";
    case UiTarget::DeviceStatusText: return "Status";
    case UiTarget::DeviceVersionLabel: return "VersionLabel";
    case UiTarget::DeviceVersionText: return "Version";
    case UiTarget::DeviceUpdateVersionLabel: return "AvailableLabel";
    case UiTarget::DeviceUpdateVersionText: return "Available";
    case UiTarget::DeviceSerialLabel: return "SerialLabel";
    case UiTarget::DeviceSerialText: return "Serial";
    case UiTarget::DevicePicture: return "Device";
    case UiTarget::DeviceSectionPicture: return "Section";
    case UiTarget::DeviceLinkPicture: return "Link";
    case UiTarget::Link2Picture: return "Link2";
    case UiTarget::DeviceSchemePicture: return "Scheme";
    default: return RecordingSink::TargetName(t);
  }
}

inline std::string Name(UiPicture p) {
  switch (p) {
    case UiPicture::Link2On: return "Link2On";
    case UiPicture::Link2Off: return "Link2Off";
    case UiPicture::DeviceSectionOn: return "SectionOn";
    case UiPicture::DeviceSectionOff: return "SectionOff";
    case UiPicture::DeviceLinkOn: return "LinkOn";
    case UiPicture::DeviceLinkOff: return "LinkOff";
    case UiPicture::DeviceUnitV2: return "UnitV2";
    case UiPicture::DeviceUnitV3: return "UnitV3";
    case UiPicture::DeviceKorvaline: return "Korvaline";
    case UiPicture::DeviceUnknown: return "Unknown";
    case UiPicture::DeviceNone: return "None";
    case UiPicture::DeviceReconnecting: return "Reconnecting";
    case UiPicture::SchemeDeviceV2: return "SchemeV2";
    case UiPicture::SchemeDeviceV3: return "SchemeV3";
    case UiPicture::SchemeKorvaline: return "SchemeKorvaline";
    case UiPicture::SchemeUnitOn: return "SchemeUnitOn";
    case UiPicture::SchemeUnitOff: return "SchemeUnitOff";
    default: return "#" + std::to_string(static_cast<int>(p));
  }
}

inline std::string Name(Rgb c) {
  if (c == ColourGrey) return "grey";
  if (c == ColourWhite) return "white";
  if (c == ColourYellow) return "yellow";
  if (c == ColourOrange) return "orange";
  return "rgb";
}

// What the interface is told, one line each: "show:Link:LinkOn",
// "colour:StatusLabel:yellow", "Version=0.4(white)", "status:...",
// "info:ZIREL/V3/ADVANCED/MAIN_PROGRAM", "stats:0x04", "dtc:0x02",
// "v2-sensors:0x02", "v3-sensors:0x02", "report:<kind>", and the recording
// sink's lines for the rest.
inline Lines Told(ProcedureHarness& h) {
  using T = NotificationType;
  Lines out;
  for (const Notification& n : h.Sink().Notifications()) {
    if (n.type == T::EVT_WK_CONTROL_VALUE) {
      const auto* d = n.As<ControlValueEventData>();
      out.push_back("show:" + Name(d->target) + ":" + Name(d->picture));
    } else if (n.type == T::EVT_WK_COLOUR) {
      const auto* d = n.As<LabelColourEventData>();
      out.push_back("colour:" + Name(d->target) + ":" + Name(d->colour));
    } else if (n.type == T::EVT_WK_LABEL_COLOUR && n.As<LabelColourEventData>()->target != UiTarget::StatusText) {
      const auto* d = n.As<LabelColourEventData>();
      out.push_back(Name(d->target) + "=" + d->label + "(" + Name(d->colour) + ")");
    } else if (n.type == T::EVT_WK_DEVICE_INFO) {
      const auto* d = n.As<DeviceInfoEventData>();
      out.push_back("info:" + d->device + "/" + d->deviceType + "/" + d->deviceFirmwareType + "/" +
                    d->deviceFirmwareState);
    } else if (n.type == T::EVT_WK_STATISTICS_VIEW) {
      out.push_back("stats:" + RecordingSink::Hex(n.As<StatisticsEventData>()->flags));
    } else if (n.type == T::EVT_WK_DTC_VIEW) {
      out.push_back("dtc:" + RecordingSink::Hex(n.As<DtcEventData>()->flags));
    } else if (n.type == T::EVT_WK_SENSOR_STATUS) {
      out.push_back("v2-sensors:" + RecordingSink::Hex(n.As<SensorStatusEventData>()->flags));
    } else if (n.type == T::EVT_WK_SENSORS_VIEW) {
      out.push_back("v3-sensors:" + RecordingSink::Hex(n.As<SensorReadingsEventData>()->flags));
    } else if (n.type == T::EVT_WK_EVENT_REPORT) {
      out.push_back("report:" + n.As<EventReportEventData>()->eventKind);
    } else {
      out.push_back(RecordingSink::Describe(n));
    }
  }
  return out;
}

// `part` appears in `all` in this order (other lines may come between).
inline ::testing::AssertionResult InOrder(const Lines& all, const Lines& part) {
  std::size_t at = 0;
  for (const std::string& line : all) {
    if (at < part.size() && line == part[at]) ++at;
  }
  if (at == part.size()) return ::testing::AssertionSuccess();
  std::string text = "missing \"" + part[at] + "\" in order in:";
  for (const std::string& line : all) text += "\n  " + line;
  return ::testing::AssertionFailure() << text;
}

inline bool Has(const Lines& all, const std::string& line) {
  for (const std::string& l : all) {
    if (l == line) return true;
  }
  return false;
}

// The identity rows of a connected device.
inline Lines IdentityRows(const std::string& version, const std::string& versionColour, const std::string& available,
                          const std::string& serial) {
  return {"show:Link:LinkOn",
          "show:Section:SectionOn",
          "show:Link2:Link2On",
          "colour:StatusLabel:yellow",
          "Status=Connected(white)",
          "colour:VersionLabel:yellow",
          "Version=" + version + "(" + versionColour + ")",
          "colour:AvailableLabel:yellow",
          "Available=" + available + "(white)",
          "colour:SerialLabel:yellow",
          "Serial=" + serial + "(white)"};
}

inline Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace voltrane::testing
