// The status page on a shown frame with the shipped pictures and texts:
// its starting look, clicks through the X server at the buttons' places,
// the worker's version lists fed in, the raised events and questions.
#include "screens/status/status_page.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "controls/base_image_panel.h"
#include "controls/btmp_button.h"
#include "controls/my_transparent_static_text.h"
#include "controls/painted_text.h"
#include "controls/progress_bar.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "core/text_helpers.h"
#include "platform/virtual_clock.h"
#include "screens/main/main_screen_events.h"
#include "tests/support/fake_screen_context.h"
#include "tests/support/gui_test_main.h"

namespace {

using voltrane::NotificationType;
using voltrane::UiTarget;
using voltrane::UpdateEntry;
using voltrane::testing::PumpUntil;

// Temporary home folder of this run. main fills it before the tests start, since SetUp puts the
// configuration file there, and removes it after they finish.
std::string g_home;

// Equal arguments give equal entries, which lets the tests compare a whole chosen entry with a
// fresh Entry call. The version is written as the list in question has it: 251 for the program,
// shown as 2.5.1, but 1.8 for the firmware of the adapter or the unit.
UpdateEntry Entry(double version, const std::string& channel = "STABLE", bool matches = false) {
  UpdateEntry e;
  e.m_version = version;
  e.m_channel = channel;
  e.m_kind = "VLT";
  e.m_target = "LNX";
  e.m_fileName = "voltrane-" + DoubleToFixedString(version, 1) + channel + ".run";
  e.m_md5 = "00-11";
  e.m_matches = matches;
  return e;
}

// Runs the event loop for 40 short rounds, at least 80 ms in all. Input and paint events travel
// through the X server and arrive later than the call that caused them, so one pass over the queue
// could miss them.
void Settle() {
  for (int i = 0; i < 40; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

wxColour Colour(const voltrane::Rgb& c) { return wxColour(c.r, c.g, c.b); }

// Each test gets its own frame, context and page. The controls are looked up by name or position
// and clicked on the screen, so the frame has to be really shown and the layout coordinates in the
// tests have to match the page.
class StatusPageTest : public ::testing::Test {
 protected:
  // The order matters: the context is built from the frame, the resources and the configuration,
  // and the page from the frame and the context.
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_config = std::make_unique<voltrane::ConfigStore>(g_home + "/config.ini");
    // Must be stored before the page is built, because the first test expects it in the starting
    // text: 3725 seconds are 1 hour, 2 minutes and 5 seconds.
    m_config->SetConfigValue("RunTime", "3725");
    m_frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(1200, 554), wxBORDER_NONE);
    m_context = std::make_unique<voltrane::testing::FakeScreenContext>(*m_frame, *m_resources, *m_config);
    m_page = std::make_unique<StatusPage>(m_frame, *m_context);
    m_frame->Show();
    // Clicks and screen reads work on what the X server shows, so nothing may go on until the
    // frame is on the screen.
    PumpUntil([this] { return m_frame->IsShownOnScreen(); });
    Settle();
  }

  void TearDown() override {
    // Parks the pointer on the last pixel of the 1200 by 554 frame. The next test opens its frame
    // at the same place, and a pointer left over a button could change how that button looks
    // there.
    m_sim.MouseMove(1199, 553);
    // The page goes while the frame it was built on still exists.
    m_page.reset();
    m_frame->Destroy();
    // Destroy only schedules the deletion of a top-level window. Waiting for the list to empty
    // keeps the old frame from lying over the next test's frame.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  wxWindow* Named(const char* name) const { return wxWindow::FindWindowByName(name, m_page->Panel()); }
  // Null both when no control has the name and when the control found is not a BtmpButton.
  BtmpButton* Button(const char* name) const { return dynamic_cast<BtmpButton*>(Named(name)); }

  // The text whose top-left corner is (x, y) on the page.
  MyTransparentStaticText* TextAt(int x, int y) const {
    // Looks at direct children of the panel and wants the exact position, so a text moved by one
    // pixel is not found.
    for (wxWindow* child : m_page->Panel()->GetChildren()) {
      auto* text = dynamic_cast<MyTransparentStaticText*>(child);
      if (text && text->GetPosition() == wxPoint(x, y)) return text;
    }
    return nullptr;
  }
  wxString TextValue(int x, int y) const {
    if (const MyTransparentStaticText* text = TextAt(x, y)) return text->GetLabelText();
    // The running time is drawn by the program (it changes every second).
    for (wxWindow* child : m_page->Panel()->GetChildren()) {
      auto* painted = dynamic_cast<PaintedText*>(child);
      if (painted && painted->GetPosition() == wxPoint(x, y)) return painted->GetText();
    }
    return wxString("<none>");
  }

  // A click through the X server in the middle of the control at `pos`,
  // `size` on the page, taken by the button there; the next click counts
  // at once (the click filters run on m_clickClock).
  void ClickAt(const wxPoint& pos, const wxSize& size) {
    // The middle of the control in screen coordinates. For the program check button at (45, 479)
    // with size 152 by 30 this is the page point (121, 494).
    const wxPoint at = m_page->Panel()->ClientToScreen(pos + wxSize(size.x / 2, size.y / 2));
    EXPECT_TRUE(voltrane::testing::ClickAt(m_sim, at, m_clickClock)) << "no click at " << pos.x << "," << pos.y;
    Settle();
  }

  // Hands the page a version list as the worker's notification would and lets the resulting events
  // run. The mode is a set of bits: 0x001 brings a list, and bits can be combined, as in 0x021.
  void Feed(NotificationType type, int mode, std::vector<UpdateEntry> entries) {
    m_page->OnNotification({type, voltrane::UpdateListEventData{static_cast<std::uint16_t>(mode), entries}});
    Settle();
  }

  wxUIActionSimulator m_sim;
  voltrane::VirtualClock m_clickClock;
  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<voltrane::ConfigStore> m_config;
  std::unique_ptr<voltrane::testing::FakeScreenContext> m_context;
  // Declared after the context and what that is built from, so even without TearDown the page
  // would be destroyed before them.
  std::unique_ptr<StatusPage> m_page;
  // Not owned here: the toolkit deletes the frame after Destroy.
  wxFrame* m_frame = nullptr;
};

TEST_F(StatusPageTest, StartsWithEverythingOffButTheProgramCheck) {
  EXPECT_EQ(TextValue(220, 277), "Running");
  EXPECT_EQ(TextValue(220, 307), "2.4.0");
  EXPECT_EQ(TextValue(220, 337), m_resources->GetText(17));
  EXPECT_EQ(TextValue(220, 367), "-");
  EXPECT_EQ(TextValue(220, 397), "0d 1h 2m 5s");
  // 90061 is 86400 + 3600 + 60 + 1, so every unit of the text shows a 1 and a wrong carry between
  // them would be seen.
  m_page->SetRunTime(90061);
  m_page->SetLastCheck("01-Jan-2027");
  EXPECT_EQ(TextValue(220, 397), "1d 1h 1m 1s");
  EXPECT_EQ(TextValue(220, 367), "01-Jan-2027");
  m_page->SetLastCheck("-");
  EXPECT_EQ(TextAt(50, 337)->GetForegroundColour(), Colour(voltrane::ColourYellow));
  EXPECT_EQ(TextAt(220, 337)->GetForegroundColour(), Colour(voltrane::ColourWhite));

  // Adapter and device columns: grey texts 0, 2, 3, 4, 5, 17, 6, 4.
  const int textNumbers[4][2] = {{0, 2}, {3, 4}, {5, 17}, {6, 4}};
  // The two columns share their texts and rows and differ only in x. Rows are 30 pixels apart from
  // 277 on, so row 2 is at 337, level with the program's own update version, and holds the same
  // text 17.
  for (int column : {0, 1}) {
    const int labelX = column == 0 ? 445 : 840;
    const int valueX = column == 0 ? 614 : 1010;
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
      const int y = 277 + 30 * row;
      EXPECT_EQ(TextValue(labelX, y), m_resources->GetText(textNumbers[row][0]));
      EXPECT_EQ(TextValue(valueX, y), m_resources->GetText(textNumbers[row][1]));
      EXPECT_EQ(TextAt(valueX, y)->GetForegroundColour(), Colour(voltrane::ColourGrey));
    }
  }

  // Active and shown are separate: the download buttons are visible but inactive, while the
  // version arrows are hidden as well.
  struct Expected {
    const char* name;
    bool active;
    bool shown;
  };
  const Expected buttons[] = {
      {"ID_BTN_VLT_CHECK_UPDATES", true, true},           {"ID_BTN_VLT_DOWNLOAD", false, true},
      {"ID_BTN_VLT_SELECT_VERSION_LEFT", false, false},   {"ID_BTN_VLT_SELECT_VERSION_RIGHT", false, false},
      {"ID_BTN_PADRIX_CHECK_UPDATES", false, true},       {"ID_BTN_PADRIX_DOWNLOAD", false, true},
      {"ID_BTN_PADRIX_MANUAL_UPDATE", false, true},       {"ID_BTN_PADRIX_SELECT_VERSION_LEFT", false, false},
      {"ID_BTN_PADRIX_SELECT_VERSION_RIGHT", false, false}, {"ID_BTN_DEVICE_CHECK_UPDATES", false, true},
      {"ID_BTN_DEVICE_DOWNLOAD", false, true},            {"ID_BTN_DEVICE_MANUAL_UPDATE", false, true},
      {"ID_BTN_DEVICE_SELECT_VERSION_LEFT", false, false}, {"ID_BTN_DEVICE_SELECT_VERSION_RIGHT", false, false},
  };
  for (const Expected& b : buttons) {
    SCOPED_TRACE(b.name);
    BtmpButton* button = Button(b.name);
    // ASSERT, because the pointer is used in the next lines.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetActive(), b.active);
    EXPECT_EQ(button->IsShown(), b.shown);
  }
  EXPECT_NE(Named("ID_STATICBITMAP_VLT_LOGO"), nullptr);
}

TEST_F(StatusPageTest, RegistersEveryControlTheWorkerNames) {
  // Each name with the kind of control the worker's notifications need.
  enum Kind { Text, Bar, Button, Picture };
  const std::pair<UiTarget, Kind> targets[] = {
      {UiTarget::VltProgressBar, Bar},          {UiTarget::BtnVltCheckUpdates, Button},
      {UiTarget::PadrixStatusLabel, Text},      {UiTarget::PadrixStatusText, Text},
      {UiTarget::PadrixVersionLabel, Text},     {UiTarget::PadrixVersionText, Text},
      {UiTarget::PadrixUpdateVersionLabel, Text}, {UiTarget::PadrixUpdateVersionText, Text},
      {UiTarget::PadrixSerialLabel, Text},      {UiTarget::PadrixSerialText, Text},
      {UiTarget::PadrixProgressBar, Bar},       {UiTarget::BtnPadrixCheckUpdates, Button},
      {UiTarget::BtnPadrixManualUpdate, Button}, {UiTarget::DeviceStatusLabel, Text},
      {UiTarget::DeviceStatusText, Text},       {UiTarget::DeviceVersionLabel, Text},
      {UiTarget::DeviceVersionText, Text},      {UiTarget::DeviceUpdateVersionLabel, Text},
      {UiTarget::DeviceUpdateVersionText, Text}, {UiTarget::DeviceSerialLabel, Text},
      {UiTarget::DeviceSerialText, Text},       {UiTarget::DeviceProgressBar, Bar},
      {UiTarget::BtnDeviceCheckUpdates, Button}, {UiTarget::BtnDeviceManualUpdate, Button},
      {UiTarget::PadrixPicture, Picture},       {UiTarget::PadrixSectionPicture, Picture},
      {UiTarget::Link1Picture, Picture},        {UiTarget::PadrixSchemePicture, Picture},
      {UiTarget::DeviceSectionPicture, Picture}, {UiTarget::DeviceLinkPicture, Picture},
      {UiTarget::Link2Picture, Picture},        {UiTarget::DeviceSchemePicture, Picture},
  };
  for (const auto& [target, kind] : targets) {
    SCOPED_TRACE(static_cast<int>(target));
    // Find takes the control class as a template argument, which must be known when compiling, so
    // the kind from the table has to choose between four separate calls.
    switch (kind) {
      case Text: EXPECT_NE(m_context->targets.Find<MyTransparentStaticText>(target), nullptr); break;
      case Bar: EXPECT_NE(m_context->targets.Find<ProgressBar>(target), nullptr); break;
      case Button: EXPECT_NE(m_context->targets.Find<BtmpButton>(target), nullptr); break;
      case Picture: EXPECT_NE(m_context->targets.Find<BaseImagePanel>(target), nullptr); break;
    }
  }
  // A registered control of the right kind could still be the wrong one, for example the adapter's
  // in place of the unit's. The two positions guard against that: (1010, 367) is the unit's value
  // column in its fourth row.
  EXPECT_EQ(m_context->targets.Window(UiTarget::DeviceSerialText)->GetPosition(), wxPoint(1010, 367));
  EXPECT_EQ(m_context->targets.Window(UiTarget::DeviceSchemePicture)->GetPosition(), wxPoint(855, 44));
  for (int p = 4; p <= static_cast<int>(voltrane::UiPicture::SchemeUnitOff); ++p) {
    const auto picture = static_cast<voltrane::UiPicture>(p);
    // The bottom bar's device pictures belong to the main screen.
    if (picture >= voltrane::UiPicture::DeviceUnitV2 && picture <= voltrane::UiPicture::DeviceReconnecting) continue;
    const wxBitmap* bitmap = m_context->targets.Picture(picture);
    // The loop runs over enum numbers, so a picture added inside this range is checked without a
    // change here, and a missing one is reported by its number.
    ASSERT_NE(bitmap, nullptr) << p;
    EXPECT_TRUE(bitmap->IsOk()) << p;
  }
}

TEST_F(StatusPageTest, ClicksReachOnlyActiveAndShownButtons) {
  ClickAt({45, 479}, {152, 30});  // program check: active
  ClickAt({440, 479}, {152, 30});  // adapter check: inactive
  ClickAt({345, 341}, {20, 12});   // a hidden arrow
  ClickAt({213, 479}, {152, 30});  // program download: inactive
  // One event from four clicks. The count is an ASSERT because the next line reads the first
  // element.
  ASSERT_EQ(m_context->raised.size(), 1u);
  EXPECT_EQ(m_context->raised[0].type, EVT_MS_VLT_CHECK_UPDATES);

  // The worker activates the adapter's and the unit's check buttons by name.
  m_context->targets.Find<BtmpButton>(UiTarget::BtnPadrixCheckUpdates)->SetActive(true);
  m_context->targets.Find<BtmpButton>(UiTarget::BtnDeviceCheckUpdates)->SetActive(true);
  // The same place as the ignored click above. That it now raises an event shows that the earlier
  // silence came from the button's state and not from a click that missed it.
  ClickAt({440, 479}, {152, 30});
  ClickAt({835, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_ADAPTER_CHECK_UPDATES), 1);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_CHECK_UPDATES), 1);
}

