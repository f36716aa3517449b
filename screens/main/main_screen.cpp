/*
 * Builds the content of the main window (the bars, the five pages in their host panel and the
 * secondary windows) and connects the parts. Clicks arrive through the handlers bound by id and
 * switch the page, open a window or leave as EVT_MS_* events through Raise. Notifications come in
 * through Deliver, which follows a table filled from the pages' own lists. ApplyDeviceState stores
 * the identity first and then lets the pages, the firmware button and the status line follow it.
 * The construction steps depend on each other and must keep their order.
 */
#include "screens/main/main_screen.h"

#include <utility>

#include <wx/log.h>
#include <wx/panel.h>

#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/dialog_error.h"
#include "controls/dialog_message.h"
#include "controls/dialog_yes_no.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/picture_file.h"
#include "controls/program_icons.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "core/version_number.h"
#include "screens/main/device_state_view.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_page.h"
#include "screens/main/status_line_texts.h"
#include "screens/diagnostics/dtc_page.h"
#include "screens/diagnostics/statistics_page.h"
#include "screens/sensors/sensors_page.h"
#include "windows/calibration/dialog_selector_warning.h"
#include "windows/calibration/selector_calibration_frame.h"
#include "windows/calibration/trigger_calibration_frame.h"
#include "screens/settings/settings_page.h"
#include "screens/status/status_page.h"
#include "windows/options/countries.h"
#include "windows/options/about_frame.h"
#include "windows/options/account_frame.h"
#include "windows/options/dialog_license.h"
#include "windows/options/dialog_privacy.h"
#include "windows/options/options_frame.h"
#include "windows/update/update_frame.h"
#include "platform/trace.h"

using namespace voltrane;

namespace {

// Identifiers of the bars' controls, allocated once in this order.
struct ShellIds {
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID minimize = wxWindow::NewControlId();
  wxWindowID tabs[MainScreen::kPageCount] = {wxWindow::NewControlId(), wxWindow::NewControlId(),
                                              wxWindow::NewControlId(), wxWindow::NewControlId(),
                                              wxWindow::NewControlId()};
  wxWindowID options = wxWindow::NewControlId();
  wxWindowID info = wxWindow::NewControlId();
  wxWindowID account = wxWindow::NewControlId();
  wxWindowID firmware = wxWindow::NewControlId();
};
// The ids are allocated at the first call and stay the same afterwards, so the id a control gets
// in BuildBars is the one BindHandlers binds.
const ShellIds& Ids() {
  static const ShellIds ids;
  return ids;
}

struct TabRow {
  const char* name;
  const char* pictures;
  wxPoint pos;
  wxSize size;
};

// Indexed by Page, so the rows must keep the order of that enumeration. The tabs touch each other:
// 20 + 135 = 155, 155 + 149 = 304 and so on. A changed width moves the tabs to its right.
const TabRow kTabRows[MainScreen::kPageCount] = {
    {"ID_BITMAPBUTTON_STATUS", "MENU_STATUS", {20, 114}, {135, 30}},
    {"ID_BITMAPBUTTON_SETTINGS", "MENU_SETTINGS", {155, 114}, {149, 30}},
    {"ID_BITMAPBUTTON_SENSORS", "MENU_SENSORS", {304, 114}, {148, 30}},
    {"ID_BITMAPBUTTON_STATISTICS", "MENU_STATISTICS", {452, 114}, {162, 30}},
    {"ID_BITMAPBUTTON_DTC", "MENU_DTC", {614, 114}, {109, 30}},
};

// Indexed by Page like kTabRows; the status tab's None keeps the other entries in their places.
const voltrane::UiTarget kTabTargets[MainScreen::kPageCount] = {
    voltrane::UiTarget::None, voltrane::UiTarget::TabSettings, voltrane::UiTarget::TabSensors,
    voltrane::UiTarget::TabStatistics, voltrane::UiTarget::TabDtc};

// The press must fall within this many pixels of the screen's top edge
// (the title band above the page tabs) to move the window.
constexpr unsigned kDragBandHeight = 115;

}  // namespace

