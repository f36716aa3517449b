// Starts the real program on the test's own X server and checks what a user
// sees: the one main window, its kind for the screen size, its scroll bars
// on a small screen, and the refusal of a second start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "program_process.h"
#include "screen_pictures.h"
#include "tests/support/spawned_process.h"
#include "x11_probe.h"

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_x11.Ok()) << "no X display: run under tests/support/xvfb-run.sh"; }

  // The program's single viewable window titled "Voltrane", once it is up.
  TopWindow WaitForMainWindow(ProgramProcess& program) {
    std::vector<TopWindow> windows;
    EXPECT_TRUE(WaitUntil([&] {
      windows = m_x11.ViewableWindowsOf(program.Pid());
      return !windows.empty();
    })) << "the program showed no window; its output:\n"
        << program.Stdout();
    EXPECT_EQ(windows.size(), 1u) << "exactly one window";
    return windows.empty() ? TopWindow{} : windows.front();
  }

  void CloseAndExpectExit(ProgramProcess& program, Window window) {
    m_x11.RequestClose(window);
    int status = -1;
    ASSERT_TRUE(program.WaitExit(20000, status)) << "the program did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  X11Probe m_x11;
  TempHome m_home;
};

TEST_F(ProgramWindowTest, BorderlessOnLargeScreenAndSecondStartRefused) {
  ASSERT_GE(m_x11.ScreenWidth(), 1200);
  ASSERT_GE(m_x11.ScreenHeight(), 768);
  // The agreements accepted: the first run's dialogs have tests of their own.
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess first(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  TopWindow frame = WaitForMainWindow(first);
  EXPECT_EQ(frame.title, "Voltrane");
  EXPECT_EQ(frame.width, 1200);
  EXPECT_EQ(frame.height, 728);
  ASSERT_TRUE(frame.motifDecorations.has_value()) << "the borderless kind asks for no decorations";
  EXPECT_EQ(*frame.motifDecorations, 0);

  ProgramProcess second(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  std::vector<TopWindow> refusal;
  ASSERT_TRUE(WaitUntil([&] {
    refusal = m_x11.ViewableWindowsOf(second.Pid());
    return !refusal.empty();
  })) << second.Stdout();
  ASSERT_EQ(refusal.size(), 1u);
  EXPECT_EQ(refusal[0].title, "Voltrane");
  EXPECT_LT(refusal[0].width, 1200) << "a message box, not a second main window";
  EXPECT_NE(second.Stdout().find("Another program instance is already running, aborting..."), std::string::npos);

  m_x11.RequestClose(refusal[0].id);
  int status = -1;
  ASSERT_TRUE(second.WaitExit(20000, status)) << "the refused start did not end";
  EXPECT_TRUE(first.Running()) << "the first instance goes on undisturbed";
  EXPECT_EQ(m_x11.ViewableWindowsOf(first.Pid()).size(), 1u);

  CloseAndExpectExit(first, frame.id);
  EXPECT_NE(first.Stdout().find("Exit worker thread: OK"), std::string::npos) << first.Stdout();
}

TEST_F(ProgramWindowTest, ResizableOnSmallScreen) {
  ASSERT_LT(m_x11.ScreenWidth(), 1200) << "run this case on a 1024 x 768 screen";
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess program(kProgram, m_home.Path(), {});
  TopWindow frame = WaitForMainWindow(program);
  EXPECT_EQ(frame.title, "Voltrane");
  EXPECT_TRUE(!frame.motifDecorations.has_value() || *frame.motifDecorations != 0) << "caption and border wanted";
  ASSERT_TRUE(frame.minSize.has_value());
  ASSERT_TRUE(frame.maxSize.has_value());
  EXPECT_EQ(*frame.minSize, std::make_pair(320, 240));
  // The design and the scroll bars beside it (their width is the theme's).
  EXPECT_GT(frame.maxSize->first, 1200);
  EXPECT_EQ(frame.maxSize->first - 1200, frame.maxSize->second - 728);
  CloseAndExpectExit(program, frame.id);
}

// No window manager places or maximises the frame here: the program itself
// keeps it on the screen, as large as the screen and the design allow, and
// the bottom bar with the status line in sight without scrolling, above the
// horizontal scroll bar.
TEST_F(ProgramWindowTest, StatusLineInSightOnSmallScreen) {
  ASSERT_LT(m_x11.ScreenWidth(), 1200) << "run this case on a 1024 x 768 screen";
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  // The update check at start-up fails against the closed loopback port
  // and says so on the status line.
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=1\r\n";
  ProgramProcess program(kProgram, m_home.Path(),
                         {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", "emulator:v3,advanced,0.4"}});
  TopWindow frame = WaitForMainWindow(program);
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, m_x11.ScreenWidth());
  EXPECT_LE(frame.y + frame.height, m_x11.ScreenHeight());
  EXPECT_EQ(frame.width, m_x11.ScreenWidth()) << "as wide as the screen";
  ASSERT_TRUE(frame.maxSize.has_value());
  EXPECT_EQ(frame.height, frame.maxSize->second) << "the design's height and the bar's, which the screen holds";

  // The firmware button of the bottom bar, whole, once the unit is read.
  PictureMatch firmware;
  EXPECT_TRUE(WaitUntil([&] {
    firmware = CompareWithPicture(m_x11, frame.x + 699, frame.y + 698, GeneratedPicture("main/firm_adv_n.png"));
    return Matches(firmware);
  })) << firmware.Describe() << "\n" << program.Stdout();

  // The status line's text, yellow on the bar at (35, 704).
  ASSERT_TRUE(WaitUntil([&] { return program.Stdout().find("status line: Internet not connected.") !=
                                     std::string::npos; }))
      << program.Stdout();
  int yellow = 0;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<unsigned char> line = m_x11.Grab(frame.x + 35, frame.y + 700, 300, 26);
    yellow = 0;
    for (std::size_t i = 0; i + 2 < line.size(); i += 3) {
      if (line[i] > 180 && line[i + 1] > 140 && line[i + 2] < 90) ++yellow;
    }
    return yellow > 40;
  })) << "yellow pixels of the status text: " << yellow;
  CloseAndExpectExit(program, frame.id);
}