TEST_F(StatusPageTest, ProgramListPickedSteppedAndDownloaded) {
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x020, {});
  // The BETA comes first and is newer, yet the stable 250 is the entry chosen at the start.
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x001, {Entry(251, "BETA"), Entry(250)});
  EXPECT_EQ(TextValue(220, 337), "2.5.0");
  // Orange marks the entry the page picked by itself. After a step with an arrow the text turns
  // white.
  EXPECT_EQ(TextAt(220, 337)->GetForegroundColour(), Colour(voltrane::ColourOrange));
  EXPECT_EQ(TextValue(220, 367), wxString::FromUTF8(FormatLocalTime("%d-%b-%Y")));
  EXPECT_EQ(m_page->VltUpdateEntry(), Entry(250));

  ClickAt({345, 341}, {20, 12});  // right arrow
  // The right arrow goes from 250 to 251 although 251 came first in the list, so the arrows follow
  // the version and not the order of arrival. The channel is added to the text for the BETA, while
  // 2.5.0 stands without one.
  EXPECT_EQ(TextValue(220, 337), "2.5.1BETA");
  EXPECT_EQ(TextAt(220, 337)->GetForegroundColour(), Colour(voltrane::ColourWhite));
  EXPECT_EQ(m_page->VltUpdateEntry(), Entry(251, "BETA"));
  // 251 is the highest version in the list, so there is nothing further to the right.
  EXPECT_FALSE(Button("ID_BTN_VLT_SELECT_VERSION_RIGHT")->GetActive());

  // Download, abort and install share this one button and place. The tests tell them apart by the
  // event that a click raises in each state.
  ClickAt({213, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_VLT_DOWNLOAD), 1);

  // Download running: one click aborts, with no question.
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x040, {});
  // The installer files status leaves a running download's button alone.
  m_page->OnNotification({NotificationType::EVT_WK_INSTALL_FILES_STATUS, std::monostate{}});
  ClickAt({213, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_VLT_DOWNLOAD_ABORT), 1);
  EXPECT_TRUE(m_context->questions.empty());

  // Downloaded with the right digest: the next click installs.
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x080, {});
  ClickAt({213, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_VLT_INSTALL), 1);
  // The installer went missing: the download is offered again.
  m_page->InstallerUnavailable();
  // InstallerUnavailable is called directly and not through Feed, so the waiting has to be done
  // here.
  Settle();
  ClickAt({213, 479}, {152, 30});
  // The counts run from the start of the test: 2 is the first download plus this one, and the
  // install count must stay at 1.
  EXPECT_EQ(m_context->CountRaised(EVT_MS_VLT_DOWNLOAD), 2);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_VLT_INSTALL), 1);
}

