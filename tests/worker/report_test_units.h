// Shared by the report tests: device states (a V2 unit with Normal firmware
// behind an adapter with Regional Lock support, a V3 unit with Advanced beta
// firmware behind an adapter in its bootloader, nothing connected), the
// user's request as the report form would post it, and a worker loop with
// the report handlers on a virtual clock whose notifications are recorded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"
#include "device/device.h"
#include "device/padrix.h"
#include "platform/environment.h"
#include "tests/worker/worker_test_support.h"
#include "worker/report_request.h"
#include "worker/report_requests.h"
#include "worker/worker_message.h"

namespace voltrane::testing {

inline void SetBytes(Device& d, std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
  for (const auto& [address, value] : bytes) d.m_eeprom[static_cast<std::size_t>(address)] = value;
}

inline void ConnectAdapterMain(Padrix& p) {
  p.m_connectionState = 0;
  p.m_firmwareState = 1;
  p.m_serialNumber = "PX00420001AB";
  p.m_versionText = "0.4";
  p.m_regionalLockCapable = true;
  p.m_pcbDataText = "PADRIX-R2";
}

inline void ConnectAdapterBootloader(Padrix& p) {
  p.m_connectionState = 1;
  p.m_firmwareState = 0;
  p.m_serialNumber = "PX00420002CD";
  p.m_versionText = "0.3";
  p.m_regionalLockCapable = false;
  p.m_pcbDataText = "PADRIX-R1";
}

inline void ConnectV2NormalUnit(Device& d) {
  d.m_connectionState = 0;
  d.m_device = D_Device_ZIREL;
  d.m_deviceType = D_DeviceType_V2;
  d.m_firmwareType = D_FirmwareType_Normal;
  d.m_firmwareState = D_FirmwareState_MainProgram;
  d.m_version = 2.1;
  d.m_versionString = "2.1";
  d.m_versionReplyText = "ZIREL2 N 2.1";
  d.m_serialNumber = "Z2A0012345";
  d.m_pcbDataText = "ZR2-PCB-07";
  d.m_adcTemp = 600;
  SetBytes(d, {
      // settings
      {5, 0}, {0, 1}, {6, 2}, {7, 1}, {1, 0}, {10, 1}, {8, 3}, {13, 0x81}, {3, 1}, {9, 2}, {4, 0},
      {11, 1}, {18, 0}, {14, 1}, {12, 0}, {2, 2}, {15, 1}, {16, 3}, {17, 4}, {61, 101}, {64, 1},
      // trouble codes: UVP1, MOTR DISC, E02, E06 (V2), E15, NT1
      {71, 0x21}, {72, 0x11}, {74, 0x0C},
      // sensors: gear tooth, SEMI, trigger released, sense 1 not fired, sense 2 fired
      {75, 1}, {76, 0x08}, {77, 0x25}, {78, 0x3F}, {79, 0x85},
      // internal parameters
      {22, 0x01}, {23, 0x2C}, {69, 0x85}, {62, 7}, {65, 10}, {66, 12}, {67, 20}, {68, 22},
      {27, 3}, {28, 4}, {24, 1}, {36, 2}, {19, 0x00}, {20, 0x10}, {21, 0x00},
      // statistics
      {30, 0x00}, {31, 0xC3}, {32, 0xFF}, {33, 0xFF}, {40, 0x01}, {41, 0x02}, {25, 0x00}, {26, 0x50},
      {46, 0x00}, {47, 0x64}, {42, 0x03}, {43, 0xE8}, {44, 0xFF}, {45, 0xFF}, {34, 0x03}, {35, 0x84},
      {48, 0x00}, {49, 0x0A}, {50, 0x00}, {51, 0x0B}, {37, 0x01}, {38, 0x00}, {39, 0x00},
      {52, 30}, {53, 20}, {54, 25}, {55, 0x00}, {56, 0x96}, {57, 0x00}, {58, 0x32}, {59, 0x00}, {60, 0x64},
  });
}

inline void ConnectV3AdvancedBetaUnit(Device& d) {
  d.m_connectionState = 0;
  d.m_device = D_Device_ZIREL;
  d.m_deviceType = D_DeviceType_V3;
  d.m_firmwareType = D_FirmwareType_Advanced;
  d.m_firmwareState = D_FirmwareState_MainProgram;
  d.m_version = 1.2;
  d.m_versionString = "1.2";
  d.m_betaNumber = 5;
  d.m_betaVersionString = "05";
  d.m_versionReplyText = "ZIREL3 A 1.2 B05";
  d.m_serialNumber = "Z3B0098765";
  d.m_pcbDataText = "ZR3-PCB-02";
  d.m_adcTemp = 0;
  d.m_indicatorState = 2;   // not a gear-tooth state: reported as an error
  d.m_selectorBits = 0x10;  // SAFE
  d.m_triggerStage1 = 0x85;
  d.m_triggerStage2 = 0x3F;
  d.m_triggerAdc = 1500;  // 300 after scaling
  d.m_selectorAdc = 2500;  // 500 after scaling
  d.m_selectorCapture = {110, 220, 330, 440};
  d.m_turboMode = 1;
  d.m_statsErrorReportMsg = "{STS_MAX_I}";
  SetBytes(d, {
      // settings; trigger rest R = e[63] * 256 + e[75] = 100
      {5, 3}, {0, 2}, {6, 0}, {7, 0}, {1, 5}, {10, 0}, {8, 5}, {13, 0x02}, {3, 2}, {9, 0}, {4, 0},
      {11, 0}, {18, 1}, {14, 2}, {12, 3}, {2, 0x41}, {15, 0x90}, {78, 0x01}, {79, 0x2C}, {16, 0x01},
      {17, 0xF4}, {61, 60}, {63, 0x00}, {75, 0x64}, {64, 0}, {65, 0x41}, {66, 0x00}, {67, 0x02}, {68, 0x00},
      // trouble codes: E06 (V3), E16, E01, E12, NT3
      {70, 0x30}, {72, 0x20}, {73, 0x01}, {74, 0x01},
      // internal parameters
      {76, 0x02}, {77, 0x58}, {22, 0x00}, {23, 0x10}, {69, 0x05}, {62, 3}, {27, 9}, {28, 8},
      {24, 0}, {36, 7}, {19, 0x00}, {20, 0x00}, {21, 0x2A}, {112, 0x0F}, {113, 0xF0}, {114, 0x20},
      // statistics
      {30, 0x00}, {31, 0x00}, {32, 0x00}, {33, 0xC3}, {40, 0x00}, {41, 0x2D}, {42, 0x04}, {43, 0x00},
      {44, 0x03}, {45, 0x00}, {34, 0x03}, {35, 0x80}, {52, 28}, {53, 0xFF}, {54, 22},
  });
}

inline ReportRequest DiagnosticRequest() {
  ReportRequest r;
  r.m_send = false;
  r.m_name = "Jan Kowalski";
  r.m_nickName = "jk";
  r.m_email = "jan@example.test";
  r.m_country = "Poland";
  r.m_note = "Fires once,\nthen stops. It's odd.";
  r.m_answers = {ReportAnswerYes, ReportAnswerNo, ReportAnswerNone};
  return r;
}

inline void DescribeTestComputer(FakeEnvironment& env) {
  env.SetOsDescription("Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)");
  env.SetMacAddress("00:1a:2b:3c:4d:5e");
  env.SetScreenSize(1920, 1080);
}

// The worker loop with the report handlers; Run posts one request and runs
// the one pass that handles it.
struct ReportWorker : WorkerHarness {
  ReportWorker() {
    DescribeTestComputer(environment);
    RegisterReportRequests(loop, context);
  }

  void Run(WorkerMessage message) { PostAndRun(std::move(message)); }
  void Run(std::int32_t kind, const ReportRequest& request) { Run(MakeWorkerMessage(kind, request)); }
  void Run(std::int32_t kind) { Run(MakeWorkerMessage(kind)); }

  // The event kinds of the event-report notifications, in order.
  std::vector<std::string> EventReports() const {
    std::vector<std::string> kinds;
    for (const Notification& n : sink.Notifications()) {
      if (const auto* d = n.As<EventReportEventData>()) kinds.push_back(d->eventKind);
    }
    return kinds;
  }

};

}  // namespace voltrane::testing
