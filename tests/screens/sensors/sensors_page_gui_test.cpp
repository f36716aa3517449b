// The sensors page on a real frame with the generated pictures and a fake
// main screen: clicks through the X server at the controls' places, worker
// records fed in, the raised interface events and what the controls show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "controls/bitmap_dual_slider.h"
#include "controls/bitmap_dual_trigger_slider.h"
#include "controls/bitmap_trigger_slider.h"
#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/painted_text.h"
#include "controls/pendulum.h"
#include "controls/progress_bar.h"
#include "controls/selector_led.h"
#include "controls/toggle_btmp_button.h"
#include "controls/trigger_indicator.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/sensors/sensor_rules.h"
#include "screens/sensors/sensors_page.h"
#include "screens/sensors/sensors_v2_view.h"
#include "tests/support/fake_screen_context.h"
#include "tests/support/gui_test_main.h"
#include "windows/calibration/dialog_selector_warning.h"
#include "windows/calibration/selector_calibration_frame.h"
#include "windows/calibration/trigger_calibration_frame.h"

// Last: the X headers' macros would clash with the ones above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using voltrane::Notification;
using voltrane::NotificationType;
using voltrane::testing::FakeScreenContext;
using voltrane::testing::PumpUntil;

namespace {

std::string g_home;

// The condition is constantly false, so PumpUntil runs to its time limit.
void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

class SensorsPageTest : public ::testing::Test {
 protected:
  // Resources and configuration come first because the context is built on them, and the page in
  // turn on the context and the screen panel.
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_config = std::make_unique<voltrane::ConfigStore>(g_home + "/config.ini");
    // With this at "1" a selector change opens a modal question, which would hold up a test that
    // has no answer prepared. Tests about the question switch it on themselves.
    m_config->SetConfigValue("FineCalibrationWarning", "0");
    m_config->SetConfigValue("NoCalibrationReadings", "0");
    m_config->SetConfigValue("Sounds", "1");
    // The frame has no border and sits at the screen's origin. Its 1200 pixels of width leave room
    // for the tabs, whose centres lie as far right as x = 1158.
    m_frame = new wxFrame(nullptr, wxID_ANY, "sensors", wxPoint(0, 0), wxSize(1200, 600), wxBORDER_NONE);
    m_screen = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(1200, 600));
    m_context = std::make_unique<FakeScreenContext>(*m_screen, *m_resources, *m_config);
    m_page = std::make_unique<SensorsPage>(m_screen, *m_context);
    // Clicks are observed by file name through this sink, and only while "Sounds" is "1".
    m_page->SetClickSink([this](const std::string& file) { m_clicks.push_back(file); });
    // A short limit lets the lost-answer test reach the wizard's failed state in a fraction of a
    // second.
    m_page->TriggerWizard()->SetWaitLimit(std::chrono::milliseconds(300));
    m_page->Panel()->Show();
    m_frame->Show();
    // A fatal failure here makes the test framework skip the test's body, so no clicks are sent at
    // a window that is not on the screen.
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    PumpFor(100);
  }
  void TearDown() override {
    // Releases the button in case a test ended in the middle of a press; the simulated pointer is
    // shared with whatever test comes next.
    m_sim.MouseUp();
    // The page goes while the windows it was built on still exist. Destroy only schedules a
    // top-level window for deletion, so the events are pumped until the list is empty and the next
    // test starts without leftovers.
    m_page.reset();
    m_frame->Destroy();
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  // Clicks at a point of the page panel (the page's own coordinates).
  void ClickAt(wxPoint at) { ClickOn(m_page->Panel(), at); }
  // The point is in the window's client coordinates. The pause after the move lets the control
  // handle the pointer's arrival before the press.
  void ClickOn(wxWindow* window, wxPoint at) {
    m_sim.MouseMove(window->ClientToScreen(at));
    PumpFor(30);
    m_sim.MouseClick();
    PumpFor(300);  // beyond the buttons' click filter
  }
  void ClickCentre(wxWindow* window) { ClickOn(window, wxPoint(window->GetSize().x / 2, window->GetSize().y / 2)); }

  // Hands the record straight to the page on the test's own thread, then pumps briefly so that
  // events and redraws it causes are done before the test looks. A test that needs two records
  // within one frame must call OnNotification itself.
  void Feed(NotificationType type, voltrane::NotificationPayload payload) {
    Notification n;
    n.type = type;
    n.payload = std::move(payload);
    m_page->OnNotification(n);
    PumpFor(20);
  }
  // A settings record with a one-point trigger at reading 250 and selector points 90 and 200. The
  // caller's flags choose which parts the page takes up, so a test can send one part and leave the
  // rest as it was.
  voltrane::SettingsViewEventData Snapshot(std::uint16_t flags) const {
    voltrane::SettingsViewEventData data;
    data.flags = flags;
    data.values.fill(0);
    data.values[12] = 1;
    data.values[16] = 2;
    data.values[18] = 2;
    data.values[19] = 4;
    data.values[20] = 250;
    data.values[21] = 0;
    data.values[22] = 150;
    data.values[23] = 200;
    data.values[24] = 1;
    data.values[25] = 90;
    data.values[26] = 200;
    // The range is held as two values of two bytes, high byte first: 0, 100 is 100 and 1, 144 is
    // 256 + 144 = 400.
    data.extra = {0, 0, 100, 1, 144, 0, 0, 0, 0};  // trigger range 100..400
    return data;
  }
  // The page is told only that the identity changed and looks up the new one in the context, so
  // the fields must be filled in before the call.
  void IdentifyV3() {
    m_context->identity.device = "ZIREL";
    m_context->identity.deviceType = "V3";
    m_page->OnIdentityChanged();
    PumpFor(20);
  }
  // ChangeValue sets the text without a text event, so the page hears of it only through the Enter
  // event made here. That event goes directly to the entry's handler and needs no keyboard focus.
  void EnterText(int entry, const wxString& text) {
    wxTextCtrl* ctrl = m_page->V3().Entry(entry);
    ctrl->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ctrl->GetId());
    enter.SetEventObject(ctrl);
    ctrl->GetEventHandler()->ProcessEvent(enter);
    PumpFor(20);
  }
  // The page raised exactly these event types since the last call.
  std::vector<wxEventType> TakeRaised() {
    // Clearing the list after copying means each call reports only what came since the last one.
    // Comparing the result with a one-element vector therefore also proves that nothing was raised
    // twice.
    std::vector<wxEventType> types;
    for (const auto& r : m_context->raised) types.push_back(r.type);
    m_context->raised.clear();
    return types;
  }
  wxPoint InPage(wxWindow* control, wxPoint offset) const {
    return m_page->Panel()->ScreenToClient(control->ClientToScreen(offset));
  }

  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<voltrane::ConfigStore> m_config;
  // Plain pointers, because wxWidgets owns the windows: destroying the frame deletes the panel
  // inside it too.
  wxFrame* m_frame = nullptr;
  wxPanel* m_screen = nullptr;
  std::unique_ptr<FakeScreenContext> m_context;
  std::unique_ptr<SensorsPage> m_page;
  wxUIActionSimulator m_sim;
  std::vector<std::string> m_clicks;
};

