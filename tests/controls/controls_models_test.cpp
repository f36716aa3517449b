// The parts of the skinned controls that need no display: the click
// filter on a virtual clock, the picture roles of the buttons, and the
// progress bar's fill widths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <wx/bitmap.h>

#include "controls/button_roles.h"
#include "controls/click_filter.h"
#include "controls/progress_bar.h"
#include "platform/virtual_clock.h"

namespace {

// One row of the click table: times are absolute on the clock, not gaps between clicks. Both
// vectors need the same length, because the answers collected from Pass() are compared as a whole.
struct FilterCase {
  std::vector<std::uint64_t> clicksAtMs;
  std::vector<bool> passed;
};

TEST(ClickFilter, SwallowsClicksWithinTheClosedTimeWithoutExtendingIt) {
  // In the fourth row the click at 0 closes the filter until 250, so 240 is swallowed. 480 passes
  // because the swallowed click did not restart the time; had it done so, the filter would stay
  // closed until 490. 500 comes only 20 ms after the click that passed at 480. The third row fixes
  // the edge: 249 is swallowed, 250 passes.
  const std::vector<FilterCase> cases = {
      {{0, 100}, {true, false}},
      {{0, 100, 200, 300}, {true, false, false, true}},
      {{0, 249, 250}, {true, false, true}},
      {{0, 240, 480, 500}, {true, false, true, false}},
      {{1000, 5000}, {true, true}},
  };
  for (const FilterCase& c : cases) {
    // A new clock and filter for each row keep one row's closed time out of the next. The filter
    // sees later advances of this clock, so the clock is declared first and outlives it.
    voltrane::VirtualClock clock;
    ClickFilter filter(250, clock);
    std::vector<bool> passed;
    for (std::uint64_t at : c.clicksAtMs) {
      clock.AdvanceTo(at);
      passed.push_back(filter.Pass());
    }
    EXPECT_EQ(passed, c.passed) << "first click at " << c.clicksAtMs.front();
  }
}

TEST(ClickFilter, OpenBeforeTheFirstClickAndClosedRightAfterOne) {
  // Starting at 7 rather than 0 catches a filter that takes 0 as the time of a last click: 7 is
  // less than 300, so it would wrongly begin closed.
  voltrane::VirtualClock clock(7);
  ClickFilter filter(300, clock);
  // Asking IsClosed() is only a query; the Pass() after it still succeeds.
  EXPECT_FALSE(filter.IsClosed());
  EXPECT_TRUE(filter.Pass());
  EXPECT_TRUE(filter.IsClosed());
  clock.Advance(299);
  EXPECT_TRUE(filter.IsClosed());
  clock.Advance(1);
  EXPECT_FALSE(filter.IsClosed());
}

class ButtonRolesTest : public ::testing::Test {
 protected:
  // Distinct objects stand for the pictures; only their addresses matter.
  wxBitmap n, ro, a, roa, c, off, offa;
  // The order is positional and must match the field order of ButtonPictures. The pointers lead
  // into the fixture, so they are good only while the test runs.
  ButtonPictures All() const { return {&n, &ro, &a, &roa, &c, &off, &offa}; }
};

TEST_F(ButtonRolesTest, PushButtonTable) {
  ButtonRoles roles;
  roles.ApplyPush(All(), true);
  // The first argument of Shown is the pointer being over the button, the second is the button
  // being held down.
  EXPECT_EQ(roles.Shown(false, false), &n);
  EXPECT_EQ(roles.Shown(true, false), &ro);
  EXPECT_EQ(roles.Shown(true, true), &c);
  // Applied to the same object on purpose: the inactive picture has to replace all three roles set
  // by the active call.
  roles.ApplyPush(All(), false);
  EXPECT_EQ(roles.Shown(false, false), &off);
  EXPECT_EQ(roles.Shown(true, false), &off);
  EXPECT_EQ(roles.Shown(true, true), &off);

  ButtonPictures onlyNormal;
  onlyNormal.normal = &n;
  ButtonRoles fresh;
  fresh.ApplyPush(onlyNormal, true);
  EXPECT_EQ(fresh.Shown(true, false), &n) << "no \"_ro\": the normal picture under the pointer";
  EXPECT_EQ(fresh.Shown(true, true), &n) << "no \"_c\" ever: pressed shows the label";
}

TEST_F(ButtonRolesTest, AbsentSourcesKeepWhatTheRoleHad) {
  ButtonPictures noClicked = All();
  noClicked.clicked = nullptr;
  ButtonRoles roles;
  // The order matters. The inactive call puts "off" into every role; the active call then replaces
  // the normal and rollover roles, but has no clicked picture to put over the pressed one.
  roles.ApplyPush(noClicked, false);
  roles.ApplyPush(noClicked, true);
  EXPECT_EQ(roles.Shown(false, false), &n);
  EXPECT_EQ(roles.Shown(true, true), &off) << "an inactive spell leaves \"_off\" as the pressed picture";

  ButtonPictures noOff = All();
  noOff.off = nullptr;
  ButtonRoles active;
  active.ApplyPush(noOff, true);
  active.ApplyPush(noOff, false);
  EXPECT_EQ(active.Shown(false, false), &n) << "inactive without \"_off\": nothing changes";
  EXPECT_EQ(active.Shown(true, false), &ro);
  EXPECT_EQ(active.Shown(true, true), &c);
}

TEST_F(ButtonRolesTest, ToggleTable) {
  // The last three fields are the pictures expected at rest, under the pointer and held down.
  struct Row {
    bool active;
    int state;
    const wxBitmap* label;
    const wxBitmap* current;
    const wxBitmap* pressed;
  };
  // While active, state 1 takes the plain pair and state 0 the "a" pair, with one shared pressed
  // picture. While inactive, the state picks a single picture that fills all three roles.
  const std::vector<Row> rows = {
      {true, 1, &n, &ro, &c},
      {true, 0, &a, &roa, &c},
      {false, 0, &offa, &offa, &offa},
      {false, 1, &off, &off, &off},
  };
  for (const Row& row : rows) {
    ButtonRoles roles;
    roles.ApplyToggle(All(), row.active, row.state);
    EXPECT_EQ(roles.Shown(false, false), row.label) << row.active << " " << row.state;
    EXPECT_EQ(roles.Shown(true, false), row.current) << row.active << " " << row.state;
    EXPECT_EQ(roles.Shown(true, true), row.pressed) << row.active << " " << row.state;
  }

  ButtonRoles roles;
  roles.ApplyToggle(All(), true, 0);
  // State 2 is tried both active and inactive, and the pictures from state 0 must survive both
  // calls.
  roles.ApplyToggle(All(), true, 2);
  roles.ApplyToggle(All(), false, 2);
  EXPECT_EQ(roles.Shown(false, false), &a) << "a state outside 0 and 1 selects no pictures";
  EXPECT_EQ(roles.Shown(true, false), &roa);

  ButtonPictures noRolloverActive = All();
  noRolloverActive.rolloverActive = nullptr;
  ButtonRoles chosen;
  // Without its own rollover picture, state 0 falls back to its own label, not to the rollover
  // picture of state 1.
  chosen.ApplyToggle(noRolloverActive, true, 0);
  EXPECT_EQ(chosen.Shown(true, false), &a);
}

TEST(ProgressFill, WholePercentages) {
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(50, 320), 160);
  // 33 * 320 / 100 is 105.6, which becomes 106, so the width is not simply cut off.
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(33, 320), 106);
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(101, 320), std::nullopt) << "323 > 320 is ignored";
  // The limit applies to the resulting width, not to the percentage: 101 percent of 1 is 1.01,
  // which gives 1 and still fits.
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(101, 1), 1);
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(0, 320), 0);
  // The product needs more than 32 bits, and even the width, 51539607540, exceeds an int, so the
  // range check has to come before any narrowing.
  EXPECT_EQ(ProgressBar::WholePercentFillWidth(4294967295u, 1200), std::nullopt) << "no overflow";
}

TEST(ProgressFill, FractionalPercentagesClamp) {
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(100.0, 320, 7), 320);
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(1e9, 320, 7), 320);
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(-5.0, 320, 7), 0);
  // Halves round up: 12.5 gives 13 while 12.4 gives 12.
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(12.5, 100, 0), 13);
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(12.4, 100, 0), 12);
  // NaN has no place in the range to clamp to, so the third argument comes back unchanged.
  // Infinity does have one and fills the whole width.
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(std::nan(""), 100, 42), 42);
  EXPECT_EQ(ProgressBar::FractionalPercentFillWidth(std::numeric_limits<double>::infinity(), 100, 0), 100);
}

}  // namespace