wxBEGIN_EVENT_TABLE(MainScreen, BaseMainScreen)
  EVT_ERASE_BACKGROUND(MainScreen::OnEraseBackground)
wxEND_EVENT_TABLE()

MainScreen::MainScreen(wxWindow* parent, LanguageResources* languageResources, ConfigStore* configStore,
                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : BaseMainScreen(parent, languageResources, id, pos, size, style),
      m_languageResources(languageResources),
      m_configStore(configStore),
      m_style(style) {
  {
    // A missing picture gives an empty picture and no message.
    wxLogNull quiet;
    // Comes before BuildPages because it creates m_pageHost, the parent handed to each page.
    BuildBars();
    BuildPages();
  }
  // Needs the sensors page, whose wizards get their icons here. BindHandlers in turn needs the id
  // of the account window made here, so the three steps cannot change places.
  CreateSecondaryWindows();
  BindHandlers();
  // Leaves the status page showing, which agrees with the tab states set in BuildBars. The panels
  // are hidden directly and not through ShowPage, so no OnShown runs and no event is raised during
  // construction.
  for (int page = kSettings; page < kPageCount; ++page) PageWindow(static_cast<Page>(page))->Hide();
  // With automatic checks the lists that arrive later count as checked, so
  // an empty one reads "N/A" rather than "not checked".
  if (m_configStore->GetConfigValue(8) == "1") {
    m_statusPage->UpdateAdapterVersionPicker(0x80, {});
    m_statusPage->UpdateDeviceVersionPicker(0x40, {});
  }
  Layout();
}

MainScreen::~MainScreen() = default;

// The leading :: picks the free function; a plain LoadPicture would find this member, which takes
// no resources argument.
wxBitmap MainScreen::LoadPicture(const char* file) const { return ::LoadPicture(*m_languageResources, file); }

void MainScreen::BuildBars() {
  // Loads a set from the "main" pictures and keeps it in m_imageSets. The returned pointer stays
  // valid when the vector grows, since only the unique_ptr objects move and not the sets they own.
  const auto set = [this](const char* name) {
    m_imageSets.push_back(std::make_unique<ImageSet>(m_languageResources, "main", name));
    return m_imageSets.back().get();
  };
  m_bitmapButtonExit = new ToggleBtmpButton(this, Ids().exit, set("GUI_TOP_close"), true, 1, wxPoint(1150, 0),
                                            wxSize(47, 19), wxBORDER_NONE, wxDefaultValidator,
                                            "ID_BITMAPBUTTON_EXIT");
  m_bitmapButtonMinimize = new ToggleBtmpButton(this, Ids().minimize, set("GUI_TOP_minimize"), true, 1,
                                                wxPoint(1121, 0), wxSize(27, 19), wxBORDER_NONE,
                                                wxDefaultValidator, "ID_BITMAPBUTTON_MINIMIZE");
  for (int page = 0; page < kPageCount; ++page) {
    const TabRow& row = kTabRows[page];
    // State 0 marks the chosen tab and 1 the others. OnTab and ApplyDeviceState rely on the same
    // meaning.
    m_tabs[page] = new ToggleBtmpButton(this, Ids().tabs[page], set(row.pictures), true, page == kStatus ? 0 : 1,
                                        row.pos, row.size, wxBORDER_NONE, wxDefaultValidator, row.name);
    RegisterTarget(kTabTargets[page], m_tabs[page]);
  }
  m_bitmapButtonMainOptions = new BtmpButton(this, Ids().options, set("btn_opt"), true, wxPoint(1139, 115),
                                             wxSize(28, 28), wxBORDER_NONE, wxDefaultValidator,
                                             "ID_BITMAPBUTTON_MAIN_OPTIONS");
  m_bitmapButtonMainInfo = new BtmpButton(this, Ids().info, set("btn_info"), true, wxPoint(1167, 115),
                                          wxSize(28, 28), wxBORDER_NONE, wxDefaultValidator,
                                          "ID_BITMAPBUTTON_MAIN_INFO");
  m_bitmapButtonMainAccount = new BtmpButton(this, Ids().account, set("btn_acc"), true, wxPoint(1111, 115),
                                             wxSize(28, 28), wxBORDER_NONE, wxDefaultValidator,
                                             "ID_BITMAPBUTTON_MAIN_ACCOUNT");

  m_statusText = new MyTransparentStaticText(this, wxWindow::NewControlId(), wxString(), ToColour(ColourYellow),
                                             wxPoint(35, 704), wxDefaultSize, 0, "staticText");
  RegisterTarget(UiTarget::StatusText, m_statusText);

  m_bmpDeviceNone = LoadPicture("main/dev_none.png");
  m_bmpDeviceReconnecting = LoadPicture("main/dev_recon.png");
  m_bmpDeviceUnitV2 = LoadPicture("main/dev_zirel_v2.png");
  m_bmpDeviceUnitV3 = LoadPicture("main/dev_zirel_v3.png");
  m_bmpDeviceKorvaline = LoadPicture("main/dev_kvr.png");
  m_bmpDeviceUnknown = LoadPicture("main/dev_unkn.png");
  // The panel is given the address of a member and not a bitmap of its own making, so the picture
  // is loaded before this line. The same holds for the USB picture below.
  m_devicePicture = new ImagePanel(this, wxID_ANY, &m_bmpDeviceNone, wxPoint(907, 698), wxSize(218, 30), m_style);
  m_bmpUsbOff = LoadPicture("main/usb_off.png");
  m_bmpUsbSearch = LoadPicture("main/usb_search.png");
  m_bmpUsbOn = LoadPicture("main/usb_on.png");
  m_usbPicture = new ImagePanel(this, wxID_ANY, &m_bmpUsbOff, wxPoint(1125, 698), wxSize(75, 30), m_style);
  RegisterTarget(UiTarget::DevicePicture, m_devicePicture);
  RegisterTarget(UiTarget::UsbPicture, m_usbPicture);
  // These register the addresses of the members, so the bitmaps must stay where they are for as
  // long as the table is used.
  RegisterPicture(UiPicture::DeviceNone, &m_bmpDeviceNone);
  RegisterPicture(UiPicture::DeviceReconnecting, &m_bmpDeviceReconnecting);
  RegisterPicture(UiPicture::DeviceUnitV2, &m_bmpDeviceUnitV2);
  RegisterPicture(UiPicture::DeviceUnitV3, &m_bmpDeviceUnitV3);
  RegisterPicture(UiPicture::DeviceKorvaline, &m_bmpDeviceKorvaline);
  RegisterPicture(UiPicture::DeviceUnknown, &m_bmpDeviceUnknown);
  RegisterPicture(UiPicture::UsbOff, &m_bmpUsbOff);
  RegisterPicture(UiPicture::UsbSearch, &m_bmpUsbSearch);
  RegisterPicture(UiPicture::UsbOn, &m_bmpUsbOn);

  // All four sets are loaded once, so that ApplyDeviceState can switch the firmware button by
  // pointer alone. The button starts with the "none" set, the one a device of "NONE" gets.
  m_imgFirmNone = set("firm_none");
  m_imgFirmBasic = set("firm_basic");
  m_imgFirmAdv = set("firm_adv");
  m_imgFirmExp = set("firm_exp");
  m_btnMainDeviceFirmware = new BtmpButton(this, Ids().firmware, m_imgFirmNone, true, wxPoint(699, 698),
                                           wxSize(208, 30), wxBORDER_NONE, wxDefaultValidator,
                                           "ID_BTN_MAIN_DEVICE_FIRMWARE");

  // Fills the space between the bars: the tabs end at 114 + 30 = 144, and 144 + 554 = 698 is where
  // the bottom bar's pictures begin.
  m_pageHost = new wxPanel(this, wxID_ANY, wxPoint(0, 144), wxSize(1200, 554), m_style, "panel");
}

// Creates the dialogs and frames once; later calls show these same objects. Most belong to the
// screen's parent, but the account and update windows belong to the screen itself and get fresh
// ids. BindHandlers uses the account window's id to catch its privacy-policy event.
void MainScreen::CreateSecondaryWindows() {
  wxWindow* owner = GetParent();
  const wxIconBundle icons = ProgramIcons(*m_languageResources);
  m_dialogError = new DialogError(owner, wxID_ANY, m_languageResources, wxPoint(0, 0), wxSize(341, 163), m_style);
  m_dialogError->SetIcons(icons);
  m_targets.RegisterErrorBox(m_dialogError);
  m_dialogYesNo = new DialogYesNo(owner, wxID_ANY, m_languageResources, wxPoint(0, 0), wxSize(341, 163), m_style);
  m_dialogYesNo->SetIcons(icons);
  m_dialogMessage =
      new DialogMessage(owner, wxID_ANY, m_languageResources, wxPoint(0, 0), wxSize(341, 163), m_style);
  m_dialogMessage->SetIcons(icons);
  m_optionsFrame = new OptionsFrame(owner, wxID_ANY, m_languageResources, m_configStore, wxPoint(0, 0),
                                    wxSize(1000, 528), m_style);
  m_optionsFrame->SetIcons(icons);
  m_dialogLicense = new DialogLicense(owner, wxID_ANY, m_languageResources, wxPoint(0, 0), wxSize(615, 548), m_style);
  m_dialogLicense->SetIcons(icons);
  m_dialogPrivacy = new DialogPrivacy(owner, wxID_ANY, m_languageResources, wxPoint(0, 0), wxSize(615, 548), m_style);
  m_dialogPrivacy->SetIcons(icons);
  m_aboutFrame = new AboutFrame(owner, wxID_ANY, m_languageResources, m_configStore, wxPoint(0, 0),
                                wxSize(340, 325), m_style);
  m_aboutFrame->SetIcons(icons);
  m_accountFrame = new AccountFrame(this, wxWindow::NewControlId(), m_languageResources, m_configStore,
                                    wxPoint(0, 0), wxSize(847, 528), m_style);
  m_accountFrame->SetIcons(icons);
  m_updateFrame = new UpdateFrame(this, wxWindow::NewControlId(), m_languageResources, m_configStore, wxPoint(0, 0),
                                  wxSize(1000, 558), m_style);
  m_updateFrame->SetIcons(icons);
  m_sensorsPage->TriggerWizard()->SetIcons(icons);
  m_sensorsPage->SelectorWizard()->SetIcons(icons);
  m_sensorsPage->SelectorWarning()->SetIcons(icons);
  // Registered here and not with the other targets in BuildBars, because the update window does
  // not exist until now.
  RegisterTarget(UiTarget::UpdateFramePicture, m_updateFrame->PicturePanel());
}

void MainScreen::BindHandlers() {
  // Button events travel from a control up to its parent, so handlers bound on the screen by id
  // receive the clicks of its child buttons.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Raise(EVT_MS_EXIT); }, Ids().exit);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Raise(EVT_MS_MINIMIZE); }, Ids().minimize);
  for (int page = 0; page < kPageCount; ++page) {
    // The page number is captured by value, so each handler keeps its own tab after the loop
    // variable is gone.
    Bind(wxEVT_BUTTON, [this, page](wxCommandEvent&) { OnTab(static_cast<Page>(page)); }, Ids().tabs[page]);
  }
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFirmwareButton(); }, Ids().firmware);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Present(*m_optionsFrame); }, Ids().options);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Present(*m_aboutFrame); }, Ids().info);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    Present(*m_accountFrame);
    m_accountFrame->FocusNothing();
  }, Ids().account);
  // The account window's privacy-policy item goes to the frame, which shows
  // the policy.
  Bind(EVT_ACCOUNT_PRIVACY_POLICY, [this](wxCommandEvent&) { Raise(EVT_MS_ACCOUNT); }, m_accountFrame->GetId());
  // Only the screen's own surface: a press on a child control is the child's.
  Bind(wxEVT_MOTION, &MainScreen::OnMouseMotion, this);
  Bind(wxEVT_LEFT_DOWN, &MainScreen::OnLeftDown, this);
  // The second press of a double click is a press like any other.
  Bind(wxEVT_LEFT_DCLICK, &MainScreen::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &MainScreen::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &MainScreen::OnCaptureLost, this);
}

