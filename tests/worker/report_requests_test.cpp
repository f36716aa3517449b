// The report requests that need no server, through the worker loop's
// dispatch: the first run, saving the diagnostic report to a real file, and
// the statistics requests without a queue.
#include "worker/report_requests.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/online/https_test_server.h"
#include "tests/worker/report_test_units.h"
#include "worker/diagnostic_report_text.h"

namespace voltrane {
namespace {

using testing::ReadTestFile;
using testing::ReportWorker;
using testing::TempFolder;
using testing::WriteTestFile;
using Texts = std::vector<std::string>;

namespace fs = std::filesystem;

class ReportRequestsTest : public ::testing::Test {
 protected:
  ReportRequest SaveTo(const std::string& path) const {
    ReportRequest request = testing::DiagnosticRequest();
    request.m_send = false;
    request.m_savePath = path;
    return request;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder.Path())) names.push_back(entry.path().filename().string());
    return names;
  }

  ReportWorker m_worker;
  TempFolder m_folder;
};

TEST_F(ReportRequestsTest, FirstRunQueuesItsNotificationOnly) {
  m_worker.Run(E_WorkerMessage_FirstRun);
  ASSERT_EQ(m_worker.sink.Notifications().size(), 1u);
  EXPECT_EQ(m_worker.sink.Notifications()[0].type, NotificationType::EVT_WK_FIRST_RUN);
  EXPECT_FALSE(m_worker.loop.ConnectionProcedureEnabled());
}

TEST_F(ReportRequestsTest, SavedFileHoldsTheBodyExactly) {
  testing::ConnectAdapterMain(m_worker.padrix);
  testing::ConnectV2NormalUnit(m_worker.device);
  const std::string path = m_folder / "report.txt";
  const ReportRequest request = SaveTo(path);
  m_worker.Run(E_WorkerMessage_DiagnosticReport, request);

  EXPECT_EQ(m_worker.sink.Described(),
            (Texts{"status:Save -> In progress...", "status:Report has been saved successfully."}));
  EXPECT_TRUE(m_worker.EventReports().empty());

  const std::string bytes = ReadTestFile(path);
  const std::string timeLabel = "\r\nTime of report - ";
  const std::size_t at = bytes.find(timeLabel);
  ASSERT_NE(at, std::string::npos);
  const std::string time = bytes.substr(at + timeLabel.size(), 19);
  EXPECT_EQ(bytes, DiagnosticReportBody(request, m_worker.padrix, m_worker.device, m_worker.environment, time));
  // No signature bytes, CR LF line ends (the note's too), no line end at the end.
  EXPECT_EQ(bytes.rfind("Voltrane 2.4.0\r\nZIREL's diagnostic report\r\n", 0), 0u);
  EXPECT_NE(bytes.find("\r\nFires once,\r\nthen stops. It's odd.\r\n"), std::string::npos);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_EQ(bytes[i - 1], '\r') << "bare line feed at " << i;
    }
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 17), "\r\n\r\nEnd of report");
  EXPECT_EQ(FolderEntries(), (Texts{"report.txt"})) << "no temporary file left";
}

TEST_F(ReportRequestsTest, SavingReplacesAnExistingFileAndKeepsItsMode) {
  const std::string path = m_folder / "report.txt";
  ASSERT_TRUE(WriteTestFile(path, std::string(100000, 'x')));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  m_worker.Run(E_WorkerMessage_DiagnosticReport, SaveTo(path));
  EXPECT_EQ(m_worker.sink.Described().back(), "status:Report has been saved successfully.");
  const std::string bytes = ReadTestFile(path);
  EXPECT_EQ(bytes.rfind("Voltrane 2.4.0\r\nDiagnostic report\r\n", 0), 0u);
  EXPECT_EQ(bytes.find("xxxx"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(), (Texts{"report.txt"}));
}

TEST_F(ReportRequestsTest, PlacesThatCannotHoldTheFileGiveTheFailureText) {
  ASSERT_TRUE(WriteTestFile(m_folder / "plain-file", "keep"));
  fs::create_directory(m_folder / "a-folder");
  for (const std::string& path :
       {m_folder / "missing/report.txt", m_folder / "plain-file/report.txt", m_folder / "a-folder", std::string()}) {
    m_worker.sink.Clear();
    m_worker.Run(E_WorkerMessage_DiagnosticReport, SaveTo(path));
    EXPECT_EQ(m_worker.sink.Described(), (Texts{"status:Save -> In progress...", "status:Failed to save report."}))
        << path;
  }
  EXPECT_EQ(ReadTestFile(m_folder / "plain-file"), "keep");
  EXPECT_TRUE(fs::is_directory(m_folder / "a-folder"));
  EXPECT_TRUE(fs::is_empty(m_folder / "a-folder"));
  EXPECT_EQ(FolderEntries().size(), 2u) << "no temporary file left";
}

TEST_F(ReportRequestsTest, RequestsWithoutTheirDataOrQueueAreDropped) {
  m_worker.Run(E_WorkerMessage_DiagnosticReport);
  m_worker.Run(E_WorkerMessage_EventReport, ReportRequest{});
  m_worker.Run(E_WorkerMessage_SendSavedReports);
  EXPECT_TRUE(m_worker.sink.Notifications().empty());
}

TEST(SaveReportFileTest, WritesNewFileReadableAsADocument) {
  TempFolder folder;
  const std::string path = folder / "new.txt";
  const mode_t old = ::umask(022);
  ASSERT_TRUE(SaveReportFile(path, std::string("a\0b", 3)));
  ::umask(old);
  EXPECT_EQ(ReadTestFile(path), std::string("a\0b", 3));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace voltrane
