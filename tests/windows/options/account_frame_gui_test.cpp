// The account window with the real pictures: the nickname rule, saving and
// reverting, the country carousel, the links and the privacy-policy event,
// through clicks and typing on the X server; config.ini read back.
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "controls/toggle_btmp_button.h"
#include "core/installation_settings.h"
#include "tests/windows/options/windows_gui_fixture.h"
#include "windows/options/account_frame.h"

// Last: the X headers' macros would clash with the ones above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windows_test {
namespace {

// Drives the account window by simulated clicks and keys and compares what its controls show with
// the settings store and with config.ini on disk. A test puts its values into the store first,
// then calls Make, which builds the window hidden and filled from the store, then Open, which
// shows it with no field entered. Clicks go to fixed points in the window's client area, so moving
// a control in the window means changing the points here and the positions used by the lookup
// helpers. SAVE is what writes config.ini; the closing tests check that the file does not even
// exist afterwards.
const wxPoint kSave(751, 501), kClose(820, 9), kCountryLeft(568, 252), kCountryRight(592, 252);
const wxPoint kShareOff(704, 323), kPolicyOff(704, 440), kPolicyOn(627, 440);
const wxPoint kNickField(400, 117), kRankings(483, 325), kPrivacyLink(353, 443);

class AccountFrameTest : public WindowsTest {
 protected:
  AccountFrame* Make() {
    m_accountId = wxWindow::NewControlId();
    m_frame =
        new AccountFrame(m_parent, m_accountId, m_resources.get(), m_store.get(), wxPoint(0, 0), wxSize(847, 528), 0);
    m_frame->SetWebLauncher(m_launcher);
    m_frame->Move(0, 0);
    return m_frame;
  }
  // Focus is dropped right after showing, because entering a field that holds the placeholder
  // empties it; a test could not see the untouched values otherwise.
  void Open() {
    ShowAndWait(m_frame);
    m_frame->FocusNothing();
    Settle();
  }
  // Waits after the click because a second click that comes too soon is filtered out. Tests that
  // make several clicks in a row depend on this pause.
  void Click(const wxPoint& at) {
    ClickAt(m_frame, at.x, at.y);
    WaitPastClickFilter();
  }
  // Finds a field by its exact top-left position in the window's first child, since the three text
  // controls share the name "text". That name also justifies the cast. A moved field gives a
  // recorded failure and a null result.
  wxTextCtrl* Field(int index) {
    const std::pair<int, wxPoint> at[] = {
        {AccountFrame::kName, {301, 153}}, {AccountFrame::kNickName, {301, 108}}, {AccountFrame::kEmail, {301, 198}}};
    for (const auto& [i, pos] : at) {
      if (i != index) continue;
      for (wxWindow* child : m_frame->GetChildren().front()->GetChildren()) {
        if (child->GetName() == "text" && child->GetPosition() == pos) return static_cast<wxTextCtrl*>(child);
      }
    }
    ADD_FAILURE() << "no field " << index;
    return nullptr;
  }
  // Found by its text, so a renamed label gives an unset colour, which equals neither of the two
  // colours the tests compare with.
  wxColour NicknameLabelColour() {
    for (wxWindow* child : m_frame->GetChildren().front()->GetChildren()) {
      if (child->GetLabel() == "Nickname:") return child->GetForegroundColour();
    }
    return wxColour();
  }
  // Looked up by position because the text is what changes. "?" is no country name, so a label
  // that was moved fails the comparisons with expected names.
  wxString CountryLabel() {
    for (wxWindow* child : m_frame->GetChildren().front()->GetChildren()) {
      if (child->GetPosition() == wxPoint(304, 242)) return child->GetLabel();
    }
    return "?";
  }
  // 0 is the state of the chosen button of an ON/OFF pair: the tests read 0 from a button just
  // after choosing it.
  int State(const char* name) { return static_cast<ToggleBtmpButton*>(Named(m_frame, name))->GetState(); }

