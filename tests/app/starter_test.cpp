// The `voltrane` starter, in a build tree and in an installed tree: the
// program it becomes begins with SIGTERM, SIGINT and SIGHUP blocked (so no
// signal can end it while its libraries load), with the signals ignored by
// whoever started it still ignored, and with the starter's arguments,
// argv[0] included; a missing program is reported with the place looked at
// and what to do. The starter is copied into a folder laid out as the tree
// is, with a stand-in for the program: a small program that writes its
// signal masks and arguments.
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

bool InMask(const std::string& text, const std::string& field, int signal) {
  const std::size_t at = text.find(field + ":");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::stoull(text.substr(at + field.size() + 1), nullptr, 16);
  return (mask >> (signal - 1)) & 1;
}

// A tree with the starter at `starter` and, where the starter looks for
// it, the place of the program.
struct Tree {
  std::string starter;
  std::string program;
};

// The build tree: the program beside the starter and the build's CMakeCache.txt.
Tree BuildTree(const std::string& root) {
  std::ofstream(root + "/CMakeCache.txt") << "# a build tree\n";
  return {root + "/voltrane", root + "/voltrane-app"};
}

// An installed tree: the program where the build's install folders put it.
Tree InstalledTree(const std::string& root) {
  std::filesystem::create_directories(root + "/bin");
  const std::filesystem::path program =
      (std::filesystem::path(root) / "bin" / VOLTRANE_PROGRAM_FROM_STARTER).lexically_normal();
  return {root + "/bin/voltrane", program.string()};
}

struct Layout {
  const char* name;
  Tree (*make)(const std::string&);
  const char* advice;  // what the message about a missing program says to do
};

const Layout kLayouts[] = {
    {"BuildTree", BuildTree, ". Build the program again (bash scripts/run.sh builds it).\n"},
    {"InstalledTree", InstalledTree, ". Install the program again.\n"},
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class Starter : public ::testing::TestWithParam<Layout> {};

TEST_P(Starter, BecomesTheProgramWithTheTerminationSignalsBlockedAndIgnoredOnesKept) {
  voltrane::testing::TempFolder folder;
  const Tree tree = GetParam().make(std::filesystem::canonical(folder.Path()).string());
  std::filesystem::copy_file(kStarter, tree.starter);
  std::filesystem::create_directories(std::filesystem::path(tree.program).parent_path());
  std::filesystem::copy_file(kStandIn, tree.program);
  const std::string out = folder.Path() + "/out.txt";

  // Run from a shell that blocks nothing and ignores SIGHUP, as nohup does.
  ASSERT_EQ(RunShell("trap '' HUP; STAND_IN_OUTPUT='" + out + "' '" + tree.starter + "' --one two"), 0);
  const std::string text = ReadFile(out);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_TRUE(InMask(text, "SigBlk", signal)) << text;
  EXPECT_TRUE(InMask(text, "SigIgn", SIGHUP)) << text;
  EXPECT_FALSE(InMask(text, "SigIgn", SIGTERM)) << text;
  EXPECT_NE(text.find("\n" + tree.starter + "\n--one\ntwo\n"), std::string::npos) << text;
}

TEST_P(Starter, NamesThePlaceLookedAtWhenTheProgramIsMissing) {
  voltrane::testing::TempFolder folder;
  const Tree tree = GetParam().make(std::filesystem::canonical(folder.Path()).string());
  std::filesystem::copy_file(kStarter, tree.starter);
  const std::string errors = folder.Path() + "/errors.txt";
  EXPECT_EQ(RunShell("'" + tree.starter + "' 2> '" + errors + "'"), 1);
  EXPECT_EQ(ReadFile(errors),
            "Voltrane could not be started: " + tree.program + ": No such file or directory" + GetParam().advice);
}

INSTANTIATE_TEST_SUITE_P(Trees, Starter, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

}  // namespace
