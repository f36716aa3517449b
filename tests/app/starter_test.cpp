// The `voltrane` starter: the program it becomes begins with SIGTERM, SIGINT
// and SIGHUP blocked (so no signal can end it while its libraries load) and
// with the starter's arguments; a missing program is reported. The starter
// is copied into a folder with a stand-in voltrane-app, a small program that
// writes its signal mask and arguments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/core/temp_folder.h"

namespace {

const std::string kStarter = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";
const std::string kStandIn = STARTER_STAND_IN;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `command` through the shell; its exit status.
int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Starter, BecomesTheProgramWithTheTerminationSignalsBlocked) {
  voltrane::testing::TempFolder folder;
  const std::string starter = folder.Path() + "/voltrane";
  std::filesystem::copy_file(kStarter, starter);
  std::filesystem::copy_file(kStandIn, folder.Path() + "/voltrane-app");
  const std::string out = folder.Path() + "/out.txt";

  // Run from a shell that blocks nothing.
  ASSERT_EQ(RunShell("STAND_IN_OUTPUT='" + out + "' '" + starter + "' --one two"), 0);
  const std::string text = ReadFile(out);
  ASSERT_EQ(text.rfind("SigBlk:", 0), 0u) << text;
  const unsigned long long mask = std::stoull(text.substr(7), nullptr, 16);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_TRUE((mask >> (signal - 1)) & 1) << "signal " << signal;
  EXPECT_NE(text.find("\n--one two\n"), std::string::npos) << text;
}

TEST(Starter, SaysSoWhenTheProgramIsMissing) {
  voltrane::testing::TempFolder folder;
  const std::string starter = folder.Path() + "/voltrane";
  std::filesystem::copy_file(kStarter, starter);
  const std::string errors = folder.Path() + "/errors.txt";
  EXPECT_EQ(RunShell("'" + starter + "' 2> '" + errors + "'"), 1);
  const std::string text = ReadFile(errors);
  EXPECT_NE(text.find("Voltrane could not be started: " + folder.Path() + "/voltrane-app"), std::string::npos) << text;
  EXPECT_NE(text.find("install the program again"), std::string::npos) << text;
}

}  // namespace