  AccountFrame* m_frame = nullptr;
  wxWindowID m_accountId = wxID_ANY;
};

// Orange marks the nickname label after a refusal. Yellow is that label's colour after a
// successful save, and also the frame of the focused field.
const wxColour kOrange(255, 129, 0), kYellow(255, 212, 0);

// What the X server shows at a point of a window's client area.
wxColour ScreenColour(const wxWindow* window, const wxPoint& at) {
  // Reads one pixel of the root window over a separate X connection, so the result is what is
  // really displayed, overlapping windows included, and not what a control believes it has drawn.
  // An unset colour comes back if the display or the image can't be had.
  const wxPoint p = window->ClientToScreen(at);
  wxColour colour;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return colour;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), p.x, p.y, 1, 1, AllPlanes, ZPixmap)) {
    // The shifts expect a pixel laid out as 0xRRGGBB with eight bits a channel: 0xFFD400 gives
    // 255, 212, 0, which is kYellow.
    const unsigned long pixel = XGetPixel(image, 0, 0);
    colour.Set((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return colour;
}

TEST_F(AccountFrameTest, SharingWithoutNicknameRefusesCloseAndSave) {
  Make();
  Open();
  SaveShot(m_frame, "account");
  // The field still holds the placeholder "-", which counts as no nickname, and sharing is on, so
  // even the close button is refused.
  Click(kClose);
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_EQ(NicknameLabelColour(), kOrange);
  // An empty field must be refused like the placeholder. ChangeValue sends no wxEVT_TEXT, so the
  // outcome rests on what SAVE finds in the field.
  Field(AccountFrame::kNickName)->ChangeValue("");
  Click(kSave);
  EXPECT_TRUE(m_frame->IsShown());
  // Nothing reaches the store, so the program's close cannot write it.
  EXPECT_EQ(m_store->GetConfigValue(AccountFrame::kNickName), "-");
  EXPECT_FALSE(std::filesystem::exists(m_configPath));
}

TEST_F(AccountFrameTest, TypedNicknameIsSavedWithTheOtherValues) {
  Make();
  Open();
  ClickAt(m_frame, kNickField.x, kNickField.y);
  // Entering a field that shows the placeholder empties it.
  EXPECT_EQ(Field(AccountFrame::kNickName)->GetValue(), "");
  m_sim.Text("Ace");
  Settle();
  // A line break inside a value would split its line in config.ini. It has to come back as one
  // space and the trailing tab has to vanish, giving "Ann Lee".
  Field(AccountFrame::kName)->ChangeValue("Ann\nLee\t");
  Field(AccountFrame::kEmail)->ChangeValue("ann@example.org");
  Click(kPolicyOn);
  Click(kSave);
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_EQ(NicknameLabelColour(), kYellow);
  const auto ini = ReadConfigIni(m_configPath);
  // SAVE writes the whole set of settings, not just the ones this window edits.
  ASSERT_EQ(ini.size(), 18u);
  EXPECT_EQ(ini.at("NickName"), "Ace");
  EXPECT_EQ(ini.at("FirstAndLastName"), "Ann Lee");
  EXPECT_EQ(ini.at("Email"), "ann@example.org");
  // 250 is the index stored when no country is picked; the window shows it as "Other".
  EXPECT_EQ(ini.at("Country"), "250");
  EXPECT_EQ(ini.at("ShareStats"), "1");
  EXPECT_EQ(ini.at("HideSerial"), "0");
  EXPECT_EQ(ini.at("PrivatePolicyAgreement"), "1");
  // Every line ends with CR LF: nothing typed broke a line.
  const std::string bytes = FileBytes(m_configPath);
  std::size_t lines = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 18u);
  // 18 CR LF pairs and 18 LF characters in total leave no room for a bare LF.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 18);

  // Opened again, the window shows what was stored, not what was typed.
  Open();
  EXPECT_EQ(Field(AccountFrame::kName)->GetValue(), "Ann Lee");
  EXPECT_EQ(Field(AccountFrame::kNickName)->GetValue(), "Ace");
}

// The fields show before they are entered: each lies in a black well with
// a grey frame, which turns yellow while the field has the keyboard focus.
TEST_F(AccountFrameTest, FieldsLieInWellsWhoseFrameShowsTheFocus) {
  Make();
  Open();
  const wxColour black(0, 0, 0), grey(71, 71, 71);
  const auto frameAt = [&](int index) {
    const wxRect field = Field(index)->GetRect();
    return wxPoint(field.x + field.width / 2, field.y - 3);  // the well's top edge
  };
  // No field has the focus yet, so the three frames must be grey. The black sample is taken near
  // the right end, away from the text.
  for (int index : {AccountFrame::kName, AccountFrame::kNickName, AccountFrame::kEmail}) {
    const wxRect field = Field(index)->GetRect();
    EXPECT_EQ(ScreenColour(m_frame, wxPoint(field.GetRight() - 2, field.y + field.height / 2)), black) << index;
    EXPECT_EQ(ScreenColour(m_frame, frameAt(index)), grey) << index;
  }
  ClickAt(m_frame, kNickField.x, kNickField.y);
  // The focus change and the repaint arrive later than the click, so the screen is polled instead
  // of read once.
  EXPECT_TRUE(PumpUntil([&] { return ScreenColour(m_frame, frameAt(AccountFrame::kNickName)) == kYellow; }));
  EXPECT_EQ(ScreenColour(m_frame, frameAt(AccountFrame::kName)), grey);
  Field(AccountFrame::kEmail)->SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return ScreenColour(m_frame, frameAt(AccountFrame::kEmail)) == kYellow; }));
  EXPECT_TRUE(PumpUntil([&] { return ScreenColour(m_frame, frameAt(AccountFrame::kNickName)) == grey; }));
}

