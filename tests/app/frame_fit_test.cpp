// Where the resizable frame goes on screens smaller than its design.
#include "app/frame_fit.h"

#include <gtest/gtest.h>

namespace {

// Runs FitFrameInWorkArea over a table of screens and compares the whole outer frame, decorations
// included.
const wxSize kDesign(1200, 728);

// The spare space is halved to centre the frame. With the 19-pixel caption the height is 728 + 19
// = 747, which leaves 768 - 747 = 21 and puts the top at 10, rounded down.
struct FitCase {
  const char* what;
  wxRect workArea;
  wxSize decorations;
  wxRect expected;
};

TEST(FrameFit, TheClientAreaTakesWhatTheWorkAreaHoldsUpToTheDesignAndTheFrameStaysInside) {
  const FitCase cases[] = {
      {"1024 x 768, no window manager", {0, 0, 1024, 768}, {0, 0}, {0, 20, 1024, 728}},
      {"1024 x 768 with a 19-pixel caption", {0, 0, 1024, 768}, {0, 19}, {0, 10, 1024, 747}},
      {"a panel above takes 30 pixels", {0, 30, 1024, 738}, {2, 24}, {0, 30, 1024, 738}},
      {"800 x 600: smaller than the design both ways", {0, 0, 800, 600}, {4, 30}, {0, 0, 800, 600}},
      {"1199 x 1080: only the width is short", {0, 0, 1199, 1080}, {0, 0}, {0, 176, 1199, 728}},
      {"a second screen to the right", {1920, 0, 1024, 768}, {0, 0}, {1920, 20, 1024, 728}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitFrameInWorkArea(c.workArea, c.decorations, kDesign), c.expected) << c.what;
  }
}

}  // namespace
