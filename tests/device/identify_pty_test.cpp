// Identification end to end over the real serial layer: the voltrane-emulator
// program serves the adapter and a unit on a pty; the test opens the pty
// through DevicePathSerialBus and FtdiPort (termios), and drives Padrix and
// Device in the order a real connection uses, in real time: adapter version,
// board data and serial, unit power, a bounded poll until the unit has
// booted, indicator mode, turbo where both sides take it, then the unit's
// version, serial, board data and EEPROM image. The decoded models are
// checked against the scenario, and the emulator's frame log against the
// frames the test expected to go out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/scenario.h"
#include "emulator/unit_eeprom.h"
#include "platform/clock.h"
#include "platform/serial/device_path_serial_bus.h"
#include "tests/device/e2e_emulator_process.h"
#include "tests/support/test_frames.h"

namespace voltrane::test {
namespace {

// The unit needs a moment after power-on; each poll is a whole
// DEV_GET_VERSION (its tries and time-outs), so this bounds the wait at a
// few seconds of real time without any sleep of its own.
constexpr int kBootPolls = 20;

// Runs of the same frame count once: polls and retries repeat a frame as
// often as the timing of the moment asks for.
std::vector<Bytes> WithoutRepeats(const std::vector<Bytes>& frames) {
  std::vector<Bytes> out;
  for (const Bytes& f : frames) {
    if (out.empty() || out.back() != f) out.push_back(f);
  }
  return out;
}

// The request frames (PC>DEV lines) of the emulator's --log output.
std::vector<Bytes> RequestsInLog(const std::string& log) {
  std::vector<Bytes> frames;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("PC>DEV");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 6));
    Bytes frame;
    for (std::string word; words >> word && word[0] != '(';) {
      frame.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    }
    frames.push_back(frame);
  }
  return frames;
}

struct IdentityCase {
  const char* name;
  const char* scenario;  // the emulator's --scenario text
  // The adapter.
  const char* adapterVersionText;
  bool adapterRegionalLock;
  const char* adapterSerial;      // Padrix::m_serialNumber
  const char* adapterSerialText;  // Padrix::GetSerialNumberText
  const char* adapterPcb;
  // The device behind it.
  int device;
  int deviceType;
  int firmwareState;
  int firmwareType;
  const char* versionReply;  // m_versionReplyText
  double version;            // m_version, or m_bootloaderVersion in the bootloader
  const char* versionText;   // GetVersionText(" beta ")
  int beta;
  const char* betaString;
  const char* serialNumber;  // m_serialNumber
  const char* serialText;    // GetSerialNumberText
  const char* pcb;           // m_pcbDataText
  bool turbo;                // both sides end in turbo mode
  int eepromParts;           // EEPROM reads: 0, 4 (PART1..4) or 5 (with PART5)
};