// The whole window by keyboard through the X server: Tab from nothing into
// the first field, typing there, Space on an arrow and a choice, Shift+Tab
// round the start, Enter on SAVE.
TEST_F(AccountFrameTest, TheKeyboardTabsThroughFieldsAndButtonsAndSaves) {
  Make();
  Open();
  m_sim.MouseMove(m_frame->ClientToScreen(wxPoint(100, 60)));  // over the window, over no control
  m_frame->Raise();
  Settle();
  // Focus moves only once the events are handled, so this polls for it and reports whether it
  // arrived.
  const auto focusOn = [](wxWindow* window) { return PumpUntil([window] { return wxWindow::FindFocus() == window; }); };
  const auto press = [this](int key, int modifiers = wxMOD_NONE) {
    m_sim.Char(key, modifiers);
    Settle();
  };

  press(WXK_TAB);
  ASSERT_TRUE(focusOn(Field(AccountFrame::kNickName)));
  // Nothing of the placeholder may stay in front of the typed text: the file must hold "Ace", not
  // "-Ace".
  m_sim.Text("Ace");
  Settle();
  press(WXK_TAB);
  ASSERT_TRUE(focusOn(Field(AccountFrame::kName)));
  // The first Tab goes to the e-mail field, the second to the left country arrow.
  press(WXK_TAB);
  press(WXK_TAB);
  ASSERT_TRUE(focusOn(Named(m_frame, "ID_BTN_COUNTRY_LEFT")));
  const wxString detected = CountryLabel();
  press(WXK_SPACE);
  EXPECT_NE(CountryLabel(), detected) << "Space pressed the arrow";

  // Back from the left arrow: e-mail, name, nickname, and the fourth step wraps round to SAVE.
  for (int i = 0; i < 4; ++i) press(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(focusOn(Named(m_frame, "ID_BTN_SAVE"))) << "Shift+Tab goes round from the first field to the last button";
  // One control lies between SAVE and the policy's ON button, hence two steps back here and two
  // forward again below.
  press(WXK_TAB, wxMOD_SHIFT);
  press(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(focusOn(Named(m_frame, "ID_BTN_OPT_PRIVATE_POLICY_ON")));
  press(WXK_SPACE);
  EXPECT_EQ(State("ID_BTN_OPT_PRIVATE_POLICY_ON"), 0);
  press(WXK_TAB);
  press(WXK_TAB);
  ASSERT_TRUE(focusOn(Named(m_frame, "ID_BTN_SAVE")));
  press(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([this] { return !m_frame->IsShown(); }));
  const auto ini = ReadConfigIni(m_configPath);
  EXPECT_EQ(ini.at("NickName"), "Ace");
  EXPECT_EQ(ini.at("PrivatePolicyAgreement"), "1");
  // The Space on the arrow moved the country away from "Other", so the saved index can't be 250
  // any more.
  EXPECT_NE(ini.at("Country"), "250");
}

TEST_F(AccountFrameTest, NoSharingAllowsAnEmptyNickname) {
  // Keeps the policy out of this test, as saving with the agreement withdrawn also asks the parent
  // window to close.
  m_store->SetConfigValue("PrivatePolicyAgreement", "1");
  Make();
  Open();
  Click(kShareOff);
  Field(AccountFrame::kNickName)->ChangeValue("");
  Click(kSave);
  EXPECT_FALSE(m_frame->IsShown());
  const std::string bytes = FileBytes(m_configPath);
  // The line breaks on both sides pin the whole line: the key is still written, with nothing after
  // the equals sign.
  EXPECT_NE(bytes.find("\r\nNickName=\r\n"), std::string::npos);
}

TEST_F(AccountFrameTest, OpeningEmptiesNoFieldAndOnlyTheExactPlaceholderIsEmptied) {
  // Begins like the placeholder "-" but is not equal to it, so a check of the first character
  // alone would wrongly empty the field.
  m_store->SetConfigValue("FirstAndLastName", "--");
  Make();
  Open();
  EXPECT_EQ(Field(AccountFrame::kNickName)->GetValue(), "-");
  // These coordinates are relative to the field itself, not to the window as in Click.
  ClickAt(Field(AccountFrame::kName), 20, 9);
  EXPECT_EQ(Field(AccountFrame::kName)->GetValue(), "--");
}

TEST_F(AccountFrameTest, WithdrawnPolicySwapsSaveAndClosesTheProgram) {
  bool closeAsked = false;
  // The veto keeps the parent window alive for the rest of the test. CanVeto shows that the window
  // asks for the close and does not force it.
  m_parent->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
    closeAsked = true;
    EXPECT_TRUE(event.CanVeto());
    event.Veto();
  });
  m_store->SetConfigValue("PrivatePolicyAgreement", "1");
  m_store->SetConfigValue("NickName", "Ace");
  Make();
  Open();
  Click(kPolicyOff);
  EXPECT_EQ(State("ID_BTN_OPT_PRIVATE_POLICY_OFF"), 0);
  SaveShot(m_frame, "account_policy_withdrawn");
  Click(kSave);
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_TRUE(closeAsked);
  EXPECT_EQ(ReadConfigIni(m_configPath).at("PrivatePolicyAgreement"), "0");
}