// Presses a button of a modal dialog by its name as soon as the dialog is
// up, optionally ticking its tick box first; the dialog's bound as well.
class ModalAnswer {
 public:
  // Must be built before the click that opens the dialog, since that click does not return until
  // the dialog is closed. The step keeps a pointer to this object, so it has to stay alive and in
  // place until then.
  ModalAnswer(DialogSelectorWarning* dialog, const char* button, bool tick)
      : m_steps(dialog, {[this, dialog, button, tick] {
                  m_fired = true;
                  // State 0 is the ticked one, just as it marks the chosen tab on the page.
                  if (tick) dialog->CheckBox()->SetState(0);
                  wxWindow* target = wxWindow::FindWindowByName(button, dialog);
                  // The button's event is made by hand, so the answer does not depend on where the
                  // dialog appears or on the pointer.
                  wxCommandEvent click(wxEVT_BUTTON, target->GetId());
                  click.SetEventObject(target);
                  target->GetEventHandler()->ProcessEvent(click);
                }}) {}
  bool Fired() const { return m_fired; }

 private:
  // Declared before m_steps so that it is already false when the steps, which set it, are
  // constructed.
  bool m_fired = false;
  voltrane::testing::ModalSteps m_steps;
};

// Centres of controls on the page, from the layout.
const wxPoint kTabV2(1086 + 22, 20 + 9);
const wxPoint kTabV3(1136 + 22, 20 + 9);
// Each sum adds the offsets down to the control and then half its size, here x = 28 + 435 + 25 =
// 488 and y = 50 + 226 + 7 + 16 = 299. The result is in the page panel's coordinates, as ClickAt
// expects. A control moved in the layout needs its point changed here too.
const wxPoint kSensitivityOption4(28 + 435 + 25, 50 + 226 + 7 + 16);
const wxPoint kAugModeOption1(28 + 433 + 27, 50 + 283 + 8 + 15);
const wxPoint kSensitivity2Option0(28 + 258 + 8, 50 + 397 + 7 + 16);
const wxPoint kCalibStart(593 + 52, 50 + 442 + 14);
const wxPoint kCalibNext(760 + 266 + 52, 50 + 265 + 171 + 14);
const wxPoint kCalibCancel(760 + 52, 50 + 265 + 171 + 14);
const wxPoint kTriggerRight(40 + 378 + 6, 50 + 250 + 52 + 10);
const wxPoint kPoint1Right(625 + 303 + 6, 50 + 250 + 52 + 10);
const wxPoint kSelectorModeOption2(625 + 440 + 32, 50 + 333 + 27 + 15);
const wxPoint kTriggerCalibration(77 + 109, 50 + 441 + 14);
const wxPoint kLoadOptimalV3(315 + 109, 50 + 441 + 14);

TEST_F(SensorsPageTest, TabsSwitchTheSubPagesAndTheUnitChoosesOne) {
  wxWindow* v2 = m_page->V2().Panel();
  wxWindow* v3 = m_page->V3().Panel();
  EXPECT_TRUE(v2->IsShown());
  EXPECT_FALSE(v3->IsShown());
  ClickAt(kTabV3);
  EXPECT_FALSE(v2->IsShown());
  EXPECT_TRUE(v3->IsShown());
  // On the tabs, state 0 means chosen and 1 means not chosen.
  EXPECT_EQ(m_page->TabV3()->GetState(), 0);
  EXPECT_EQ(m_page->TabV2()->GetState(), 1);
  ClickAt(kTabV2);
  EXPECT_TRUE(v2->IsShown());
  EXPECT_FALSE(v3->IsShown());

  // Once a V3 unit is known, its sub-page comes up by itself and the other tab is made inactive.
  IdentifyV3();
  EXPECT_TRUE(v3->IsShown());
  EXPECT_FALSE(m_page->TabV2()->GetActive());
  ClickAt(kTabV2);  // the other generation's tab swallows the click
  EXPECT_TRUE(v3->IsShown());
  // Without a device both tabs become usable again, but the choice of sub-page is left alone.
  m_context->identity.device = "NONE";
  m_page->OnIdentityChanged();
  EXPECT_TRUE(m_page->TabV2()->GetActive());
  EXPECT_TRUE(v3->IsShown());  // stays as it was
}

