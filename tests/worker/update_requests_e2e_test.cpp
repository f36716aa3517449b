// The update requests that transfer, through the worker loop's dispatch,
// against the loopback HTTPS server: the three update checks (list served,
// missing, stalled), the installer download with its progress, digest and
// cancel, and the start-up work with the update window's picture. The
// private cache, HOME and the config folder are a temp folder of the
// test's own.
#include "worker/update_requests.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "online/file_digest.h"
#include "online/file_installer_save.h"
#include "online/image_downloader.h"
#include "online/update_locations.h"
#include "tests/online/https_test_server.h"
#include "tests/worker/worker_test_support.h"

namespace voltrane {
namespace {

using Lines = std::vector<std::string>;
using testing::HttpsTestServer;
using testing::TempFolder;

// Runs the update requests through the worker loop and checks three things after each: the order
// of the described notifications, the list left in the context, and the files in the cache folder.
// Two local servers and one temp home last for the whole suite, while the downloaders belong to a
// single test. SetUp serves the files, removes what an earlier test may have cached and registers
// the handlers. A test then posts requests with Run or Download, and may call UseBase between them
// to move to another server or path.
std::string Md5Of(const std::string& text) {
  return Md5Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// A path that cannot be reached counts as absent too, and a folder counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Short enough that the stalled server gives up within a second or two.
TransferLimits QuickLimits() {
  // These limits go to RegisterUpdateRequests. The installer and picture downloaders do not get
  // them: UseBase builds those with their own default limits.
  TransferLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(2000);
  limits.totalTimeout = std::chrono::milliseconds(1500);
  return limits;
}

// What the main frame does with the installer's progress; optionally the
// user's abort at the first report.
class ProgressRecorder : public InstallerProgressSink {
 public:
  void OnInstallerProgress(int percent) override {
    m_percents.push_back(percent);
    // The percent is stored first, so a size of 1 means this is the first report. Cancel is thus
    // called from inside the installer's own progress callback, while the transfer is under way.
    if (m_cancelAtFirstReport && m_installer != nullptr && m_percents.size() == 1) m_installer->Cancel();
  }
  std::vector<int> m_percents;
  bool m_cancelAtFirstReport = false;
  // Borrowed, not owned. UseBase sets it again whenever it replaces the installer, otherwise
  // Cancel would go to a destroyed object.
  FileInstallerSave* m_installer = nullptr;
};

const std::string kInstaller(4096, 'I');
// The hex escape ends before the P, which is no hex digit, so the text starts with the single byte
// 0x89 followed by "PNG".
const std::string kPicture = "\x89PNG picture bytes";

// The digests are computed from the same constants that SetUp serves, so a complete transfer
// matches its line. The MSW, OTHER and ZIREL_V2 lines are there to be filtered out: with the
// devices of ConnectAll the pickers must show voltrane-2.5.run, pdx and zv3. Tests also rely on
// the list having seven lines.
std::string ListText() {
  return "VLT:LNX:2.5:STABLE:voltrane-2.5.run:x:" + Md5Of(kInstaller) + "\n"
         "VLT:MSW:2.5:STABLE:setup.exe:x:00\n"
         "VLT:IMG:3:offer3:x:" + Md5Of(kPicture) + "\n"
         "PADRIX:IGNORE:1.3:STABLE:pdx:x\n"
         "PADRIX:OTHER:1.4:STABLE:pdx-other:x\n"
         "ZIREL_V3_NORMAL:IGNORE:2.4:STABLE:zv3:x\n"
         "ZIREL_V2_NORMAL:IGNORE:2.4:STABLE:zv2:x\n";
}

class UpdateRequestsE2e : public ::testing::Test, protected testing::WorkerHarness {
 protected:
  static void SetUpTestSuite() {
    // The cache, the settings and the server's home are the test's own.
    s_home = new TempFolder();
    // The last argument 1 replaces a value that is already set, so the folders of the user who
    // runs the tests are not touched. The variables are set before the servers are created, as
    // these use the home folder as well.
    setenv("HOME", s_home->Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (*s_home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (*s_home / "cache").c_str(), 1);
    s_server = new HttpsTestServer();
    HttpsTestServer::Options slow;
    slow.dripDelayMs = 100;
    s_dripServer = new HttpsTestServer(slow);
  }
  static void TearDownTestSuite() {
    // The servers go before the folder, in the reverse order of creation, since HOME points into
    // that folder while they live.
    delete s_dripServer;
    delete s_server;
    delete s_home;
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported once with its reason and not as a row of failed transfers.
    ASSERT_TRUE(s_server->Started()) << s_server->StartError();
    ASSERT_TRUE(s_dripServer->Started()) << s_dripServer->StartError();
    ASSERT_TRUE(s_server->Serve("VLT2/src_240.txt", ListText()));
    ASSERT_TRUE(s_server->Serve("VLT2/app_VLT/voltrane-2.5.run", kInstaller));
    ASSERT_TRUE(s_server->Serve("VLT2/misc/offer3.png", kPicture));
    // This server has just the first 64 bytes of the installer under the same name. A test that
    // downloads from it must pass the digest of those 64 bytes, not that of kInstaller.
    ASSERT_TRUE(s_dripServer->Serve("VLT2/app_VLT/voltrane-2.5.run", kInstaller.substr(0, 64)));
    UseBase(s_server->Url() + "VLT2/");
    // The cache folder is shared by the suite, so a file left by an earlier test could make an
    // entry count as downloaded or break a check that no file exists. Removing a file that is not
    // there fails without effect.
    std::remove(InstallerPath("voltrane-2.5.run").c_str());
    std::remove(PicturePath("offer3").c_str());
    // Registered once per test. Later calls of UseBase replace the downloader pointers in the
    // context, and the handlers use the new ones at the next request.
    RegisterUpdateRequests(loop, context, QuickLimits());
  }

  // Points the harness's UpdateBaseUrl at `base` (any server of the suite,
  // any path) and makes the downloaders anew for it, as the worker's owner
  // makes them from the installation.
  void UseBase(const std::string& base) {
    TempFolder folder;
    const std::string ini = folder / "installation.ini";
    // The loopback server's certificate comes from the tests' own authority. Its bundle must reach
    // three places, the installation for the list and the limits of both downloaders, or the
    // transfers would fail on the certificate.
    const std::string ca = testing::TestCertificates::Get().TrustedCa();
    ASSERT_TRUE(testing::WriteTestFile(ini, "UpdateBaseUrl=" + base + "\nCaBundle=" + ca + "\n"));
    ASSERT_TRUE(installation.Load({ini}));
    TransferLimits installerLimits = FileInstallerSave::DefaultLimits();
    installerLimits.caBundle = ca;
    TransferLimits pictureLimits = ImageDownloader::DefaultLimits();
    pictureLimits.caBundle = ca;
    // The assignment destroys the former installer, so the raw pointers in m_progress and the
    // context have to be set again below before the next request. For the same reason UseBase must
    // not be called while a request is running.
    m_installer = std::make_unique<FileInstallerSave>(&m_progress, base, installerLimits);
    m_images = std::make_unique<ImageDownloader>(base, pictureLimits);
    m_progress.m_installer = m_installer.get();
    context.fileInstallerSave = m_installer.get();
    context.imageDownloader = m_images.get();
  }

  // Puts the adapter and the unit in their main programs. The board text PCB7 has no line of its
  // own in ListText, so the adapter is offered the IGNORE entry, pdx. The unit is a ZIREL V3 with
  // normal firmware 2.3, and is offered zv3 with 2.4.
  void ConnectAll() {
    padrix.m_connectionState = 0;
    padrix.m_pcbDataText = "PCB7";
    device.ResetState(0);
    device.m_device = D_Device_ZIREL;
    device.m_deviceType = D_DeviceType_V3;
    device.m_firmwareType = D_FirmwareType_Normal;
    device.m_firmwareState = D_FirmwareState_MainProgram;
    device.m_version = 2.3;
  }

  // The sink is cleared first, so the returned lines, and the notifications a test reads
  // afterwards, come from this one request. A request that was not dispatched is a non-fatal
  // failure and its lines are still returned.
  Lines Run(WorkerMessage message) {
    sink.Clear();
    EXPECT_TRUE(PostAndRun(std::move(message)));
    return sink.Described();
  }

  // The default digest fits the installer on the main server. Passing another one is how a test
  // asks for a mismatch or for the shorter file of the slow server.
  Lines Download(const std::string& md5 = Md5Of(kInstaller)) {
    return Run(MakeWorkerMessage(E_WorkerMessage_Vlt_DownloadStart, InstallerRequest{"voltrane-2.5.run", md5}));
  }

  static TempFolder* s_home;
  static HttpsTestServer* s_server;
  static HttpsTestServer* s_dripServer;

  // Declared before m_installer, which keeps a pointer to it: members are destroyed in reverse
  // order, so the sink outlives the installer.
  ProgressRecorder m_progress;
  std::unique_ptr<FileInstallerSave> m_installer;
  std::unique_ptr<ImageDownloader> m_images;
};

TempFolder* UpdateRequestsE2e::s_home = nullptr;
HttpsTestServer* UpdateRequestsE2e::s_server = nullptr;
HttpsTestServer* UpdateRequestsE2e::s_dripServer = nullptr;

TEST_F(UpdateRequestsE2e, ChecksFillEachPickerFromTheServedList) {
  ConnectAll();
  // An installer already in the cache with the listed digest is marked.
  ASSERT_TRUE(EnsureCacheSubfolder(InstallerFolder()));
  // The file must be in place before the check runs, because the check compares it with the listed
  // digest and sets m_matches in the entry it sends.
  ASSERT_TRUE(testing::WriteTestFile(InstallerPath("voltrane-2.5.run"), kInstaller));

  const Lines checked = {"status:Checking...", "status:Updates have been checked successfully."};
  Lines expected = checked;
  expected.insert(expected.end(), {"program:0x20:voltrane-2.5.run", "program:0x1:voltrane-2.5.run"});
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates)), expected);
  const std::vector<Notification> sent = sink.Notifications();
  // Positions 0 and 1 are the two status texts and 2 is the update with mode 0x20, so 3 is the one
  // with mode 0x1.
  ASSERT_EQ(sent[3].As<UpdateListEventData>()->entries.size(), 1u);
  EXPECT_TRUE(sent[3].As<UpdateListEventData>()->entries[0].m_matches);
  EXPECT_EQ(context.updateList.size(), 7u);