// Creates the pages, hands them to m_pages, then links them and fills the notification routes. All
// five are constructed before one is stored, so a page's constructor finds no sibling through
// PageWindow or GetSettingValue. The bars and the status line exist by then.
void MainScreen::BuildPages() {
  auto status = std::make_unique<StatusPage>(m_pageHost, *this);
  auto settings = std::make_unique<SettingsPage>(m_pageHost, *this);
  auto sensors = std::make_unique<SensorsPage>(m_pageHost, *this);
  auto statistics = std::make_unique<StatisticsPage>(m_pageHost, *this);
  auto dtc = std::make_unique<DtcPage>(m_pageHost, *this);
  // The typed pointers are taken before the moves below, which leave the local unique_ptrs empty.
  // They own nothing and live as long as the entries in m_pages.
  m_statusPage = status.get();
  m_settingsPage = settings.get();
  m_sensorsPage = sensors.get();
  m_statisticsPage = statistics.get();
  m_dtcPage = dtc.get();
  m_pages[kStatus] = std::move(status);
  m_pages[kSettings] = std::move(settings);
  m_pages[kSensors] = std::move(sensors);
  m_pages[kStatistics] = std::move(statistics);
  m_pages[kDtc] = std::move(dtc);

  // The settings rules read the sensors page's settings and sub-page.
  m_settingsPage->SetSensorsLink(
      [this](int index) {
        // -1 stands for a setting the sensors page does not have, the same answer GetSettingValue
        // gives.
        const auto value = m_sensorsPage->SettingValue(index);
        return value ? *value : -1;
      },
      [this] {
        // State 0 is the chosen sub-tab, as with the main tabs. V3 is asked first, and None
        // results when neither is chosen.
        if (m_sensorsPage->TabV3()->GetState() == 0) return SensorsSubPage::V3;
        if (m_sensorsPage->TabV2()->GetState() == 0) return SensorsSubPage::V2;
        return SensorsSubPage::None;
      });
  // A click on the settings page runs the sensors page's share of the view
  // too, with the settings page's rows (the sensors page's own copy of them
  // is the last snapshot's).
  m_settingsPage->SetRowsChangedListener([this] {
    SettingArray values{};
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
      // Rows up to and including D_Setting_ActiveBreak come from the settings page and the later
      // ones from the sensors page. A row the sensors page lacks counts as 0 here, unlike the -1
      // of the link above.
      const int value = i <= D_Setting_ActiveBreak ? m_settingsPage->ShownValue(i)
                                                   : m_sensorsPage->SettingValue(i).value_or(0);
      values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(value);
    }
    m_sensorsPage->UpdateSettingsView(SETTINGS_VIEW_ROWS | SETTINGS_VIEW_SENSORS, values, {});
  });
  // And a click on the sensors page runs the settings page's share, so
  // that what the rules force there (PrecockingMode) is saved with it.
  m_sensorsPage->SetSettingsLink([this](int index) { return m_settingsPage->ShownValue(index); },
                                 [this](std::uint16_t flags) { m_settingsPage->RefreshSettingsView(flags); });
  // Asks each page which types it handles and adds it to those routes. Pages sharing a type are
  // later called in Page order. A page that listed a type twice would be called twice for it, and
  // a type beyond the table gets no route.
  for (const auto& page : m_pages) {
    for (NotificationType type : page->HandledNotifications()) {
      const auto index = static_cast<std::size_t>(type);
      if (index < m_routes.size()) m_routes[index].push_back(page.get());
    }
  }
  m_dtcPage->SetCountryName([](int index) { return std::string(CountryNameOfStored(std::to_string(index))); });
}