TEST_F(ProgramWindowTest, TraceSilentUnlessAskedAndConfigKeptAcrossRuns) {
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  {
    std::ofstream ini(m_home.ConfigIni(), std::ios::binary);
    ini << "PrivatePolicyAgreement=1\r\nRunTime=90061\r\nAutoCheckUpdate=0\r\n";
  }
  ProgramProcess program(kProgram, m_home.Path(), {});
  TopWindow frame = WaitForMainWindow(program);
  CloseAndExpectExit(program, frame.id);
  EXPECT_EQ(program.Stdout(), "") << "no trace line reaches standard output";

  std::ifstream ini(m_home.ConfigIni(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("PrivatePolicyAgreement=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Version=240\r\n"), std::string::npos) << "the store is written whole at close";
}

TEST_F(ProgramWindowTest, UnreadableReportQueueIsTracedAndStartUpGoesOn) {
  std::filesystem::create_directories(m_home.Path() + "/cache/voltrane/_vlt");  // a folder where the file belongs
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
  ProgramProcess program(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}});
  TopWindow frame = WaitForMainWindow(program);
  CloseAndExpectExit(program, frame.id);
  const std::string trace = program.Stdout();
  EXPECT_NE(trace.find("\nUnable to load reportsData"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\nconfig loaded successfully\nconfig analize end"), std::string::npos) << trace;
}

// A small screen, bare or under a window manager that places, decorates and
// maximises the frame.
struct SmallScreen {
  const char* name;
  int width;
  int height;
  bool windowManager;
};

const SmallScreen kSmallScreens[] = {
    {"Screen1024x768_Bare", 1024, 768, false},
    {"Screen1024x768_Openbox", 1024, 768, true},
    {"Screen1100x700_Bare", 1100, 700, false},
    {"Screen1100x700_Openbox", 1100, 700, true},
};

void PrintTo(const SmallScreen& screen, std::ostream* out) { *out << screen.name; }

// A scroll bar's pixels: the theme's light greys (trough, slider, border),
// where the main screen is dark.
bool BarPixel(const unsigned char* rgb) {
  const int low = std::min({rgb[0], rgb[1], rgb[2]});
  const int high = std::max({rgb[0], rgb[1], rgb[2]});
  return low >= 100 && high - low <= 24;
}

class ProgramScrollBars : public ::testing::TestWithParam<SmallScreen> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_x11.Ok()) << "no X display: run under tests/support/xvfb-run.sh"; }

  // The window as it is now (a window manager may still move or resize it).
  TopWindow Now(const TopWindow& frame) {
    for (const TopWindow& w : m_x11.ViewableWindowsOf(frame.pid)) {
      if (w.id == frame.id) return w;
    }
    return TopWindow{};
  }

  // How many pixels of scroll bar lie inward from the window's right edge
  // (`vertical`) or bottom edge, the least over rows (columns) along the
  // whole bar: 0 when any of them shows the main screen at the edge.
  int BarThickness(const TopWindow& frame, bool vertical) {
    constexpr int kDeepest = 40;
    constexpr int kSamples = 24;
    const int length = (vertical ? frame.height : frame.width) - kDeepest;
    if (length <= 0) return 0;
    int thinnest = kDeepest;
    for (int sample = 0; sample < kSamples; ++sample) {
      const int along = sample * length / kSamples;
      const std::vector<unsigned char> line =
          vertical ? m_x11.Grab(frame.x + frame.width - kDeepest, frame.y + along, kDeepest, 1)
                   : m_x11.Grab(frame.x + along, frame.y + frame.height - kDeepest, 1, kDeepest);
      if (line.empty()) return 0;
      int thickness = 0;
      while (thickness < kDeepest && BarPixel(&line[static_cast<std::size_t>(kDeepest - 1 - thickness) * 3])) {
        ++thickness;
      }
      thinnest = std::min(thinnest, thickness);
    }
    return thinnest;
  }

  // Whether the picture (or `part` of it) shows with its corner at (x, y).
  bool Shows(int x, int y, const std::string& picture, PictureMatch& found, const PicturePart& part = {}) {
    found = CompareWithPicture(m_x11, x, y, GeneratedPicture(picture), 8, part);
    return Matches(found);
  }

  // A click on a bar's trough at `at`, its far end, takes the view there
  // (GTK moves the slider to the click); then waits until `shown` holds.
  // Clicked again should the first click come before the bar took it.
  bool ScrollUntil(const std::pair<int, int>& at, const std::function<bool()>& shown) {
    for (int click = 0; click < 3; ++click) {
      if (!m_x11.ClickAt(at.first, at.second)) return false;
      if (WaitUntil(shown, 3000)) return true;
    }
    return false;
  }

  X11Probe m_x11;
  TempHome m_home;
};

