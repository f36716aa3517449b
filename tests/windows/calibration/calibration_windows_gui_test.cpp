// The calibration wizards and the selector warning on the test's X server
// with the generated pictures: every state's layout, the step each button
// sends, closing, and the warning's results from clicks on its buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "controls/btmp_button.h"
#include "controls/dialog_button.h"
#include "controls/dialog_yes_no.h"
#include "controls/image_set.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/virtual_clock.h"
#include "tests/support/gui_test_main.h"
#include "windows/calibration/dialog_selector_warning.h"
#include "windows/calibration/selector_calibration_frame.h"
#include "windows/calibration/trigger_calibration_frame.h"

using voltrane::testing::ModalDriver;
using voltrane::testing::ModalTyper;
using voltrane::testing::PumpUntil;

namespace {

// The condition never holds, so PumpUntil uses up its rounds: PumpFor(300) keeps the event loop
// running for about 300 ms.
void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

// A step event as a wizard sent it. In step_select_type the number is 0 for the AK button and 1
// for the G36 button.
struct Step {
  wxString text;
  int number;
};

// Gives each test its own shown main window, whose panel is the parent of the wizards and warnings
// the test makes. An open wizard holds that main window disabled, so the tests check m_frame along
// with the wizard.
class CalibrationWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1200, 728), wxBORDER_NONE);
    m_screen = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(1200, 728));
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
  }
  void TearDown() override {
    // ModalClicker presses and releases on separate ticks, so a warning that ends on the press
    // leaves the mouse button held; it is let go here, before the next test.
    m_sim.MouseUp();
    m_frame->Destroy();
    // Destroy puts off the deletion of a top-level window to the event loop, so the loop has to
    // run until the list is empty.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }
  // A failed ASSERT leaves just this helper; the calling test goes on.
  void ClickCentre(wxWindow* window) {
    ASSERT_TRUE(PumpUntil([window] { return window->IsShownOnScreen(); })) << window->GetName();
    m_sim.MouseMove(window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2)));
    PumpFor(30);
    m_sim.MouseClick();
    // Longer than the buttons' 250 ms click filter, so that the next click on the same button
    // counts in real time.
    PumpFor(300);
  }
  template <class Frame>
  void Record(Frame* frame, wxEventType type) {
    // The event does not outlive the call, so its values are copied. Without Skip() it stops here
    // and does not travel on to the parent.
    frame->Bind(wxEventTypeTag<wxCommandEvent>(type),
                [this](wxCommandEvent& e) { m_steps.push_back({e.GetString(), e.GetInt()}); });
  }
  // IsShown tells the window's own flag, whatever its parents' state, so this also works on the
  // buttons of a hidden wizard. The name must exist below `parent`, as the result is used
  // directly.
  static bool Shown(wxWindow* parent, const char* name) { return wxWindow::FindWindowByName(name, parent)->IsShown(); }

  // The windows get it as a bare pointer; the fixture frees it after TearDown, which destroys
  // them.
  std::unique_ptr<voltrane::LanguageResources> m_resources;
  wxFrame* m_frame = nullptr;
  wxPanel* m_screen = nullptr;
  voltrane::VirtualClock m_clock;  // the buttons' click filters, where a test sets it
  wxUIActionSimulator m_sim;
  std::vector<Step> m_steps;
};

