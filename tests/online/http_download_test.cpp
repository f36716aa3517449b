// Downloads against the loopback HTTPS server: statuses, time-outs,
// certificates, the update list, installers with progress and cancel,
// pictures, the installer start, and form posts.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/file_digest.h"
#include "online/file_installer_save.h"
#include "online/http_downloader.h"
#include "online/http_transfer.h"
#include "online/image_downloader.h"
#include "online/installer_runner.h"
#include "online/update_list.h"
#include "online/update_locations.h"
#include "tests/online/https_test_server.h"

namespace voltrane {
namespace {

using testing::HttpsTestServer;
using testing::TempFolder;
using testing::TestCertificates;

std::string Md5Of(const std::string& text) {
  return Md5Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Any failure of stat counts as absent. Folders count as existing, and links are followed.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Repeatable content without a short period: i * 31 alone would repeat every 256 bytes, and i /
// 251 shifts it. Byte 0 is 0, while byte 256 is (7936 + 1) & 0xFF = 1, so a lost or swapped block
// changes the result.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
  return bytes;
}

// `limits` verifying against `caBundle` (default: the test CA, which vouches
// for the suite's server).
TransferLimits Trusting(TransferLimits limits, const std::string& caBundle = TestCertificates::Get().TrustedCa()) {
  limits.caBundle = caBundle;
  return limits;
}

// Short limits so that the time-out cases end within a second or two.
TransferLimits Quick() {
  // A request gets 800 ms in total, less than the 2000 ms allowed for connecting, so a server that
  // accepts and then stalls is ended by the total limit.
  TransferLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(2000);
  limits.totalTimeout = std::chrono::milliseconds(800);
  return Trusting(limits);
}

// One trusted server for the whole suite; the cache lives in a temp folder.
class OnlineDownloads : public ::testing::Test {
 protected:
  // The server and the cache are shared by the tests of this fixture, so served files, cached
  // files and the request log carry over from one to the next. A new test should use file names of
  // its own and not count on an empty cache or log.
  static void SetUpTestSuite() {
    s_cache = new TempFolder();
    setenv("XDG_CACHE_HOME", s_cache->Path().c_str(), 1);
    s_server = new HttpsTestServer();
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_cache;
    unsetenv("XDG_CACHE_HOME");
  }
  // A fatal failure in SetUp makes the test body be skipped, so no test runs against a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(s_server->Started()) << s_server->StartError(); }

  static HttpsTestServer& Server() { return *s_server; }
  // Paths are given without a leading slash, because the server's address already ends with one.
  static std::string Url(const std::string& path) { return s_server->Url() + path; }
  // The update server's base address, as the UpdateBaseUrl setting gives it.
  static std::string Base() { return Url("VLT2/"); }