TEST_F(AccountFrameTest, CloseRevertsEveryEditTheCountryIncluded) {
  m_store->SetConfigValue("NickName", "Ace");
  m_store->SetConfigValue("Country", "74");
  Make();
  Open();
  EXPECT_EQ(CountryLabel(), "Hungary");
  Click(kCountryRight);
  EXPECT_EQ(CountryLabel(), "Indonesia");
  Field(AccountFrame::kNickName)->ChangeValue("Other");
  Click(kShareOff);
  Click(kClose);
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_EQ(CountryLabel(), "Hungary");
  EXPECT_EQ(Field(AccountFrame::kNickName)->GetValue(), "Ace");
  // State 0 on the ON button means sharing is chosen again, undoing the click on OFF.
  EXPECT_EQ(State("ID_BTN_OPT_PUBLISH_RANKINGS_ON"), 0);
  // A close request does the same, without the nickname rule.
  Open();
  Click(kCountryLeft);
  m_frame->Close();
  Settle();
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_EQ(CountryLabel(), "Hungary");
  // Neither way of closing may write the file, reverted values included.
  EXPECT_FALSE(std::filesystem::exists(m_configPath));
}

TEST_F(AccountFrameTest, DetectedCountryIsPreselectedAndSavedByIndex) {
  m_environment.SetCountryCode("PL");
  m_store->SetConfigValue("NickName", "Ace");
  m_store->SetConfigValue("PrivatePolicyAgreement", "1");
  Make();
  Open();
  EXPECT_EQ(CountryLabel(), "Poland");
  // One step left of the detected country is "Other", and one step right returns to Poland. The
  // file then gets the list index 139, not the code "PL".
  Click(kCountryLeft);
  EXPECT_EQ(CountryLabel(), "Other");
  Click(kCountryRight);
  Click(kSave);
  EXPECT_EQ(ReadConfigIni(m_configPath).at("Country"), "139");
}