TEST_F(StatusPageTest, UnitListRaisesTheChosenEntryAndAbortsOnlyAfterYes) {
  m_page->UpdateDeviceVersionPicker(0x040, {});  // as the main screen does with AutoCheckUpdate "1"
  // Nothing is chosen yet, so no version event may go out.
  EXPECT_TRUE(m_context->raised.empty());
  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x080, {Entry(1.7)});
  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x001, {Entry(1.7), Entry(1.8, "BETA")});
  EXPECT_EQ(TextValue(1010, 337), "1.8BETA");
  EXPECT_EQ(TextAt(1010, 337)->GetForegroundColour(), Colour(voltrane::ColourOrange));
  // The two feeds together raise one event. Each later change of the choice raises another, which
  // is how the worker learns which entry a download would take.
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_VERSION), 1);
  EXPECT_EQ(m_page->DeviceUpdateEntry(), Entry(1.8, "BETA"));

  ClickAt({1107, 341}, {20, 12});  // left arrow
  EXPECT_EQ(TextValue(1010, 337), "1.7");
  EXPECT_EQ(TextAt(1010, 337)->GetForegroundColour(), Colour(voltrane::ColourWhite));
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_VERSION), 2);
  EXPECT_EQ(m_page->DeviceUpdateEntry(), Entry(1.7));

  ClickAt({1003, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_DOWNLOAD), 1);

  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x010, {});
  // The context answers the question in place of a message box, which would block the test. With
  // "no" the question is recorded, but no abort may follow.
  m_context->answerYes = false;
  ClickAt({1003, 479}, {152, 30});
  ASSERT_EQ(m_context->questions.size(), 1u);
  // Recorded as title and message joined by a bar. Both are compared, since the unit's text
  // carries a warning that the adapter's lacks.
  EXPECT_EQ(m_context->questions[0],
            "Abort update|Do you want to abort the update?\nThe device will not function properly\n"
            "until the update is complete.");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_ABORT_UPDATE), 0);
  m_context->answerYes = true;
  ClickAt({1003, 479}, {152, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_ABORT_UPDATE), 1);

  // The unit goes away: "Not checked", and the worker hears of the empty entry.
  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x020 | 0x008, {});
  EXPECT_EQ(TextValue(1010, 337), "Not checked");
  EXPECT_FALSE(Button("ID_BTN_DEVICE_SELECT_VERSION_LEFT")->IsShown());
  // Equal to a default entry, so the version chosen before does not stay behind as something to
  // download.
  EXPECT_EQ(m_page->DeviceUpdateEntry(), UpdateEntry{});
}