  expected = checked;
  expected.insert(expected.end(), {"adapter:0x80:pdx", "adapter:0x1:pdx"});
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_CheckUpdates)), expected);

  expected = checked;
  expected.insert(expected.end(), {"device:0x40:zv3", "device:0x80:", "device:0x1:zv3"});
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Device_CheckUpdates)), expected);
  // The reference entry is the running firmware.
  const std::vector<Notification> unitSent = sink.Notifications();
  // Position 3 is the line "device:0x80:". It looks empty because the reference entry has no file
  // name, so the payload itself is opened to see the kind and version.
  const auto* reference = unitSent[3].As<UpdateListEventData>();
  ASSERT_EQ(reference->entries.size(), 1u);
  EXPECT_EQ(reference->entries[0].m_kind, "ZIREL_V3_NORMAL");
  // Exact comparison of doubles works here, as the value set in ConnectAll is passed on without
  // arithmetic.
  EXPECT_EQ(reference->entries[0].m_version, 2.3);
}

TEST_F(UpdateRequestsE2e, ListNotFetchedGivesInternetNotConnectedAndAnEmptyList) {
  const std::vector<std::pair<const char*, std::string>> bases = {
      {"404", s_server->Url() + "missing/"},
      {"error status", s_server->Url() + "_status/500/"},
      {"stalled", s_server->Url() + "_stall/"},
  };
  ConnectAll();
  for (const auto& [what, base] : bases) {
    SCOPED_TRACE(what);
    // Each round first fills the list from the good address. Without that, an empty list after the
    // failing check would prove nothing.
    UseBase(s_server->Url() + "VLT2/");
    Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
    ASSERT_FALSE(context.updateList.empty());

    UseBase(base);
    EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates)),
              (Lines{"status:Checking...", "status:Internet not connected.", "program:0x20:", "program:0x1:"}));
    EXPECT_TRUE(context.updateList.empty());
  }

  UseBase(s_server->Url() + "missing/");
  // Connected devices still get their (now empty) lists.
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_CheckUpdates)),
            (Lines{"status:Checking...", "status:Internet not connected.", "adapter:0x80:", "adapter:0x1:"}));
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Device_CheckUpdates)),
            (Lines{"status:Checking...", "status:Internet not connected.", "device:0x40:", "device:0x80:",
                   "device:0x1:"}));
  // Without an adapter or a unit only the texts.
  padrix.m_connectionState = 2;
  // State 1 leaves no unit connected, and adapter state 2 above means no adapter. The handlers
  // then send no picker update, not even an empty one.
  device.ResetState(1);
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_CheckUpdates)),
            (Lines{"status:Checking...", "status:Internet not connected."}));
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Device_CheckUpdates)),
            (Lines{"status:Checking...", "status:Internet not connected."}));
}