// A control that reaches past its parent is cut off at the parent's edge.
TEST_F(SensorsPageTest, EveryControlLiesInsideItsParent) {
  // Walks the window tree with a list of parents still to visit. GetChildren returns hidden
  // windows too, so the sub-page that is not showing is measured as well.
  std::vector<wxWindow*> pending{m_page->Panel()};
  int checked = 0;
  while (!pending.empty()) {
    wxWindow* parent = pending.back();
    pending.pop_back();
    // A child's rectangle is relative to its parent's client area, hence the origin at 0,0.
    // Touching the edge still counts as inside.
    const wxRect inside(wxPoint(0, 0), parent->GetClientSize());
    for (wxWindow* child : parent->GetChildren()) {
      // Dialogs and wizard frames can be children in the tree but are placed on the screen, not
      // within the parent. Skipping them before the push leaves out their contents too.
      if (child->IsTopLevel()) continue;
      if (child->GetRect().IsEmpty()) continue;  // an empty fill shows nothing
      EXPECT_TRUE(inside.Contains(child->GetRect()))
          << child->GetName() << " at " << child->GetRect().x << "," << child->GetRect().y << " "
          << child->GetRect().width << "x" << child->GetRect().height << " in " << inside.width << "x"
          << inside.height;
      pending.push_back(child);
      ++checked;
    }
  }
  // Guards against a walk that ends early and passes because it has looked at almost nothing.
  EXPECT_GT(checked, 90);
}

TEST_F(SensorsPageTest, V2OptionsStoreTheirValueAndSaveAtOnce) {
  // A single click both changes the stored value and raises one save request; there is no separate
  // save step to press.
  ClickAt(kSensitivityOption4);
  EXPECT_EQ(m_page->SettingValue(16), 4);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});

  // The click lands on an inactive button, so neither a value nor a request comes of it.
  ClickAt(kSensitivity2Option0);  // the two-stage rows are off with a one-stage trigger
  EXPECT_TRUE(TakeRaised().empty());

  ClickAt(kAugModeOption1);  // two stages: the sensitivity rows swap
  EXPECT_EQ(m_page->SettingValue(17), 1);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});
  // Value 17 went from 0 to 1, which turns the one-stage row 16 off and the two-stage rows 18 and
  // 19 on.
  EXPECT_FALSE(m_page->V2().Row(16).buttons[0]->GetActive());
  EXPECT_TRUE(m_page->V2().Row(18).buttons[0]->GetActive());
  // Sensitivity 1 is 2, so sensitivity 2 offers only values above it.
  EXPECT_FALSE(m_page->V2().Row(19).buttons[0]->GetActive());
  // Buttons count from 0 and values from 1, so button 3 is value 4, well above sensitivity 1's
  // value of 2, while button 0 is value 1 and too low.
  EXPECT_TRUE(m_page->V2().Row(19).buttons[3]->GetActive());
}

TEST_F(SensorsPageTest, V3SnapshotDrawsTheSlidersAndAnUnusableRangeGreysThemOut) {
  IdentifyV3();
  // The identity comes first so that the V3 sub-page is the one in use when the snapshot arrives.
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, Snapshot(0x0C2));
  SensorsV3View& v3 = m_page->V3();
  EXPECT_EQ(m_page->SettingValue(20), 250);
  // The trigger entry shows the offset from the range's minimum, 250 - 100 = 150, while the
  // selector entry below shows its stored 90 unchanged.
  EXPECT_EQ(v3.Entry(0)->GetValue(), "150");
  EXPECT_EQ(v3.Entry(3)->GetValue(), "90");
  EXPECT_EQ(m_page->SettingValue(24), 1);
  // Value 21 is 0 in this snapshot, so the single entry is visible and the pair's first entry is
  // hidden.
  EXPECT_TRUE(v3.Entry(0)->IsShown());
  EXPECT_FALSE(v3.Entry(1)->IsShown());
  // The trigger point's marker sits under the indicator's point for 250.
  EXPECT_EQ(v3.Marker(2)->GetPosition().x, v3.TriggerStrip()->GetMarkerPixel(1, 1) + 188);

  voltrane::SettingsViewEventData unusable = Snapshot(0x040);
  unusable.values[21] = 1;
  // The range is now 100..102. Its span of 2 is below the 3 readings that TriggerRangeUsable
  // requires, so the trigger counts as not calibrated.
  unusable.extra = {0, 0, 100, 0, 102, 0, 0, 0, 0};
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, unusable);
  EXPECT_FALSE(v3.TriggerCalibrated());
  EXPECT_FALSE(v3.Entry(0)->IsShown());
  EXPECT_FALSE(v3.TriggerSlider()->IsShownEnabled());
  EXPECT_EQ(v3.TriggerReadout()->GetText(), " NOT CALIBRATED");
  // The record carried 1 for this value, yet the page holds 0 while the range is unusable.
  EXPECT_EQ(m_page->SettingValue(21), 0);
  EXPECT_FALSE(v3.LoadOptimalButton()->GetActive());
}