// clang-format off
const IdentityCase kCases[] = {
  {"V2", "v2,normal,2.2,serial=ZR02998877,pcb=PCB_V2_E2E,adapter-serial=PX21000042,adapter-pcb=PADRIX_E2E_PCB",
   "0.4", true, "PX21000042", "000042", "PADRIX_E2E_PCB",
   D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Normal,
   "T2.2", 2.2, "2.2", 0, "00", "ZR02998877", "998877", "PCB_V2_E2E", true, 4},
  {"V3AdvancedBeta", "v3,advanced,0.4,beta12,serial=ZR03112233,pcb=PCB_V3_E2E_TEST",
   "0.4", true, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_MainProgram, D_FirmwareType_Advanced,
   "q0.4-12A", 0.4, "0.4 beta 12", 12, "12", "112233", "112233", "PCB_V3_E2E_TEST", true, 5},
  {"Korvaline", "korvaline,1.3,serial=KV01555666,pcb=KRV_E2E,adapter=0.3,adapter-rl=no",
   "0.3", false, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Normal,
   "k1.3", 1.3, "1.3", 0, "00", "555666", "555666", "KRV_E2E", false, 0},
  // A beta below the turbo version: identified and read without turbo.
  {"V2BetaWithoutTurbo", "v2,normal,1.9,beta5,serial=ZR02000111",
   "0.4", true, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Normal,
   "T1.9-05", 1.9, "1.9 beta 05", 5, "05", "ZR02000111", "000111", "2018_03_21_P_2.0", false, 4},
  // Expert firmware: identified, but not configurable (no EEPROM read, no turbo).
  {"V2Expert", "v2,expert,2.0,serial=ZR02777888",
   "0.4", true, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Expert,
   "u2.0P", 2.0, "2.0", 0, "00", "777888", "777888", "2018_03_21_P_2.0", false, 0},
  // Only the bootloader: power cycle, program-flag question, turbo from 0.8.
  {"V3Bootloader", "v3,basic,boot,boot-version=0.9,serial=ZR03445566",
   "0.4", true, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_Bootloader, D_FirmwareType_Normal,
   "Q0.9", 0.9, "0.9", 0, "00", "445566", "445566", "2020_11_05_P_3.1", true, 0},
  // A V2 Basic unit waiting in its bootloader looks Normal but sends the short
  // serial form: it must still connect, or it could never get its firmware.
  {"V2BasicBootloader", "v2,basic,boot,serial=ZR02121212",
   "0.4", true, "PX19004711", "004711", "PADRIX_2019_v1.3",
   D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_Bootloader, D_FirmwareType_Normal,
   "U0.8", 0.8, "0.8", 0, "00", "121212", "121212", "2018_03_21_P_2.0", true, 0},
};
// clang-format on

// Shows a case by its scenario text in failure messages.
void PrintTo(const IdentityCase& k, std::ostream* os) { *os << k.scenario; }

// The program's models on the pty, and every request frame the test meant
// to send, in order.
class Connection {
 public:
  explicit Connection(const std::string& ptyPath) : m_bus(ptyPath), m_port(m_bus) {}

  // A command whose every try went unanswered within its time-out is sent
  // again, a few rounds at most, as the connection's next round would: on a
  // loaded machine the emulator's process may not run within the protocol's
  // time-outs. What the frames check sees is the same (repeats count once).
  int Adapter(int command, const Bytes& frame) {
    return UnderLoad([&] {
      m_sent.push_back(frame);
      return m_padrix.ExecuteAdapterCommand(command);
    });
  }
  int Unit(int command, const Bytes& frame) {
    return UnderLoad([&] { return UnitOnce(command, frame); });
  }
  bool WaitForUnit() {
    for (int poll = 0; poll < kBootPolls; ++poll) {
      if (UnitOnce(DEV_GET_VERSION, RequestFrame('V')) == 0) return true;
    }
    return false;
  }

  DevicePathSerialBus m_bus;
  FtdiPort m_port;
  Padrix m_padrix{SteadyClock()};
  static constexpr int kLoadRounds = 5;

  template <typename Command>
  static int UnderLoad(Command command) {
    int result = 1;  // 1: no reply was taken within the command's tries
    for (int round = 0; round < kLoadRounds && result == 1; ++round) result = command();
    return result;
  }
  int UnitOnce(int command, const Bytes& frame) {
    m_sent.push_back(frame);
    return m_device.ExecuteDeviceCommand(command);
  }
  Device m_device{SteadyClock()};
  std::vector<Bytes> m_sent;
};