TEST_F(CalibrationWindowsTest, TriggerWizardShowsEachStateAndSendsItsStep) {
  auto* wizard = new TriggerCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  Record(wizard, EVT_TRIGGER_CALIBRATION_STEP);
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_EQ(wizard->GetState(), 1);

  struct Row {
    int state;
    int text;
    bool cancel, ignore, nextActive;
  };
  // The text is the state less 1 up to state 7; state 8 has no row, and state 9 shows text 7. NEXT
  // is inactive in state 3 alone, IGNORE is shown in state 5 alone, and CANCEL from state 4 on.
  const Row rows[] = {{1, 0, false, false, true}, {2, 1, false, false, true}, {3, 2, false, false, false},
                      {4, 3, true, false, true},  {5, 4, true, true, true},    {6, 5, true, false, true},
                      {7, 6, true, false, true},  {9, 7, true, false, true}};
  auto* next = static_cast<BtmpButton*>(wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard));
  for (const Row& row : rows) {
    wizard->SetState(row.state);
    EXPECT_EQ(wizard->ShownText(), row.text) << row.state;
    EXPECT_EQ(Shown(wizard, "ID_BTN_CANCEL"), row.cancel) << row.state;
    EXPECT_EQ(Shown(wizard, "ID_BTN_IGNORE"), row.ignore) << row.state;
    EXPECT_EQ(next->GetActive(), row.nextActive) << row.state;
  }
  EXPECT_FALSE(wizard->IsShown());  // answers while hidden change only the layout

  wizard->SetState(E_TriggerCalibration_Open);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  EXPECT_FALSE(m_frame->IsEnabled());
  // The rows above left the wizard in state 9; opening takes it back to state 1 and text 0.
  EXPECT_EQ(wizard->GetState(), 1);
  EXPECT_EQ(wizard->ShownText(), 0);
  ClickCentre(next);
  wizard->SetState(E_TriggerCalibration_Step2);
  ClickCentre(next);
  wizard->SetState(E_TriggerCalibration_StickerWarning);
  // Both buttons send from this one state: IGNORE gives step_save and NEXT step_show_frame, which
  // makes four steps with the two before.
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_IGNORE", wizard));
  ClickCentre(next);
  ASSERT_EQ(m_steps.size(), 4u);
  EXPECT_EQ(m_steps[0].text, "step_1");
  EXPECT_EQ(m_steps[1].text, "step_2");
  EXPECT_EQ(m_steps[2].text, "step_save");
  EXPECT_EQ(m_steps[3].text, "step_show_frame");

  wizard->SetState(E_TriggerCalibration_Calibrating);
  ClickCentre(next);  // inactive: nothing is sent
  // While calibrating, Close() is turned down: the wizard stays up and sends no step.
  wizard->Close();
  EXPECT_TRUE(wizard->IsShown());
  EXPECT_EQ(m_steps.size(), 4u);
  wizard->SetState(E_TriggerCalibration_Done);
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_TRUE(m_frame->IsEnabled());
  EXPECT_EQ(wizard->GetState(), 1);
}

TEST_F(CalibrationWindowsTest, TriggerWizardWaitsForTheUnitOnlyWithinItsLimit) {
  auto* wizard = new TriggerCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  // Set before the wait begins. PumpUntil allows about two seconds, ten times this limit, so a
  // slow machine still sees the time-out.
  wizard->SetWaitLimit(std::chrono::milliseconds(200));
  wizard->SetState(E_TriggerCalibration_Open);
  wizard->SetState(E_TriggerCalibration_Calibrating);
  EXPECT_TRUE(wizard->IsWaiting());
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->GetState() == E_TriggerCalibration_Failed; }));
  EXPECT_TRUE(Shown(wizard, "ID_BTN_CANCEL"));
  wizard->SetState(E_TriggerCalibration_Calibrating);
  wizard->SetState(E_TriggerCalibration_Done);  // the answer came: no time-out afterwards
  EXPECT_FALSE(wizard->IsWaiting());
  EXPECT_TRUE(m_frame->IsEnabled());
}