// An UpdateBaseUrl that installation.ini gave as no https address: the
// checks and the installer download refuse with the reason and what to
// do, the list is emptied, the start-up work shows nothing, and no name is
// looked up (the tests' guard would stop the test), neither the given one
// nor the built-in placeholder's.
TEST_F(UpdateRequestsE2e, RefusedServerAddressIsToldAndNothingIsFetched) {
  ConnectAll();
  // Fills the list while the address is still good, so that the check further down shows the
  // refused request emptying it.
  Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
  ASSERT_FALSE(context.updateList.empty());

  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(ini, "UpdateBaseUrl=http://updates.example.test/VLT2/\n"));
  ::testing::internal::CaptureStdout();
  // Load reports the refusal by returning false, and the installation keeps it: the requests below
  // put the same text after their own opening words.
  EXPECT_FALSE(installation.Load({ini}));
  const std::string refusal = "UpdateBaseUrl in " + ini +
                              " was refused: it must be an https:// address. Correct installation.ini, then "
                              "start Voltrane again.";
  // There is no "Checking..." line, unlike a check that fails in the transfer: the refusal is
  // answered before a fetch is announced.
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates)),
            (Lines{"status:Updates not checked: " + refusal, "program:0x20:", "program:0x1:"}));
  EXPECT_TRUE(context.updateList.empty());
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Padrix_CheckUpdates)),
            (Lines{"status:Updates not checked: " + refusal, "adapter:0x80:", "adapter:0x1:"}));
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Device_CheckUpdates)),
            (Lines{"status:Updates not checked: " + refusal, "device:0x40:", "device:0x80:", "device:0x1:"}));
  // The downloaders were built in SetUp and still point at the working server, so a missing file
  // here is due to the refusal and not to a failed transfer.
  EXPECT_EQ(Download(), (Lines{"status:Installer not downloaded: " + refusal}));
  EXPECT_FALSE(Exists(InstallerPath("voltrane-2.5.run")));
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Startup)).empty());
  EXPECT_FALSE(Exists(PicturePath("offer3")));
  // Ends the capture begun before Load. The checks in between are EXPECTs on purpose of order: an
  // ASSERT would leave the function with standard output still captured.
  const std::string trace = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("Update list not fetched: UpdateBaseUrl in " + ini + " was refused"), std::string::npos);
}

