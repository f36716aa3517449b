// The worker's device side against the in-process emulator: the adapter's
// closing commands, checked frame by frame in the emulator's log, and the
// unit's turbo permission.
#include "worker/device_side.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/device_emulator.h"
#include "platform/virtual_clock.h"
#include "tests/support/emulated_port.h"
#include "tests/support/test_frames.h"

namespace voltrane {
namespace {

using test::Bytes;

Bytes Frame(char letter, std::uint8_t value) { return test::RequestFrame(letter, {value}); }

std::string Hex(const std::vector<Bytes>& frames) {
  std::string out;
  for (const Bytes& f : frames) out += test::Hex(f) + "| ";
  return out;
}

// The adapter as the program holds it: the emulator on a virtual clock,
// opened through FtdiPort, identified with ADP_GET_VERSION, the trace kept
// out of the test's output.
class AdapterLink : public test::EmulatedPort {
 public:
  explicit AdapterLink(const std::string& scenarioText = "") : EmulatedPort(scenarioText), m_padrix(m_clock) {
    OpenAdapterFor(m_padrix);
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_GET_VERSION), 0);
    m_padrix.m_connectionState = m_padrix.m_firmwareState == 1 ? 0 : 1;
  }

  // Brings the adapter itself, and the model, to these values.
  void Set(std::uint8_t powerOn, int mode, std::uint8_t turbo) {
    m_padrix.m_powerOn = powerOn;
    m_padrix.m_adapterMode = mode;
    m_padrix.m_turbo = turbo;
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_POWER), 0);
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_MODE), 0);
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_TURBO), 0);
    EXPECT_EQ(m_padrix.m_turbo, turbo);
    m_emulator->ClearLog();
  }

  std::vector<Bytes> Requests() {
    std::vector<Bytes> out;
    for (const LoggedFrame& f : m_emulator->Log()) {
      if (f.direction == FrameDirection::kToDevice) out.push_back(f.bytes);
    }
    return out;
  }
  int Replies() {
    int n = 0;
    for (const LoggedFrame& f : m_emulator->Log()) n += f.direction == FrameDirection::kToHost;
    return n;
  }

  Padrix m_padrix;
};

struct ClosingCase {
  const char* name;
  std::uint8_t powerOn;
  int mode;
  std::uint8_t turbo;
  std::vector<Bytes> frames;  // what goes to the adapter, in order
};

TEST(SendAdapterClosingCommands, SendsOnlyWhatDiffersFromTheIdleAdapter) {
  const ClosingCase cases[] = {
      {"power, mode 3, turbo", 1, 3, 1, {Frame('3', 0), Frame('2', 2), Frame('t', 0)}},
      {"idle already", 0, 2, 0, {}},
      {"power only", 1, 2, 0, {Frame('3', 0)}},
      {"mode 1 only", 0, 1, 0, {Frame('2', 2)}},
      {"turbo only", 0, 2, 1, {Frame('t', 0)}},
  };
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdapterLink link;
    link.Set(c.powerOn, c.mode, c.turbo);

    SendAdapterClosingCommands(link.m_padrix);

    EXPECT_EQ(Hex(link.Requests()), Hex(c.frames));
    EXPECT_EQ(link.Replies(), static_cast<int>(c.frames.size()));
    EXPECT_EQ(link.m_padrix.m_powerOn, 0);
    EXPECT_EQ(link.m_padrix.m_adapterMode, 2);
    EXPECT_EQ(link.m_padrix.m_turbo, 0);
    link.m_emulator->WithDevices([](AdapterEmulator& adapter, UnitEmulator*) {
      EXPECT_FALSE(adapter.UnitPower());
      EXPECT_EQ(adapter.Mode(), 2);
      EXPECT_EQ(adapter.Turbo(), 0);
    });
  }
}