TEST_F(StatusPageTest, UncheckedAdapterListKeepsItsStartingText) {
  // Without the earlier 0x080 the list is not taken: text 17 stays, the download stays inactive
  // and no event is raised.
  Feed(NotificationType::EVT_WK_ADAPTER_VERSIONS, 0x001, {Entry(1.8)});
  EXPECT_EQ(TextValue(614, 337), m_resources->GetText(17));
  EXPECT_FALSE(Button("ID_BTN_PADRIX_DOWNLOAD")->GetActive());
  EXPECT_EQ(m_context->CountRaised(EVT_MS_ADAPTER_VERSION), 0);

  // The same list is fed again after this call and now fills the text and activates the download,
  // so the difference lies in this call alone.
  m_page->UpdateAdapterVersionPicker(0x080, {});
  Feed(NotificationType::EVT_WK_ADAPTER_VERSIONS, 0x001, {Entry(1.8)});
  EXPECT_EQ(TextValue(614, 337), "1.8");
  EXPECT_TRUE(Button("ID_BTN_PADRIX_DOWNLOAD")->GetActive());
  Feed(NotificationType::EVT_WK_ADAPTER_VERSIONS, 0x010, {});
  ClickAt({608, 479}, {152, 30});
  ASSERT_EQ(m_context->questions.size(), 1u);
  EXPECT_EQ(m_context->questions[0], "Abort update|Do you want to abort update?");
  // answerYes is not touched in this test, so the abort also depends on the context answering yes
  // from the start.
  EXPECT_EQ(m_context->CountRaised(EVT_MS_ADAPTER_ABORT_UPDATE), 1);
}

