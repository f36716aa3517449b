// The main screen on a real frame with the generated pictures, driven
// through the X server: tabs, the Korvaline's lock, the device-state view,
// the window buttons and the drag band.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "controls/btmp_button.h"
#include "controls/dialog_yes_no.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/virtual_clock.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_screen_events.h"
#include "tests/support/gui_test_main.h"

namespace {

using voltrane::testing::ModalTyper;
using voltrane::testing::PumpUntil;

// The condition never holds, so this always runs the event loop for the full time. It serves as a
// wait during which window events are still handled.
void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

// Builds a new frame and screen for each test and records the events the screen raises. The screen
// gets plain pointers to the resources and the settings, so the fixture has to keep both alive
// until the windows are gone.
class MainScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_config = std::make_unique<voltrane::ConfigStore>(std::string(VOLTRANE_BINARY_DIR) + "/main-screen-test.ini");
    // The frame has no border and sits at the screen's origin, and the main screen fills it.
    // Neither is deleted here: the frame goes through Destroy and takes its child with it.
    m_frame = new wxFrame(nullptr, wxID_ANY, "screen", wxPoint(0, 0), wxSize(1200, 728), wxBORDER_NONE);
    m_screen = new MainScreen(m_frame, m_resources.get(), m_config.get(), wxID_ANY, wxPoint(0, 0),
                              wxSize(1200, 728), wxBORDER_NONE);
    // One handler serves the three window events, so m_raised keeps them in the order they came.
    for (wxEventType type : {EVT_MS_EXIT, EVT_MS_MINIMIZE, EVT_MS_MOVE}) {
      m_frame->Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& event) {
        m_raised.push_back(event.GetEventType());
        if (event.GetEventType() == EVT_MS_MOVE) {
          // The offset is copied at once, because the pointer is only relied on while the event is
          // being handled.
          const auto* offset = static_cast<const DragOffset*>(event.GetClientData());
          // A failed assertion returns from this lambda only; the test itself goes on and is
          // reported as failed.
          ASSERT_NE(offset, nullptr);
          m_offsets.push_back(wxPoint(offset->x, offset->y));
        }
      });
    }
    m_frame->Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_SENSORS_PAGE),
                  [this](wxCommandEvent& event) { m_sensorsPage.push_back(event.GetInt()); });
    m_frame->Show();
    // A fatal failure in SetUp keeps the test body from running, so no test clicks at a frame that
    // never appeared.
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    PumpFor(100);
  }
  void TearDown() override {
    m_frame->Destroy();
    // Destroy only marks a frame for deletion, which happens later in the event loop. Waiting for
    // the list of top-level windows to empty makes sure the screen is gone before the fixture's
    // members, which it points to, are destroyed.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  void MoveTo(wxPoint at) {
    // The simulator works in screen coordinates, while the tests give points relative to the main
    // screen.
    m_sim.MouseMove(m_screen->ClientToScreen(at));
    PumpFor(30);
  }
  void ClickAt(wxPoint at) {
    // A simulated click lands wherever the pointer is, so the move has to come first.
    MoveTo(at);
    m_sim.MouseClick();
    PumpFor(300);  // beyond the buttons' click filter
  }
  // A state of 0 marks the chosen tab and 1 the others, listed in page order.
  std::vector<int> TabStates() const {
    std::vector<int> states;
    for (int page = 0; page < MainScreen::kPageCount; ++page) {
      states.push_back(m_screen->Tab(static_cast<MainScreen::Page>(page))->GetState());
    }
    return states;
  }
  // Returns -1 when no page is shown. It looks through all pages instead of stopping at the first,
  // so that two visible at once are noticed. The check is not a fatal one because those can only
  // be used in functions returning void.
  int ShownPage() const {
    int shown = -1;
    for (int page = 0; page < MainScreen::kPageCount; ++page) {
      if (m_screen->PageWindow(static_cast<MainScreen::Page>(page))->IsShown()) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = page;
      }
    }
    return shown;
  }
  // Stands in for the worker's report of a device. The tests pass a version of -1.0 when no
  // supported unit is there.
  void Identify(const char* device, const char* type, const char* firmware, double version,
                const char* state = "MAIN_PROGRAM") {
    m_screen->ApplyDeviceState(device, type, firmware, state, version, 0, false);
    PumpFor(20);
  }

  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<voltrane::ConfigStore> m_config;
  wxFrame* m_frame = nullptr;
  MainScreen* m_screen = nullptr;
  wxUIActionSimulator m_sim;
  voltrane::VirtualClock m_clickClock;
  std::vector<wxEventType> m_raised;
  std::vector<wxPoint> m_offsets;
  // EVT_MS_SENSORS_PAGE's integers, in order.
  std::vector<int> m_sensorsPage;
};