TEST_F(SensorsPageTest, TriggerArrowStepsFromTheEntryAndTwoPointEntriesCheckTheStoredPartner) {
  ClickAt(kTabV3);
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, Snapshot(0x0C2));
  // The arrow works from the number in the entry: 150 becomes 151, which is stored as reading 251.
  ClickAt(kTriggerRight);
  EXPECT_EQ(m_page->SettingValue(20), 251);
  EXPECT_EQ(m_page->V3().Entry(0)->GetValue(), "151");  // no device: the view is refreshed
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});

  // Only flag 0x002 is set this time. The trigger range from the first snapshot stays in force, so
  // offsets still count from 100.
  voltrane::SettingsViewEventData twoPoint = Snapshot(0x002);
  twoPoint.values[21] = 1;
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, twoPoint);
  ASSERT_TRUE(m_page->V3().Entry(1)->IsShown());
  // Sensitivity 2 holds 200 (offset 100); a larger number typed but not
  // confirmed in its entry does not let sensitivity 1 pass it.
  m_page->V3().Entry(2)->ChangeValue("250");
  // A colour is set beforehand because a refusal that changed it would otherwise go unnoticed.
  m_context->statusColour = *wxRED;
  // 120 is reading 220, above the stored 200, and is refused although it is below the 250 standing
  // unconfirmed in the other entry.
  EnterText(1, "120");
  EXPECT_EQ(m_context->status, "Out of range value.");
  EXPECT_EQ(m_context->statusColour, *wxRED) << "a refusal keeps the line's colour";
  EXPECT_EQ(m_page->SettingValue(22), 150);
  EXPECT_TRUE(TakeRaised().empty());
  // Offset 100 is reading 200, exactly the partner's value. Equality is allowed within the pair,
  // so this one is stored and saved.
  EnterText(1, "100");
  EXPECT_EQ(m_page->SettingValue(22), 200);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});
  EnterText(0, "abc");
  EXPECT_EQ(m_context->status, "Not a valid number.");
}

// Pixels of the theme's blue focus ring that the X server shows around a
// window (its rectangle and two pixels more on each side).
int BlueRingPixels(const wxWindow& window) {
  // Reads the pixels from the root window, because a theme may draw its ring outside what the
  // control itself paints.
  int blue = 0;
  const wxRect around = window.GetScreenRect().Inflate(2, 2);
  Display* display = XOpenDisplay(nullptr);
  // A count of -1 makes the caller's comparison with 0 fail, so a display that cannot be opened is
  // not taken for a missing ring.
  if (!display) return -1;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), around.x, around.y,
                                static_cast<unsigned>(around.width), static_cast<unsigned>(around.height), AllPlanes,
                                ZPixmap)) {
    for (int y = 0; y < around.height; ++y) {
      for (int x = 0; x < around.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // Red is in bits 16 to 23 and blue in bits 0 to 7. Blue has to be strong and also well
        // above red, so white or grey does not count: for white, 255 > 255 + 60 is false. With red
        // 50 and blue 220 both conditions hold.
        const long r = (pixel >> 16) & 0xff, b = pixel & 0xff;
        if (b > 150 && b > r + 60) ++blue;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return blue;
}

TEST_F(SensorsPageTest, AFocusedEntryShowsNoThemeRing) {
  ClickAt(kTabV3);
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, Snapshot(0x0C2));
  wxTextCtrl* entry = m_page->V3().Entry(0);
  ASSERT_TRUE(entry->IsShownOnScreen());
  // A real click gives the entry the focus the way a user would. The wait after HasFocus leaves
  // time for the repaint that would draw a ring.
  ClickOn(entry, wxPoint(26, 10));
  ASSERT_TRUE(PumpUntil([&] { return entry->HasFocus(); }));
  PumpFor(100);
  EXPECT_EQ(BlueRingPixels(*entry), 0);
}

TEST_F(SensorsPageTest, SelectorChangesAskFirstWhileTheWarningIsOn) {
  ClickAt(kTabV3);
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, Snapshot(0x0C2));
  m_config->SetConfigValue("FineCalibrationWarning", "1");
  // The page keeps one warning dialog, so its pointer can be taken before the dialog is first
  // shown and used for both answers.
  DialogSelectorWarning* warning = m_page->SelectorWarning();
  // Answers the warning with a button once it is up (the page's handler
  // runs its modal loop inside the click).
  std::unique_ptr<ModalAnswer> pending;
  const auto answer = [&](const char* button, bool tick) {
    pending = std::make_unique<ModalAnswer>(warning, button, tick);
  };
  answer("ID_BTN_CANCEL", false);
  // Cancelling leaves the stored 90 alone and raises no save.
  ClickAt(kPoint1Right);
  EXPECT_TRUE(pending->Fired());
  EXPECT_EQ(m_page->SettingValue(25), 90);
  EXPECT_TRUE(TakeRaised().empty());

  // Confirming with the box ticked does two things at once: the step from 90 to 91 goes through,
  // and the question is switched off in the configuration.
  answer("ID_BTN_OK", true);
  ClickAt(kPoint1Right);
  EXPECT_TRUE(pending->Fired());
  EXPECT_EQ(m_page->SettingValue(25), 91);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});
  EXPECT_EQ(m_config->GetConfigValue(voltrane::E_Config_FineCalibrationWarning), "0");
  // The setting has to reach the disk, not just the store in memory, or the question would come
  // back at the next start.
  EXPECT_TRUE(std::filesystem::exists(g_home + "/config.ini"));

  ClickAt(kPoint1Right);  // no question any more
  // No answer is prepared for this click. The value can only move on to 92 if the dialog stays
  // away.
  EXPECT_EQ(m_page->SettingValue(25), 92);

  ClickAt(kSelectorModeOption2);  // mode 2 greys the selector controls out
  EXPECT_EQ(m_page->SettingValue(24), 2);
  EXPECT_FALSE(m_page->V3().Entry(3)->IsShown());
  EXPECT_FALSE(m_page->V3().SelectorCalibrationButton()->GetActive());
}