TEST(SendAdapterClosingCommands, NothingUnlessTheMainProgramAnswers) {
  // The adapter answers from its bootloader, as during an adapter update:
  // still marked connected (0) from before, but ADP_GET_VERSION has seen
  // the bootloader.
  {
    AdapterLink link("adapter-state=boot");
    ASSERT_EQ(link.m_padrix.m_firmwareState, 0);
    link.m_padrix.m_connectionState = 0;
    link.m_emulator->ClearLog();
    link.m_padrix.m_powerOn = 1;
    link.m_padrix.m_adapterMode = 3;
    link.m_padrix.m_turbo = 1;
    SendAdapterClosingCommands(link.m_padrix);
    EXPECT_TRUE(link.Requests().empty()) << Hex(link.Requests());
    EXPECT_EQ(link.m_padrix.m_powerOn, 1);
    EXPECT_EQ(link.m_padrix.m_adapterMode, 3);
    EXPECT_EQ(link.m_padrix.m_turbo, 1);
  }
  // The adapter was lost (the connection procedure marks it 2).
  {
    AdapterLink link;
    link.Set(1, 3, 1);
    link.m_padrix.m_connectionState = 2;
    SendAdapterClosingCommands(link.m_padrix);
    EXPECT_TRUE(link.Requests().empty()) << Hex(link.Requests());
    EXPECT_EQ(link.m_padrix.m_powerOn, 1);
  }
}

TEST(SendAdapterClosingCommands, AFailedCommandDoesNotStopTheNext) {
  AdapterLink link;
  link.Set(1, 3, 1);
  // Power off is carried out, but neither of its two tries gets a reply.
  FaultRule missing;
  missing.kind = FaultKind::kMissingReply;
  missing.letter = '3';
  missing.times = 2;
  link.m_emulator->InjectFault(missing);

  SendAdapterClosingCommands(link.m_padrix);

  EXPECT_EQ(Hex(link.Requests()),
            Hex({Frame('3', 0), Frame('3', 0), Frame('2', 2), Frame('t', 0)}));
  EXPECT_EQ(link.Replies(), 2);
  link.m_emulator->WithDevices([](AdapterEmulator& adapter, UnitEmulator*) {
    EXPECT_FALSE(adapter.UnitPower());
    EXPECT_EQ(adapter.Mode(), 2);
    EXPECT_EQ(adapter.Turbo(), 0);
  });
}

TEST(DeviceSide, ForwardsToTheModelsAndTheStep) {
  AdapterLink link;
  link.Set(1, 2, 0);
  Device device(link.m_clock);
  int steps = 0;
  std::optional<std::size_t> requestsBeforeClosing;
  DeviceSide side(
      link.m_padrix, device, [&steps] { return static_cast<std::uint32_t>(++steps * 10); },
      [&] { requestsBeforeClosing = link.Requests().size(); });

  EXPECT_EQ(side.RunConnectionStep(), 10u) << "the step's wait is handed on";
  EXPECT_EQ(side.RunConnectionStep(), 20u);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(DeviceSide(link.m_padrix, device, {}).RunConnectionStep(), WorkerDeviceSide::kNothingDue);

  // A V2 unit whose main program takes turbo.
  device.m_device = D_Device_ZIREL;
  device.m_deviceType = D_DeviceType_V2;
  device.m_firmwareState = D_FirmwareState_MainProgram;
  device.m_firmwareType = D_FirmwareType_Normal;
  device.m_version = 2.2;
  ASSERT_TRUE(device.SupportsTurbo());
  side.SetTurboDisabled(true);
  EXPECT_TRUE(device.m_turboDisabled);
  EXPECT_FALSE(device.SupportsTurbo());
  side.SetTurboDisabled(false);
  EXPECT_FALSE(device.m_turboDisabled);
  EXPECT_TRUE(device.SupportsTurbo());

  side.SendClosingCommands();
  EXPECT_EQ(Hex(link.Requests()), Hex({Frame('3', 0)}));
  EXPECT_EQ(requestsBeforeClosing, std::optional<std::size_t>(0)) << "the hook runs first";

  DeviceSide idle(link.m_padrix, device, {});
  idle.RunConnectionStep();  // no step to run: nothing happens
}

}  // namespace
}  // namespace voltrane