// One wizard object goes through the AK steps, is cancelled and opens again for G36, so m_steps
// keeps growing across both.
TEST_F(CalibrationWindowsTest, SelectorWizardRunsBothSequencesAndClosesAnywhere) {
  auto* wizard = new SelectorCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  Record(wizard, EVT_SELECTOR_CALIBRATION_STEP);
  wizard->SetState(E_SelectorCalibration_Open);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  EXPECT_FALSE(m_frame->IsEnabled());
  EXPECT_TRUE(Shown(wizard, "ID_BTN_TYPE_AK"));
  EXPECT_FALSE(Shown(wizard, "ID_BTN_NEXT_STATE"));
  EXPECT_FALSE(Shown(wizard, "ID_BTN_CANCEL"));
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_TYPE_AK", wizard));
  wxWindow* next = wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard);
  const char* steps[] = {"step_1", "step_2", "step_3", "step_4"};
  // These states follow the AK choice: state 2 shows text 1 and NEXT sends step_1, up to state 5
  // with text 4 and step_4.
  for (int state = 2; state <= 5; ++state) {
    wizard->SetState(state);
    EXPECT_FALSE(Shown(wizard, "ID_BTN_TYPE_AK"));
    EXPECT_EQ(wizard->ShownText(), state - 1);
    ClickCentre(next);
  }
  ASSERT_EQ(m_steps.size(), 5u);
  EXPECT_EQ(m_steps[0].text, "step_select_type");
  EXPECT_EQ(m_steps[0].number, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_steps[std::size_t(i) + 1].text, steps[i]);
  // step_4 has had no answer yet; the next SetState counts as the answer and clears it.
  EXPECT_TRUE(wizard->StepPending());

  wizard->SetState(E_SelectorCalibration_StickerWarning);
  EXPECT_TRUE(Shown(wizard, "ID_BTN_IGNORE"));
  EXPECT_TRUE(Shown(wizard, "ID_BTN_CANCEL"));
  EXPECT_FALSE(wizard->StepPending());
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_CANCEL", wizard));  // nothing pending: nothing sent
  EXPECT_EQ(m_steps.size(), 5u);
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_TRUE(m_frame->IsEnabled());

  wizard->SetState(E_SelectorCalibration_Open);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_TYPE_G36", wizard));
  EXPECT_EQ(m_steps.back().number, 1);
  // Goes straight to step 4: SetState does not need the states before it.
  wizard->SetState(E_SelectorCalibration_G36_Step4);
  EXPECT_EQ(wizard->ShownText(), 8);
  wizard->SetState(E_SelectorCalibration_Done);
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_TRUE(m_frame->IsEnabled());
}

// Clicks the given buttons of the modal warning, one after the other, once
// it is up.
class ModalClicker : public ModalDriver {
 public:
  // A press and its release take one 250 ms tick each, so two presses lie about 500 ms apart, past
  // the buttons' click filter. The names are kept as pointers, so they must outlive the clicker,
  // as string literals do.
  ModalClicker(wxUIActionSimulator& sim, wxDialog* dialog, std::vector<const char*> buttons)
      : ModalDriver(dialog, 250), m_sim(sim), m_buttons(std::move(buttons)) {}

 private:
  bool Ready() const override { return m_dialog->IsShownOnScreen(); }
  bool Act() override {
    // The release comes before the check for remaining buttons, so the last button is let go as
    // well.
    if (m_pressed) {
      m_sim.MouseUp();
      m_pressed = false;
      return true;
    }
    if (m_next >= m_buttons.size()) return false;
    wxWindow* button = wxWindow::FindWindowByName(m_buttons[m_next++], m_dialog);
    m_sim.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    m_sim.MouseDown();
    m_pressed = true;
    return true;
  }

  wxUIActionSimulator& m_sim;
  std::vector<const char*> m_buttons;
  std::size_t m_next = 0;
  bool m_pressed = false;
};

TEST_F(CalibrationWindowsTest, SelectorWarningAnswersByItsButtonsAndKeepsTheTick) {
  auto* warning = new DialogSelectorWarning(m_screen, wxID_ANY, m_resources.get());
  const auto run = [&](std::vector<const char*> buttons) {
    // Made before ShowModal, which blocks, so that its timer acts inside the modal loop. A new one
    // for each showing starts again at the first button.
    ModalClicker clicker(m_sim, warning, std::move(buttons));
    warning->CentreOnParent();
    const int result = warning->ShowModal();
    EXPECT_NE(result, ModalDriver::kNotEnded) << "the warning was still up after its clicks";
    return result;
  };
  EXPECT_EQ(run({"ID_BTN_OK"}), DialogSelectorWarning::kResultOk);
  // The tick is off at first. This run sets it, the EXIT run leaves it, and the last run clears it
  // although that one ends in CANCEL.
  EXPECT_EQ(run({"ID_BTN_CHECKBOX", "ID_BTN_OK"}), DialogSelectorWarning::kResultOkRemember);
  EXPECT_TRUE(warning->Ticked());  // kept for the next showing
  EXPECT_EQ(run({"ID_BTN_EXIT"}), DialogSelectorWarning::kResultCancel);
  EXPECT_EQ(run({"ID_BTN_CHECKBOX", "ID_BTN_CANCEL"}), DialogSelectorWarning::kResultCancel);
  EXPECT_FALSE(warning->Ticked());
  warning->Destroy();
}

