// The dialog buttons and the two common dialogs on a real X server: clicks
// through the server, the click filter on the virtual clock, the results of
// every way out, the error box's show and hide requests, and the pictures
// each look paints.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dc.h>

#include "controls/dialog_button.h"
#include "controls/dialog_error.h"
#include "controls/dialog_yes_no.h"
#include "tests/controls/controls_gui_fixture.h"

namespace controls_test {
namespace {

const wxColour kNormal(200, 0, 0), kRollover(0, 200, 0), kPressed(0, 0, 200);
const wxColour kDarkGrey(32, 32, 32);

class DialogButtonTest : public ControlsTest {
 protected:
  DialogButton* MakeButton(const std::string& folder, const std::string& name) {
    auto* button = new DialogButton(m_frame, wxID_ANY, *m_resources, folder, name, wxPoint(50, 40),
                                    wxSize(117, 30), "ID_BTN_TEST");
    button->SetClock(m_clock);
    m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_clicks; }, button->GetId());
    Settle();
    return button;
  }
  static wxColour Shown(DialogButton* button) {
    return PixelOf(button->GetClientSize(), [button](wxDC& dc) { button->Render(dc); }, 60, 15);
  }
  int m_clicks = 0;
};

TEST_F(DialogButtonTest, EachLookPaintsItsPicture) {
  DialogButton* button = MakeButton("d_yesno", "y");
  MoveTo(m_frame, 5, 5);
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Normal);
  EXPECT_EQ(Shown(button), kNormal);
  MoveTo(button, 60, 15);
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Rollover; }));
  EXPECT_EQ(Shown(button), kRollover);
  m_sim.MouseDown();
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Pressed; }));
  EXPECT_EQ(Shown(button), kPressed);
  m_sim.MouseUp();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 1; }));
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Rollover);
}

TEST_F(DialogButtonTest, ABrokenOrMissingPictureCountsAsAbsent) {
  DialogButton* button = MakeButton("test", "broken");
  EXPECT_EQ(Shown(button), kDarkGrey);
  MoveTo(button, 60, 15);
  ASSERT_TRUE(PumpUntil([&] { return button->GetLook() == DialogButton::Look::Rollover; }));
  EXPECT_EQ(Shown(button), kDarkGrey) << "no rollover picture: the normal one stands in";
}

TEST_F(DialogButtonTest, ASecondClickWithin250msIsSwallowed) {
  DialogButton* button = MakeButton("d_yesno", "y");
  MoveTo(button, 60, 15);
  m_sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 1; }));
  m_clock.Advance(249);
  m_sim.MouseClick();
  Settle();
  EXPECT_EQ(m_clicks, 1);
  m_clock.Advance(1);
  m_sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return m_clicks == 2; }));
}

TEST_F(DialogButtonTest, AReleaseOutsideTheButtonIsNoClick) {
  DialogButton* button = MakeButton("d_yesno", "y");
  MoveTo(button, 60, 15);
  m_sim.MouseDown();
  Settle();
  MoveTo(m_frame, 300, 300);
  m_sim.MouseUp();
  Settle();
  EXPECT_EQ(m_clicks, 0);
  EXPECT_FALSE(button->HasCapture());
  EXPECT_EQ(button->GetLook(), DialogButton::Look::Normal);
}

class DialogsTest : public ControlsTest {
 protected:
  // Clicks (or double-clicks) the named button once `dialog`'s modal loop runs.
  void ClickLater(wxDialog* dialog, const wxString& buttonName, bool doubleClick = false) {
    dialog->CallAfter([this, dialog, buttonName, doubleClick] {
      wxWindow* button = wxWindow::FindWindowByName(buttonName, dialog);
      ASSERT_NE(button, nullptr) << buttonName;
      m_sim.MouseMove(button->ClientToScreen(wxPoint(10, 10)));
      Settle();
      if (doubleClick) {
        m_sim.MouseDblClick();
      } else {
        m_sim.MouseClick();
      }
    });
  }
};

TEST_F(DialogsTest, YesNoAnswersByEveryWayOut) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  for (const char* button : {"ID_BTN_YES", "ID_BTN_NO", "ID_BTN_EXIT"}) {
    m_clock.Advance(1000);
    ClickLater(dialog, button);
    dialog->Centre(wxBOTH);
    EXPECT_EQ(dialog->ShowModal(), std::string(button) == "ID_BTN_YES" ? 5103 : 16) << button;
  }
  dialog->CallAfter([dialog] { dialog->Close(); });
  EXPECT_EQ(dialog->ShowModal(), 16) << "closing the window";
  dialog->CallAfter([dialog] {
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(escape);
  });
  EXPECT_EQ(dialog->ShowModal(), 16) << "Escape";
  EXPECT_FALSE(dialog->IsShownActive());
  dialog->Destroy();
}

TEST_F(DialogsTest, ADoubleClickOnYesEndsTheQuestionOnce) {
  auto* dialog = new DialogYesNo(m_frame, -1, m_resources.get(), wxPoint(0, 0), wxSize(341, 163), 0);
  dialog->SetClock(m_clock);
  int yes = 0;
  const wxWindowID yesId = wxWindow::FindWindowByName("ID_BTN_YES", dialog)->GetId();
  dialog->Bind(wxEVT_BUTTON, [&yes](wxCommandEvent& event) { ++yes; event.Skip(); }, yesId);
  ClickLater(dialog, "ID_BTN_YES", true);
  EXPECT_EQ(dialog->ShowModal(), 5103);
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
  EXPECT_EQ(dialog->ShowOnRequest(), 16);
  EXPECT_FALSE(dialog->IsShownActive());

  // A second show request while it is up opens nothing; the frame's hide ends it with 1.
  m_clock.Advance(1000);
  int nested = -1;
  bool activeInside = false;
  dialog->CallAfter([&] {
    activeInside = dialog->IsShownActive();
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

}  // namespace
}  // namespace controls_test