TEST_F(AccountFrameTest, StoredCountryOutsideTheListShowsAsNone) {
  m_store->SetConfigValue("Country", "4000");
  // No Open is needed, since the label is already filled when the window is built.
  Make();
  EXPECT_EQ(CountryLabel(), "Other");
  m_frame->ApplyConfigValue(AccountFrame::kCountry, "-7");
  EXPECT_EQ(CountryLabel(), "Other");
  // An index outside the list, too high or negative, is not kept: the field reads back as 250, the
  // value for no country.
  EXPECT_EQ(m_frame->GetFieldValue(AccountFrame::kCountry), "250");
}

TEST_F(AccountFrameTest, HeldArrowRepeats) {
  Make();
  Open();
  ASSERT_EQ(CountryLabel(), "Other");
  m_sim.MouseMove(m_frame->ClientToScreen(kCountryRight));
  Settle();
  m_sim.MouseDown();
  // Steps come while the button is still held: the repeat, not the click.
  EXPECT_TRUE(PumpUntil([&] { return m_frame->Countries().Position() >= 3; }, 4000));
  // The X server remembers a pressed button, so without the release it would stay down for later
  // input.
  m_sim.MouseUp();
  Settle();
}

TEST_F(AccountFrameTest, LinksOpenRankingsAndRaiseThePrivacyPolicyEvent) {
  int relayed = 0;
  m_parent->Bind(
      EVT_ACCOUNT_PRIVACY_POLICY,
      [&](wxCommandEvent& event) {
        ++relayed;
        EXPECT_EQ(event.GetEventObject(), m_frame);
      },
      m_accountId);
  Make();
  Open();
  Click(kRankings);
  ASSERT_EQ(m_launcher.m_started.size(), 1u);
  EXPECT_EQ(m_launcher.m_started[0],
            (std::vector<std::string>{"xdg-open", voltrane::InstallationSettings::Get().Value("WebRankings")}));
  // Guards the comparison above, which would also pass if the setting and the started address were
  // both empty. Searching backwards from position 0 matches only at the very start.
  EXPECT_EQ(m_launcher.m_started[0][1].rfind("https://", 0), 0u);
  Click(kPrivacyLink);
  EXPECT_EQ(relayed, 1);
  EXPECT_TRUE(m_frame->IsShown());
  // Following the links enters no field, so the placeholder is still there.
  EXPECT_EQ(Field(AccountFrame::kNickName)->GetValue(), "-");
}

TEST_F(AccountFrameTest, FailedWriteIsReportedAndTheWindowStaysOpen) {
  // A plain file takes the name of the settings folder, so the folder can't be created and the
  // write fails. The nickname and the agreement are valid, which leaves the write as the only
  // reason to stay open.
  std::ofstream(ConfigHome() + "/voltrane") << "not a folder";
  m_store->SetConfigValue("PrivatePolicyAgreement", "1");
  m_store->SetConfigValue("NickName", "Ace");
  Make();
  Open();
  Click(kSave);
  EXPECT_TRUE(m_frame->IsShown());
  EXPECT_FALSE(m_frame->SaveProblemText().empty());
  SaveShot(m_frame, "account_write_failed");
  std::filesystem::remove(ConfigHome() + "/voltrane");
}

// Opened as the main screen opens it (shown, raised and told to focus
// nothing at once, before the window is up), twice (a reopened window is
// shown afresh): none of the three fields has the keyboard or shows a
// selection.
TEST_F(AccountFrameTest, OpeningShowsNoSelectionInAnyField) {
  Make();
  for (int opening = 0; opening < 2; ++opening) {
    m_frame->Show();
    m_frame->Raise();
    // Called before the window is up, so the request has to hold through the showing that follows.
    m_frame->FocusNothing();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    Settle();
    for (int index : {AccountFrame::kNickName, AccountFrame::kName, AccountFrame::kEmail}) {
      wxTextCtrl* field = Field(index);
      long from = 0, to = 0;
      field->GetSelection(&from, &to);
      // Equal ends mean an empty selection, wherever the caret stands.
      EXPECT_EQ(from, to) << "field " << index << " shows a selection at opening " << opening;
      EXPECT_NE(wxWindow::FindFocus(), field) << "field " << index << " was entered at opening " << opening;
    }
    // Hides the window so that the second pass really shows it again.
    m_frame->RevertAndHide();
    Settle();
  }
}

}  // namespace
}  // namespace windows_test
