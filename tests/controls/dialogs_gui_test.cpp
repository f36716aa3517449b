// The dialog buttons and the two common dialogs on a real X server: clicks
// through the server, the click filter on the virtual clock, the results of
// every way out, the error box's show and hide requests, and the pictures
// each look paints.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/tokenzr.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/dialog_button.h"
#include "controls/dialog_error.h"
#include "controls/dialog_message.h"
#include "controls/dialog_yes_no.h"
#include "tests/controls/controls_gui_fixture.h"

namespace controls_test {
namespace {

// The colours expected at the sampled point, one for each picture, so a single pixel tells which
// picture was painted.
const wxColour kNormal(200, 0, 0), kRollover(0, 200, 0), kPressed(0, 0, 200);
const wxColour kDarkGrey(32, 32, 32);

// Puts one button on the frame and counts the click events that reach the frame.
class DialogButtonTest : public ControlsTest {
 protected:
  // The frame is the button's parent and deletes it, so tests keep only a plain pointer. The
  // button is put on the fixture's clock before any click, so its closed time passes only when a
  // test advances that clock.
  DialogButton* MakeButton(const std::string& folder, const std::string& name) {
    auto* button = new DialogButton(m_frame, wxID_ANY, *m_resources, folder, name, wxPoint(50, 40),
                                    wxSize(117, 30), "ID_BTN_TEST");
    button->SetClock(m_clock);
    // A button event is a command event and travels up to the parent, so the frame can count it by
    // the button's id. A swallowed click sends none and leaves the count alone.
    m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_clicks; }, button->GetId());
    Settle();
    return button;
  }
  // Calls Render directly instead of reading the screen, and samples (60, 15), about the middle of
  // the 117 by 30 button.
  static wxColour Shown(DialogButton* button) {
    return PixelOf(button->GetClientSize(), [button](wxDC& dc) { button->Render(dc); }, 60, 15);
  }
  int m_clicks = 0;
};

TEST_F(DialogButtonTest, EachLookPaintsItsPicture) {
  DialogButton* button = MakeButton("d_yesno", "y");
  // The button starts at (50, 40), so (5, 5) is on the frame but outside it.
  MoveTo(m_frame, 5, 5);
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Normal);
  EXPECT_EQ(Shown(button), kNormal);
  MoveTo(button, 60, 15);
  // Pointer events come back from the X server some time later, so the look is waited for before
  // it is checked.
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Rollover; }));
  EXPECT_EQ(Shown(button), kRollover);
  m_sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Pressed; }));
  EXPECT_EQ(Shown(button), kPressed);
  m_sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 1; }));
  // The pointer is still over the button after the release, so the look returns to Rollover, not
  // to Normal.
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Rollover);
}

TEST_F(DialogButtonTest, ABrokenOrMissingPictureCountsAsAbsent) {
  DialogButton* button = MakeButton("test", "broken");
  EXPECT_EQ(Shown(button), kDarkGrey);
  MoveTo(button, 60, 15);
  // The look changes even without a picture for it; only the painting falls back.
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Rollover; }));
  EXPECT_EQ(Shown(button), kDarkGrey) << "no rollover picture: the normal one stands in";
}

TEST_F(DialogButtonTest, ASecondClickWithin250msIsSwallowed) {
  DialogButton* button = MakeButton("d_yesno", "y");
  MoveTo(button, 60, 15);
  m_sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 1; }));
  // Only the virtual clock moves, so the 249 ms cost no real waiting and the edge is exact.
  m_clock.Advance(249);
  m_sim.MouseClick();
  // A click that must not arrive gives no condition to wait for, so pending events are run before
  // the count is checked.
  Settle();
  EXPECT_EQ(m_clicks, 1);
  // 249 + 1 reaches 250 ms after the first click. The second click passes on this step only
  // because the swallowed one did not restart the time.
  m_clock.Advance(1);
  m_sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 2; }));
}

TEST_F(DialogButtonTest, AReleaseOutsideTheButtonIsNoClick) {
  DialogButton* button = MakeButton("d_yesno", "y");
  MoveTo(button, 60, 15);
  m_sim.MouseDown();
  // The press has to be handled before the pointer leaves, otherwise the test would not cover a
  // button that is held down.
  Settle();
  // The button ends at x = 167 and y = 70, so (300, 300) is well outside it.
  MoveTo(m_frame, 300, 300);
  m_sim.MouseUp();
  Settle();
  EXPECT_EQ(m_clicks, 0);
  EXPECT_FALSE(button->HasCapture());
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Normal);
}