TEST_F(UpdateRequestsE2e, InstallerDownloadLocksReportsProgressAndReleases) {
  ConnectAll();
  // The download takes its picker entries from the list in the context. Without this check the
  // lines would read "program:0x40:" with no name, as in the failure test.
  Run(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
  const Lines lines = Download();
  // The order is part of the contract. The tabs are locked first, then the unit's, the adapter's
  // and the program's controls. After the result the adapter is released before the unit, then the
  // program's controls, and the tabs come last. Progress between start and end goes to m_progress,
  // so the sink sees percent:0 twice and nothing in between.
  const Lines expected = {
      "status:Downloading...",
      "tab:Settings:0", "tab:Sensors:0", "tab:Statistics:0", "tab:Dtc:0",
      "button:DeviceCheck:0", "button:DeviceManual:0", "device:0x100:zv3",
      "button:PadrixCheck:0", "button:PadrixManual:0", "adapter:0x20:pdx",
      "button:VltCheck:0", "program:0x40:voltrane-2.5.run", "bar:1", "percent:0",
      "status:Download completed successfully.",
      "program:0x80:voltrane-2.5.run", "program:0x1:voltrane-2.5.run",
      "button:PadrixCheck:1", "button:PadrixManual:1", "adapter:0x1:pdx",
      "button:DeviceCheck:1", "button:DeviceManual:1", "device:0x1:zv3",
      "program:0x200:voltrane-2.5.run", "button:VltCheck:1", "bar:0", "percent:0",
      "tab:Settings:1", "tab:Sensors:1", "tab:Statistics:1", "tab:Dtc:1",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(testing::ReadTestFile(InstallerPath("voltrane-2.5.run")), kInstaller);
  // The program entry now counts as downloaded.
  const std::vector<Notification> sent = sink.Notifications();
  // Position 17 is "program:0x1:voltrane-2.5.run", the second program update after the success
  // text.
  EXPECT_TRUE(sent[17].As<UpdateListEventData>()->entries.at(0).m_matches);
  ASSERT_FALSE(m_progress.m_percents.empty());
  EXPECT_EQ(m_progress.m_percents.back(), 100);
  // Equal neighbours are allowed, since two reports can round to the same percent. Going backwards
  // is not.
  for (std::size_t i = 1; i < m_progress.m_percents.size(); ++i) {
    EXPECT_LE(m_progress.m_percents[i - 1], m_progress.m_percents[i]);
  }
}

TEST_F(UpdateRequestsE2e, InstallerFailuresEndWithTheirTextAndTheDownloadLook) {
  struct Case {
    const char* what;
    std::string base;
    std::string fileName;
    std::string md5;
    const char* status;
  };
  // The first case transfers the whole file and fails on its digest, the next two get no file, and
  // the last is refused for its name. They share one expected sequence apart from the status text,
  // so even the bad name goes through the full lock and release.
  const std::vector<Case> cases = {
      {"digest differs", s_server->Url() + "VLT2/", "voltrane-2.5.run", Md5Of("another"),
       "Failed to download update (inconsistent data)."},
      {"missing on the server", s_server->Url() + "VLT2/", "voltrane-9.9.run", Md5Of(kInstaller),
       "Failed to download file. Check internet connection."},
      {"server error page", s_server->Url() + "_status/404/", "voltrane-2.5.run", Md5Of(kInstaller),
       "Failed to download file. Check internet connection."},
      {"name leaves the cache", s_server->Url() + "VLT2/", "../voltrane-2.5.run", Md5Of(kInstaller),
       "Invalid file name in the update list."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseBase(c.base);
    const Lines lines = Run(MakeWorkerMessage(E_WorkerMessage_Vlt_DownloadStart, InstallerRequest{c.fileName, c.md5}));
    // Nothing connected: only the program column and the tabs move.
    const Lines expected = {
        "status:Downloading...",
        "tab:Settings:0", "tab:Sensors:0", "tab:Statistics:0", "tab:Dtc:0",
        "button:VltCheck:0", "program:0x40:", "bar:1", "percent:0",
        std::string("status:") + c.status, "program:0x100:",
        "program:0x200:", "button:VltCheck:1", "bar:0", "percent:0",
        "tab:Settings:1", "tab:Sensors:1", "tab:Statistics:1", "tab:Dtc:1",
    };
    EXPECT_EQ(lines, expected);
    // A file that is not the listed installer is not left for the install button.
    EXPECT_FALSE(Exists(InstallerPath("voltrane-2.5.run")));
  }
}

TEST_F(UpdateRequestsE2e, AbortedDownloadSaysSoAndTheNextOneRunsNormally) {
  UseBase(s_dripServer->Url() + "_drip/VLT2/");
  m_progress.m_cancelAtFirstReport = true;
  // The digest fits the 64 bytes this server has, so a failure cannot come from inconsistent data
  // and must come from the cancel.
  const Lines aborted = Download(Md5Of(kInstaller.substr(0, 64)));
  EXPECT_NE(std::find(aborted.begin(), aborted.end(), "status:Download aborted."), aborted.end());
  // An abort ends with the same program mode, 0x100, as a failed download. The name is empty
  // because no check has filled the list in this test.
  EXPECT_NE(std::find(aborted.begin(), aborted.end(), "program:0x100:"), aborted.end());
  EXPECT_FALSE(Exists(InstallerPath("voltrane-2.5.run")));
  // Both cancel flags are spent: the next download is not stopped.
  EXPECT_FALSE(m_installer->TakeCancelNotice());

  m_progress.m_cancelAtFirstReport = false;
  UseBase(s_server->Url() + "VLT2/");
  const Lines completed = Download();
  EXPECT_NE(std::find(completed.begin(), completed.end(), "status:Download completed successfully."),
            completed.end());
}

TEST_F(UpdateRequestsE2e, StartupDownloadsAStalePictureOnce) {
  // No update check comes first: the start-up request fetches the list itself, then the picture,
  // and then queues the picture's name for the window and for the configuration.
  EXPECT_EQ(Run(MakeWorkerMessage(E_WorkerMessage_Startup)),
            (Lines{"image:UpdateFramePicture:offer3", "config:ImgFirmEdit=offer3"}));
  EXPECT_EQ(testing::ReadTestFile(PicturePath("offer3")), kPicture);
  EXPECT_EQ(context.updateList.size(), 7u);
  // The copy now matches: nothing to do at the next start.
  EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Startup)).empty());
}