  static TempFolder* s_cache;
  static HttpsTestServer* s_server;
};

TempFolder* OnlineDownloads::s_cache = nullptr;
HttpsTestServer* OnlineDownloads::s_server = nullptr;

// --- HttpDownloader ---------------------------------------------------------

TEST_F(OnlineDownloads, DownloadsAWholeFileAndAnEmptyOne) {
  // A TLS record carries at most 16384 bytes, so 70000 bytes need at least five and the body has
  // to be put together from several pieces.
  const std::string firmware = Pattern(70000);
  ASSERT_TRUE(Server().Serve("VLT2/bin_ZIREL/z3a_VLT.bin", firmware));
  HttpDownloader downloader(Trusting(HttpDownloader::DefaultLimits()));
  // FirmwareUrl has to arrive at the path served above: the base, the folder, then the name with
  // _VLT.bin added.
  ASSERT_TRUE(downloader.Download(FirmwareUrl(Base(), "bin_ZIREL/", "z3a"))) << downloader.LastError();
  EXPECT_EQ(Text(downloader.Data()), firmware);
  EXPECT_EQ(downloader.LastHttpStatus(), 200);

  ASSERT_TRUE(downloader.Download(Url("_empty/x")));
  EXPECT_TRUE(downloader.Data().empty()) << "a second download replaces the first body";
}

TEST_F(OnlineDownloads, ErrorStatusesAreFailedTransfersTable) {
  ASSERT_TRUE(Server().Serve("here.txt", "hello"));
  // Each path is paired with the status it must report as a failure, and 0 marks the one case that
  // succeeds. The 302 row shows that a redirect is not followed but counts as a failed transfer.
  const std::vector<std::pair<std::string, long>> cases = {
      {"_status/404/page", 404}, {"_status/500/page", 500}, {"_status/302/page", 302},
      {"_status/204/page", 0},   {"not-there.txt", 404},
  };
  for (const auto& [path, status] : cases) {
    // A new downloader for each row, so that no body, status or error text from an earlier row can
    // satisfy the checks.
    HttpDownloader downloader(Trusting(HttpDownloader::DefaultLimits()));
    const bool ok = downloader.Download(Url(path));
    if (status == 0) {  // 204 is a success without a body
      EXPECT_TRUE(ok) << path;
      continue;
    }
    EXPECT_FALSE(ok) << path;
    EXPECT_EQ(downloader.LastHttpStatus(), status) << path;
    EXPECT_TRUE(downloader.Data().empty()) << "an error page never counts as the file: " << path;
    EXPECT_NE(downloader.LastError().find(std::to_string(status)), std::string::npos) << path;
  }
}

TEST_F(OnlineDownloads, StalledSlowAndCutTransfersEndWithinTheirLimits) {
  ASSERT_TRUE(Server().Serve("slow.bin", Pattern(64)));
  for (const std::string path : {"_stall/list", "_drip/slow.bin"}) {
    HttpDownloader downloader(Quick());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(downloader.Download(Url(path))) << path;
    // Far above the 800 ms limit, so a busy computer does not fail the test, yet below the default
    // of six seconds, so a downloader that ignored the limits it was given would be caught.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    EXPECT_NE(downloader.LastError().find("Timeout"), std::string::npos) << downloader.LastError();
  }
  // The connection ends before the whole body has come. What did arrive must not be left in Data,
  // where a caller could take it for the complete file.
  HttpDownloader cut(Quick());
  EXPECT_FALSE(cut.Download(Url("_close/10/slow.bin")));
  EXPECT_TRUE(cut.Data().empty());
}

TEST_F(OnlineDownloads, TheDefaultListLimitIsSixSeconds) {
  const TransferLimits limits = HttpDownloader::DefaultLimits();
  EXPECT_EQ(limits.totalTimeout, std::chrono::seconds(6));
  EXPECT_EQ(limits.connectTimeout, std::chrono::seconds(4));
  EXPECT_EQ(limits.caBundle, "") << "the installation's bundle is the caller's to give";
}

TEST_F(OnlineDownloads, PlainHttpAndAMissingBundleAreRefused) {
  ASSERT_TRUE(Server().Serve("here.txt", "hello"));
  HttpDownloader trusting(Quick());
  // The address is written out because Url gives an https one. The port and the file are the right
  // ones, so only the scheme is wrong.
  EXPECT_FALSE(trusting.Download("http://127.0.0.1:" + std::to_string(Server().Port()) + "/here.txt"));

  TempFolder dir;
  HttpDownloader missing(Trusting(Quick(), dir / "no-such-bundle.crt"));
  EXPECT_FALSE(missing.Download(Url("here.txt")));
  HttpDownloader other(Trusting(Quick(), TestCertificates::Get().File("other-ca.crt")));
  EXPECT_FALSE(other.Download(Url("here.txt"))) << "a server the bundle does not vouch for";
  HttpDownloader systemStore(Trusting(Quick(), ""));
  EXPECT_FALSE(systemStore.Download(Url("here.txt"))) << "neither the shipped bundle nor the system's store knows the test CA";
  // The control for the refusals above: the file is there and the server answers, so they came
  // from the scheme and the certificates. It also shows that a downloader can be used again after
  // a refused request.
  EXPECT_TRUE(trusting.Download(Url("here.txt"))) << trusting.LastError();
}

TEST(OnlineCertificates, UntrustedIssuerAndWrongHostNameAreRefused) {
  for (const char* certificate : {"untrusted", "wronghost"}) {
    // The certificate is fixed when the server is built, so each case starts a server of its own
    // instead of using the suite's.
    HttpsTestServer::Options options;
    options.certificate = certificate;
    HttpsTestServer server(options);
    ASSERT_TRUE(server.Started()) << server.StartError();
    ASSERT_TRUE(server.Serve("VLT2/src_240.txt", "KRV:IGNORE:1:STABLE:k:x\n"));

    // One entry is put in beforehand, so the empty list below shows that a failed download clears
    // what the caller had.
    std::vector<UpdateEntry> list(1);
    EXPECT_FALSE(DownloadUpdateList(list, UpdateListUrl(server.Url() + "VLT2/"), Quick())) << certificate;
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(HttpTransfer::Post(server.Url() + "p", "a=1", Quick()).ok) << certificate;
    EXPECT_TRUE(server.PostedBodies().empty()) << "nothing may reach a server that failed the check";
  }
}

// --- the update list --------------------------------------------------------

TEST_F(OnlineDownloads, UpdateListFromTheUpdateServer) {
  // The fields are separated by colons, the kind first and the file name fifth. The first line has
  // seven fields and the second six, and both are accepted; the lines end in CRLF.
  ASSERT_TRUE(Server().Serve("VLT2/src_240.txt",
                             "VLT:LNX:2.5:STABLE:voltrane-2.5.run:x:aa\r\nKRV:IGNORE:1.1:STABLE:krv:x\r\n"));
  // Starts with three entries, so the size of 2 below shows that the list is replaced and not
  // added to.
  std::vector<UpdateEntry> list(3);
  ASSERT_TRUE(DownloadUpdateList(list, UpdateListUrl(Base()), Trusting(HttpDownloader::DefaultLimits())));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].m_fileName, "voltrane-2.5.run");
  EXPECT_EQ(list[1].m_kind, "KRV");

