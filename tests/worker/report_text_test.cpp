// The diagnostic report's subject and body: whole texts against golden files
// for three device states, and the rules that the golden texts do not show.
#include "worker/diagnostic_report_text.h"

#include <gtest/gtest.h>

#include "platform/virtual_clock.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/text_helpers.h"
#include "tests/worker/report_test_units.h"

namespace voltrane {
namespace {

using testing::ConnectAdapterBootloader;
using testing::ConnectAdapterMain;
using testing::ConnectV2NormalUnit;
using testing::ConnectV3AdvancedBetaUnit;
using testing::DiagnosticRequest;
using testing::SetBytes;

constexpr char kTime[] = "2026-03-07 14:05:09";

// A golden file holds the body with LF line ends and no line end after the
// last line; the body itself has CR LF.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(VOLTRANE_SOURCE_DIR) + "/tests/worker/golden/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  ReplaceAll(text, "\n", "\r\n");
  return text;
}

bool HasBareLineFeed(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

class ReportTextTest : public ::testing::Test {
 protected:
  ReportTextTest() { testing::DescribeTestComputer(m_env); }

  std::string Body() const { return DiagnosticReportBody(m_request, m_padrix, m_device, m_env, kTime); }

  ReportRequest m_request = DiagnosticRequest();
  VirtualClock m_clock;
  Device m_device{m_clock};
  Padrix m_padrix{m_clock};
  FakeEnvironment m_env;
};

TEST_F(ReportTextTest, V2NormalUnitMatchesGoldenText) {
  ConnectAdapterMain(m_padrix);
  ConnectV2NormalUnit(m_device);
  EXPECT_EQ(DiagnosticReportSubject(m_device), "NAME: ZIREL V2; SW: 2.1; SN: Z2A0012345");
  const std::string body = Body();
  EXPECT_EQ(body, Golden("report_v2_normal.txt"));
  EXPECT_FALSE(HasBareLineFeed(body));
}

TEST_F(ReportTextTest, V3AdvancedBetaUnitMatchesGoldenText) {
  ConnectAdapterBootloader(m_padrix);
  ConnectV3AdvancedBetaUnit(m_device);
  EXPECT_EQ(DiagnosticReportSubject(m_device), "NAME: ZIREL V3; SW: 1.2beta05; SN: Z3B0098765");
  EXPECT_EQ(Body(), Golden("report_v3_advanced_beta.txt"));
}

TEST_F(ReportTextTest, NothingConnectedMatchesGoldenText) {
  m_request.m_note.clear();
  m_request.m_answers = {ReportAnswerNone, ReportAnswerNone, ReportAnswerNone};
  EXPECT_EQ(DiagnosticReportSubject(m_device), "NAME: N/A; SW: N/A; SN: N/A");
  EXPECT_EQ(Body(), Golden("report_not_connected.txt"));
  EXPECT_EQ(ComposeDiagnosticReport(m_request, m_padrix, m_device, m_env, kTime).subject,
            "NAME: N/A; SW: N/A; SN: N/A");
}

TEST_F(ReportTextTest, KorvalineGetsOnlyItsIdentity) {
  m_device.m_connectionState = 0;
  m_device.m_device = D_Device_KORVALINE;
  m_device.m_firmwareState = D_FirmwareState_MainProgram;
  m_device.m_versionString = "1.0";
  m_device.m_serialNumber = "K1";
  m_device.m_pcbDataText = "KRV";
  const std::string body = Body();
  EXPECT_NE(body.find("\r\nKORVALINE's diagnostic report\r\n"), std::string::npos);
  const std::string tail = "KORVALINE: CONNECTED\r\nSerial Number: K1\r\nFirmware version: 1.0"
                           "\r\nFirmware type: UNKNOWN\r\nPCB data: KRV\r\n\r\nEnd of report";
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
  EXPECT_EQ(DiagnosticReportSubject(m_device), "NAME: KORVALINE; SW: 1.0; SN: K1");
}

TEST_F(ReportTextTest, LabelsAndFirmwareTypeLines) {
  ConnectV2NormalUnit(m_device);
  struct Case {
    int device, type, firmware;
    const char* label;
    const char* typeLine;
  };
  const Case cases[] = {
      {D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Basic, "ZIREL V2", "Firmware type: BASIC"},
      {D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Normal, "ZIREL V3", "Firmware type: ADVANCED"},
      {D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Advanced, "ZIREL V2", "Firmware type: ADVANCED"},
      {D_Device_ZIREL, D_DeviceType_UNKNOWN, D_FirmwareType_Expert, "ZIREL", "Firmware type: EXPERT"},
      {D_Device_UNSUPPORTED, D_DeviceType_UNKNOWN, D_FirmwareType_Unknown, "DEVICE", "Firmware type: UNKNOWN"},
  };
  for (const Case& c : cases) {
    m_device.m_device = c.device;
    m_device.m_deviceType = c.type;
    m_device.m_firmwareType = c.firmware;
    EXPECT_EQ(DeviceLabel(m_device), c.label);
    const std::string body = Body();
    EXPECT_NE(body.find(std::string(c.label) + ": CONNECTED\r\n"), std::string::npos) << c.label;
    EXPECT_NE(body.find(std::string("\r\n") + c.typeLine + "\r\nPCB data: "), std::string::npos) << c.typeLine;
  }
}

TEST_F(ReportTextTest, ActiveBreakNeedsV2AboveVersion2InItsMainProgram) {
  ConnectV2NormalUnit(m_device);
  m_device.m_version = 2.0;
  EXPECT_NE(Body().find("\r\nEqualizer: 2 LVL\r\nActiveBreak: n/a\r\nGearRatio: "), std::string::npos);
  m_device.m_version = 2.01;
  EXPECT_NE(Body().find("\r\nActiveBreak: AUTO\r\n"), std::string::npos);
  m_device.m_firmwareState = D_FirmwareState_Bootloader;
  EXPECT_NE(Body().find("\r\nActiveBreak: n/a\r\n"), std::string::npos);
}

TEST_F(ReportTextTest, V2SensorBytes) {
  ConnectV2NormalUnit(m_device);
  struct Case {
    int address;
    std::uint8_t value;
    const char* line;
  };
  const Case cases[] = {
      {77, 0x13, "\r\nTrigger from 1 to 5:1 0 0 1 1 \r\n"},
      {77, 0x25, "\r\nTrigger from 1 to 5: 0 0 0 0 0\r\n"},
      {77, 0xFF, "\r\nTrigger: ERROR (FF)\r\n"},
      {76, 0x4C, "\r\nSelector: ERROR (4c)\r\n"},
      {76, 0xFF, "\r\nSelector: ERROR (FF)\r\n"},
      {76, 0x44, "\r\nSelector: AUTO\r\n"},
      {75, 0x00, "\r\nGear tooth: NO\r\n"},
      {75, 0xA0, "\r\nGear tooth: ERROR (a0)\r\n"},
      {78, 0x00, "\r\nTrigger sense 1: ERROR (00)\r\n"},
      {69, 0x80, "\r\nINT_CT: 0\r\n"},
      {69, 0x05, "\r\nINT_CT: 5\r\n"},
  };
  for (const Case& c : cases) {
    ConnectV2NormalUnit(m_device);
    SetBytes(m_device, {{c.address, c.value}});
    EXPECT_NE(Body().find(c.line), std::string::npos) << c.line;
  }
}

TEST_F(ReportTextTest, CapturedV2SelectorAndUncalibratedV3Selector) {
  ConnectV2NormalUnit(m_device);
  m_device.SetSelectorCapture(0, 500, 11, 12);
  m_device.SetSelectorCapture(1, 501, 13, 14);
  EXPECT_NE(Body().find("\r\nINT_A_SASE: 11\r\nINT_S_SASE: 12\r\nINT_A_SEAU: 13\r\nINT_S_SEAU: 14\r\n"),
            std::string::npos);
  // Below 85 the threshold is a negative quotient, not a wrapped number.
  m_device.m_adcTemp = 80;
  EXPECT_NE(Body().find("\r\nINT_A_THR: -10\r\nINT_S_THR: -11\r\n"), std::string::npos);

  ConnectV3AdvancedBetaUnit(m_device);
  m_device.m_selectorCapture = {0, 0, 0, 0};
  EXPECT_NE(Body().find("\r\nINT_T: 0\r\nINT_S_P1:\r\nINT_S_P2A:\r\nINT_S_P3:\r\nINT_S_P2B:\r\nINT_CTR_P: 600\r\n"),
            std::string::npos);
}

TEST_F(ReportTextTest, WithoutStatisticsTheBodyEndsAfterTheInternalParameters) {
  ConnectV2NormalUnit(m_device);
  m_device.m_version = 1.9;  // Normal V2 firmware has statistics from 2.0 on
  const std::string body = Body();
  EXPECT_EQ(body.find("Statistic data:"), std::string::npos);
  const std::string tail = "\r\nEnd of internal parameters\r\n\r\n\r\nEnd of report";
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST_F(ReportTextTest, ControlBytesFromTheDevicesAreReplacedInTheReportOnly) {
  using namespace std::string_literals;
  ConnectAdapterMain(m_padrix);
  ConnectV2NormalUnit(m_device);
  m_padrix.m_serialNumber = "PX\0\r\nBcc: x"s;
  m_padrix.m_versionText = "0\x00" "4"s;
  m_padrix.m_pcbDataText = "R2\x1B[2J\x7F"s;
  m_device.m_serialNumber = "Z2\x03\t\xC3"s;
  m_device.m_pcbDataText = "PCB\nEnd of report"s;
  const std::string body = Body();
  for (const char* line : {"\r\nSerial Number: PX???Bcc: x\r\nFirmware: 0?4X\r\nPCB data: R2?[2J?\r\n",
                           "\r\nSerial Number: Z2???\r\nFirmware version: 2.1\r\nFirmware type: ADVANCED"
                           "\r\nPCB data: PCB?End of report\r\n"}) {
    EXPECT_NE(body.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(DiagnosticReportSubject(m_device), "NAME: ZIREL V2; SW: 2.1; SN: Z2???");
  // Outside the user's note, the body holds no control byte but its CR LF line ends.
  const std::string head = body.substr(body.find("PADRIX: CONNECTED"));
  for (std::size_t i = 0; i < head.size(); ++i) {
    const auto byte = static_cast<unsigned char>(head[i]);
    if (byte == '\r' && i + 1 < head.size() && head[i + 1] == '\n') {
      ++i;
      continue;
    }
    ASSERT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " at " << i;
  }
  EXPECT_EQ(m_padrix.m_serialNumber, "PX\0\r\nBcc: x"s);
  EXPECT_EQ(m_device.m_serialNumber, "Z2\x03\t\xC3"s);
  EXPECT_EQ(ReportDeviceText(" ~plain-TEXT_1.0"), " ~plain-TEXT_1.0");
}

TEST_F(ReportTextTest, NoteLineBreaksBecomeCrLf) {
  m_request.m_note = "a\nb\r\nc\rd";
  EXPECT_NE(Body().find("\r\nUser note:\r\na\r\nb\r\nc\r\nd\r\nEnd of user note\r\n"), std::string::npos);
}

TEST(ReportReadingsTest, TemperatureVoltageAndThresholds) {
  EXPECT_EQ(ReportTemperature(195), 19);
  EXPECT_EQ(ReportTemperature(0), 279);
  EXPECT_EQ(ReportTemperature(0xFFFF), -86991);
  EXPECT_EQ(ReportVoltage(1000), 2246);
  EXPECT_EQ(ReportVoltage(0), 0);
  EXPECT_EQ(SignAndMagnitudeText(0x85), "-5");
  EXPECT_EQ(SignAndMagnitudeText(0x81), "-1");
  EXPECT_EQ(SignAndMagnitudeText(0x7F), "127");
  EXPECT_EQ(SelectorThreshold(600, 20), 1030);
  EXPECT_EQ(SelectorThreshold(85, 200), 0);
  EXPECT_EQ(SelectorThreshold(0, 255), -2167);
}

}  // namespace
}  // namespace voltrane