// Adapter detection and identification, unit power, probe, turbo and unit
// identification, each command checked as the connection would.
void Identify(Connection& c) {
  Padrix& padrix = c.m_padrix;
  Device& device = c.m_device;

  ASSERT_TRUE(c.m_port.ListAdapters());
  ASSERT_EQ(c.m_port.m_adapterCount, 1);
  ASSERT_TRUE(c.m_port.OpenAdapter()) << c.m_port.m_errorText << ": " << c.m_port.m_errorDetail;
  padrix.m_handle = c.m_port.m_handle;
  ASSERT_EQ(c.Adapter(ADP_GET_VERSION, RequestFrame('v')), 0);
  if (padrix.SupportsTurbo()) {
    padrix.m_turbo = 0;
    ASSERT_EQ(c.Adapter(ADP_SET_TURBO, RequestFrame('t', {0})), 0);
  }
  ASSERT_EQ(c.Adapter(ADP_GET_PCB_DATA, RequestFrame('5')), 0);
  ASSERT_EQ(c.Adapter(ADP_GET_SERIAL, RequestFrame('4')), 0);
  device.m_handle = c.m_port.m_handle;
  padrix.m_connectionState = 0;

  padrix.m_powerOn = 1;
  ASSERT_EQ(c.Adapter(ADP_SET_POWER, RequestFrame('3', {1})), 0);
  ASSERT_TRUE(c.WaitForUnit()) << "the unit never answered its version";
  if (padrix.m_adapterMode != 3) {
    padrix.m_adapterMode = 3;
    ASSERT_EQ(c.Adapter(ADP_SET_MODE, RequestFrame('2', {3})), 0);
  }

  if (device.m_firmwareState == D_FirmwareState_Bootloader) {
    // A power cycle tells a unit without a program from one whose program
    // flag is set (and that would start its program after the cycle).
    padrix.m_powerOn = 0;
    EXPECT_EQ(c.Adapter(ADP_SET_POWER, RequestFrame('3', {0})), 0);
    padrix.m_powerOn = 1;
    ASSERT_EQ(c.Adapter(ADP_SET_POWER, RequestFrame('3', {1})), 0);
    ASSERT_TRUE(c.WaitForUnit()) << "the unit did not answer after the power cycle";
    ASSERT_EQ(device.m_firmwareState, D_FirmwareState_Bootloader);
    ASSERT_EQ(c.Unit(DEV_GET_PROGRAM_FLAG, RequestFrame('Y')), 0);
    EXPECT_FALSE(device.m_programFlag);
  }

  if (padrix.SupportsTurbo() && device.SupportsTurbo()) {
    device.m_turboMode = 1;
    ASSERT_EQ(c.Unit(DEV_SET_TURBO, RequestFrame('T', {1})), 0);
    if (device.m_turboMode == 1) {
      padrix.m_turbo = 1;
      ASSERT_EQ(c.Adapter(ADP_SET_TURBO, RequestFrame('t', {1})), 0);
      if (padrix.m_turbo != 1) {
        device.m_turboMode = 0;
        ASSERT_EQ(c.Unit(DEV_SET_TURBO, RequestFrame('T', {0})), 0);
      }
    }
  }

  ASSERT_EQ(c.Unit(DEV_GET_SERIAL, RequestFrame('G')), 0);
  ASSERT_EQ(c.Unit(DEV_GET_PCB_DATA, RequestFrame('P')), 0);

  const bool configurable = device.m_device == D_Device_ZIREL &&
                            device.m_firmwareState == D_FirmwareState_MainProgram &&
                            device.IsFirmwareSupported();
  if (!configurable) return;
  ASSERT_EQ(c.Unit(DEV_READ_EEPROM_PART1, RequestFrame('r', {0x00, 20})), 0);
  ASSERT_EQ(c.Unit(DEV_READ_EEPROM_PART2, RequestFrame('r', {0x14, 20})), 0);
  ASSERT_EQ(c.Unit(DEV_READ_EEPROM_PART3, RequestFrame('r', {0x28, 20})), 0);
  ASSERT_EQ(c.Unit(DEV_READ_EEPROM_PART4, RequestFrame('r', {0x3C, 20})), 0);
  if (device.IsV3FromVersion03()) {
    ASSERT_EQ(c.Unit(DEV_READ_EEPROM_PART5, RequestFrame('r', {0x70, 7})), 0);
  }
}