// Every modal loop these tests run is bounded: each step is given to a
// ModalSteps made before the loop starts, so a dialog that does not end
// fails the test in seconds and the next test still runs.
class DialogsTest : public ControlsTest {
 protected:
  // Runs `step` on `dialog` once its next modal loop runs and it is up.
  void Later(wxDialog* dialog, std::function<void()> step) {
    // Assigning drops the previous driver, so only one step is pending at a time. Call this before
    // each modal loop. The step runs later, inside that loop, so whatever it captures by reference
    // must live until the loop has ended.
    m_driver = std::make_unique<voltrane::testing::ModalSteps>(dialog, std::vector<std::function<void()>>{step});
  }

  // A key press as the dialog's key hook sees it.
  void PressKeyLater(wxDialog* dialog, int key) {
    // Captured by value, because the step runs after this function has returned. The event goes
    // straight to the dialog's handler, so the result does not depend on which window has the
    // keyboard focus.
    Later(dialog, [dialog, key] {
      wxKeyEvent event(wxEVT_CHAR_HOOK);
      event.m_keyCode = key;
      event.SetEventObject(dialog);
      dialog->GetEventHandler()->ProcessEvent(event);
    });
  }

  // Clicks (or double-clicks) the named button.
  void ClickLater(wxDialog* dialog, const wxString& buttonName, bool doubleClick = false) {
    Later(dialog, [this, dialog, buttonName, doubleClick] {
      wxWindow* button = wxWindow::FindWindowByName(buttonName, dialog);
      // A failed ASSERT leaves only this lambda, not the test. No click is sent then, and the
      // bound on the modal loop has to end it.
      ASSERT_NE(button, nullptr) << buttonName;
      // The position is worked out when the step runs, with the dialog up, so a test may still
      // move the dialog after calling ClickLater.
      m_sim.MouseMove(button->ClientToScreen(wxPoint(10, 10)));
      Settle();
      if (doubleClick) {
        m_sim.MouseDblClick();
      } else {
        m_sim.MouseClick();
      }
    });
  }

  // Kept in the fixture because the driver must outlive Later() and last through the modal loop
  // that follows.
  std::unique_ptr<voltrane::testing::ModalSteps> m_driver;
};

TEST_F(DialogsTest, YesNoAnswersByEveryWayOut) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  for (const char* button : {"ID_BTN_YES", "ID_BTN_NO", "ID_BTN_EXIT"}) {
    // Takes the shared clock well past the 250 ms closed time, so an earlier click cannot swallow
    // this one.
    m_clock.Advance(1000);
    ClickLater(dialog, button);
    dialog->Centre(wxBOTH);
    // Only Yes answers 5103. No, the X button, closing the window, Escape and Enter all give 16,
    // so leaving the box in any other way counts as a refusal.
    EXPECT_EQ(dialog->ShowModal(), std::string(button) == "ID_BTN_YES" ? 5103 : 16) << button;
  }
  Later(dialog, [dialog] { dialog->Close(); });
  EXPECT_EQ(dialog->ShowModal(), 16) << "closing the window";
  // Escape, and Enter whether or not the box has put the focus on No yet.
  for (int key : {WXK_ESCAPE, WXK_RETURN}) {
    m_clock.Advance(1000);
    PressKeyLater(dialog, key);
    EXPECT_EQ(dialog->ShowModal(), 16) << key;
  }
  EXPECT_FALSE(dialog->IsShownActive());
  // The same dialog has been through six modal loops: ending a loop only hides it, and Destroy()
  // is what removes it.
  dialog->Destroy();
}

TEST_F(DialogsTest, ADoubleClickOnYesEndsTheQuestionOnce) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  int yes = 0;
  const wxWindowID yesId = wxWindow::FindWindowByName("ID_BTN_YES", dialog)->GetId();
  // Skip() passes the event on to the dialog's own handling, which ends the loop. Without it this
  // counter would consume the click and the question would stay open.
  dialog->Bind(wxEVT_BUTTON, [&yes](wxCommandEvent& event) { ++yes; event.Skip(); }, yesId);
  ClickLater(dialog, "ID_BTN_YES", true);
  EXPECT_EQ(dialog->ShowModal(), 5103);
  // Gives a second click event the chance to arrive; checking the count at once could miss it.
  Settle();
  EXPECT_EQ(yes, 1);
  dialog->Destroy();
}