TEST_F(CalibrationWindowsTest, SelectorWarningAnswersByTheKeyboard) {
  auto* warning = new DialogSelectorWarning(m_screen, wxID_ANY, m_resources.get());
  const auto run = [&](std::vector<std::pair<int, int>> keys) {
    ModalTyper typer(m_sim, warning, std::move(keys));
    warning->CentreOnParent();
    const int result = warning->ShowModal();
    EXPECT_NE(result, ModalDriver::kNotEnded) << "the warning was still up after its keys";
    return result;
  };
  // The Tab order used here is tick box, CANCEL, OK. So back, space, tab, tab, enter goes to the
  // box, ticks it, returns through CANCEL and presses OK.
  const std::pair<int, int> enter{WXK_RETURN, wxMOD_NONE}, space{WXK_SPACE, wxMOD_NONE},
      tab{WXK_TAB, wxMOD_NONE}, back{WXK_TAB, wxMOD_SHIFT}, escape{WXK_ESCAPE, wxMOD_NONE};
  EXPECT_EQ(run({enter}), DialogSelectorWarning::kResultCancel) << "the focus starts on CANCEL";
  EXPECT_EQ(run({tab, enter}), DialogSelectorWarning::kResultOk);
  // From CANCEL, Shift+Tab reaches the tick box (Tab would reach OK).
  EXPECT_EQ(run({back, space, tab, tab, enter}), DialogSelectorWarning::kResultOkRemember);
  EXPECT_TRUE(warning->Ticked());
  // No Tab comes first: a new showing starts on CANCEL again, though an earlier one ended on OK.
  EXPECT_EQ(run({space}), DialogSelectorWarning::kResultCancel) << "Space on CANCEL";
  EXPECT_EQ(run({escape}), DialogSelectorWarning::kResultCancel);
  warning->Destroy();
}

TEST_F(CalibrationWindowsTest, AWizardTakesTheKeyboardAndEscapePressesClose) {
  auto* wizard = new SelectorCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  // The click filters now follow m_clock, so the test gets past them by moving the clock and not
  // by waiting.
  wizard->SetClickClock(m_clock);
  Record(wizard, EVT_SELECTOR_CALIBRATION_STEP);
  wizard->SetState(E_SelectorCalibration_Open);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  m_sim.MouseMove(wizard->ClientToScreen(wxPoint(300, 60)));  // over the wizard, over no button
  PumpFor(100);
  // AK and G36 are the shown buttons, left to right; the wizard opens on AK.
  ASSERT_TRUE(PumpUntil([wizard] { return wxWindow::FindFocus() == wxWindow::FindWindowByName("ID_BTN_TYPE_AK", wizard); }));
  // A key goes to the window that has the focus, so the test waits for the expected button before
  // it types.
  m_sim.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([wizard] { return wxWindow::FindFocus() == wxWindow::FindWindowByName("ID_BTN_TYPE_G36", wizard); }));
  m_sim.Char(WXK_SPACE);
  ASSERT_TRUE(PumpUntil([this] { return !m_steps.empty(); }));
  EXPECT_EQ(m_steps.back().text, "step_select_type");
  EXPECT_EQ(m_steps.back().number, 1);
  // The worker's answer hides the type buttons: the keyboard goes on to
  // NEXT, which Enter presses at once, state after state.
  wxWindow* next = wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard);
  const Step sent[] = {{"step_1", E_SelectorCalibration_G36_Step1}, {"step_2", E_SelectorCalibration_G36_Step2}};
  for (const Step& step : sent) {
    // m_steps already holds the type choice, so a round looks for one more than it found: 1
    // becomes 2, then 3.
    const std::size_t before = m_steps.size();
    m_clock.Advance(1000);  // past NEXT's click filter
    wizard->SetState(step.number);
    ASSERT_TRUE(PumpUntil([next] { return wxWindow::FindFocus() == next; })) << "the keyboard was lost at " << step.number;
    m_sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return m_steps.size() == before + 1; })) << step.text;
    EXPECT_EQ(m_steps.back().text, step.text);
  }
  // step_2 is still unanswered here, and Escape closes the wizard all the same.
  m_sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([wizard] { return !wizard->IsShown(); }));
  EXPECT_TRUE(m_frame->IsEnabled());
}