TEST_F(SensorsPageTest, SliderReleasesStoreTheirValueAndARefusedWarningPutsTheThumbsBack) {
  ClickAt(kTabV3);
  Feed(NotificationType::EVT_WK_SETTINGS_VIEW, Snapshot(0x0C2));
  SensorsV3View& v3 = m_page->V3();
  // The value depends on the slider's pixel geometry, so the test only bounds it: the thumb was at
  // 250 and the press lies to its left, inside the range of 100..400.
  ClickOn(v3.TriggerSlider(), wxPoint(60, 22));  // a press on the track moves the thumb there
  const int stored = *m_page->SettingValue(20);
  EXPECT_LT(stored, 250);
  EXPECT_GT(stored, 100);
  // The entry must follow the slider, again as an offset from the minimum of 100.
  EXPECT_EQ(v3.Entry(0)->GetValue(), wxString::Format("%d", stored - 100));
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_SENSOR_SETTINGS});

  // Switched on only now, after the trigger slider's part of the test. The dialog's exit button is
  // used to show that leaving it that way counts as a refusal.
  m_config->SetConfigValue("FineCalibrationWarning", "1");
  ModalAnswer cancel(m_page->SelectorWarning(), "ID_BTN_EXIT", false);
  ClickOn(v3.SelectorSlider(), wxPoint(300, 22));  // drags thumb 2 towards the end
  EXPECT_TRUE(cancel.Fired());
  // By the time the question appears the thumb has already moved, so a refusal must restore three
  // places: the stored value, the slider and the entry.
  EXPECT_EQ(m_page->SettingValue(26), 200);
  EXPECT_FLOAT_EQ(v3.SelectorSlider()->GetValue2(), 200.0f);
  EXPECT_EQ(v3.Entry(4)->GetValue(), "200");
  EXPECT_TRUE(TakeRaised().empty());
}

TEST_F(SensorsPageTest, V3ButtonsRaiseTheirRequests) {
  ClickAt(kTabV3);
  // The wizard's window is not opened by the click itself. The page sends a request with this
  // text, and the wizard opens when a calibration record with step 0 comes back.
  ClickAt(kTriggerCalibration);
  ASSERT_EQ(m_context->raised.size(), 1u);
  EXPECT_EQ(m_context->raised[0].type, EVT_MS_TRIGGER_CALIBRATION);
  EXPECT_EQ(m_context->raised[0].text, "step_show_frame");
  m_context->raised.clear();
  // With the question answered by No nothing may be raised. The later count of two questions shows
  // that it was still asked on both clicks.
  m_context->answerYes = false;
  ClickAt(kLoadOptimalV3);
  EXPECT_TRUE(TakeRaised().empty());
  m_context->answerYes = true;
  ClickAt(kLoadOptimalV3);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_OPTIMAL_SETTINGS_V3});
  ASSERT_EQ(m_context->questions.size(), 2u);
  EXPECT_EQ(m_context->questions[0], "Load optimal settings|Do you want to load optimal settings?");
}

TEST_F(SensorsPageTest, V2PanelSendsEachStepOnceAndCancelEndsTheRun) {
  ClickAt(kCalibStart);
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_CALIBRATION_START});
  // 0x42 is the unit's answer that brings up step 1, with NEXT in place of START.
  Feed(NotificationType::EVT_WK_CALIBRATION_STEP, voltrane::CalibrationStepEventData{0x42});
  SensorsV2View& v2 = m_page->V2();
  EXPECT_TRUE(v2.CalibNext()->IsShown());
  EXPECT_FALSE(v2.CalibStart()->IsShown());
  EXPECT_EQ(v2.CalibPanel()->GetImage(), v2.CalibPicture(1));
  ClickAt(kCalibNext);
  // The first press has sent the safe step and the panel waits for its answer, so this one must
  // not send the next step.
  ClickAt(kCalibNext);  // before the unit answered
  EXPECT_EQ(TakeRaised(), std::vector<wxEventType>{EVT_MS_CALIB_SAFE});
  // CANCEL shows step 5 and brings START back at once, without waiting for the unit. The final
  // check of the raised events confirms that it sends no request either.
  ClickAt(kCalibCancel);
  EXPECT_EQ(v2.CalibPanel()->GetImage(), v2.CalibPicture(5));
  EXPECT_TRUE(v2.CalibStart()->IsShown());
  // The answer to the safe step arrives after the cancel. Taking it as step 2 would revive a run
  // that the user has ended.
  Feed(NotificationType::EVT_WK_CALIBRATION_STEP, voltrane::CalibrationStepEventData{0x44});
  EXPECT_EQ(v2.CalibPanel()->GetImage(), v2.CalibPicture(5));
  EXPECT_TRUE(TakeRaised().empty());
}