void ExpectIdentity(const IdentityCase& k, const Padrix& padrix, const Device& device) {
  EXPECT_EQ(padrix.m_firmwareState, 1);
  EXPECT_EQ(padrix.m_versionText, k.adapterVersionText);
  EXPECT_EQ(padrix.m_regionalLockCapable, k.adapterRegionalLock);
  EXPECT_EQ(padrix.m_serialNumber, k.adapterSerial);
  EXPECT_EQ(padrix.GetSerialNumberText(), k.adapterSerialText);
  EXPECT_EQ(padrix.m_pcbDataText, k.adapterPcb);
  EXPECT_EQ(padrix.m_turbo, k.turbo ? 1 : 0);

  EXPECT_EQ(device.m_device, k.device);
  EXPECT_EQ(device.m_deviceType, k.deviceType);
  EXPECT_EQ(device.m_firmwareState, k.firmwareState);
  EXPECT_EQ(device.m_firmwareType, k.firmwareType);
  EXPECT_EQ(device.m_versionReplyText, k.versionReply);
  if (k.firmwareState == D_FirmwareState_Bootloader) {
    EXPECT_DOUBLE_EQ(device.m_bootloaderVersion, k.version);
    EXPECT_DOUBLE_EQ(device.m_version, 0.0);
  } else {
    EXPECT_DOUBLE_EQ(device.m_version, k.version);
  }
  EXPECT_EQ(device.GetVersionText(" beta "), k.versionText);
  EXPECT_EQ(device.m_betaNumber, k.beta);
  EXPECT_EQ(device.m_betaVersionString, k.betaString);
  EXPECT_EQ(device.m_serialNumber, k.serialNumber);
  EXPECT_EQ(device.GetSerialNumberText(), k.serialText);
  EXPECT_EQ(device.m_pcbDataText, k.pcb);
  EXPECT_EQ(device.m_turboMode, k.turbo ? 1 : 0);
}

// The image bytes read over the pty equal those of the scenario's unit.
void ExpectEepromImage(const IdentityCase& k, const Device& device) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario(k.scenario, scenario, error)) << error;
  const UnitEeprom unit(scenario.unit, scenario.bad_statistics, scenario.trouble_codes);
  const std::size_t end = k.eepromParts >= 4 ? 80 : 0;
  for (std::size_t a = 0; a < end; ++a) {
    ASSERT_EQ(device.m_eeprom[a], unit.At(a)) << "EEPROM byte " << a;
  }
  for (std::size_t a = 112; k.eepromParts == 5 && a < 119; ++a) {
    ASSERT_EQ(device.m_eeprom[a], unit.At(a)) << "EEPROM byte " << a;
  }
  if (k.eepromParts == 0) {
    for (std::size_t a = 0; a < 80; ++a) ASSERT_EQ(device.m_eeprom[a], 0) << "EEPROM byte " << a;
  }
}

// The program keeps std::cout quiet unless VOLTRANE_TRACE=1; so does this
// test, so that a failure's own messages stand out.
class QuietTrace {
 public:
  QuietTrace() {
    const char* trace = std::getenv("VOLTRANE_TRACE");
    if (trace == nullptr || std::string(trace) != "1") m_old = std::cout.rdbuf(m_sink.rdbuf());
  }
  ~QuietTrace() {
    if (m_old != nullptr) std::cout.rdbuf(m_old);
  }

 private:
  std::ostringstream m_sink;
  std::streambuf* m_old = nullptr;
};

class IdentifyOverPty : public testing::TestWithParam<IdentityCase> {};

TEST_P(IdentifyOverPty, IdentifiesThroughTheTermiosLayer) {
  const IdentityCase& k = GetParam();
  E2eEmulatorProcess emulator({"--scenario", k.scenario, "--log"});
  ASSERT_TRUE(emulator.Started());
  const std::string path = emulator.ReadLine();
  ASSERT_FALSE(path.empty()) << "no pty path from the emulator";

  std::vector<Bytes> sent;
  {
    QuietTrace quiet;
    Connection c(path);
    Identify(c);
    sent = c.m_sent;
    c.m_port.CloseAdapter();
    if (!HasFatalFailure()) {
      ExpectIdentity(k, c.m_padrix, c.m_device);
      ExpectEepromImage(k, c.m_device);
    }
  }
  ASSERT_EQ(emulator.Terminate(), 0);

  // Every frame reached the emulator intact, in order, and nothing else did.
  const std::string log = emulator.ErrorOutput();
  const std::vector<Bytes> expected = WithoutRepeats(sent);
  const std::vector<Bytes> logged = WithoutRepeats(RequestsInLog(log));
  ASSERT_EQ(logged.size(), expected.size()) << log;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Hex(logged[i]), Hex(expected[i])) << "request " << i << "\n" << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, IdentifyOverPty, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IdentityCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace voltrane::test