// Centre of each tab, on the screen.
const wxPoint kTabCentres[] = {{87, 129}, {229, 129}, {378, 129}, {533, 129}, {668, 129}};

TEST_F(MainScreenTest, StartsOnTheStatusPageAndTabsSwitchPages) {
  EXPECT_EQ(ShownPage(), MainScreen::kStatus);
  EXPECT_EQ(TabStates(), (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_FALSE(m_screen->SensorsPageShown());

  ClickAt(kTabCentres[MainScreen::kSensors]);
  EXPECT_EQ(ShownPage(), MainScreen::kSensors);
  EXPECT_EQ(TabStates(), (std::vector<int>{1, 1, 0, 1, 1}));
  EXPECT_TRUE(m_screen->SensorsPageShown());

  // The chosen tab again: nothing switches, the status line still empties.
  m_screen->SetStatus("Settings saved.", *wxYELLOW);
  // This has to be the tab already chosen: a switch to another page could empty the line for a
  // different reason.
  ClickAt(kTabCentres[MainScreen::kSensors]);
  EXPECT_EQ(ShownPage(), MainScreen::kSensors);
  EXPECT_EQ(m_screen->StatusText(), "");

  // Leaving the sensors page raises the 0. The later switch from trouble codes to status involves
  // no sensors page and must add nothing to the list.
  ClickAt(kTabCentres[MainScreen::kDtc]);
  EXPECT_EQ(ShownPage(), MainScreen::kDtc);
  EXPECT_EQ(TabStates(), (std::vector<int>{1, 1, 1, 1, 0}));
  ClickAt(kTabCentres[MainScreen::kStatus]);
  // The worker hears of the sensors page only when it comes and goes.
  EXPECT_EQ(m_sensorsPage, (std::vector<int>{1, 0}));
  EXPECT_FALSE(m_screen->SensorsPageShown());
}

TEST_F(MainScreenTest, AKorvalineLocksTheOtherTabsUntilItIsGone) {
  // Starting on another page makes the lock prove that it also moves the user back to the status
  // page.
  ClickAt(kTabCentres[MainScreen::kSensors]);
  Identify("KRV", "UNKNOWN", "NORMAL", 1.0);
  EXPECT_EQ(ShownPage(), MainScreen::kStatus);
  EXPECT_EQ(m_sensorsPage, (std::vector<int>{1, 0})) << "the forced status page hides the sensors page too";
  EXPECT_EQ(TabStates(), (std::vector<int>{0, 1, 1, 1, 1}));
  // The loop begins after the status tab, which is the one that remains in use.
  for (int page = MainScreen::kSettings; page < MainScreen::kPageCount; ++page) {
    EXPECT_FALSE(m_screen->Tab(static_cast<MainScreen::Page>(page))->GetActive());
  }
  ClickAt(kTabCentres[MainScreen::kStatistics]);
  EXPECT_EQ(ShownPage(), MainScreen::kStatus) << "an inactive tab swallows its click";

  // Set before the device leaves, to show that unlocking the tabs does not wipe a failure text.
  m_screen->SetStatus("Firmware update failed.", *wxRED);
  Identify("NONE", "UNKNOWN", "UNKNOWN", -1.0);
  for (int page = MainScreen::kSettings; page < MainScreen::kPageCount; ++page) {
    EXPECT_TRUE(m_screen->Tab(static_cast<MainScreen::Page>(page))->GetActive());
  }
  // The tabs work again, but the sensors page that was open before the lock does not come back.
  EXPECT_EQ(TabStates(), (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_EQ(m_screen->StatusText(), "Firmware update failed.");
  ClickAt(kTabCentres[MainScreen::kStatistics]);
  EXPECT_EQ(ShownPage(), MainScreen::kStatistics);
}

TEST_F(MainScreenTest, TheStatusLineWarnsOfUnsupportedUnitsAndFirmware) {
  // One screen goes through all the identities, so the order matters: the supported ADVANCED unit
  // has to remove the warning of the one before it, and NONE that of the unsupported device.
  Identify("ZIREL", "V2", "NORMAL", 1.6);
  EXPECT_EQ(m_screen->StatusText(), "Currently connected ZIREL V2 version is not supported.");
  Identify("ZIREL", "V3", "EXPERT", 3.0);
  EXPECT_EQ(m_screen->StatusText(), "Unsupported firmware type. Please update Voltrane.");
  Identify("ZIREL", "V3", "ADVANCED", 3.0);
  EXPECT_EQ(m_screen->StatusText(), "");
  Identify("UNSUPPORTED", "UNSUPPORTED", "UNKNOWN", -1.0);
  EXPECT_EQ(m_screen->StatusText(), "Unsupported device. Please update Voltrane.");
  Identify("NONE", "UNKNOWN", "UNKNOWN", -1.0);
  EXPECT_EQ(m_screen->StatusText(), "");
  EXPECT_EQ(m_screen->Identity().device, "NONE");
}

// A unit going away empties the status line only of what no longer
// matters; what went wrong stays readable (in the line's ordinary colour)
// until another text replaces it.
TEST_F(MainScreenTest, AFailureTextOutlivesTheDevice) {
  const struct {
    const char* text;
    bool stays;
  } rows[] = {
      {"Statistics out of range could not be reset.", true},
      {"Reset statistics (Shots counter) has failed.", true},
      {"Failed to load firmware data [Device type does not match]", true},
      {"Firmware update failed.", true},
      {"Settings saved successfully.", false},
      {"Saving...", false},
  };
  const wxColour yellow(255, 212, 0);
  for (const auto& row : rows) {
    // A failure kept from the previous row would still be on the line and spoil the check two
    // lines below. The empty text clears it.
    m_screen->SetStatus("", yellow);
    Identify("ZIREL", "V2", "NORMAL", 1.65);
    EXPECT_EQ(m_screen->StatusText(), "") << "1.65 is above 1.6: no warning";
    m_screen->SetStatus(row.text, *wxRED);
    Identify("NONE", "UNKNOWN", "UNKNOWN", -1.0);
    EXPECT_EQ(m_screen->StatusText(), row.stays ? row.text : "") << row.text;
    // The text was written in red, so yellow shows that the colour was reset even for a text that
    // stayed.
    EXPECT_EQ(m_screen->StatusLine()->GetForegroundColour(), yellow) << row.text;
  }
}

// Every page asks its questions in the main screen's one question box,
// which starts on NO: Enter alone answers No and nothing is raised; Tab
// then Enter answers Yes. (The Regional Lock asks only with an adapter
// that offers it; the real program's tests ask it.)
TEST_F(MainScreenTest, EveryPagesQuestionStartsOnNo) {
  Identify("ZIREL", "V3", "ADVANCED", 1.9);
  struct Row {
    MainScreen::Page page;
    const char* button;
    wxEventType raised;
  };
  const Row rows[] = {
      {MainScreen::kSettings, "ID_BTN_CONF_DEFAULT_SETTINGS", EVT_MS_DEFAULT_SETTINGS},
      {MainScreen::kSettings, "ID_BTN_CONF_RESTORE_DEFAULT_SETTINGS", EVT_MS_FACTORY_SETTINGS},
      {MainScreen::kSensors, "ID_BTN_SENS_V3_LOAD_OPTIMAL_SETTINGS", EVT_MS_OPTIMAL_SETTINGS_V3},
      {MainScreen::kStatistics, "ID_BTN_STATS_RESET_ALL", EVT_MS_RESET_ALL_STATISTICS},
      {MainScreen::kDtc, "ID_BTN_CLEAR_DTC", EVT_MS_CLEAR_DTC},
  };
  // All five events feed this one counter. It is set to 0 before each question, so a 1 afterwards
  // means exactly one event for that answer.
  int raised = 0;
  for (const Row& row : rows) {
    m_frame->Bind(wxEventTypeTag<wxCommandEvent>(row.raised), [&raised](wxCommandEvent&) { ++raised; });
  }
  const std::pair<int, int> enter{WXK_RETURN, wxMOD_NONE}, tab{WXK_TAB, wxMOD_NONE};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    ClickAt(kTabCentres[row.page]);
    // The search starts at the page's window, so a control of the same name elsewhere cannot be
    // found by mistake.
    wxWindow* button = wxWindow::FindWindowByName(row.button, m_screen->PageWindow(row.page));
    ASSERT_NE(button, nullptr);
    const wxPoint centre = button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    // No comes first because it changes nothing, which leaves the same button ready to ask again
    // for Yes.
    for (const bool yes : {false, true}) {
      raised = 0;
      // The typer has to exist before the click. The click opens the question in a nested event
      // loop and does not return until it is answered, so keys sent after it would come too late.
      ModalTyper typer(m_sim, m_screen->YesNoDialog(),
                       yes ? std::vector<std::pair<int, int>>{tab, enter} : std::vector<std::pair<int, int>>{enter});
      ASSERT_TRUE(voltrane::testing::ClickAt(m_sim, centre, m_clickClock));  // the question runs inside
      EXPECT_EQ(raised, yes ? 1 : 0) << (yes ? "Tab, Enter" : "Enter") << "; status line: " << m_screen->StatusText();
    }
  }
}

TEST_F(MainScreenTest, WindowButtonsRaiseTheirEvents) {
  // The exit event is only recorded by the fixture and closes nothing, so the frame is still there
  // for the second click.
  ClickAt({1173, 9});
  ClickAt({1134, 9});
  EXPECT_EQ(m_raised, (std::vector<wxEventType>{EVT_MS_EXIT, EVT_MS_MINIMIZE}));
}

TEST_F(MainScreenTest, OnlyAPressInTheTitleBandDragsAndEachMoveCarriesThePressOffset) {
  // Row 114 is the last one that starts a drag; the second half of the test presses one row lower,
  // at 115.
  MoveTo({900, 114});
  m_sim.MouseDown();
  PumpFor(30);
  EXPECT_TRUE(m_screen->IsDragging());
  // The fixture does not move the frame on these events, so the points keep their meaning. Both
  // moves must report the press point (900, 114), not the distance travelled.
  MoveTo({910, 114});
  MoveTo({930, 120});
  m_sim.MouseUp();
  PumpFor(30);
  EXPECT_FALSE(m_screen->IsDragging());
  ASSERT_FALSE(m_offsets.empty());
  for (const wxPoint& offset : m_offsets) EXPECT_EQ(offset, wxPoint(900, 114));

  // Emptied so that the offsets of the real drag cannot hide one raised by the press below the
  // band.
  m_offsets.clear();
  MoveTo({900, 115});
  m_sim.MouseDown();
  PumpFor(30);
  EXPECT_FALSE(m_screen->IsDragging());
  EXPECT_TRUE(m_screen->HasCapture()) << "the press is captured until the release";
  MoveTo({920, 130});
  m_sim.MouseUp();
  PumpFor(30);
  EXPECT_FALSE(m_screen->HasCapture());
  EXPECT_TRUE(m_offsets.empty());

  // Moving with the button up raises nothing.
  MoveTo({900, 50});
  // Both points lie inside the band, so only the missing button press keeps these moves from
  // dragging.
  MoveTo({950, 60});
  EXPECT_TRUE(m_offsets.empty());
}

}  // namespace

// GoogleTest takes its own options out of the arguments first. The GUI runner then runs the tests,
// and its result is the program's exit code.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return voltrane::testing::RunGuiTests(argv[0]);
}