TEST_F(SensorsPageTest, LiveViewsClampLevelsAndPlayClicks) {
  ClickAt(kTabV3);
  voltrane::SensorReadingsEventData record;
  record.flags = 1;
  record.status = {1, 0x10, 63, 63, 0, 0};
  // The first two readings are the range, maximum before minimum, and the third is the trigger.
  // The fourth is the selector's reading, the next two its points.
  record.readings = {400, 100, 0, 900, 90, 200, 0, 0};  // trigger far below its minimum
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  SensorsV3View& v3 = m_page->V3();
  EXPECT_EQ(v3.TriggerBar()->FillWidth(), 0);  // no wrap-around to a full bar
  // The offset is 0 - 100 = -100, and offsets below zero are shown one higher, hence -99 after 22
  // spaces.
  EXPECT_EQ(v3.TriggerReadout()->GetText(), std::string(22, ' ') + "-99");
  EXPECT_EQ(m_context->status, "In order to use highest trigger sensitivities, please recalibrate the trigger.");
  // 900 / 818 is about 110 %. The level function does not limit this, so the view has to.
  EXPECT_FLOAT_EQ(v3.Led()->Level(), 100.0f);  // 900 on the fixed scale is above 100 %
  EXPECT_TRUE(v3.GearLit());
  EXPECT_TRUE(m_clicks.empty());  // the first record sets the kept values silently

  // Two things change against the kept values: the selector byte from 0x10 to 0x08 and the trigger
  // stage from 63 to 133. The V3 view plays the trigger's click before the selector's.
  record.status = {0, 0x08, 133, 63, 0, 0};
  record.readings[2] = 250;
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"click_100ms_B.wav", "click_100ms_sel.wav"}));

  m_clicks.clear();
  voltrane::SensorStatusEventData v2;
  v2.flags = 1;
  v2.states = {1, 0x10, 0x03, 63, 63};
  Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  // The lowest bit lights the last LED: 0x03 has bits 0 and 1 set, which are LEDs 4 and 3. LED 0
  // would need 0x10.
  EXPECT_TRUE(m_page->V2().TriggerLedLit(3));
  EXPECT_TRUE(m_page->V2().TriggerLedLit(4));
  EXPECT_FALSE(m_page->V2().TriggerLedLit(0));
  // 0x18 has two selector bits set at once, which is no valid position, so the error picture is
  // shown. The move still clicks, and here the selector's sound comes before the trigger's.
  v2.states = {1, 0x18, 0x00, 63, 63};
  Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"click_100ms_sel.wav", "click_100ms_A.wav"}));
  EXPECT_EQ(m_page->V2().FirePosition(0).panel->GetImage(), m_page->V2().FirePosition(0).error);

  // Changed while the page is in use. The next record moves both selector and trigger, so silence
  // shows that the setting takes effect without rebuilding the page.
  m_config->SetConfigValue("Sounds", "0");
  m_clicks.clear();
  v2.states = {1, 0x10, 0x10, 63, 63};
  Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  EXPECT_TRUE(m_clicks.empty());
}

// Readings come tens of times a second. Showing or hiding a window makes
// the toolkit lay out and repaint the whole top-level window, so a reading
// shows and hides none; and a reading that changes nothing paints nothing.
TEST_F(SensorsPageTest, LiveReadingsShowOrHideNoWindowAndARepeatedOnePaintsNothing) {
  // An event filter sees events before their handlers do, so it counts for the whole application.
  // Event_Skip lets each one carry on as usual.
  struct Seen : wxEventFilter {
    int shows = 0;
    int paints = 0;
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_SHOW) ++shows;
      if (event.GetEventType() == wxEVT_PAINT) ++paints;
      return Event_Skip;
    }
  } seen;
  voltrane::SensorStatusEventData v2;
  v2.flags = 1;
  v2.states = {1, 0x10, 0x03, 63, 63};
  ClickAt(kTabV2);
  Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  // The tab change and the first reading cause shows and paints of their own. These are worked off
  // before the filter goes in.
  PumpFor(100);
  wxEvtHandler::AddFilter(&seen);
  // The gear turning, the selector and the trigger moving.
  const std::array<std::uint8_t, 5> v2States[] = {
      {0, 0x08, 0x1F, 63, 63}, {1, 0x04, 0x00, 133, 63}, {0, 0x10, 0x21, 63, 133}, {1, 0x10, 0x03, 63, 63}};
  // The last of the four states equals the one fed before the loop, so the LED checks below also
  // show that the changes in between left nothing behind.
  for (const auto& states : v2States) {
    v2.states = states;
    Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  }
  EXPECT_EQ(seen.shows, 0);
  EXPECT_TRUE(m_page->V2().TriggerLedLit(3));
  EXPECT_FALSE(m_page->V2().TriggerLedLit(2));
  // Paints are delivered later than the change that causes them. The leftovers must be pumped out
  // before the counter is cleared, or they would be blamed on the repeated reading.
  PumpFor(100);
  seen.paints = 0;
  Feed(NotificationType::EVT_WK_SENSOR_STATUS, v2);
  PumpFor(100);
  EXPECT_EQ(seen.paints, 0) << "the same V2 reading again";

  ClickAt(kTabV3);
  SensorsV3View& v3 = m_page->V3();
  voltrane::SensorReadingsEventData record;
  record.flags = 1;
  record.status = {1, 0x10, 63, 63, 0, 0};
  record.readings = {400, 100, 180, 150, 90, 200, 0, 0};
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  PumpFor(100);
  // Switching to the V3 tab shows and hides windows by design, so the count starts again after it.
  seen.shows = 0;
  for (const std::uint8_t gear : {0, 1, 0, 1}) {
    record.status[0] = gear;
    // The trigger climbs from 180 to 220, 260, 300 and 340, so each round has something new to
    // draw while staying below the maximum of 400.
    record.readings[2] = std::uint16_t(record.readings[2] + 40);
    Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
    // The V3 view draws at its next frame and not within the notification, so the gear has to be
    // waited for.
    ASSERT_TRUE(PumpUntil([&] { return v3.GearLit() == (gear == 1); }));
  }
  EXPECT_EQ(seen.shows, 0);
  PumpFor(100);
  seen.paints = 0;
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  PumpFor(100);
  EXPECT_EQ(seen.paints, 0) << "the same V3 reading again";
  // The filter list holds only a pointer to seen, so it must be taken out before this local object
  // goes out of scope.
  wxEvtHandler::RemoveFilter(&seen);
}