TEST_F(StatusPageTest, ManualUpdateAsksOnlyAfterAFileWasChosen) {
  std::optional<wxString> chosen;
  int shown = 0;
  // Replaces showing the dialog, which would otherwise wait for a user. The name check makes sure
  // that the unit's button opens the unit's dialog and not the adapter's.
  m_page->SetFileDialogRunner([&](wxFileDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.GetName(), "FileDialogDevice");
    return chosen;
  });
  m_context->targets.Find<BtmpButton>(UiTarget::BtnDeviceManualUpdate)->SetActive(true);

  ClickAt({898, 401}, {194, 30});  // cancelled
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(m_context->questions.empty());
  EXPECT_TRUE(m_context->raised.empty());

  chosen = wxString("/media/stick/FIRMWARE.BIN");
  m_context->answerYes = false;
  ClickAt({898, 401}, {194, 30});
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_MANUAL_UPDATE), 0);
  m_context->answerYes = true;
  ClickAt({898, 401}, {194, 30});
  // Three clicks but two questions: the cancelled one asked nothing, and each chosen file asked
  // once.
  ASSERT_EQ(m_context->questions.size(), 2u);
  EXPECT_EQ(m_context->questions[1], "Manual Update|Do you want update using the\nselected file?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_DEVICE_MANUAL_UPDATE), 1);
  EXPECT_EQ(m_page->DeviceFirmwarePath(), "/media/stick/FIRMWARE.BIN");
  // The two paths are kept apart; a file chosen for the unit must not appear as the adapter's.
  EXPECT_EQ(m_page->AdapterFirmwarePath(), "");
}