wxWindow* MainScreen::PageWindow(Page page) const { return m_pages[page] ? m_pages[page]->Panel() : nullptr; }

// A click on a tab in state 1 switches the page. A click on the tab already chosen skips the
// switch, yet still passes OnTabClicked to the pages and empties the status line. The pages hear
// of the click after ShowPage, so their panels are already shown or hidden.
void MainScreen::OnTab(Page clicked) {
  if (m_tabs[clicked]->GetState() == 1) {
    for (int page = 0; page < kPageCount; ++page) m_tabs[page]->SetState(page == clicked ? 0 : 1);
    ShowPage(clicked);
  }
  // Every tab but the statistics tab removes a statistic's highlight.
  if (clicked != kStatistics) m_statisticsPage->HighlightStatistic(0);
  for (int page = 0; page < kPageCount; ++page) {
    if (m_pages[page]) m_pages[page]->OnTabClicked(page == clicked);
  }
  // Sets the label directly and not through SetStatusText, so clearing the line on a tab click
  // writes no trace and keeps the colour.
  m_statusText->SetLabelText(wxString());
}

// Shows one page's panel and hides the others. It does not touch the tab states, so the callers
// set these themselves before calling.
void MainScreen::ShowPage(Page shown) {
  for (int page = 0; page < kPageCount; ++page) {
    wxWindow* window = PageWindow(static_cast<Page>(page));
    if (!window) continue;
    window->Show(page == shown);
    // Runs after Show, so the page finds its panel switched on; the statistics page, for one,
    // catches up here on a temperature that came while it was hidden.
    if (page == shown) m_pages[page]->OnShown();
  }
  // Tab clicks and the Korvaline's forced status page alike: the worker's
  // poll pace follows what is on screen.
  if ((shown == kSensors) != m_sensorsPageShown) {
    m_sensorsPageShown = shown == kSensors;
    Raise(EVT_MS_SENSORS_PAGE, wxString(), m_sensorsPageShown ? 1 : 0);
  }
}