// Both scroll bars are painted at the frame's right and bottom edges from
// the start, GTK complains about nothing, and the bars reach what the
// screen hides: the info button at the top bar's right end, and the whole
// status line (its text at the left end, the firmware button, the device
// and USB pictures at the right end), beside the bars once scrolled there,
// and not a pixel beyond the design. Under a window manager the frame opens
// maximised, and this holds for it restored as well.
TEST_P(ProgramScrollBars, PaintedAtTheEdgesAndReachTheWholeScreen) {
  const SmallScreen& screen = GetParam();
  ASSERT_EQ(m_x11.ScreenWidth(), screen.width) << "run this case on a " << screen.name << " screen";
  ASSERT_EQ(m_x11.ScreenHeight(), screen.height) << "run this case on a " << screen.name << " screen";
  std::unique_ptr<voltrane::test::SpawnedProcess> windowManager;
  if (screen.windowManager) {
    voltrane::test::SpawnedProcess::Options options;
    options.environment = {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.Path() + "/config",
                           "XDG_CACHE_HOME=" + m_home.Path() + "/cache"};
    options.errorPath = m_home.Path() + "/openbox.txt";
    options.pipeOutput = false;
    windowManager = std::make_unique<voltrane::test::SpawnedProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"}, options);
    ASSERT_TRUE(windowManager->Started())
        << windowManager->StartError() << " (scripts/install-deps.sh --test installs openbox)";
    ASSERT_TRUE(WaitUntil([&] { return m_x11.WindowManagerRunning(); })) << "openbox did not come up";
  }

  // The pointer away from the bars (a bar under it shows another look).
  ASSERT_TRUE(m_x11.MoveTo(0, 0));
  std::filesystem::create_directories(m_home.Path() + "/config/voltrane");
  // The update check at start-up fails against the closed loopback port
  // and says so on the status line. The adapter has no unit behind it, so
  // nothing else goes to the network.
  std::ofstream(m_home.ConfigIni(), std::ios::binary) << "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=1\r\n";
  ProgramProcess program(kProgram, m_home.Path(), {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", "emulator:none"}});
  std::vector<TopWindow> windows;
  ASSERT_TRUE(WaitUntil([&] {
    windows = m_x11.ViewableWindowsOf(program.Pid());
    return windows.size() == 1;
  })) << "the program showed no window (or more than one); its output:\n" << program.Stdout();
  TopWindow frame = windows.front();

  // Painted with no pointer near them, once the window manager (if any)
  // has placed and maximised the frame.
  if (screen.windowManager) {
    ASSERT_TRUE(WaitUntil([&] { return m_x11.Maximised(frame.id); }, 10000)) << "the frame opens maximised";
  }
  int right = 0;
  int bottom = 0;
  ASSERT_TRUE(WaitUntil([&] {
    frame = Now(frame);
    right = BarThickness(frame, true);
    bottom = BarThickness(frame, false);
    return right > 5 && bottom > 5;
  }, 10000)) << "scroll bars at the right and bottom edges: " << right << " and " << bottom << " pixels";
  // The limits follow the decorations of the moment, once their change is through.
  EXPECT_TRUE(WaitUntil([&] {
    frame = Now(frame);
    return frame.maxSize == std::make_pair(1200 + right, 728 + bottom);
  }, 10000)) << "the whole design fits beside the bars, at most: "
             << (frame.maxSize ? std::to_string(frame.maxSize->first) + " x " + std::to_string(frame.maxSize->second)
                               : std::string("no limit"));
  EXPECT_LE(frame.y + frame.height, screen.height);
  ASSERT_TRUE(WaitUntil([&] {
    return program.Stdout().find("status line: Internet not connected.") != std::string::npos;
  })) << program.Stdout();
  EXPECT_EQ(program.Stderr(), "") << "nothing on standard error at start";

  // Restored through the window manager (the title bar's button), the
  // frame keeps about the maximised size, as much of the design as the
  // work area holds, and lies on the screen.
  if (screen.windowManager) {
    const TopWindow maximised = frame;
    m_x11.RequestMaximised(frame.id, false);
    ASSERT_TRUE(WaitUntil([&] {
      frame = Now(frame);
      return !m_x11.Maximised(frame.id) && (frame.width != maximised.width || frame.height != maximised.height);
    }, 10000)) << "the frame was not restored";
    // The window manager's first answer may be a passing size: the frame
    // is looked at once it has come to rest near the maximised one, or
    // the bound has passed.
    WaitUntil([&] {
      frame = Now(frame);
      return std::abs(frame.width - maximised.width) <= 8 && std::abs(frame.height - maximised.height) <= 8;
    }, 10000);
    EXPECT_NEAR(frame.width, maximised.width, 8) << "restored, " << frame.width << " x " << frame.height;
    EXPECT_NEAR(frame.height, maximised.height, 8) << "restored, " << frame.width << " x " << frame.height;
    EXPECT_GE(frame.x, 0);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.x + frame.width, screen.width);
    EXPECT_LE(frame.y + frame.height, screen.height);
    ASSERT_TRUE(WaitUntil([&] {
      right = BarThickness(frame, true);
      bottom = BarThickness(frame, false);
      return right > 5 && bottom > 5;
    }, 10000)) << "scroll bars of the restored frame: " << right << " and " << bottom << " pixels";
    EXPECT_TRUE(WaitUntil([&] {
      frame = Now(frame);
      return frame.maxSize == std::make_pair(1200 + right, 728 + bottom);
    }, 10000)) << "restored, the whole design still fits beside the bars";
  }

  // The view right of and above the bars; where a design point shows once
  // the view is scrolled to its right or bottom end: the view's last column
  // and row are the design's, with no background beyond them.
  const int viewWidth = frame.width - right;
  const int viewHeight = frame.height - bottom;
  ASSERT_LT(viewWidth, 1200);
  ASSERT_LE(viewHeight, 728);
  const int scrolledRight = frame.x - (1200 - viewWidth);
  const int scrolledDown = frame.y - (728 - viewHeight);
  // The troughs' far ends, clear of the corner where the bars meet.
  const std::pair<int, int> rightEnd(frame.x + viewWidth - 3, frame.y + viewHeight + bottom / 2);
  const std::pair<int, int> leftEnd(frame.x + 2, frame.y + viewHeight + bottom / 2);
  const std::pair<int, int> bottomEnd(frame.x + viewWidth + right / 2, frame.y + viewHeight - 3);

  PictureMatch found;
  EXPECT_TRUE(ScrollUntil(rightEnd, [&] {
    return Shows(scrolledRight + 1167, frame.y + 115, "main/btn_info_n.png", found);
  })) << "the info button at the right end: " << found.Describe();
  // The design's last column, on the top bar's background.
  EXPECT_TRUE(Shows(frame.x + viewWidth - 1, frame.y + 30, "main/GUI_MAIN_SCREEN.png", found, {1199, 30, 1, 80}))
      << "the view's last column: " << found.Describe();
  EXPECT_TRUE(ScrollUntil(bottomEnd, [&] {
    return Shows(scrolledRight + 1125, scrolledDown + 698, "main/usb_on.png", found);
  })) << "the USB picture at the status line's right end: " << found.Describe() << "\n" << program.Stdout();
  EXPECT_TRUE(Shows(scrolledRight + 907, scrolledDown + 698, "main/dev_none.png", found))
      << "the device picture: " << found.Describe();
  EXPECT_TRUE(Shows(scrolledRight + 699, scrolledDown + 698, "main/firm_none_n.png", found))
      << "the firmware button: " << found.Describe();
  // The design's last row, on the bottom bar's background between the
  // status text and the firmware button.
  EXPECT_TRUE(Shows(scrolledRight + 360, frame.y + viewHeight - 1, "main/GUI_MAIN_SCREEN.png", found,
                    {360, 727, 320, 1}))
      << "the view's last row: " << found.Describe();

  // The status line's text, yellow on the bar at (35, 704).
  int yellow = 0;
  EXPECT_TRUE(ScrollUntil(leftEnd, [&] {
    const std::vector<unsigned char> line = m_x11.Grab(frame.x + 35, scrolledDown + 700, 300, 26);
    yellow = 0;
    for (std::size_t i = 0; i + 2 < line.size(); i += 3) {
      if (line[i] > 180 && line[i + 1] > 140 && line[i + 2] < 90) ++yellow;
    }
    return yellow > 40;
  })) << "yellow pixels of the status text at the left end: " << yellow;

  // Closed where the bars left the view.
  m_x11.RequestClose(frame.id);
  int status = -1;
  ASSERT_TRUE(program.WaitExit(20000, status)) << "the program did not end after its window was closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(program.Stderr(), "") << "nothing on standard error, from the start to the end";
}

INSTANTIATE_TEST_SUITE_P(SmallScreens, ProgramScrollBars, ::testing::ValuesIn(kSmallScreens),
                         [](const ::testing::TestParamInfo<SmallScreen>& param) { return param.param.name; });

}  // namespace