// GtkFileFilterInfo, for asking GTK itself what the dialog's filter offers.
struct FilterInfo {
  int contains;  // GTK_FILE_FILTER_DISPLAY_NAME = 4
  // GTK reads this struct through the pointer passed to it, so the order and the types of the
  // fields have to stay those of its own struct.
  const char* filename;
  const char* uri;
  const char* displayName;
  const char* mimeType;
};

TEST_F(StatusPageTest, FirmwareDialogsOfferBinFilesInAnyLetterCase) {
  // Both functions are looked up in the GTK library that the toolkit has already loaded, which
  // saves including GTK's headers here. A name that is not found gives null, hence the two checks
  // below.
  auto getFilter = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filter"));
  auto passes = reinterpret_cast<int (*)(void*, const FilterInfo*)>(dlsym(RTLD_DEFAULT, "gtk_file_filter_filter"));
  ASSERT_NE(getFilter, nullptr);
  ASSERT_NE(passes, nullptr);
  // The dialogs the manual-update buttons show.
  std::vector<wxFileDialog*> dialogs;
  m_page->SetFileDialogRunner([&](wxFileDialog& dialog) {
    // The pointers are read after the clicks are over, so this relies on the page keeping its
    // dialogs alive between uses.
    dialogs.push_back(&dialog);
    // Counts as a cancelled dialog, so no question follows and the second click can come at once.
    return std::nullopt;
  });
  m_context->targets.Find<BtmpButton>(UiTarget::BtnPadrixManualUpdate)->SetActive(true);
  m_context->targets.Find<BtmpButton>(UiTarget::BtnDeviceManualUpdate)->SetActive(true);
  ClickAt({503, 401}, {194, 30});
  ClickAt({898, 401}, {194, 30});
  // The count comes before dialogs[0], which must be the adapter's because its button was clicked
  // first.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0]->GetName(), "FileDialogPadrix");
  for (wxFileDialog* dialog : dialogs) {
    const wxString name = dialog->GetName();
    EXPECT_EQ(dialog->GetMessage(), "Select file");
    void* filter = getFilter(dialog->GetHandle());
    ASSERT_NE(filter, nullptr);
    struct Case {
      const char* file;
      bool offered;
    };
    // The name with two endings shows that ".bin" has to stand at the end, not just somewhere in
    // the name.
    for (const Case& c : {Case{"zirel_v3.bin", true}, Case{"FIRMWARE.BIN", true}, Case{"Padrix.Bin", true},
                          Case{"notes.txt", false}, Case{"firmware.bin.txt", false}}) {
      // The 4 declares that only the display name is filled in, so the null fields are not to be
      // looked at.
      const FilterInfo info{4, nullptr, nullptr, c.file, nullptr};
      EXPECT_EQ(passes(filter, &info) != 0, c.offered) << name << " " << c.file;
    }
  }
}