void MainScreen::OnFirmwareButton() {
  // The update window opens for a "ZIREL" device only; with another device or none the click does
  // nothing.
  if (!m_identity.IsUnit()) return;
  Present(*m_updateFrame);
}

// Works for a window that is already open too: it is centred again and brought to the front. The
// last call is the window's own Raise, not the event-raising method of this class.
void MainScreen::Present(wxWindow& window) {
  window.Centre(wxBOTH);
  window.Show();
  window.Raise();
}

void MainScreen::OnLeftDown(wxMouseEvent& event) {
  // With the mouse captured, movement and the release still arrive when the pointer leaves the
  // screen. The check is needed because double clicks come here too, and a window must not capture
  // the mouse twice.
  if (!HasCapture()) CaptureMouse();
  const wxPoint mouse = wxGetMousePosition();
  const wxPoint corner = GetScreenPosition();
  // The cast makes one comparison enough: a negative distance wraps to a huge number and fails the
  // test. Distances 0 to 114 start a drag and 115 does not.
  const auto below = static_cast<unsigned>(mouse.y - corner.y);
  m_dragging = below < kDragBandHeight;
  if (m_dragging) {
    // The grip point relative to the screen's corner, fixed for the whole drag. With the corner at
    // (300, 200) and the mouse at (340, 220) it is (40, 20).
    m_dragOffsetX = mouse.x - corner.x;
    m_dragOffsetY = mouse.y - corner.y;
  }
  event.Skip();
}