  std::vector<UpdateEntry> failed(2);
  EXPECT_FALSE(DownloadUpdateList(failed, Url("_status/500/src_240.txt"), Quick()));
  EXPECT_TRUE(failed.empty()) << "an error page is no list";
  EXPECT_FALSE(DownloadUpdateList(failed, Url("_stall/src_240.txt"), Quick()));
}

// --- installers -------------------------------------------------------------

class RecordingSink : public InstallerProgressSink {
 public:
  void OnInstallerProgress(int percent) override {
    m_percents.push_back(percent);
    // An empty std::function throws when called, so the hook is optional. It runs inside the
    // progress callback, after the value is stored, so a hook that cancels still leaves its own
    // report recorded.
    if (m_onReport) m_onReport();
  }
  std::vector<int> m_percents;
  std::function<void()> m_onReport;
};

TEST(InstallerProgress, PercentTruncates) {
  // 199 of 200 is 99.5 percent and gives 99, so 100 appears only once all bytes have come. A total
  // of 0 gives -1 instead of a division by zero.
  EXPECT_EQ(FileInstallerSave::ProgressPercent(199, 200), 99);
  EXPECT_EQ(FileInstallerSave::ProgressPercent(200, 200), 100);
  EXPECT_EQ(FileInstallerSave::ProgressPercent(0, 200), 0);
  EXPECT_EQ(FileInstallerSave::ProgressPercent(5, 0), -1);
}

