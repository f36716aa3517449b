// What the tests of the adapter's states and of its firmware update share:
// a procedure harness with the English texts and an update list holding one
// adapter line, short text forms of the adapter column's notifications, the
// request letters of the frame log, the traced states and tasks, adapter
// firmware files and the faults that make a check-byte table mismatch.
//
// Test thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "core/language_resources.h"
#include "device/firmware_pack.h"
#include "device/u_task.h"
#include "emulator/fault_plan.h"
#include "tests/connection/procedure_harness.h"
#include "tests/core/temp_folder.h"

namespace voltrane::testing::adapter_rig {
inline constexpr const char* kUpdateFile = "PADRIX_0_5";
inline constexpr const char* kUpdateUrl = "https://updates.test/VLT2/bin_PADRIX/PADRIX_0_5_VLT.bin";

inline std::string ColourName(const Rgb& c) {
  if (c == ColourYellow) return "yellow";
  if (c == ColourWhite) return "white";
  if (c == ColourGrey) return "grey";
  if (c == ColourOrange) return "orange";
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

inline std::string Name(UiTarget t) {
  switch (t) {
    case UiTarget::PadrixStatusLabel: return "StatusLabel";
    case UiTarget::PadrixStatusText: return "Status";
    case UiTarget::PadrixVersionLabel: return "VersionLabel";
    case UiTarget::PadrixVersionText: return "Version";
    case UiTarget::PadrixUpdateVersionLabel: return "UpdateVersionLabel";
    case UiTarget::PadrixUpdateVersionText: return "UpdateVersion";
    case UiTarget::PadrixSerialLabel: return "SerialLabel";
    case UiTarget::PadrixSerialText: return "Serial";
    case UiTarget::PadrixProgressBar: return "PadrixBar";
    case UiTarget::UsbPicture: return "Usb";
    case UiTarget::PadrixPicture: return "Padrix";
    case UiTarget::PadrixSectionPicture: return "PadrixSection";
    case UiTarget::Link1Picture: return "Link1";
    case UiTarget::PadrixSchemePicture: return "PadrixScheme";
    default: return RecordingSink::TargetName(t);
  }
}

inline std::string Name(UiPicture p) {
  switch (p) {
    case UiPicture::UsbOff: return "UsbOff";
    case UiPicture::UsbSearch: return "UsbSearch";
    case UiPicture::UsbOn: return "UsbOn";
    case UiPicture::PadrixOn: return "On";
    case UiPicture::PadrixOff: return "Off";
    case UiPicture::PadrixSectionOn: return "On";
    case UiPicture::PadrixSectionOff: return "Off";
    case UiPicture::Link1On: return "On";
    case UiPicture::Link1Off: return "Off";
    case UiPicture::PadrixSchemeOn: return "On";
    case UiPicture::PadrixSchemeOff: return "Off";
    default: return "#" + std::to_string(static_cast<int>(p));
  }
}

// The notifications of the adapter column in a short form:
//   "Status=Connected/white"  a value row, "StatusLabel/yellow" a label
//   "Usb:UsbOn"  a picture, "edition:110"  present, main program, Regional Lock
//   "bar:PadrixBar:1", "percent:PadrixBar:42"; the rest as RecordingSink says.
inline std::string Describe(const Notification& n) {
  using T = NotificationType;
  switch (n.type) {
    case T::EVT_WK_LABEL_COLOUR: {
      const auto& d = *n.As<LabelColourEventData>();
      if (d.target == UiTarget::StatusText) break;
      return Name(d.target) + "=" + d.label + "/" + ColourName(d.colour);
    }
    case T::EVT_WK_COLOUR: {
      const auto& d = *n.As<LabelColourEventData>();
      return Name(d.target) + "/" + ColourName(d.colour);
    }
    case T::EVT_WK_CONTROL_VALUE: {
      const auto& d = *n.As<ControlValueEventData>();
      return Name(d.target) + ":" + Name(d.picture);
    }
    case T::EVT_WK_ADAPTER_EDITION: {
      const auto& d = *n.As<AdapterEditionEventData>();
      return std::string("edition:") + (d.adapterPresent ? "1" : "0") + (d.adapterMainProgram ? "1" : "0") +
             (d.regionalLockCapable != 0 ? "1" : "0");
    }
    case T::EVT_WK_PROGRESS_BAR:
    case T::EVT_WK_PROGRESS_PERCENT: {
      const auto& d = *n.As<ProgressEventData>();
      if (n.type == T::EVT_WK_PROGRESS_BAR) return "bar:" + Name(d.bar) + ":" + (d.active ? "1" : "0");
      return "percent:" + Name(d.bar) + ":" + std::to_string(d.percent);
    }
    default:
      break;
  }
  return RecordingSink::Describe(n);
}

using Lines = std::vector<std::string>;

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What state 2 shows.
const Lines kColumnLost = {
    "button:PadrixCheck:0", "button:PadrixManual:0", "Padrix:Off", "PadrixSection:Off", "Link1:Off",
    "PadrixScheme:Off", "StatusLabel/grey", "Status=Not connected/grey", "VersionLabel/grey",
    "Version=Unknown/grey", "UpdateVersionLabel/grey", "UpdateVersion=not checked/grey",
    "adapter:0x8:PADRIX_0_5", "SerialLabel/grey", "Serial=Unknown/grey", "Usb:UsbOff"};

// What state 5 shows, around the version row.
inline Lines ColumnFound(const std::string& version, const std::string& edition) {
  return {"Padrix:On", "PadrixSection:On", "Link1:On", "PadrixScheme:On", "StatusLabel/yellow",
          "Status=Connected/white", "VersionLabel/yellow", version, "UpdateVersionLabel/yellow",
          "UpdateVersion=not checked/white", "adapter:0x1:PADRIX_0_5", "SerialLabel/yellow",
          "Serial=004711/white", "Usb:UsbOn", "button:PadrixCheck:1", "button:PadrixManual:1", edition};
}

const Lines kLockedForUpdate = {"tab:Settings:0",       "tab:Sensors:0",       "tab:Statistics:0",
                                "tab:Dtc:0",            "button:PadrixCheck:0", "program:0x8:",
                                "button:VltCheck:0",    "adapter:0x10:PADRIX_0_5", "button:PadrixManual:0",
                                "bar:PadrixBar:1"};
const Lines kUnlocked = {"tab:Settings:1",    "tab:Sensors:1",           "tab:Statistics:1",
                         "tab:Dtc:1",         "button:PadrixCheck:1",    "program:0x1:",
                         "button:VltCheck:1", "adapter:0x40:PADRIX_0_5", "button:PadrixManual:1",
                         "bar:PadrixBar:0"};

inline std::vector<std::uint8_t> Image(int blocks) {
  std::vector<std::uint8_t> image(static_cast<std::size_t>(blocks) * 128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + i / 128);
  return image;
}

inline FaultRule Fault(FaultKind kind, char letter, int nth = 1, int times = 1) {
  FaultRule f;
  f.kind = kind;
  f.letter = letter;
  f.nth = nth;
  f.times = times;
  return f;
}

inline std::vector<FaultRule> Both(std::vector<FaultRule> a, const std::vector<FaultRule>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Faults that make `times` table reads in a row report other check bytes
// for `blocks` than the blocks written: each entry corrupted, then the
// frame's check byte made valid again (a wrong letter that is the same).
inline std::vector<FaultRule> MismatchFaults(const std::vector<int>& blocks, int times = 1) {
  std::vector<FaultRule> faults;
  for (int b : blocks) {
    FaultRule corrupt = Fault(FaultKind::kCorruptByte, 'C', 1, times);
    corrupt.offset = 3 + b;
    faults.push_back(corrupt);
  }
  FaultRule fix = Fault(FaultKind::kWrongLetter, 'C', 1, times);
  fix.value = 'C';
  faults.push_back(fix);
  return faults;
}

inline void InjectMismatch(DeviceEmulator& emulator, const std::vector<int>& blocks) {
  for (const FaultRule& f : MismatchFaults(blocks)) emulator.InjectFault(f);
}

// The block index of every block write sent.
inline std::vector<int> WrittenBlocks(DeviceEmulator& emulator) {
  std::vector<int> written;
  for (const LoggedFrame& f : emulator.Log()) {
    if (f.direction == FrameDirection::kToDevice && f.Letter() == 'D') written.push_back(f.bytes[3]);
  }
  return written;
}

// One procedure against the emulator, with the English texts, the adapter
// lines of an update list and the models behind the snapshot builders.
class Rig : public ProcedureHarness {
 public:
  explicit Rig(const std::string& scenario) : ProcedureHarness(scenario), m_texts("en", VOLTRANE_SOURCE_DIR) {
    Context().links.texts = &m_texts;
    Notifier().SetModels(&Unit(), &Adapter());
    UpdateEntry entry;
    entry.m_version = 0.5;
    entry.m_kind = "PADRIX";
    entry.m_target = "IGNORE";
    entry.m_channel = "STABLE";
    entry.m_fileName = kUpdateFile;
    UpdateList().push_back(entry);
  }

  Lines Notes() {
    Lines out;
    for (const Notification& n : Sink().Notifications()) out.push_back(Describe(n));
    return out;
  }
  Lines Statuses() {
    Lines out;
    for (const std::string& s : Notes()) {
      if (s.rfind("status:", 0) == 0) out.push_back(s.substr(7));
    }
    return out;
  }
  // The request letters sent since the log was last cleared.
  std::string Requests() {
    std::string out;
    for (const LoggedFrame& f : Emulator().Log()) {
      if (f.direction == FrameDirection::kToDevice) out += f.Letter();
    }
    return out;
  }
  // The state steps without the waits, "E_ConnectionProcedure_" dropped.
  Lines States() const {
    Lines out;
    for (const std::string& s : TracedStates()) {
      if (s.rfind("E_ConnectionProcedure_Init_Wait", 0) != 0) out.push_back(s.substr(22));
    }
    return out;
  }
  // The pause asked for by the last step of adapter task `task` ("" none).
  std::string PauseAfter(const std::string& task) const {
    const Lines lines = TracedStates();
    std::string pause;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != "E_ConnectionProcedure_Padrix_Update: U_Task_Update_" + task) continue;
      const std::string prefix = "E_ConnectionProcedure_Init_Wait: ";
      pause = lines[i + 1].rfind(prefix, 0) == 0 ? lines[i + 1].substr(prefix.size()) : "";
    }
    return pause;
  }
  // The adapter task steps in order, "U_Task_Update_" dropped.
  Lines Tasks() const {
    Lines out;
    const std::string prefix = "Padrix_Update: U_Task_Update_";
    for (const std::string& s : States()) {
      if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    }
    return out;
  }

  std::vector<std::uint8_t> File(int blocks, const std::string& version = "0.5") {
    FirmwarePackOptions options;
    options.kind = FirmwareKind::Adapter;
    options.version = version;
    options.secret = Adapter().m_firmwareKeySecret;
    return PackFirmwareFile(options, Image(blocks));
  }

  // The adapter opened and identified in its main program, nothing behind
  // it, and a manual update of `blocks` blocks asked for as state 10 hands
  // it over.
  void StartManualUpdate(int blocks) {
    ASSERT_TRUE(AttachAdapter());
    const std::vector<std::uint8_t> file = File(blocks);
    WriteBytes(m_folder / "padrix.bin", std::string(file.begin(), file.end()));
    Adapter().m_firmwareFilePath = m_folder / "padrix.bin";
    HandOver(U_Task_Update_ManualStart);
  }
  void HandOver(int task) {
    Adapter().SetTask(task, true);
    Context().stateBeforeUpdate = E_ConnectionProcedure_Device_Not_Connected;
    Context().Next(E_ConnectionProcedure_Padrix_Update);
    Emulator().ClearLog();
    Sink().Clear();
    ClearTrace();
  }
  // Steps until the adapter task `task` is due (its flag is the only one set).
  bool RunUntilTask(int task) {
    return RunUntil([&] { return Adapter().m_tasks[static_cast<std::size_t>(task)]; });
  }

  std::string FolderPath(const std::string& name) const { return m_folder / name; }

 private:
  TempFolder m_folder;
  LanguageResources m_texts;
};

}  // namespace voltrane::testing::adapter_rig
