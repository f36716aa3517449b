/*
 * Checks how the stored configuration decides what the program does at its start. A ConfigStore on
 * a temporary file goes through AnalyseConfiguration, which reads the file, repairs it if needed
 * and says whether this is a first run; PlanStartup then turns that answer and the stored values
 * into an ordered list of worker requests and a timer flag. The run time counter is tested against
 * the same store, which it reads at its first tick and updates at each one. The tests share no
 * state: the fixture gives each its own folder.
 */
#include "app/startup_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config_store.h"
#include "app/run_time_counter.h"

namespace voltrane {
namespace {

class StartupPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests running side by side do not meet in
    // one config.ini.
    m_folder = std::filesystem::temp_directory_path() /
             ("voltrane-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left: a stale config.ini would spoil the test that
    // needs the file to be missing.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    m_path = (m_folder / "config.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  // Replaces the whole file. Binary here and in ReadIni, so the line ends compared are exactly the
  // ones on disk.
  void WriteIni(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
  std::string ReadIni() {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Reduces the plan to its message kinds in order, so one comparison covers which requests there
  // are, how many and in what sequence.
  static std::vector<std::int32_t> Kinds(const StartupPlan& plan) {
    std::vector<std::int32_t> kinds;
    for (const auto& r : plan.requests) kinds.push_back(r.kind);
    return kinds;
  }

  std::filesystem::path m_folder;
  std::string m_path;
};

TEST_F(StartupPlanTest, WithoutConfigFileItIsAFirstRunAndNothingIsWritten) {
  ConfigStore store(m_path);
  // The analysis reports on standard output, and its exact text is part of what is tested.
  testing::internal::CaptureStdout();
  const bool firstRun = AnalyseConfiguration(store);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nconfig analize start...\nconfig does not exists\nconfig analize end");
  EXPECT_TRUE(firstRun);
  EXPECT_FALSE(std::filesystem::exists(m_path));

  // The first run takes the place of the connection request, and the timers stay off.
  const StartupPlan plan = PlanStartup(store, firstRun);
  EXPECT_EQ(Kinds(plan), (std::vector<std::int32_t>{E_WorkerMessage_Startup, E_WorkerMessage_SetFastRead,
                                                    E_WorkerMessage_FirstRun}));
  EXPECT_FALSE(plan.startTimers);
}

TEST_F(StartupPlanTest, PrivacyAgreementDecidesTheFirstRun) {
  // Of these values just "0" makes a first run; "2" counts as agreed, so the test is not for
  // exactly 1.
  for (auto [value, first] : {std::pair{"1", false}, {"0", true}, {"2", false}}) {
    WriteIni(std::string("PrivatePolicyAgreement=") + value + "\r\n");
    ConfigStore store(m_path);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AnalyseConfiguration(store), first) << value;
    // The text is not needed, but the capture must be ended, as GoogleTest allows one at a time
    // and the next round starts another.
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(StartupPlanTest, FaultyFileIsRewrittenWholeAndCleanFileIsLeftAlone) {
  // The middle line has no equals sign, which is the fault that sets off the rewrite.
  WriteIni("Language=pl\nbogus line\nPrivatePolicyAgreement=1\n");
  {
    ConfigStore store(m_path);
    testing::internal::CaptureStdout();
    AnalyseConfiguration(store);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("config loaded with troubles, valid config saved"),
              std::string::npos);
  }
  const std::string repaired = ReadIni();
  // Three lines went in and 18 come out: the file is written with the full set of settings, not
  // just the two it held.
  EXPECT_EQ(std::count(repaired.begin(), repaired.end(), '\n'), 18);
  // The value survives the repair, while its line end changes from \n to \r\n.
  EXPECT_NE(repaired.find("Language=pl\r\n"), std::string::npos);
  EXPECT_EQ(repaired.find("bogus"), std::string::npos);

  const std::string clean = "PrivatePolicyAgreement=1\n";
  WriteIni(clean);
  ConfigStore store(m_path);
  testing::internal::CaptureStdout();
  AnalyseConfiguration(store);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("config loaded successfully"), std::string::npos);
  // The single line and its bare \n stay, so neither missing settings nor the line end count as
  // faults.
  EXPECT_EQ(ReadIni(), clean) << "a file that reads without fault is not rewritten";
}

TEST_F(StartupPlanTest, NormalRunPostsConnectionAndUpdateCheckOnlyForExactlyOne) {
  struct Case {
    const char* autoCheck;
    bool check;
  };
  for (Case c : {Case{"1", true}, Case{"0", false}, Case{"yes", false}}) {
    // No file is written here: the value lives in the store's memory, which is where PlanStartup
    // looks.
    ConfigStore store(m_path);
    store.SetConfigValue("AutoCheckUpdate", c.autoCheck);
    const StartupPlan plan = PlanStartup(store, false);
    std::vector<std::int32_t> expected{E_WorkerMessage_Startup, E_WorkerMessage_SetFastRead,
                                       E_WorkerMessage_StartConnectionProcedure};
    // The update check comes last, after the connection has been asked for.
    if (c.check) expected.push_back(E_WorkerMessage_Vlt_CheckUpdates);
    EXPECT_EQ(Kinds(plan), expected) << c.autoCheck;
    EXPECT_TRUE(plan.startTimers);
  }
}

TEST_F(StartupPlanTest, FastReadByteIsTheLowEightBits) {
  // 257 is 0x101, whose low byte is 1; a text that is no number gives 0; 2 stays 2, so the value
  // is not reduced to a yes or no.
  for (auto [text, byte] : {std::pair{"1", 1}, {"257", 1}, {"0", 0}, {"abc", 0}, {"2", 2}}) {
    ConfigStore store(m_path);
    store.SetConfigValue("FastRead", text);
    const StartupPlan plan = PlanStartup(store, false);
    // Position 1 holds the SetFastRead request, as the lists of kinds in the other tests show.
    const auto* value = plan.requests[1].DataAs<std::uint8_t>();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, byte) << text;
  }
}

TEST_F(StartupPlanTest, RunTimeShowsTheCountBeforeTheTickAndStoresOneMore) {
  // 90061 is 86400 + 3600 + 60 + 1 seconds: one of each unit, so a wrong divisor shows in the
  // text.
  WriteIni("RunTime=90061\r\n");
  ConfigStore store(m_path);
  testing::internal::CaptureStdout();
  store.ReadConfigFile();
  testing::internal::GetCapturedStdout();
  RunTimeCounter counter;
  EXPECT_EQ(counter.Tick(store), "1d 1h 1m 1s");
  // 10 is the position of RunTime among the settings. The tick returned the text for 90061 and
  // then stored 90062.
  EXPECT_EQ(store.GetConfigValue(10), "90062");
  store.SetConfigValue("RunTime", "5");  // loaded once per process, never again
  // The counter goes on from its own 90062 and overwrites the 5 with 90063.
  EXPECT_EQ(counter.Tick(store), "1d 1h 1m 2s");
  EXPECT_EQ(store.GetConfigValue(10), "90063");
  ASSERT_TRUE(store.WriteConfigFile());
  EXPECT_NE(ReadIni().find("RunTime=90063\r\n"), std::string::npos);

  // A path with no file behind it and a new counter: the count starts at 0.
  ConfigStore fresh(m_path + ".none");
  RunTimeCounter zero;
  EXPECT_EQ(zero.Tick(fresh), "0d 0h 0m 0s");
}

// A RunTime the counter never writes counts from 0, as a fresh one does:
// -5 would otherwise show some 49710 days after one second.
TEST_F(StartupPlanTest, ADamagedRunTimeCountsFromZero) {
  // Negative numbers, plain text, a number with a tail and one too large for 32 bits are all
  // refused as a whole: "12abc" does not count as 12.
  for (const char* stored : {"-5", "-2147483648", "abc", "12abc", "99999999999", ""}) {
    ConfigStore store(m_path + ".none");
    store.SetConfigValue("RunTime", stored);
    RunTimeCounter counter;
    EXPECT_EQ(counter.Tick(store), "0d 0h 0m 0s") << stored;
    // One tick is enough to replace the damaged value with a good count.
    EXPECT_EQ(store.GetConfigValue(10), "1") << stored;
  }
}

}  // namespace
}  // namespace voltrane