TEST_F(OnlineDownloads, InstallerDownloadReportsProgressAndChecksTheDigest) {
  const std::string installer = Pattern(300000);
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/voltrane-2.5.run", installer));
  RecordingSink sink;
  FileInstallerSave saver(&sink, Base(), Trusting(FileInstallerSave::DefaultLimits()));
  const auto result = saver.DownloadInstaller("voltrane-2.5.run", Md5Of(installer));
  ASSERT_EQ(result.outcome, InstallerOutcome::Completed) << result.error;
  EXPECT_EQ(result.path, InstallerPath("voltrane-2.5.run"));
  EXPECT_EQ(testing::ReadTestFile(result.path), installer);
  // The data is collected under this second name, and none of it may stay behind once the download
  // is complete.
  EXPECT_FALSE(Exists(result.path + ".part"));

  struct stat st {};
  ASSERT_EQ(::stat(InstallerFolder().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the installer folder is private";

  ASSERT_FALSE(sink.m_percents.empty());
  EXPECT_EQ(sink.m_percents.back(), 100);
  // Reports may repeat a percentage but must not go back. Starting at 1 keeps the look at the
  // previous value inside the vector.
  for (std::size_t i = 1; i < sink.m_percents.size(); ++i) {
    EXPECT_LE(sink.m_percents[i - 1], sink.m_percents[i]);
  }
}

TEST_F(OnlineDownloads, InstallerFailuresTable) {
  const std::string good = Pattern(5000);
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/keep.run", good));
  // A null sink is allowed; the download then runs without reporting progress.
  FileInstallerSave saver(nullptr, Base(), Trusting(FileInstallerSave::DefaultLimits()));
  // Puts a good copy into the cache, which the failed request below must leave in place.
  ASSERT_EQ(saver.DownloadInstaller("keep.run", Md5Of(good)).outcome, InstallerOutcome::Completed);

  // The server now answers an error page for the same name: the good copy stays.
  ASSERT_EQ(::unlink((Server().Root() + "/VLT2/app_VLT/keep.run").c_str()), 0);
  // The cached copy still has the wanted digest, yet the request fails: the server is asked each
  // time, and the copy is no shortcut.
  const auto missing = saver.DownloadInstaller("keep.run", Md5Of(good));
  EXPECT_EQ(missing.outcome, InstallerOutcome::TransferFailed);
  EXPECT_STREQ(InstallerOutcomeText(missing.outcome), "Failed to download file. Check internet connection.");
  EXPECT_EQ(testing::ReadTestFile(InstallerPath("keep.run")), good);

  // The transfer itself succeeds here and only the digest is wrong, which separates Inconsistent
  // from TransferFailed.
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/other.run", "not the listed program"));
  const auto wrong = saver.DownloadInstaller("other.run", Md5Of(good));
  EXPECT_EQ(wrong.outcome, InstallerOutcome::Inconsistent);
  EXPECT_STREQ(InstallerOutcomeText(wrong.outcome), "Failed to download update (inconsistent data).");
  EXPECT_FALSE(Exists(InstallerPath("other.run"))) << "an unverified program is not kept";

  // A way out of the folder, a leading dot and an empty name are refused as names, with an outcome
  // of their own.
  for (const char* bad : {"../escape.run", ".hidden", ""}) {
    EXPECT_EQ(saver.DownloadInstaller(bad, Md5Of(good)).outcome, InstallerOutcome::BadName) << bad;
  }
}

TEST_F(OnlineDownloads, CancelStopsTheRunningInstallerDownload) {
  // 4 MiB, so that the transfer is still under way when the first report arrives.
  const std::string big = Pattern(4 * 1024 * 1024);
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/big.run", big));
  RecordingSink sink;
  FileInstallerSave saver(&sink, Base(), Trusting(FileInstallerSave::DefaultLimits()));
  // The saver takes the sink in its constructor, so the hook can only be set afterwards. The sink
  // is declared first and therefore outlives the saver that points to it.
  sink.m_onReport = [&saver] { saver.Cancel(); };  // the user presses abort at the first report
  const auto result = saver.DownloadInstaller("big.run", Md5Of(big));
  EXPECT_EQ(result.outcome, InstallerOutcome::Aborted) << result.error;
  EXPECT_STREQ(InstallerOutcomeText(result.outcome), "Download aborted.");
  EXPECT_FALSE(Exists(InstallerPath("big.run")));
  EXPECT_FALSE(Exists(InstallerPath("big.run") + ".part"));
  EXPECT_FALSE(saver.TakeCancelNotice()) << "the notice was taken by the request";
}

TEST_F(OnlineDownloads, ALateCancelDoesNotStopTheNextDownload) {
  const std::string installer = Pattern(200000);
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/late.run", installer));
  FileInstallerSave saver(nullptr, Base(), Trusting(FileInstallerSave::DefaultLimits()));
  ASSERT_EQ(saver.DownloadInstaller("late.run", Md5Of(installer)).outcome, InstallerOutcome::Completed);
  // No transfer is running, so this leaves a notice that nobody has taken. The next request has to
  // drop it at its start, or it would abort at once.
  saver.Cancel();  // arrives after the transfer ended
  const auto next = saver.DownloadInstaller("late.run", Md5Of(installer));
  EXPECT_EQ(next.outcome, InstallerOutcome::Completed) << next.error;
}

TEST_F(OnlineDownloads, InstallerTransferBelowTheLowSpeedLimitFails) {
  ASSERT_TRUE(Server().Serve("drip.run", Pattern(200)));
  FileInstallerSave saver(nullptr, Base());
  TransferLimits limits = Trusting(FileInstallerSave::DefaultLimits());
  // The transfer fails when its rate stays below 1000 bytes a second for one second. The whole
  // file has only 200 bytes, so a slow delivery cannot reach that rate.
  limits.lowSpeedBytesPerSecond = 1000;
  limits.lowSpeedTime = std::chrono::seconds(1);
  saver.SetLimits(limits);
  TempFolder dir;
  // Download takes a full address and a target path, so this case goes without the name and digest
  // checks of DownloadInstaller.
  EXPECT_FALSE(saver.Download(Url("_drip/drip.run"), dir / "drip.run"));
  EXPECT_FALSE(Exists(dir / "drip.run"));
  // Giving up for low speed is not a cancel, and the notice must stay unset so that a caller can
  // tell the two apart.
  EXPECT_FALSE(saver.TakeCancelNotice());
}

// --- starting the installer -------------------------------------------------

TEST_F(OnlineDownloads, RunInstallerStartsOnlyTheListedProgram) {
  TempFolder dir;
  const std::string fifo = dir / "started";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The installer inherits the environment of this process and finds the pipe through this
  // variable, so it must be set before the start.
  setenv("VOLTRANE_TEST_FIFO", fifo.c_str(), 1);
  // One line that exits by itself: the shell reads its script as it goes,
  // so nothing written to the file later can ever run.
  const std::string script = "#!/bin/sh\necho started > \"$VOLTRANE_TEST_FIFO\"; exit 0\n";
  ASSERT_TRUE(Server().Serve("VLT2/app_VLT/setup.sh", script));
  FileInstallerSave saver(nullptr, Base(), Trusting(FileInstallerSave::DefaultLimits()));
  ASSERT_EQ(saver.DownloadInstaller("setup.sh", Md5Of(script)).outcome, InstallerOutcome::Completed);

  std::string error;
  EXPECT_FALSE(RunInstaller("setup.sh", Md5Of("another program"), &error));
  EXPECT_NE(error.find("digest"), std::string::npos) << error;
  EXPECT_FALSE(RunInstaller("../setup.sh", Md5Of(script), &error));

  // The script's write blocks until someone opens the pipe for reading, which happens only further
  // down. RunInstaller therefore has to return without waiting for the program to end, or the test
  // would hang here.
  ASSERT_TRUE(RunInstaller("setup.sh", Md5Of(script), &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(InstallerPath("setup.sh").c_str(), &st), 0);
  // The owner's execute permission is needed to start the file, and nobody else gets any access.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The installer's own signal that it runs.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The open above does not block, so it may come before the script has opened its end. The wait
  // for the text happens here instead, for at most ten seconds.
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  // Zero-filled and read with one byte held back, so the text is terminated for the comparison.
  char buffer[16] = {};
  EXPECT_GT(::read(fd, buffer, sizeof buffer - 1), 0);
  EXPECT_STREQ(buffer, "started\n");
  ::close(fd);

  // Replaced after its download (a new file, harmless content): refused.
  ASSERT_TRUE(testing::WriteTestFile(dir / "replacement", "#!/bin/sh\nexit 3\n"));
  // The rename puts a new file under the name and leaves the old one unchanged for a shell that
  // may still be reading it. It works only while both folders lie on the same file system.
  ASSERT_EQ(std::rename((dir / "replacement").c_str(), InstallerPath("setup.sh").c_str()), 0);
  // The digest is computed again at each start, so an earlier successful check does not carry over
  // to a file that was replaced.
  EXPECT_FALSE(RunInstaller("setup.sh", Md5Of(script), &error));
  EXPECT_NE(error.find("digest"), std::string::npos) << error;
  unsetenv("VOLTRANE_TEST_FIFO");
}

// --- the update window's picture --------------------------------------------

TEST_F(OnlineDownloads, PictureDownloadsIntoThePrivateCache) {
  // Only the first bytes resemble a PNG. That is enough, because the download compares digests and
  // does not need a picture that can be decoded.
  const std::string png = "\x89PNG fake picture";
  ASSERT_TRUE(Server().Serve("VLT2/misc/offer.png", png));
  ImageDownloader images(Base(), Trusting(ImageDownloader::DefaultLimits()));
  ASSERT_TRUE(images.DownloadPicture("offer", Md5Of(png))) << images.LastError();
  EXPECT_EQ(testing::ReadTestFile(PicturePath("offer")), png);

  // The copy stored by the step above goes too: after a mismatch the cache holds no picture under
  // this name.
  EXPECT_FALSE(images.DownloadPicture("offer", Md5Of("something else")));
  EXPECT_FALSE(Exists(PicturePath("offer"))) << "a picture with another digest is dropped";
  // The log also holds requests of earlier tests, so the count is taken first and compared, not
  // expected to be zero.
  const std::size_t requests = Server().Requests().size();
  EXPECT_FALSE(images.DownloadPicture("offer", "")) << "no digest in the list: nothing to check it against";
  EXPECT_FALSE(Exists(PicturePath("offer")));
  EXPECT_EQ(Server().Requests().size(), requests) << "not even fetched";
  EXPECT_FALSE(images.DownloadPicture("absent", Md5Of(png)));
  EXPECT_FALSE(Exists(PicturePath("absent")));
  EXPECT_FALSE(images.DownloadPicture("../offer", ""));
}

TEST_F(OnlineDownloads, PictureDownloadHasATotalTimeOut) {
  EXPECT_EQ(ImageDownloader::DefaultLimits().totalTimeout, std::chrono::seconds(30));
  ImageDownloader images(Base(), Quick());
  TempFolder dir;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(images.Download(Url("_stall/misc/offer.png"), dir / "offer.png"));
  // Below the default of 30 seconds, so a transfer that ignored the short limits given here would
  // fail the check.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(Exists(dir / "offer.png"));
}

// --- form posts -------------------------------------------------------------

TEST_F(OnlineDownloads, PostDeliversTheBodyWhateverTheAnswer) {
  // Without a slash at the end, unlike the server's own address, because the paths below begin
  // with one.
  const std::string base = "https://127.0.0.1:" + std::to_string(Server().Port());
  const auto ok = HttpTransfer::Post(base + "/vlt_stats/sc_communication.php", "vlt0=1&vlt1=a%20b", Quick());
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.httpStatus, 200);
  // Download treats a 500 as a failure, but Post reports ok once the exchange is complete. A
  // caller that needs the server's verdict has to read httpStatus.
  const auto error = HttpTransfer::Post(base + "/_status/500/x", "vlt0=2", Quick());
  EXPECT_TRUE(error.ok) << "the exchange completed";
  EXPECT_EQ(error.httpStatus, 500);
  const std::vector<std::string> bodies = Server().PostedBodies();
  ASSERT_GE(bodies.size(), 2u);
  // Counted from the end, because the shared server may already hold bodies posted by other tests.
  // The text arrives as it was passed in, so escaping such as %20 is the caller's work.
  EXPECT_EQ(bodies[bodies.size() - 2], "vlt0=1&vlt1=a%20b");
  EXPECT_EQ(bodies.back(), "vlt0=2");
  EXPECT_FALSE(HttpTransfer::Post(base + "/_stall/x", "vlt0=3", Quick()).ok);
}

}  // namespace
}  // namespace voltrane