void MainScreen::OnMouseMotion(wxMouseEvent& event) {
  // Both conditions are needed: the button may be down after a press below the drag band, which
  // must not move the window. Raise adds the stored offset to the event.
  if (m_dragging && event.LeftIsDown()) {
    Raise(EVT_MS_MOVE, wxString(), 0);
  }
  event.Skip();
}

void MainScreen::OnLeftUp(wxMouseEvent& event) {
  // Ends what OnLeftDown began. A release without a capture, such as one whose press went to
  // another window, changes nothing.
  if (HasCapture()) {
    m_dragging = false;
    ReleaseMouse();
  }
  event.Skip();
}

// The system has already taken the capture away, so there is nothing to release; only the drag
// must end. wxWidgets expects a window that captures the mouse to handle this event.
void MainScreen::OnCaptureLost(wxMouseCaptureLostEvent&) { m_dragging = false; }

void MainScreen::OnEraseBackground(wxEraseEvent&) {
  // The background picture covers the screen; erasing would only flicker.
}

// The common way out for the screen's events. Only EVT_MS_MOVE carries a drag offset; the others
// pass null, so a handler may read the offset for that type alone.
void MainScreen::Raise(wxEventType type, const wxString& text, int number) {
  if (type == EVT_MS_MOVE) {
    // Processing is synchronous: the offset lives until every handler has run.
    DragOffset offset{m_dragOffsetX, m_dragOffsetY};
    RaiseMainScreenEvent(*this, type, text, number, &offset);
    return;
  }
  RaiseMainScreenEvent(*this, type, text, number, nullptr);
}

