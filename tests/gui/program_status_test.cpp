// The status page of the real program as a user sees it: the
// voltrane-emulator program plays the adapter and what hangs on it on a
// pty, a loopback HTTPS server plays the update server, every click goes
// through the X server at the page's positions, and the columns are
// compared region by region with the generator's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "online/file_digest.h"
#include "program_under_test.h"
#include "tests/online/https_test_server.h"

namespace {

// The page host lies 144 pixels below the window's top.
constexpr int kPage = 144;

// One picture of the page at its page position.
struct Region {
  int x;
  int y;
  const char* picture;
};

// The lit and the dark look of the adapter's and the unit's columns:
// section bar, link lamp and the wire of the scheme, and the scheme itself.
const Region kAdapterLit[] = {{424, 227, "p_status/s1_usb_section_n.png"},
                              {504, 59, "p_status/sch_usb_on.png"},
                              {387, 368, "p_status/s1_padrix_on.png"},
                              {375, 109, "p_status/sch_lnk1_on.png"}};
const Region kDeviceLit[] = {{819, 227, "p_status/s1_dev_section_n.png"},
                             {781, 368, "p_status/s1_dev_link_on.png"},
                             {770, 109, "p_status/sch_lnk2_on.png"},
                             {835, 479, "p_status/s1_dev_btn_upd_n.png"}};
const Region kDeviceDark[] = {{819, 227, "p_status/s1_dev_section_off.png"},
                              {781, 368, "p_status/s1_dev_link_off.png"},
                              {770, 109, "p_status/sch_lnk2_off.png"},
                              {855, 44, "p_status/sch_vant2_off.png"},
                              {835, 479, "p_status/s1_dev_btn_upd_off.png"},
                              {1003, 479, "p_status/s1_dev_btn_inst_off.png"}};
constexpr Region kDeviceSchemeV2 = {855, 44, "p_status/sch_dev_v2_n.png"};
constexpr Region kDeviceSchemeV3 = {855, 44, "p_status/sch_dev_v3_n.png"};

// A column's update controls (page positions).
struct Column {
  Region check;     // CHECK UPDATES
  Region download;  // the download (install) button, active look
  const char* downloadOff;
  int leftX;        // the arrows' row: left arrow, right arrow 27 further
};
constexpr int kArrowY = 341;
constexpr int kArrowGap = 27;
const Column kProgram = {{45, 479, "p_status/s1_vlt_btn_upd_n.png"},
                         {213, 479, "p_status/s1_vlt_btn_dnl_n.png"},
                         "p_status/s1_vlt_btn_dnl_off.png",
                         318};
const Column kAdapter = {{440, 479, "p_status/s1_usb_btn_upd_n.png"},
                         {608, 479, "p_status/s1_usb_btn_inst_n.png"},
                         "p_status/s1_usb_btn_inst_off.png",
                         713};
const Column kDevice = {{835, 479, "p_status/s1_dev_btn_upd_n.png"},
                        {1003, 479, "p_status/s1_dev_btn_inst_n.png"},
                        "p_status/s1_dev_btn_inst_off.png",
                        1107};

// The tabs the Korvaline locks (window positions).
const Region kOtherTabs[] = {{155, 114, "main/MENU_SETTINGS"},
                             {304, 114, "main/MENU_SENSORS"},
                             {452, 114, "main/MENU_STATISTICS"},
                             {614, 114, "main/MENU_DTC"}};

const int kYesInQuestion[] = {37 + 58, 120 + 15};

const std::string kInstaller = "voltrane_2.4.1_lnx.tar.gz";
const std::string kInstallerBytes = "an installer the test serves\n";

::testing::AssertionResult ShowsAll(ProgramUnderTest& p, const Region* regions, std::size_t count,
                                    int timeoutMs = 5000) {
  for (std::size_t i = 0; i < count; ++i) {
    const ::testing::AssertionResult shown = p.Shows(regions[i].x, kPage + regions[i].y, regions[i].picture,
                                                     timeoutMs);
    if (!shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

template <std::size_t N>
::testing::AssertionResult ShowsAll(ProgramUnderTest& p, const Region (&regions)[N], int timeoutMs = 5000) {
  return ShowsAll(p, regions, N, timeoutMs);
}

::testing::AssertionResult ShowsRegion(ProgramUnderTest& p, const Region& region, int timeoutMs = 5000) {
  return p.Shows(region.x, kPage + region.y, region.picture, timeoutMs);
}

// Both arrows of `column` in their looks ("n" active, "off" inactive).
::testing::AssertionResult ShowsArrows(ProgramUnderTest& p, const Column& column, const char* left,
                                       const char* right) {
  const ::testing::AssertionResult l =
      p.Shows(column.leftX, kPage + kArrowY, std::string("p_status/button_left_") + left + ".png");
  if (!l) return l;
  return p.Shows(column.leftX + kArrowGap, kPage + kArrowY, std::string("p_status/button_right_") + right + ".png");
}

// Both arrows hidden: the page's background where they would lie.
::testing::AssertionResult ShowsNoArrows(ProgramUnderTest& p, const Column& column) {
  return p.ShowsPart(column.leftX, kPage + kArrowY, "p_status/s1_bg.png",
                     {column.leftX, kArrowY, 20 + kArrowGap, 12});
}

bool ClickAt(ProgramUnderTest& p, const Region& region, int width = 152, int height = 30) {
  return p.Click(region.x + width / 2, kPage + region.y + height / 2);
}

bool ClickArrow(ProgramUnderTest& p, const Column& column, bool right) {
  return p.Click(column.leftX + (right ? kArrowGap : 0) + 10, kPage + kArrowY + 6);
}

bool Requested(const voltrane::testing::HttpsTestServer& server, const std::string& request) {
  const std::vector<std::string> requests = server.Requests();
  return std::find(requests.begin(), requests.end(), request) != requests.end();
}

std::string InstallationFor(const voltrane::testing::HttpsTestServer& server) {
  return "UpdateBaseUrl=" + server.Url() + "VLT2/\n" +
         "StatsServerUrl=https://127.0.0.1:9\nSmtpServer=smtp://127.0.0.1:9\n" +
         "CaBundle=" + voltrane::testing::TestCertificates::Get().TrustedCa() + "\n" +
         "FirmwareKeySecret=test-firmware-secret\n";
}

// Answers Yes when the program asks before an update.
void AnswerYesIfAsked(ProgramUnderTest& p) {
  if (const auto question = p.WaitForWindow(341, 163, 2000)) {
    ASSERT_TRUE(p.ClickIn(*question, kYesInQuestion[0], kYesInQuestion[1]));
  }
}

TEST(ProgramStatus, TheDeviceColumnFollowsWhatHangsOnTheAdapter) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  EXPECT_TRUE(ShowsAll(p, kAdapterLit));
  EXPECT_TRUE(ShowsAll(p, kDeviceLit));
  EXPECT_TRUE(ShowsRegion(p, kDeviceSchemeV3));

  // The unit taken away: the device column goes dark, the adapter's stays lit.
  ASSERT_TRUE(p.EmulatorCommand("unit none"));
  EXPECT_TRUE(ShowsAll(p, kDeviceDark, 15000)) << p.Trace();
  EXPECT_TRUE(ShowsAll(p, kAdapterLit));

  // A V2 plugged in: lit again, with the V2's scheme.
  ASSERT_TRUE(p.EmulatorCommand("unit v2,normal,2.2"));
  EXPECT_TRUE(ShowsRegion(p, kDeviceSchemeV2, 20000)) << p.Trace();
  EXPECT_TRUE(ShowsAll(p, kDeviceLit));
  EXPECT_TRUE(ShowsAll(p, kAdapterLit));
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramStatus, CheckedListsFillThePickersAndAnArrowChoosesWhatIsDownloaded) {
  voltrane::testing::HttpsTestServer server;
  ASSERT_TRUE(server.Started()) << server.StartError();
  const std::string md5 = voltrane::Md5Hex(reinterpret_cast<const std::uint8_t*>(kInstallerBytes.data()),
                                           kInstallerBytes.size());
  ASSERT_TRUE(server.Serve("VLT2/src_240.txt",
                           "VLT:LNX:241:STABLE:" + kInstaller + ":x:" + md5 + "\n" +
                               "VLT:LNX:242:STABLE:voltrane_2.4.2_lnx.tar.gz:x:" + md5 + "\n" +
                               "VLT:MSW:250:STABLE:voltrane_2.5.0.exe:x:" + md5 + "\n" +
                               "PADRIX:IGNORE:0.5:STABLE:PADRIX_0.5:x\n" +
                               "ZIREL_V3_ADVANCED:IGNORE:0.5:STABLE:ZIREL_V3_A_0.5:x\n" +
                               "ZIREL_V3_ADVANCED:IGNORE:0.6:STABLE:ZIREL_V3_A_0.6:x\n" +
                               "ZIREL_V2_NORMAL:IGNORE:2.3:STABLE:ZIREL_V2_N_2.3:x\n"));
  ASSERT_TRUE(server.Serve("VLT2/app_VLT/" + kInstaller, kInstallerBytes));

  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.installationIni = InstallationFor(server);
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();

  // Before any check: no arrows, nothing to download.
  for (const Column* column : {&kProgram, &kAdapter, &kDevice}) {
    EXPECT_TRUE(ShowsNoArrows(p, *column));
    EXPECT_TRUE(p.Shows(column->download.x, kPage + column->download.y, column->downloadOff));
  }

  // The program's list: two installers of this platform, the newest offered.
  ASSERT_TRUE(ClickAt(p, kProgram.check));
  ASSERT_TRUE(WaitUntil([&] { return Requested(server, "GET /VLT2/src_240.txt"); }, 10000)) << p.Trace();
  EXPECT_TRUE(ShowsRegion(p, kProgram.download, 10000)) << p.Trace();
  EXPECT_TRUE(ShowsArrows(p, kProgram, "n", "off"));

  // The adapter's: one entry, so no arrows, and its install button active.
  ASSERT_TRUE(ClickAt(p, kAdapter.check));
  EXPECT_TRUE(ShowsRegion(p, kAdapter.download, 10000)) << p.Trace();
  EXPECT_TRUE(ShowsNoArrows(p, kAdapter));
  // With the unit on it the adapter is not updated.
  ASSERT_TRUE(ClickAt(p, kAdapter.download));
  EXPECT_TRUE(p.WaitForTrace("status line: Disconnect ZIREL before upgrading Padrix.")) << p.Trace();
  EXPECT_FALSE(Requested(server, "GET /VLT2/bin_PADRIX/PADRIX_0.5_VLT.bin"));

  // The unit's: the two V3 Advanced entries, the newest offered.
  ASSERT_TRUE(ClickAt(p, kDevice.check));
  EXPECT_TRUE(ShowsRegion(p, kDevice.download, 10000)) << p.Trace();
  EXPECT_TRUE(ShowsArrows(p, kDevice, "n", "off"));

  // Stepping back offers the older installer, which is the one downloaded;
  // once it lies there the button installs it.
  ASSERT_TRUE(ClickArrow(p, kProgram, false));
  EXPECT_TRUE(ShowsArrows(p, kProgram, "off", "n"));
  EXPECT_TRUE(ShowsRegion(p, kProgram.download));
  ASSERT_TRUE(ClickAt(p, kProgram.download));
  EXPECT_TRUE(p.Shows(kProgram.download.x, kPage + kProgram.download.y, "p_status/install_n.png", 15000))
      << p.Trace();
  EXPECT_TRUE(ShowsArrows(p, kProgram, "off", "n"));
  EXPECT_TRUE(Requested(server, "GET /VLT2/app_VLT/" + kInstaller));
  EXPECT_FALSE(Requested(server, "GET /VLT2/app_VLT/voltrane_2.4.2_lnx.tar.gz"));
  // The newest again offers its download; back, the install.
  ASSERT_TRUE(ClickArrow(p, kProgram, true));
  EXPECT_TRUE(ShowsArrows(p, kProgram, "n", "off"));
  EXPECT_TRUE(ShowsRegion(p, kProgram.download));
  ASSERT_TRUE(ClickArrow(p, kProgram, false));
  EXPECT_TRUE(p.Shows(kProgram.download.x, kPage + kProgram.download.y, "p_status/install_n.png"));

  // The unit's older entry stepped to: the update fetches that file.
  ASSERT_TRUE(ShowsArrows(p, kDevice, "n", "off"));
  ASSERT_TRUE(ClickArrow(p, kDevice, false));
  EXPECT_TRUE(ShowsArrows(p, kDevice, "off", "n"));
  EXPECT_TRUE(ShowsRegion(p, kDevice.download));
  ASSERT_TRUE(ClickAt(p, kDevice.download));
  AnswerYesIfAsked(p);
  EXPECT_TRUE(WaitUntil([&] { return Requested(server, "GET /VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin"); }, 15000))
      << p.Trace();
  EXPECT_FALSE(Requested(server, "GET /VLT2/bin_ZIREL/ZIREL_V3_A_0.6_VLT.bin"));
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramStatus, ASwappedUnitGetsItsOwnOfferFromTheCheckedList) {
  voltrane::testing::HttpsTestServer server;
  ASSERT_TRUE(server.Started()) << server.StartError();
  ASSERT_TRUE(server.Serve("VLT2/src_240.txt",
                           "PADRIX:IGNORE:0.5:STABLE:PADRIX_0.5:x\n"
                           "ZIREL_V3_ADVANCED:IGNORE:0.5:STABLE:ZIREL_V3_A_0.5:x\n"
                           "ZIREL_V3_ADVANCED:IGNORE:0.6:STABLE:ZIREL_V3_A_0.6:x\n"
                           "ZIREL_V2_NORMAL:IGNORE:2.3:STABLE:ZIREL_V2_N_2.3:x\n"));

  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.installationIni = InstallationFor(server);
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(ClickAt(p, kAdapter.check));
  ASSERT_TRUE(ShowsRegion(p, kAdapter.download, 10000)) << p.Trace();
  ASSERT_TRUE(ClickAt(p, kDevice.check));
  ASSERT_TRUE(ShowsArrows(p, kDevice, "n", "off")) << p.Trace();

  // The unit gone: its picker is emptied, the adapter's keeps its offer.
  ASSERT_TRUE(p.EmulatorCommand("unit none"));
  EXPECT_TRUE(ShowsAll(p, kDeviceDark, 15000)) << p.Trace();
  EXPECT_TRUE(ShowsNoArrows(p, kDevice));
  EXPECT_TRUE(ShowsRegion(p, kAdapter.download));

  // A V2 plugged in: the one V2 Normal entry of the same list, no new check.
  const std::size_t fetches = server.Requests().size();
  ASSERT_TRUE(p.EmulatorCommand("unit v2,normal,2.2"));
  ASSERT_TRUE(ShowsRegion(p, kDeviceSchemeV2, 20000)) << p.Trace();
  EXPECT_TRUE(ShowsRegion(p, kDevice.download));
  EXPECT_TRUE(ShowsNoArrows(p, kDevice));
  EXPECT_EQ(server.Requests().size(), fetches);
  ASSERT_TRUE(ClickAt(p, kDevice.download));
  AnswerYesIfAsked(p);
  EXPECT_TRUE(WaitUntil([&] { return Requested(server, "GET /VLT2/bin_ZIREL/ZIREL_V2_N_2.3_VLT.bin"); }, 15000))
      << p.Trace();
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramStatus, TheAdaptersArrowChoosesTheFirmwareItFetches) {
  voltrane::testing::HttpsTestServer server;
  ASSERT_TRUE(server.Started()) << server.StartError();
  ASSERT_TRUE(server.Serve("VLT2/src_240.txt",
                           "PADRIX:IGNORE:0.5:STABLE:PADRIX_0.5:x\n"
                           "PADRIX:IGNORE:0.6:STABLE:PADRIX_0.6:x\n"
                           "PADRIX:IGNORE:0.7:BETA:PADRIX_0.7:x\n"));

  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "none";  // the adapter alone: it may be updated
  options.installationIni = InstallationFor(server);
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(ShowsAll(p, kAdapterLit, 20000)) << p.Trace();

  // The newest stable entry offered, with a newer beta to its right.
  ASSERT_TRUE(ClickAt(p, kAdapter.check));
  EXPECT_TRUE(ShowsRegion(p, kAdapter.download, 10000)) << p.Trace();
  EXPECT_TRUE(ShowsArrows(p, kAdapter, "n", "n"));

  ASSERT_TRUE(ClickArrow(p, kAdapter, false));
  EXPECT_TRUE(ShowsArrows(p, kAdapter, "off", "n"));
  ASSERT_TRUE(ClickAt(p, kAdapter.download));
  AnswerYesIfAsked(p);
  EXPECT_TRUE(WaitUntil([&] { return Requested(server, "GET /VLT2/bin_PADRIX/PADRIX_0.5_VLT.bin"); }, 15000))
      << p.Trace();
  EXPECT_FALSE(Requested(server, "GET /VLT2/bin_PADRIX/PADRIX_0.6_VLT.bin"));
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramStatus, AKorvalineLocksTheOtherTabsUntilItIsTakenAway) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "korvaline";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.Shows(855, kPage + 44, "p_status/sch_krv_n.png", 20000)) << p.Trace();
  EXPECT_TRUE(ShowsAll(p, kDeviceLit));
  for (const Region& tab : kOtherTabs) EXPECT_TRUE(p.Shows(tab.x, tab.y, std::string(tab.picture) + "_off.png"));
  EXPECT_TRUE(p.Shows(20, 114, "main/MENU_STATUS_a.png"));

  // A locked tab takes no click.
  ASSERT_TRUE(p.Click(229, 129));
  EXPECT_TRUE(p.Shows(20, 114, "main/MENU_STATUS_a.png"));
  EXPECT_TRUE(p.Shows(155, 114, "main/MENU_SETTINGS_off.png"));
  EXPECT_TRUE(ShowsRegion(p, {855, 44, "p_status/sch_krv_n.png"}));

  // Taken away: the tabs open again.
  ASSERT_TRUE(p.EmulatorCommand("unit none"));
  EXPECT_TRUE(ShowsAll(p, kDeviceDark, 15000)) << p.Trace();
  for (const Region& tab : kOtherTabs) EXPECT_TRUE(p.Shows(tab.x, tab.y, std::string(tab.picture) + "_n.png"));
  ASSERT_TRUE(p.Click(229, 129));
  ASSERT_TRUE(p.Shows(155, 114, "main/MENU_SETTINGS_a.png"));

  // Plugged in again while another page shows: the status page comes back.
  ASSERT_TRUE(p.EmulatorCommand("unit korvaline"));
  EXPECT_TRUE(p.Shows(855, kPage + 44, "p_status/sch_krv_n.png", 20000)) << p.Trace();
  EXPECT_TRUE(p.Shows(20, 114, "main/MENU_STATUS_a.png"));
  for (const Region& tab : kOtherTabs) EXPECT_TRUE(p.Shows(tab.x, tab.y, std::string(tab.picture) + "_off.png"));
  EXPECT_TRUE(p.Stop());
}

}  // namespace