TEST_F(SensorsPageTest, AShownV3ViewDrawsTheLastReadingOfAFrameAndAResetDropsAWaitingOne) {
  SensorsV3View& v3 = m_page->V3();
  ClickAt(kTabV3);
  // Drawing by frames applies to a visible view. A hidden one would keep the reading until it is
  // shown.
  ASSERT_TRUE(PumpUntil([&] { return v3.Panel()->IsShownOnScreen(); }));
  voltrane::SensorReadingsEventData record;
  record.flags = 1;
  record.status = {0, 0x10, 63, 63, 0, 0};
  record.readings = {400, 100, 180, 150, 90, 200, 0, 0};
  // Captures the record by reference, so changes made to it between calls are what the next call
  // sends. Feed would not do here, because it pumps events and lets a frame pass.
  const auto deliver = [&] {
    Notification n;
    n.type = NotificationType::EVT_WK_SENSORS_VIEW;
    n.payload = record;
    m_page->OnNotification(n);  // no event loop in between
  };
  // The first record only sets the values to compare with. The second raises the trigger stage
  // from 63 to 133, and that change is what clicks.
  deliver();
  record.status[2] = 133;
  record.readings[2] = 250;
  deliver();
  EXPECT_EQ(m_clicks, std::vector<std::string>{"click_100ms_B.wav"}) << "heard at once";
  EXPECT_EQ(v3.TriggerReadout()->GetText(), "") << "drawn at the next frame, not at each reading";
  // 250 - 100 gives the offset of 150. The first record's 80 is skipped, as the newer reading
  // replaced it before the frame came.
  ASSERT_TRUE(PumpUntil([&] { return v3.TriggerReadout()->GetText() == voltrane::sensors::ReadoutText(150); }));
  EXPECT_EQ(v3.TriggerStrip()->Stage(), 1);
  EXPECT_FLOAT_EQ(v3.Dial()->Level(), float(voltrane::sensors::TriggerLevelPercent(250, 100, 400)));

  record.readings[2] = 300;
  deliver();
  // Flag value 2 is the reset. It follows the reading of 300 within the same frame, so a reading
  // left waiting would be drawn over the emptied view.
  record.flags = 2;
  deliver();
  PumpFor(100);
  EXPECT_EQ(v3.TriggerReadout()->GetText(), "") << "the reset's emptied view, not the reading before it";
  EXPECT_EQ(v3.TriggerStrip()->Stage(), 0);
}

TEST_F(SensorsPageTest, AHiddenV3ViewIsHeardAtOnceAndDrawnWithItsLastReadingWhenShown) {
  SensorsV3View& v3 = m_page->V3();
  // The V2 sub-page is the one shown at the start, so the test relies on no tab having been
  // clicked yet.
  ASSERT_FALSE(v3.Panel()->IsShownOnScreen());
  voltrane::SensorReadingsEventData record;
  record.flags = 1;
  record.status = {1, 0x10, 63, 63, 0, 0};
  record.readings = {400, 100, 180, 150, 90, 200, 0, 0};
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  // Sounds must not wait for the view, so this stage change is expected to click while nothing is
  // drawn.
  record.status[2] = 133;  // the first stage reached
  record.readings[2] = 250;
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  EXPECT_EQ(m_clicks, std::vector<std::string>{"click_100ms_B.wav"});
  EXPECT_EQ(v3.TriggerReadout()->GetText(), "") << "nothing drawn while hidden";
  EXPECT_EQ(v3.TriggerStrip()->Stage(), 0);

  // Showing the sub-page draws the reading that was kept: offset 150, stage 1, the dial and the
  // gear.
  ClickAt(kTabV3);
  EXPECT_EQ(v3.TriggerReadout()->GetText(), voltrane::sensors::ReadoutText(150)) << "the last reading, not the first";
  EXPECT_EQ(v3.TriggerStrip()->Stage(), 1);
  EXPECT_FLOAT_EQ(v3.Dial()->Level(), float(voltrane::sensors::TriggerLevelPercent(250, 100, 400)));
  EXPECT_TRUE(v3.GearLit());
  EXPECT_EQ(m_clicks.size(), 1u) << "showing the view plays nothing again";

  // A reset drops what waited: the view shows it emptied.
  m_page->V3().Panel()->Hide();
  // Leaves a reading waiting behind the hidden panel, for the reset in the next record to drop.
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  record.flags = 2;
  Feed(NotificationType::EVT_WK_SENSORS_VIEW, record);
  // The panel is shown directly and not through a tab, so OnShown has to be called to let the page
  // bring the view up to date.
  m_page->V3().Panel()->Show();
  m_page->OnShown();
  EXPECT_EQ(v3.TriggerReadout()->GetText(), "");
  EXPECT_FALSE(v3.GearLit());
}