// The trigger wizard opens with the keyboard on NEXT: Enter presses it
// from the start, and again in the next state.
TEST_F(CalibrationWindowsTest, TheTriggerWizardsEnterPressesNextFromTheStart) {
  auto* wizard = new TriggerCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  wizard->SetClickClock(m_clock);
  Record(wizard, EVT_TRIGGER_CALIBRATION_STEP);
  wizard->SetState(E_TriggerCalibration_Open);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  m_sim.MouseMove(wizard->ClientToScreen(wxPoint(300, 60)));  // over the wizard, over no button
  wxWindow* next = wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard);
  ASSERT_TRUE(PumpUntil([next] { return wxWindow::FindFocus() == next; })) << "NEXT has not the keyboard";
  m_sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([this] { return m_steps.size() == 1; }));
  EXPECT_EQ(m_steps.back().text, "step_1");
  m_clock.Advance(1000);  // past NEXT's click filter
  wizard->SetState(E_TriggerCalibration_Step2);
  // Sent without a new wait for the focus: NEXT had the keyboard before the change of state and
  // has to keep it.
  m_sim.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([this] { return m_steps.size() == 2; }));
  EXPECT_EQ(m_steps.back().text, "step_2");
}

// A wizard opened from a page's button (after a round trip, as the worker's
// answer opens it) leaves that button, the pointer still on it, in its
// plain look: the main window it lies on is held.
TEST_F(CalibrationWindowsTest, TheButtonThatOpenedAWizardLosesItsPointerLook) {
  auto* wizard = new SelectorCalibrationFrame(m_screen, wxID_ANY, m_resources.get(), nullptr);
  // The opener gets this local's address, so it is destroyed at the end of the test, while the set
  // still exists.
  ImageSet pictures(m_resources.get(), "p_sensors", "btn_sel_cali_w");
  auto* opener = new BtmpButton(m_screen, wxID_ANY, &pictures, true, wxPoint(786, 635), wxSize(218, 28));
  // CallAfter opens the wizard in a later turn of the event loop, once the click's handler has
  // returned; the id limits the handler to the opener.
  m_screen->Bind(wxEVT_BUTTON, [wizard](wxCommandEvent&) {
    wizard->CallAfter([wizard] { wizard->SetState(E_SelectorCalibration_Open); });
  }, opener->GetId());
  ClickCentre(opener);
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  EXPECT_TRUE(PumpUntil([&] { return opener->ShownPicture() == pictures.Get(voltrane::E_ImageState_Normal); }))
      << "the opener kept its pointer-over look behind the wizard";
  wizard->SetState(E_SelectorCalibration_Done);
  opener->Destroy();
}

// Whether a dialog button's picture in its present look carries the orange
// mark along its foot.
bool Marked(DialogButton* button) {
  const wxSize size = button->GetClientSize();
  wxBitmap bitmap(size);
  {
    // The inner block ends the DC, and with it the bitmap's selection, before the pixels are
    // converted.
    wxMemoryDC dc(bitmap);
    button->Render(dc);
  }
  const wxImage image = bitmap.ConvertToImage();
  // Looks along the second row from the bottom, y 26 in a button 28 high; one pixel of exactly
  // 255, 129, 0 is enough.
  for (int x = 0; x < size.x; ++x) {
    if (image.GetRed(x, size.y - 2) == 255 && image.GetGreen(x, size.y - 2) == 129 && image.GetBlue(x, size.y - 2) == 0)
      return true;
  }
  return false;
}