// Reuses the one yes/no dialog, so both texts are set before each showing. ShowModal returns after
// the answer but runs the event loop meanwhile, so notifications may have changed the screen's
// state by then.
bool MainScreen::Ask(const wxString& title, const wxString& message) {
  m_dialogYesNo->SetTitleText(title);
  m_dialogYesNo->SetMessageText(message);
  m_dialogYesNo->CentreOnParent(wxBOTH);
  // Only the result 5103 counts as yes; whatever else ends the dialog reads as no.
  return m_dialogYesNo->ShowModal() == 5103;
}

void MainScreen::ShowMessage(const wxString& title, const wxString& message) {
  m_dialogMessage->ShowMessage(title, message);
}

void MainScreen::SetStatus(const wxString& text, const wxColour& colour) {
  // The colour goes first, because SetStatusText repaints the line and should find it already set.
  // Calling SetStatusText alone keeps the colour of the previous message.
  m_statusText->SetForegroundColour(colour);
  SetStatusText(text);
}

wxString MainScreen::StatusText() const { return m_statusText->GetLabelText(); }

wxWindow* MainScreen::StatusLine() const { return m_statusText; }

void MainScreen::SetStatusText(const wxString& text) {
  m_statusText->SetLabelText(text);
  m_statusText->Refresh();
  Trace("\nstatus line: " + std::string(text.utf8_str()) + "\n");
}

void MainScreen::RegisterTarget(UiTarget target, wxWindow* window) { m_targets.Register(target, window); }

void MainScreen::RegisterPicture(UiPicture picture, const wxBitmap* bitmap) { m_targets.Register(picture, bitmap); }

// Lists the types that at least one page handles, in rising order and each once, even when several
// pages share a type.
std::vector<NotificationType> MainScreen::PageNotifications() const {
  std::vector<NotificationType> types;
  for (std::size_t type = 0; type < m_routes.size(); ++type) {
    if (!m_routes[type].empty()) types.push_back(static_cast<NotificationType>(type));
  }
  return types;
}

void MainScreen::Deliver(const Notification& notification) {
  const auto type = static_cast<std::size_t>(notification.type);
  // Keeps the index inside the table; a type beyond it is ignored, as is one with an empty route.
  if (type >= m_routes.size()) return;
  for (ScreenPage* page : m_routes[type]) page->OnNotification(notification);
}

// The first page that has the setting answers, in Page order, so where two pages hold the same
// index the earlier one wins. Without an answer the result is -1.
int MainScreen::GetSettingValue(int index) const {
  for (const auto& page : m_pages) {
    if (!page) continue;
    if (const auto value = page->SettingValue(index)) return *value;
  }
  return -1;
}