TEST_F(SensorsPageTest, TriggerWizardOpensDisablesTheWindowAndALostAnswerTimesOut) {
  // Step 0 is the answer that opens the wizard; the main window is disabled for as long as the
  // wizard is up.
  Feed(NotificationType::EVT_WK_TRIGGER_CALIBRATION, voltrane::CalibrationStepEventData{0});
  TriggerCalibrationFrame* wizard = m_page->TriggerWizard();
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  EXPECT_FALSE(m_frame->IsEnabled());
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard));
  ASSERT_EQ(m_context->raised.size(), 1u);
  EXPECT_EQ(m_context->raised[0].type, EVT_MS_TRIGGER_CALIBRATION);
  EXPECT_EQ(m_context->raised[0].text, "step_1");
  Feed(NotificationType::EVT_WK_TRIGGER_CALIBRATION, voltrane::CalibrationStepEventData{2});
  Feed(NotificationType::EVT_WK_TRIGGER_CALIBRATION, voltrane::CalibrationStepEventData{3});
  // The close request comes while an answer is still due, and giving in to it would leave the unit
  // calibrating with no window to follow it.
  wizard->Close();  // refused while the unit calibrates
  EXPECT_TRUE(wizard->IsShown());
  // No further record is fed, so only the 300 ms limit set in SetUp can bring the wizard to this
  // state.
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->GetState() == E_TriggerCalibration_Failed; }));
  wxWindow* cancel = wxWindow::FindWindowByName("ID_BTN_CANCEL", wizard);
  ASSERT_TRUE(PumpUntil([cancel] { return cancel->IsShownOnScreen(); }));
  // From the failed state the wizard can be left, and the main window must be enabled again, or
  // the application could no longer be used.
  ClickCentre(cancel);
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_TRUE(m_frame->IsEnabled());
}

TEST_F(SensorsPageTest, ClosingTheSelectorWizardCancelsAPendingStep) {
  Feed(NotificationType::EVT_WK_SELECTOR_CALIBRATION, voltrane::CalibrationStepEventData{0});
  SelectorCalibrationFrame* wizard = m_page->SelectorWizard();
  ASSERT_TRUE(PumpUntil([wizard] { return wizard->IsShownOnScreen(); }));
  // The chosen type goes out as a number along with the step's text, here 1 for this button.
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_TYPE_G36", wizard));
  ASSERT_EQ(m_context->raised.size(), 1u);
  EXPECT_EQ(m_context->raised[0].text, "step_select_type");
  EXPECT_EQ(m_context->raised[0].number, 1);
  // This answer brings the wizard to the layout with the next button, which has to be on the
  // screen before it can be clicked.
  Feed(NotificationType::EVT_WK_SELECTOR_CALIBRATION, voltrane::CalibrationStepEventData{6});
  wxWindow* next = wxWindow::FindWindowByName("ID_BTN_NEXT_STATE", wizard);
  ASSERT_TRUE(PumpUntil([next] { return next->IsShownOnScreen(); }));
  ClickCentre(next);
  // step_1 has been sent and not answered, so closing must also tell the unit to stop. That makes
  // three requests in all: type, step 1 and cancel.
  ClickCentre(wxWindow::FindWindowByName("ID_BTN_CLOSE", wizard));
  ASSERT_EQ(m_context->raised.size(), 3u);
  EXPECT_EQ(m_context->raised[1].text, "step_1");
  EXPECT_EQ(m_context->raised[2].type, EVT_MS_SELECTOR_CALIBRATION);
  EXPECT_EQ(m_context->raised[2].text, "step_cancel");
  EXPECT_FALSE(wizard->IsShown());
  EXPECT_TRUE(m_frame->IsEnabled());
  // A late answer only changes the hidden layout.
  Feed(NotificationType::EVT_WK_SELECTOR_CALIBRATION, voltrane::CalibrationStepEventData{7});
  EXPECT_FALSE(wizard->IsShown());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the directory's final name over the six X characters, so this has to be a
  // writable array and not a pointer to a literal.
  char pattern[] = "/tmp/voltrane-sensors-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  // Without a private directory the tests would have nowhere of their own to write, so the run
  // ends before any test starts.
  if (!made) return 2;
  // HOME is set to the same directory before the toolkit starts, which keeps the user's real home
  // out of the run. A scale of 1 keeps one window unit equal to one screen pixel, as the clicks
  // and the ring count assume.
  g_home = made;
  ::setenv("HOME", made, 1);
  ::setenv("GDK_SCALE", "1", 1);
  voltrane::SetTraceEnabled(false);
  // The result is kept so that the directory can be removed after the tests have finished with it,
  // whether they passed or failed.
  const int result = voltrane::testing::RunGuiTests(argv[0]);
  std::filesystem::remove_all(g_home);
  return result;
}
