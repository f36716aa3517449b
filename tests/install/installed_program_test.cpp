// The installed program, for the install folders of this build and for a
// packager's (another LIBEXECDIR and DATADIR), installed into a prefix of
// its own (not the one the build was configured with): the `voltrane`
// command finds the program, the program its data (the bottom bar's
// firmware button shows its picture), the process answers to the name
// `voltrane` (pgrep -x finds it), and SIGTERM closes it in order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "program_process.h"
#include "screen_pictures.h"
#include "x11_probe.h"

namespace {

struct Layout {
  const char* name;
  const char* component;  // "" for a plain install
  const char* bindir;
  const char* libexecdir;
  const char* datadir;
  const char* datarootdir;  // the desktop entry's and the icons' folder
};

const Layout kLayouts[] = {
    {"ThisBuild", "", VOLTRANE_BINDIR, VOLTRANE_LIBEXECDIR, VOLTRANE_DATADIR, VOLTRANE_DATAROOTDIR},
    {"Packager", "voltrane_packager_layout", "bin", VOLTRANE_PACKAGER_LIBEXECDIR, VOLTRANE_PACKAGER_DATADIR,
     "share"},
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a command writes on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

class InstalledProgram : public ::testing::TestWithParam<Layout> {};

TEST_P(InstalledProgram, StartsFromItsPrefixAnswersToItsNameAndClosesOnSigterm) {
  const Layout& layout = GetParam();
  for (const char* folder : {layout.bindir, layout.libexecdir, layout.datadir, layout.datarootdir}) {
    if (folder[0] == '/') GTEST_SKIP() << "an absolute install folder (" << folder << ") lies outside any test prefix";
  }
  X11Probe x11;
  ASSERT_TRUE(x11.Ok()) << "no X display: run under tests/support/xvfb-run.sh";
  TempHome prefix;
  std::string install = std::string("'") + VOLTRANE_CMAKE + "' --install '" + VOLTRANE_BINARY_DIR + "' --prefix '" +
                        prefix.Path() + "'";
  if (layout.component[0] != '\0') install += std::string(" --component ") + layout.component;
  ASSERT_EQ(std::system((install + " > /dev/null").c_str()), 0) << install;
  const std::string command = prefix.Path() + "/" + layout.bindir + "/voltrane";
  const std::string program = prefix.Path() + "/" + layout.libexecdir + "/voltrane/voltrane";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  ASSERT_TRUE(std::filesystem::exists(prefix.Path() + "/" + layout.datadir + "/voltrane/resources/texts/en/texts.txt"));
  // The desktop finds the entry and the icons under DATAROOTDIR, wherever DATADIR is.
  EXPECT_TRUE(std::filesystem::exists(prefix.Path() + "/" + layout.datarootdir + "/applications/voltrane.desktop"));
  EXPECT_TRUE(std::filesystem::exists(prefix.Path() + "/" + layout.datarootdir + "/icons/hicolor/48x48/apps/voltrane.png"));

  // The data is found from where the program lies, not through an override.
  ::unsetenv("VOLTRANE_DATA_DIR");
  TempHome home;
  std::filesystem::create_directories(home.Path() + "/config/voltrane");
  std::ofstream(home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n";
  ProgramProcess process(command, home.Path(), {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", "emulator:v3,advanced,0.4"}});
  ASSERT_GT(process.Pid(), 0) << "not started: " << command;
  const pid_t pid = process.Pid();
  TopWindow frame;
  ASSERT_TRUE(WaitUntil([&] {
    for (const TopWindow& w : x11.ViewableWindowsOf(pid)) {
      if (w.width == 1200 && w.height == 728) frame = w;
    }
    return frame.width == 1200 || !process.Running();
  }) && frame.width == 1200) << "no window:\n" << process.Stderr() << process.Stdout();

  const std::string proc = "/proc/" + std::to_string(pid);
  EXPECT_EQ(std::filesystem::read_symlink(proc + "/exe").string(), std::filesystem::canonical(program).string());
  EXPECT_EQ(ReadFile(proc + "/comm"), "voltrane\n");
  const std::string cmdline = ReadFile(proc + "/cmdline");
  EXPECT_EQ(cmdline.substr(0, cmdline.find('\0')), command) << "argv[0] is what was started";
  std::istringstream found(Output("pgrep -x voltrane"));
  bool listed = false;
  for (std::string line; std::getline(found, line);) listed = listed || line == std::to_string(pid);
  EXPECT_TRUE(listed) << "pgrep -x voltrane does not list " << pid;

  // The firmware button, painted from the installed pictures once the unit is read.
  PictureMatch firmware;
  EXPECT_TRUE(WaitUntil([&] {
    firmware = CompareWithPicture(x11, frame.x + 699, frame.y + 698, GeneratedPicture("main/firm_adv_n.png"));
    return Matches(firmware);
  })) << firmware.Describe() << "\n" << process.Stdout();

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = -1;
  ASSERT_TRUE(process.WaitExit(30000, status)) << "did not end on SIGTERM:\n" << process.Stdout();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(home.ConfigIni()).find("Version=240\r\n"), std::string::npos) << "config.ini not written";
}

INSTANTIATE_TEST_SUITE_P(Layouts, InstalledProgram, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

}  // namespace