TEST_F(DialogsTest, QuestionKeepsItsTextsAndPaintsItsPicture) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetTitleText("Load optimal settings");
  dialog->SetMessageText("Do you want to load optimal settings?");
  EXPECT_EQ(dialog->GetTitleText(), "Load optimal settings");
  EXPECT_EQ(dialog->GetMessageText(), "Do you want to load optimal settings?");
  EXPECT_EQ(dialog->GetTitle(), "") << "the window title stays empty";
  DialogBackground* panel = dialog->GetBackgroundPanel();
  ASSERT_TRUE(panel->PictureLoaded());
  EXPECT_EQ(PixelOf(panel->GetClientSize(), [panel](wxDC& dc) { panel->Render(dc); }, 330, 100),
            wxColour(0, 90, 0));
  dialog->Destroy();
}

TEST_F(DialogsTest, ErrorBoxFollowsTheFramesRequests) {
  auto* dialog = new DialogError(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  dialog->SetErrorMessage("Error during saving settings.");
  EXPECT_EQ(dialog->GetErrorMessage(), "Error during saving settings.");
  EXPECT_FALSE(dialog->IsShownActive());

  // Abort answers 16 and clears the mark.
  ClickLater(dialog, "ID_BTN_ABORT");
  // ShowOnRequest() blocks like a modal call and tells by its result how it ended: 16 for a
  // button, 1 for EndOnRequest(), and 0 at once when the box is already up.
  EXPECT_EQ(dialog->ShowOnRequest(), 16);
  EXPECT_FALSE(dialog->IsShownActive());

  // A second show request while it is up opens nothing; the frame's hide ends it with 1.
  m_clock.Advance(1000);
  // -1 is not one of the expected results, so a step that did not run cannot pass for the 0 of a
  // refused request.
  int nested = -1;
  bool activeInside = false;
  Later(dialog, [&] {
    activeInside = dialog->IsShownActive();
    // Called from inside the running loop. It must return at once, because a second loop here
    // would keep EndOnRequest() below from being reached.
    nested = dialog->ShowOnRequest();
    dialog->EndOnRequest();
  });
  EXPECT_EQ(dialog->ShowOnRequest(), 1);
  EXPECT_TRUE(activeInside);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(dialog->IsShownActive());
  dialog->EndOnRequest();  // not up: nothing happens

  // The X button answers 16 as well.
  m_clock.Advance(1000);
  ClickLater(dialog, "ID_BTN_EXIT");
  EXPECT_EQ(dialog->ShowOnRequest(), 16);
  dialog->Destroy();
}

// Every line the panel shows for `line` fits in `width` at the line's font.
::testing::AssertionResult LinesFit(DialogBackground* panel, int line, int width) {
  wxClientDC dc(panel);
  dc.SetFont(panel->GetLineFont(line));
  for (const wxString& shown : wxStringTokenize(panel->GetLineText(line), "\n")) {
    const int extent = dc.GetTextExtent(shown).x;
    if (extent > width) return ::testing::AssertionFailure() << "\"" << shown << "\" is " << extent << " wide";
  }
  return ::testing::AssertionSuccess();
}

// Turns each line break back into a space so that wrapped text can be compared with its source.
// This holds because wrapping puts a break where a space was. Breaks the source already had become
// spaces too, so such a source must go through here as well.
wxString Unwrapped(wxString text) {
  text.Replace("\n", " ");
  return text;
}

const wxString kLongFailure =
    "The device refused the setting that was written last, so the settings in the unit may now differ from "
    "the page: read them again before saving anything else.";

TEST_F(DialogsTest, ErrorBoxWrapsALongFailureAndGrowsRatherThanCuttingIt) {
  auto* dialog = new DialogError(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  DialogBackground* panel = dialog->GetBackgroundPanel();
  wxWindow* abort = wxWindow::FindWindowByName("ID_BTN_ABORT", dialog);
  ASSERT_NE(abort, nullptr);
  // Panel lines are addressed by index: 1 is the error text, and 2 to 3 are the fixed lines below
  // it.
  const int errorLine = 1, lastFixedLine = 3;

  dialog->SetErrorMessage("Error during saving settings.");
  EXPECT_EQ(dialog->GetSize(), wxSize(341, 163)) << "a short text keeps the box's size";
  EXPECT_EQ(abort->GetPosition(), wxPoint(111, 120));

  dialog->SetErrorMessage(kLongFailure);
  EXPECT_EQ(dialog->GetErrorMessage(), kLongFailure);
  EXPECT_EQ(Unwrapped(panel->GetLineText(errorLine)), kLongFailure) << "no letter lost";
  // More than one break means at least three lines, so the text really outgrows a single line.
  EXPECT_GT(panel->GetLineText(errorLine).Freq('\n'), 1);
  // The box is 341 wide and 20 of that stays free, which leaves 321 for the text.
  EXPECT_TRUE(LinesFit(panel, errorLine, 341 - 20));
  const int errorBottom = panel->GetLinePosition(errorLine).y + panel->LineHeight(errorLine);
  // These checks follow the layout downwards: error text, fixed lines, ABORT, bottom edge. Each
  // part must end above the next one.
  EXPECT_LT(errorBottom, panel->GetLinePosition(2).y) << "the fixed lines moved below the text";
  const int fixedBottom = panel->GetLinePosition(lastFixedLine).y + panel->LineHeight(lastFixedLine);
  EXPECT_LT(fixedBottom, abort->GetPosition().y);
  // GetBottom() is the last row inside the button, so + 1 gives the first row below it; 13 more
  // rows reach the edge of the box.
  EXPECT_EQ(dialog->GetSize().y, abort->GetRect().GetBottom() + 1 + 13) << "ABORT keeps its margin";
  EXPECT_EQ(panel->GetSize(), dialog->GetSize());

  // Ends the same way, grown.
  ClickLater(dialog, "ID_BTN_ABORT");
  EXPECT_EQ(dialog->ShowOnRequest(), 16);

  // Going back to a short text shows that the layout starts from the original size each time and
  // not from the grown one.
  dialog->SetErrorMessage("Error during saving settings.");
  EXPECT_EQ(dialog->GetSize(), wxSize(341, 163)) << "back to its size";
  EXPECT_EQ(abort->GetPosition(), wxPoint(111, 120));
  dialog->Destroy();
}

TEST_F(DialogsTest, MessageBoxEndsWithOkByEveryWayOut) {
  auto* dialog = new DialogMessage(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  dialog->SetTitleText("Agreements");
  dialog->SetMessageText("config.ini could not be written.");
  for (const char* button : {"ID_BTN_OK", "ID_BTN_EXIT"}) {
    m_clock.Advance(1000);
    ClickLater(dialog, button);
    dialog->Centre(wxBOTH);
    // A message has only one answer, so the OK and X buttons, closing the window, Escape and Enter
    // must all give the same result.
    EXPECT_EQ(dialog->ShowModal(), DialogMessage::kResultOk) << button;
  }
  Later(dialog, [dialog] { dialog->Close(); });
  EXPECT_EQ(dialog->ShowModal(), DialogMessage::kResultOk) << "closing the window";
  for (int key : {WXK_ESCAPE, WXK_RETURN}) {
    m_clock.Advance(1000);
    PressKeyLater(dialog, key);
    EXPECT_EQ(dialog->ShowModal(), DialogMessage::kResultOk) << key;
  }
  EXPECT_EQ(dialog->GetTitleText(), "Agreements");
  dialog->Destroy();
}

TEST_F(DialogsTest, MessageBoxGrowsForItsTextAndKeepsItsTitleBandAndFrame) {
  auto* dialog = new DialogMessage(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  DialogBackground* panel = dialog->GetBackgroundPanel();
  wxWindow* ok = wxWindow::FindWindowByName("ID_BTN_OK", dialog);
  ASSERT_NE(ok, nullptr);
  const int textLine = 1;

  dialog->SetMessageText("The installer could not be started. Download it again.");
  EXPECT_EQ(dialog->GetSize(), wxSize(341, 163));
  EXPECT_TRUE(LinesFit(panel, textLine, 341 - 20));

  // The text brings its own breaks, including an empty line, so wrapping has to work alongside
  // them.
  wxString text = "Some installation settings were refused:\n\n";
  for (int i = 0; i < 4; ++i) text += kLongFailure + "\n";
  dialog->SetMessageText(text);
  // The getter returns the text as it was set; the breaks added by wrapping appear only in
  // GetShownText().
  EXPECT_EQ(dialog->GetMessageText(), text);
  EXPECT_TRUE(LinesFit(panel, textLine, 341 - 20));
  // Both sides are unwrapped because the source has breaks of its own. Its last break turns into a
  // trailing space, which Trim() takes off so that it does not count.
  EXPECT_EQ(Unwrapped(dialog->GetShownText()).Trim(), Unwrapped(text).Trim());
  const wxSize grown = dialog->GetSize();
  EXPECT_EQ(grown.x, 341);
  EXPECT_GT(grown.y, 163);
  EXPECT_LT(panel->GetLinePosition(textLine).y + panel->LineHeight(textLine), ok->GetPosition().y);
  EXPECT_EQ(ok->GetRect().GetBottom() + 1 + 13, grown.y);
  // Only the height grows, so the button keeps its centred x: (341 - 117) / 2 = 112.
  EXPECT_EQ(ok->GetPosition().x, (341 - 117) / 2);

  // The picture's top and bottom bands as they are, the rows between stretched.
  const auto pixel = [panel](int y) {
    return PixelOf(panel->GetClientSize(), [panel](wxDC& dc) { panel->Render(dc); }, 5, y);
  };
  EXPECT_EQ(pixel(20), wxColour(120, 0, 0));
  EXPECT_EQ(pixel(grown.y / 2), wxColour(0, 120, 0));
  EXPECT_EQ(pixel(grown.y - 20), wxColour(0, 0, 120));
  dialog->Destroy();
}

// The question through the X server's keyboard: the focus starts on No,
// which shows its pointer-over look, so Enter alone answers No; Tab moves
// it to Yes, and Enter there answers Yes.
TEST_F(DialogsTest, TheQuestionStartsOnNoAndTheKeyboardMovesAndAnswers) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  auto* yes = dynamic_cast<DialogButton*>(wxWindow::FindWindowByName("ID_BTN_YES", dialog));
  auto* no = dynamic_cast<DialogButton*>(wxWindow::FindWindowByName("ID_BTN_NO", dialog));
  // The cast gives null both for a missing window and for one that is not a DialogButton, so this
  // one check covers both.
  ASSERT_TRUE(yes && no);
  // A pointer over No would give it the Rollover look as well; with the pointer away, only the
  // focus can explain that look.
  MoveTo(m_frame, 5, 5);  // the pointer away from the box
  bool startedOnNo = false;
  DialogButton::Look noLook{};
  Later(dialog, [&] {
    // The result is stored and checked after the loop. Asserting here would leave the step before
    // Enter is sent, and the box would stay up.
    startedOnNo = PumpUntil([&] { return wxWindow::FindFocus() == no; });
    noLook = no->GetLook();
    // This key goes through the X server to the focused window, unlike PressKeyLater, which hands
    // the event to the dialog itself.
    m_sim.Char(WXK_RETURN);
  });
  dialog->Centre(wxBOTH);
  EXPECT_EQ(dialog->ShowModal(), 16) << "Enter alone";
  EXPECT_TRUE(startedOnNo);
  EXPECT_EQ(noLook, DialogButton::Look::Rollover);

  // Shown again: on No again; Tab, then Enter answers Yes.
  m_clock.Advance(1000);
  bool againOnNo = false, movedToYes = false;
  DialogButton::Look yesLook{};
  Later(dialog, [&] {
    // Tab moves on from wherever the focus is, so the focus must have reached No before the key is
    // sent.
    againOnNo = PumpUntil([&] { return wxWindow::FindFocus() == no; });
    m_sim.Char(WXK_TAB);
    // Enter answers for the focused button, so the move to Yes has to be complete before it is
    // pressed.
    movedToYes = PumpUntil([&] { return wxWindow::FindFocus() == yes; });
    yesLook = yes->GetLook();
    m_sim.Char(WXK_RETURN);
  });
  EXPECT_EQ(dialog->ShowModal(), 5103) << "Tab, Enter";
  EXPECT_TRUE(againOnNo);
  EXPECT_TRUE(movedToYes);
  EXPECT_EQ(yesLook, DialogButton::Look::Rollover);
  EXPECT_EQ(no->GetLook(), DialogButton::Look::Normal) << "the focus left No";
  dialog->Destroy();
}

}  // namespace
}  // namespace controls_test