// Takes over a new device identity in a fixed order: the tabs are locked or freed by comparing the
// old and the new device, then the identity is replaced, then the pages are told, and last the
// firmware button, the upgrade button and the status line are set from the device-state table.
void MainScreen::ApplyDeviceState(std::string device, std::string deviceType, std::string deviceFirmwareType,
                                  std::string deviceFirmwareState, double deviceVersionNumber,
                                  std::int32_t deviceBetaVersionNumber, bool regionalLockState) {
  // A Korvaline can be updated only: its status page is all there is.
  if (device == "KRV") {
    // Brings the tabs in line with the forced page, since ShowPage leaves them alone. The status
    // tab stays active while the others are switched off.
    m_tabs[kStatus]->SetState(0);
    for (int page = kSettings; page < kPageCount; ++page) {
      m_tabs[page]->SetState(1);
      m_tabs[page]->SetActive(false);
    }
    ShowPage(kStatus);
  } else if (m_identity.device == "KRV") {
    // m_identity still holds the previous device here, so the tabs are freed only on the change
    // away from "KRV". Storing the new identity earlier would leave them locked.
    for (int page = kSettings; page < kPageCount; ++page) m_tabs[page]->SetActive(true);
  }

  // The texts are moved out of the parameters, so from here on they must be read from m_identity.
  m_identity.device = std::move(device);
  m_identity.deviceType = std::move(deviceType);
  m_identity.firmwareType = std::move(deviceFirmwareType);
  m_identity.firmwareState = std::move(deviceFirmwareState);
  m_identity.betaVersion = deviceBetaVersionNumber;
  // Stored as a whole number so that versions compare exactly: 1.6 becomes 160, the limit
  // ChooseDeviceStateView tests.
  m_identity.versionHundredths = VersionHundredths(deviceVersionNumber);
  m_identity.regionalLock = regionalLockState;

  // The pages are told after the last field is set, so they cannot see a mix of the old and the
  // new device.
  for (const auto& page : m_pages) {
    if (page) page->OnIdentityChanged();
  }

  // As an example, a V2 unit running the NORMAL main program 1.6 gets the "none" pictures, a
  // hidden upgrade button and the orange old-version text.
  const DeviceStateView view = ChooseDeviceStateView(m_identity);
  switch (view.pictures) {
    case FirmwarePictures::None: m_btnMainDeviceFirmware->SetImages(m_imgFirmNone); break;
    case FirmwarePictures::Basic: m_btnMainDeviceFirmware->SetImages(m_imgFirmBasic); break;
    case FirmwarePictures::Advanced: m_btnMainDeviceFirmware->SetImages(m_imgFirmAdv); break;
    case FirmwarePictures::Expert: m_btnMainDeviceFirmware->SetImages(m_imgFirmExp); break;
    case FirmwarePictures::Untouched: break;
  }
  if (view.upgrade != UpgradeButton::Untouched) m_updateFrame->ShowUpgradeButton(view.upgrade == UpgradeButton::Shown);
  // Read after the pages have reacted, so a message one of them has just set is the one judged
  // below.
  const wxString status = StatusText();
  switch (view.status) {
    case StatusLineChange::ClearUnsupportedFirmware:
      // Only the unsupported-firmware text is removed; another message on the line stays with its
      // colour.
      if (status == kUnsupportedFirmwareText) SetStatus(wxString(), ToColour(ColourYellow));
      break;
    case StatusLineChange::WarnOldV2: SetStatus(kOldV2Text, ToColour(ColourOrange)); break;
    case StatusLineChange::WarnUnsupportedFirmware: SetStatus(kUnsupportedFirmwareText, ToColour(ColourOrange)); break;
    case StatusLineChange::WarnUnsupportedDevice: SetStatus(kUnsupportedDeviceText, ToColour(ColourOrange)); break;
    case StatusLineChange::ClearUnlessFailure:
      // What went wrong stays readable after the device is gone.
      SetStatus(IsFailureText(status.utf8_string()) ? status : wxString(), ToColour(ColourYellow));
      break;
    case StatusLineChange::Untouched: break;
  }
}

int MainScreen::GetReportAnswer(int question) const { return m_dtcPage->ReportAnswer(question); }

// These getters pass the question on to the page that holds the answer, so they return its state
// at the time of the call. They do not test the page pointers and so may be used only once
// BuildPages has run.
wxString MainScreen::DeviceFirmwarePath() const { return m_statusPage->DeviceFirmwarePath(); }
wxString MainScreen::AdapterFirmwarePath() const { return m_statusPage->AdapterFirmwarePath(); }
UpdateEntry MainScreen::DeviceUpdateEntry() const { return m_statusPage->DeviceUpdateEntry(); }
UpdateEntry MainScreen::AdapterUpdateEntry() const { return m_statusPage->AdapterUpdateEntry(); }
UpdateEntry MainScreen::VltUpdateEntry() const { return m_statusPage->VltUpdateEntry(); }
// 0 to 2 for a chosen counter and -1 for none, as the statistics page numbers them.
int MainScreen::GetSelectedCounter() const { return m_statisticsPage->SelectedCounter(); }
ReportRequest MainScreen::ReportForm(bool send) const { return m_dtcPage->ReportForm(send); }
