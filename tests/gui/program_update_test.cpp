// A unit update as a user runs it from the status page of the real
// program: the voltrane-emulator program plays the adapter and a V3 unit on
// a pty, a loopback HTTPS server plays the update server, and every click
// goes through the X server at the status page's positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "device/firmware_pack.h"
#include "program_under_test.h"
#include "tests/online/https_test_server.h"

namespace {

const std::string kSecret = "test-firmware-secret";

// The page's places (window coordinates).
const int kDeviceCheckUpdates[] = {835 + 76, 144 + 479 + 15};
const int kDeviceDownload[] = {1003 + 76, 144 + 479 + 15};
const int kDeviceBar[] = {835, 144 + 447, 320, 16};
const int kYesInQuestion[] = {37 + 58, 120 + 15};

std::vector<std::uint8_t> V3Firmware(std::size_t blocks) {
  voltrane::FirmwarePackOptions o;
  o.kind = voltrane::FirmwareKind::Unit;
  o.format = 2;
  o.version = "0.5";
  o.deviceLetter = 'Q';
  o.typeLetter = 'A';
  o.secret = kSecret;
  std::vector<std::uint8_t> image(blocks * 128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251 + 1);
  std::string error;
  std::vector<std::uint8_t> file = voltrane::PackFirmwareFile(o, image, &error);
  EXPECT_FALSE(file.empty()) << error;
  return file;
}

// How much of the bar shows its fill: the share of the bar's middle row in
// the program's yellow (the empty bar is grey).
double FilledShare(X11Probe& x11, int x, int y) {
  const std::vector<unsigned char> row = x11.Grab(x, y + kDeviceBar[3] / 2, kDeviceBar[2], 1);
  if (row.empty()) return 0.0;
  int filled = 0;
  for (int i = 0; i < kDeviceBar[2]; ++i) {
    const unsigned char r = row[i * 3], g = row[i * 3 + 1], b = row[i * 3 + 2];
    if (r > 200 && g > 150 && b < 80) ++filled;
  }
  return static_cast<double>(filled) / kDeviceBar[2];
}

TEST(ProgramUpdate, AUnitUpdateStartedFromTheStatusPageRunsToItsEnd) {
  voltrane::testing::HttpsTestServer server;
  ASSERT_TRUE(server.Started()) << server.StartError();
  ASSERT_TRUE(server.Serve("VLT2/src_240.txt", "ZIREL_V3_ADVANCED:IGNORE:0.5:STABLE:ZIREL_V3_A_0.5:x\n"));
  const std::vector<std::uint8_t> firmware = V3Firmware(200);
  ASSERT_TRUE(server.Serve("VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin", std::string(firmware.begin(), firmware.end())));

  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  // Real wire timing, so the upload takes seconds and the bar can be watched.
  options.scenario = "v3,advanced,0.4,after-update=0.5,wire";
  options.installationIni = "UpdateBaseUrl=" + server.Url() + "VLT2/\n" +
                            "StatsServerUrl=https://127.0.0.1:9\nSmtpServer=smtp://127.0.0.1:9\n" +
                            "CaBundle=" + voltrane::testing::TestCertificates::Get().TrustedCa() + "\n" +
                            "FirmwareKeySecret=" + kSecret + "\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << "the unit was not read:\n" << p.Trace();
  const TopWindow window = p.Window();
  X11Probe& x11 = p.X11();
  const auto trace = [&] { return p.Trace(); };

  // The unit's column is lit and its scheme shows a V3.
  EXPECT_TRUE(p.Shows(819, 144 + 227, "p_status/s1_dev_section_n.png"));
  EXPECT_TRUE(p.Shows(855, 144 + 44, "p_status/sch_dev_v3_n.png"));

  // Check for updates, then install the offered version.
  ASSERT_TRUE(x11.ClickAt(window.x + kDeviceCheckUpdates[0], window.y + kDeviceCheckUpdates[1]));
  ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }, 10000)) << "no list was fetched";
  ASSERT_TRUE(p.Shows(1003, 144 + 479, "p_status/s1_dev_btn_inst_n.png", 10000))
      << "the install button did not become active\n" << trace();
  ASSERT_TRUE(x11.ClickAt(window.x + kDeviceDownload[0], window.y + kDeviceDownload[1]));

  // A question may come first: answer Yes.
  if (const auto question = p.WaitForWindow(341, 163, 2000)) {
    ASSERT_TRUE(p.ClickIn(*question, kYesInQuestion[0], kYesInQuestion[1]));
  }

  std::vector<double> shares;
  ASSERT_TRUE(WaitUntil([&] {
    shares.push_back(FilledShare(x11, window.x + kDeviceBar[0], window.y + kDeviceBar[1]));
    return trace().find("status line: Firmware updated successfully.") != std::string::npos ||
           trace().find("status line: Firmware update failed.") != std::string::npos;
  }, 120000)) << trace();
  EXPECT_NE(trace().find("status line: Firmware updated successfully."), std::string::npos) << trace();
  EXPECT_NE(std::find(server.Requests().begin(), server.Requests().end(),
                      "GET /VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin"),
            server.Requests().end());

  // The bar filled while it ran.
  double most = 0.0;
  for (double s : shares) most = std::max(most, s);
  EXPECT_GT(most, 0.3) << "the progress bar never filled";

  // The estimate fell: the seconds of every "Estimated time: ~Ns" never rise.
  const std::regex estimate("Estimated time: ~([0-9]+)s");
  std::vector<int> seconds;
  const std::string text = trace();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), estimate); it != std::sregex_iterator(); ++it) {
    seconds.push_back(std::stoi((*it)[1]));
  }
  ASSERT_GE(seconds.size(), 2u);
  EXPECT_LT(seconds.back(), seconds.front());
  for (std::size_t i = 1; i < seconds.size(); ++i) EXPECT_LE(seconds[i], seconds[i - 1]) << i;

  EXPECT_TRUE(p.Stop());
}

}  // namespace