// A question and the selector warning open on their cautious answer, which
// Enter gives; the orange mark goes with it, in both its looks, and with
// the other answer in neither.
TEST_F(CalibrationWindowsTest, TheDefaultMarkGoesWithTheAnswerEnterGives) {
  // Looks at the default button focused and the other resting, then after Tab at the reverse.
  // Shift+Tab brings the focus back, so that Enter gives the default answer, which the caller
  // compares.
  const auto check = [this](wxDialog* dialog, const char* defaultName, const char* otherName) {
    auto* chosen = dynamic_cast<DialogButton*>(wxWindow::FindWindowByName(defaultName, dialog));
    auto* other = dynamic_cast<DialogButton*>(wxWindow::FindWindowByName(otherName, dialog));
    bool focused = false, moved = false, back = false;
    // The flags start at the values that fail, so steps that did not run cannot pass for a good
    // result.
    bool chosenFocusedMarked = false, chosenRestingMarked = false, otherRestingMarked = true,
         otherFocusedMarked = true;
    // Queued before ShowModal blocks, and run inside its loop. The locals captured by reference
    // are still there, since ShowModal is called from this same function.
    dialog->CallAfter([&] {
      focused = PumpUntil([&] { return wxWindow::FindFocus() == chosen; });
      chosenFocusedMarked = Marked(chosen);
      otherRestingMarked = Marked(other);
      m_sim.Char(WXK_TAB);
      moved = PumpUntil([&] { return wxWindow::FindFocus() == other; });
      otherFocusedMarked = Marked(other);
      chosenRestingMarked = Marked(chosen);
      m_sim.Char(WXK_TAB, wxMOD_SHIFT);
      back = PumpUntil([&] { return wxWindow::FindFocus() == chosen; });
      m_sim.Char(WXK_RETURN);
    });
    dialog->CentreOnParent();
    const int result = dialog->ShowModal();
    EXPECT_TRUE(focused && moved && back) << defaultName << ": the focus went astray";
    EXPECT_TRUE(chosenFocusedMarked) << defaultName << ", focused, carries no mark";
    EXPECT_TRUE(chosenRestingMarked) << defaultName << ", resting, carries no mark";
    EXPECT_FALSE(otherRestingMarked) << otherName << ", resting, carries the mark";
    EXPECT_FALSE(otherFocusedMarked) << otherName << ", focused, carries the mark";
    return result;
  };
  auto* question = new DialogYesNo(m_screen, wxID_ANY, m_resources.get(), wxDefaultPosition, wxSize(341, 163), 0);
  m_sim.MouseMove(m_frame->ClientToScreen(wxPoint(5, 5)));  // the pointer away from the boxes
  EXPECT_EQ(check(question, "ID_BTN_NO", "ID_BTN_YES"), CommonDialog::kResultNo);
  question->Destroy();
  auto* warning = new DialogSelectorWarning(m_screen, wxID_ANY, m_resources.get());
  EXPECT_EQ(check(warning, "ID_BTN_CANCEL", "ID_BTN_OK"), DialogSelectorWarning::kResultCancel);
  warning->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the final name into this array, so it must be writable; `made` points into it
  // until the folder is removed.
  char pattern[] = "/tmp/voltrane-calibration-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) return 2;
  ::setenv("HOME", made, 1);
  ::setenv("GDK_SCALE", "1", 1);
  // HOME and GDK_SCALE are set before this call because the toolkit reads them as it starts; scale
  // 1 keeps one window pixel to one screen pixel.
  const int result = voltrane::testing::RunGuiTests(argv[0]);
  std::filesystem::remove_all(made);
  return result;
}