TEST_F(UpdateRequestsE2e, StartupFailuresQueueNothing) {
  struct Case {
    const char* what;
    std::string list;  // "" : the list itself is missing
  };
  const std::vector<Case> cases = {
      {"no list", ""},
      {"picture missing on the server", "VLT:IMG:4:offer4:x:" + Md5Of(kPicture) + "\n"},
      {"picture with another digest", "VLT:IMG:3:offer3:x:" + Md5Of("not the picture") + "\n"},
      {"picture without a digest", "VLT:IMG:3:offer3:x:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases with a list share the path "startup/", where each Serve replaces the list of the
    // case before. The case without one uses a path where nothing is served.
    UseBase(s_server->Url() + (c.list.empty() ? "missing/" : "startup/"));
    if (!c.list.empty()) {
      ASSERT_TRUE(s_server->Serve("startup/src_240.txt", c.list));
      // The offer3 picture is served intact in all three cases with a list. So what fails is the
      // listed name offer4, the differing digest or the missing digest, not the server.
      ASSERT_TRUE(s_server->Serve("startup/misc/offer3.png", kPicture));
    }
    EXPECT_TRUE(Run(MakeWorkerMessage(E_WorkerMessage_Startup)).empty());
    EXPECT_FALSE(Exists(PicturePath("offer3")));
    EXPECT_FALSE(Exists(PicturePath("offer4")));
  }
}

}  // namespace
}  // namespace voltrane