// The page's region at `rect`, as the X server shows it.
wxImage Screen(wxWindow* window, const wxRect& rect) {
  // Lets pending paints reach the screen first, or the picture could show the look from before the
  // last change.
  Settle();
  const wxPoint p = window->ClientToScreen(rect.GetTopLeft());
  wxImage shot(rect.width, rect.height);
  // A connection of its own, used for this one read. If it cannot be opened, the blank image goes
  // back and the comparison with a picture has to notice it.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return shot;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), p.x, p.y, rect.width, rect.height, AllPlanes, ZPixmap);
  if (image) {
    for (int x = 0; x < rect.width; ++x) {
      for (int y = 0; y < rect.height; ++y) {
        // The pixel is taken as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
        const unsigned long pixel = XGetPixel(image, x, y);
        shot.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shot;
}

// How many pixels differ from the generator's picture by more than a little.
int Differences(const wxImage& shown, const std::string& file) {
  // With STATUS_DUMP set, the compared region is also written to /tmp, for looking at a mismatch.
  if (std::getenv("STATUS_DUMP")) shown.SaveFile(wxString("/tmp/shown_") + wxFileName(file).GetFullName(), wxBITMAP_TYPE_PNG);
  wxImage picture(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
  // -1 and not 0, so that an unreadable file or a wrong size cannot pass for a perfect match.
  if (!picture.IsOk() || picture.GetSize() != shown.GetSize()) return -1;
  int differ = 0;
  for (int y = 0; y < shown.GetHeight(); ++y) {
    for (int x = 0; x < shown.GetWidth(); ++x) {
      // Where the picture is not fully opaque the page's background shows through, so the screen
      // cannot be expected to match the file there.
      if (picture.HasAlpha() && picture.GetAlpha(x, y) < 255) continue;
      // The three channel differences are added up. Being off by 8 in each gives 24 and still
      // passes; 25 counts as a different pixel.
      const int d = std::abs(shown.GetRed(x, y) - picture.GetRed(x, y)) +
                    std::abs(shown.GetGreen(x, y) - picture.GetGreen(x, y)) +
                    std::abs(shown.GetBlue(x, y) - picture.GetBlue(x, y));
      differ += d > 24 ? 1 : 0;
    }
  }
  return differ;
}

TEST_F(StatusPageTest, DownloadButtonShowsThePicturesOfItsState) {
  const wxRect button(213, 479, 152, 30);
  const auto file = [this](const char* name) { return m_resources->ResourcePath(0, std::string("p_status/") + name); };
  EXPECT_EQ(Differences(Screen(m_page->Panel(), button), file("s1_vlt_btn_dnl_off.png")), 0);

  // The entry is marked as matching, so the button goes straight to the install picture without a
  // download in this run. 0x021 joins the two modes that the list test feeds one after the other.
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x021, {Entry(250, "STABLE", true)});
  EXPECT_EQ(Differences(Screen(m_page->Panel(), button), file("install_n.png")), 0);
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x040, {});
  EXPECT_EQ(Differences(Screen(m_page->Panel(), button), file("s1_usb_btn_abort_n.png")), 0);

  // The worker switches the adapter's section bar by name.
  const wxRect section(424, 227, 353, 22);
  EXPECT_EQ(Differences(Screen(m_page->Panel(), section), file("s1_usb_section_off.png")), 0);
  // Goes through the registered target, as the worker would, and not through the page, so the
  // picture on the screen also proves that the name leads to the visible panel.
  auto* panel = m_context->targets.Find<BaseImagePanel>(UiTarget::PadrixSectionPicture);
  ASSERT_NE(panel, nullptr);
  panel->SetImage(m_context->targets.Picture(voltrane::UiPicture::PadrixSectionOn));
  panel->Refresh();
  Settle();
  EXPECT_EQ(Differences(Screen(m_page->Panel(), section), file("s1_usb_section_n.png")), 0);
}

// Not a check: writes what the page shows, with nothing connected and with
// a V3 unit and an adapter connected and their lists, to the folder
// $STATUS_SCREENSHOTS, for looking at it.
TEST_F(StatusPageTest, DISABLED_Screenshots) {
  // The DISABLED_ prefix keeps this out of normal runs; it has to be asked for with googletest's
  // option for disabled tests, and then needs the folder.
  const char* folder = std::getenv("STATUS_SCREENSHOTS");
  ASSERT_NE(folder, nullptr);
  const wxRect page(0, 0, 1200, 554);
  // Taken before anything is changed, so it shows the page's starting look.
  Screen(m_page->Panel(), page).SaveFile(wxString(folder) + "/status_nothing.png", wxBITMAP_TYPE_PNG);

  using voltrane::UiPicture;
  // Sets a picture by target name without a null check, so each target used below must be
  // registered as a BaseImagePanel.
  const auto show = [this](UiTarget target, UiPicture picture) {
    auto* panel = m_context->targets.Find<BaseImagePanel>(target);
    panel->SetImage(m_context->targets.Picture(picture));
    panel->Refresh();
  };
  show(UiTarget::PadrixSectionPicture, UiPicture::PadrixSectionOn);
  show(UiTarget::PadrixSchemePicture, UiPicture::PadrixSchemeOn);
  show(UiTarget::PadrixPicture, UiPicture::PadrixOn);
  show(UiTarget::Link1Picture, UiPicture::Link1On);
  show(UiTarget::DeviceSectionPicture, UiPicture::DeviceSectionOn);
  show(UiTarget::DeviceSchemePicture, UiPicture::SchemeDeviceV3);
  show(UiTarget::DeviceLinkPicture, UiPicture::DeviceLinkOn);
  show(UiTarget::Link2Picture, UiPicture::Link2On);
  const wxColour yellow = Colour(voltrane::ColourYellow);
  const wxColour white = Colour(voltrane::ColourWhite);
  struct Text {
    UiTarget target;
    const char* value;  // null: keep the label, only the colour
    bool label;
  };
  const Text texts[] = {
      {UiTarget::PadrixStatusLabel, nullptr, true},  {UiTarget::PadrixStatusText, "Connected", false},
      {UiTarget::PadrixVersionLabel, nullptr, true}, {UiTarget::PadrixVersionText, "1.7", false},
      {UiTarget::PadrixUpdateVersionLabel, nullptr, true}, {UiTarget::PadrixSerialLabel, nullptr, true},
      {UiTarget::PadrixSerialText, "PX00012345", false},
      {UiTarget::DeviceStatusLabel, nullptr, true},  {UiTarget::DeviceStatusText, "Connected", false},
      {UiTarget::DeviceVersionLabel, nullptr, true}, {UiTarget::DeviceVersionText, "1.8 (ADVANCED)", false},
      {UiTarget::DeviceUpdateVersionLabel, nullptr, true}, {UiTarget::DeviceSerialLabel, nullptr, true},
      {UiTarget::DeviceSerialText, "ZV3-000777", false},
  };
  for (const Text& t : texts) {
    auto* text = m_context->targets.Find<MyTransparentStaticText>(t.target);
    // Labels turn yellow and values white, the colours that the program's own column has from the
    // start.
    text->SetForegroundColour(t.label ? yellow : white);
    text->SetLabelText(t.value ? wxString(t.value) : text->GetLabelText());
  }
  for (UiTarget button : {UiTarget::BtnPadrixCheckUpdates, UiTarget::BtnPadrixManualUpdate,
                          UiTarget::BtnDeviceCheckUpdates, UiTarget::BtnDeviceManualUpdate}) {
    m_context->targets.Find<BtmpButton>(button)->SetActive(true);
  }
  // Both pickers have to be opened before the feeds below; the adapter's list would otherwise be
  // ignored and its starting text would stay in the picture.
  m_page->UpdateAdapterVersionPicker(0x080, {});
  m_page->UpdateDeviceVersionPicker(0x040, {});
  Feed(NotificationType::EVT_WK_LAST_CHECK, 0x021, {Entry(240), Entry(251, "BETA"), Entry(250, "STABLE", true)});
  Feed(NotificationType::EVT_WK_ADAPTER_VERSIONS, 0x001, {Entry(1.7), Entry(1.8)});
  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x080, {Entry(1.8)});
  Feed(NotificationType::EVT_WK_DEVICE_VERSIONS, 0x001, {Entry(1.8), Entry(1.9, "BETA")});
  Screen(m_page->Panel(), page).SaveFile(wxString(folder) + "/status_v3.png", wxBITMAP_TYPE_PNG);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A writable array, because mkdtemp replaces the six X in place.
  char pattern[] = "/tmp/voltrane-status-XXXXXX";
  // Has to come before RunGuiTests: the variables set from it below must be in place when the
  // toolkit starts, so that its settings and caches stay out of the user's home. The scale of 1
  // keeps page coordinates and screen pixels the same.
  g_home = ::mkdtemp(pattern);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    // Turns a toolkit assertion into a failure of the running test, where the default handler
    // could open a dialog and wait for an answer.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":"
                    << line;
    });
    return true;
  });
  // The tests are over by now, and their result is kept so that the clean-up does not change the
  // exit code.
  std::filesystem::remove_all(g_home);
  return result;
}
