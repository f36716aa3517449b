/*
 * Runs the sensors page: builds a V2 and a V3 view on one panel and turns clicks, typed numbers
 * and slider moves into setting changes. A change is written into the controls first; where
 * dependent rows need it, RefreshSettingsView then recomputes the view from what the controls
 * show, and an event goes out last. Worker snapshots arrive through OnNotification and pass
 * through the same UpdateSettingsView. The controls themselves hold the sensor settings, so
 * CurrentValue asks them before it falls back on the settings link or the stored snapshot.
 */
#include "screens/sensors/sensors_page.h"

#include <wx/log.h>
#include <wx/textctrl.h>

#include "controls/bitmap_dual_slider.h"
#include "controls/bitmap_dual_trigger_slider.h"
#include "controls/bitmap_trigger_slider.h"
#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/selector_indicator.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "core/text_helpers.h"
#include "platform/gui/sound_player.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"
#include "screens/sensors/sensor_rules.h"
#include "screens/sensors/sensors_ids.h"
#include "screens/sensors/sensors_v2_view.h"
#include "worker/settings_values.h"
#include "windows/calibration/dialog_selector_warning.h"
#include "windows/calibration/selector_calibration_frame.h"
#include "windows/calibration/trigger_calibration_frame.h"

using namespace voltrane;
using namespace voltrane::sensors;

namespace {

constexpr std::uint16_t kViewSensors = 0x002;
// Contains the kViewSensors bit, so it also runs the sensors part of UpdateSettingsView. The extra
// bit 0x001 is not tested on this page; it reaches the link given to SetSettingsLink, which
// receives the same flags.
constexpr std::uint16_t kViewRowsSensors = 0x003;
constexpr std::uint16_t kViewStatus = 0x004;
constexpr std::uint16_t kViewOnlyAutosave = 0x008;
constexpr std::uint16_t kViewCdResetsMode = 0x020;
constexpr std::uint16_t kViewTriggerRange = 0x040;
constexpr std::uint16_t kViewSelectorPoints = 0x080;
constexpr std::uint16_t kViewSelectorMode2 = 0x100;
constexpr std::uint16_t kViewSelectorMode01 = 0x200;

// The settings each view holds: the V2 view the four of the V2's sensors,
// the V3 view the seven of the V3's trigger and selector.
bool IsV2ViewSetting(int index) {
  // The four indices must stay consecutive: BindHandlers and UpdateSettingsView walk the same span
  // and expect a V2 row for each.
  return index >= D_Setting_TriggerSensitivity && index <= D_Setting_TriggerSensitivity2;
}
bool IsV3ViewSetting(int index) {
  return index >= D_Setting_V3TriggerSensitivity && index <= D_Setting_SelectorCalibration2;
}

// High byte first: 0x01 followed by 0xF4 gives 500. `at` may be 7 at most, since two bytes are
// read.
std::uint16_t Word(const std::array<std::uint8_t, 9>& x, int at) { return std::uint16_t(x[at] << 8 | x[at + 1]); }

// Trace names of the trigger members, in EntryMember order.
const char* const kEntryHandlerNames[9] = {
    "OnBtnTriggerSensitivityValueEnter",  "OnBtnTriggerSensitivityLeftClick",  "OnBtnTriggerSensitivityRightClick",
    "OnBtnTriggerSensitivity1ValueEnter", "OnBtnTriggerSensitivity1LeftClick", "OnBtnTriggerSensitivity1RightClick",
    "OnBtnTriggerSensitivity2ValueEnter", "OnBtnTriggerSensitivity2LeftClick", "OnBtnTriggerSensitivity2RightClick",
};

wxColour Yellow() { return wxColour(ColourYellow.r, ColourYellow.g, ColourYellow.b); }

}  // namespace

SensorsPage::SensorsPage(wxWindow* pageHost, ScreenContext& context)
    : m_context(context), m_pictures(std::make_unique<PictureStore>(context.Resources())) {
  // Holds back the toolkit's log messages until the constructor ends, so a picture that cannot be
  // loaded opens no message box.
  const wxLogNull quiet;
  const long style = context.ScreenStyle();
  // The panel comes first because both views and the tabs are created as its children.
  m_page = new ImagePanel(pageHost, wxID_ANY, m_pictures->Bitmap("p_sensors/bg.png"), wxPoint(0, 0),
                          wxSize(1200, 554), style);
  m_v2 = std::make_unique<SensorsV2View>(m_page, context.Resources(), style);
  m_v3 = std::make_unique<SensorsV3View>(m_page, context.Resources(), style);
  const SensorsIds& ids = SensorsIds::Get();
  m_tabV2 = new ToggleBtmpButton(m_page, ids.tabV2, m_pictures->Set("p_sensors", "V2"), true, 0, wxPoint(1086, 20),
                                 wxSize(44, 18), wxBORDER_NONE | wxCLIP_CHILDREN, wxDefaultValidator,
                                 "ID_BTN_PNL_SENSORS_V2");
  m_tabV3 = new ToggleBtmpButton(m_page, ids.tabV3, m_pictures->Set("p_sensors", "V3"), true, 1, wxPoint(1136, 20),
                                 wxSize(44, 18), wxBORDER_NONE | wxCLIP_CHILDREN, wxDefaultValidator,
                                 "ID_BTN_PNL_SENSORS_V3");

  // The wizards and the warning hang on the screen window rather than on the page panel, so
  // deleting the panel does not remove them; they need their own places in m_ownWindows.
  wxWindow* screen = &context.ScreenWindow();
  m_triggerWizard = new TriggerCalibrationFrame(screen, ids.triggerWizard, &context.Resources(), &context.Config());
  m_selectorWizard = new SelectorCalibrationFrame(screen, ids.selectorWizard, &context.Resources(), &context.Config());
  m_selectorWarning = new DialogSelectorWarning(screen, wxID_ANY, &context.Resources());

  m_ownWindows = {m_page, m_triggerWizard, m_selectorWizard, m_selectorWarning};
  // Until the first snapshot: cycle detection on, as a unit's defaults have it.
  m_snapshot[D_Setting_CycleDetection] = 1;
  // Has to follow the construction of both views and the wizards, because it reads the rows' ids
  // and binds on the wizard frames.
  BindHandlers();
  m_page->Hide();
}

// Weak references skip whatever the window tree has already destroyed, so nothing is deleted
// twice. The windows go in the body, before the members, so the pictures held by m_pictures
// outlive the controls that borrow them.
SensorsPage::~SensorsPage() {
  for (wxWeakRef<wxWindow>& window : m_ownWindows)
    if (window) delete window.get();
}

wxWindow* SensorsPage::Panel() { return m_page; }

// Has to match the cases in OnNotification: a type missing here is not routed to the page, and its
// case would not run.
std::vector<NotificationType> SensorsPage::HandledNotifications() const {
  return {NotificationType::EVT_WK_SETTINGS_VIEW,        NotificationType::EVT_WK_SENSOR_STATUS,
          NotificationType::EVT_WK_SENSORS_VIEW,         NotificationType::EVT_WK_CALIBRATION_STEP,
          NotificationType::EVT_WK_TRIGGER_CALIBRATION,  NotificationType::EVT_WK_SELECTOR_CALIBRATION};
}

// The controls' command events climb to the page panel, so the handlers are bound there by window
// id instead of on each control.
void SensorsPage::BindHandlers() {
  const SensorsIds& ids = SensorsIds::Get();
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTab(false); }, ids.tabV2);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTab(true); }, ids.tabV3);

  for (int setting = D_Setting_TriggerSensitivity; setting <= D_Setting_TriggerSensitivity2; ++setting) {
    OptionRow& row = m_v2->Row(setting);
    for (std::size_t k = 0; k < row.ids.size(); ++k) {
      // The stored value is the button's place in the row plus the row's offset: with an offset of
      // 1, the first button stores 1.
      const int value = int(k) + row.valueOffset;
      m_page->Bind(wxEVT_BUTTON, [this, setting, value](wxCommandEvent&) { OnOption(setting, value, kViewSensors); },
                   row.ids[k]);
    }
  }
  for (std::size_t k = 0; k < 2; ++k)
    m_page->Bind(
        wxEVT_BUTTON, [this, k](wxCommandEvent&) { OnOption(D_Setting_TriggerMode, int(k), kViewRowsSensors); },
        ids.triggerMode[k]);
  for (std::size_t k = 0; k < 3; ++k) {
    // The chosen selector mode also steers the trigger mode: modes 0 and 1 carry the flag that
    // sets it to 0, mode 2 the flag that sets it to 1 while cycle detection is 1.
    const std::uint16_t flags = k < 2 ? std::uint16_t(kViewRowsSensors | kViewSelectorMode01)
                                      : std::uint16_t(kViewRowsSensors | kViewSelectorMode2);
    m_page->Bind(wxEVT_BUTTON, [this, k, flags](wxCommandEvent&) { OnOption(D_Setting_SelectorMode, int(k), flags); },
                 ids.selectorMode[k]);
  }

  // The toolkit declares these two types for scroll events. Wrapping them again lets Bind accept
  // handlers that take a plain command event.
  const wxEventTypeTag<wxCommandEvent> changed(wxEVT_SCROLL_CHANGED);
  const wxEventTypeTag<wxCommandEvent> release(wxEVT_SCROLL_THUMBRELEASE);
  // The last argument is the first entry the slider writes to: entry 0 for the single slider, 1
  // and 2 for the dual one, 3 and 4 for the selector.
  m_page->Bind(changed, [this](wxCommandEvent& e) { OnSliderChanged(e, 0); }, ids.triggerSlider);
  m_page->Bind(changed, [this](wxCommandEvent& e) { OnSliderChanged(e, 1); }, ids.dualTriggerSlider);
  m_page->Bind(changed, [this](wxCommandEvent& e) { OnSliderChanged(e, 3); }, ids.selectorSlider);
  m_page->Bind(release, &SensorsPage::OnTriggerSliderRelease, this, ids.triggerSlider);
  m_page->Bind(release, &SensorsPage::OnDualTriggerSliderRelease, this, ids.dualTriggerSlider);
  m_page->Bind(release, &SensorsPage::OnSelectorSliderRelease, this, ids.selectorSlider);

  // The three tables follow the order of the ids in SensorsIds (trigger, trigger 1, trigger 2,
  // point 1, point 2). A changed order in one place would tie an entry to another setting.
  const EntryMember enter[5] = {EntryMember::TriggerEnter, EntryMember::Trigger1Enter, EntryMember::Trigger2Enter,
                                EntryMember::Point1Enter, EntryMember::Point2Enter};
  const EntryMember left[5] = {EntryMember::TriggerLeft, EntryMember::Trigger1Left, EntryMember::Trigger2Left,
                               EntryMember::Point1Left, EntryMember::Point2Left};
  const EntryMember right[5] = {EntryMember::TriggerRight, EntryMember::Trigger1Right, EntryMember::Trigger2Right,
                                EntryMember::Point1Right, EntryMember::Point2Right};
  for (std::size_t i = 0; i < 5; ++i) {
    // Copied into locals so that each handler captures its own member by value; the tables are
    // gone once this method returns.
    const EntryMember e = enter[i], l = left[i], r = right[i];
    m_page->Bind(wxEVT_TEXT_ENTER, [this, e](wxCommandEvent&) { OnEntry(e); }, ids.entries[i]);
    m_page->Bind(wxEVT_BUTTON, [this, l](wxCommandEvent&) { OnEntry(l); }, ids.leftArrows[i]);
    m_page->Bind(wxEVT_BUTTON, [this, r](wxCommandEvent&) { OnEntry(r); }, ids.rightArrows[i]);
  }

  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    Trace("\n\nOnBtnSensV3TriggerCalibrationClick");
    // This asks for the wizard only by event; the frame's state is set later, when a trigger
    // calibration notification reaches SetState.
    m_context.Raise(EVT_MS_TRIGGER_CALIBRATION, "step_show_frame", 0);
  }, ids.triggerCalibration);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    Trace("\n\nOnBtnSensV3SelectorCalibrationClick");
    m_context.Raise(EVT_MS_SELECTOR_CALIBRATION, "step_show_frame", 0);
  }, ids.selectorCalibration);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadOptimal(true); }, ids.loadOptimalV3);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadOptimal(false); }, ids.loadOptimalV2);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_context.Raise(EVT_MS_CALIBRATION_START); }, ids.calibStart);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    ApplyCalibrationPanel(kCalibPanelNext, CalibrationPanel::Source::User);
  }, ids.calibNext);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    ApplyCalibrationPanel(kCalibPanelCancel, CalibrationPanel::Source::User);
  }, ids.calibCancel);

  // The wizards' own events are caught on the wizards, before they climb.
  m_triggerWizard->Bind(wxEventTypeTag<wxCommandEvent>(EVT_TRIGGER_CALIBRATION_STEP), [this](wxCommandEvent& e) {
    m_context.Raise(EVT_MS_TRIGGER_CALIBRATION, e.GetString(), 0);
  });
  m_selectorWizard->Bind(wxEventTypeTag<wxCommandEvent>(EVT_SELECTOR_CALIBRATION_STEP), [this](wxCommandEvent& e) {
    m_context.Raise(EVT_MS_SELECTOR_CALIBRATION, e.GetString(), e.GetInt());
  });
}

// --- Notifications -------------------------------------------------------

void SensorsPage::OnNotification(const Notification& notification) {
  switch (notification.type) {
    case NotificationType::EVT_WK_SETTINGS_VIEW:
      // A record of another kind gives null and is ignored, as in the cases below.
      if (const auto* record = notification.As<SettingsViewEventData>()) {
        SettingArray values{};
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = record->values[i];
        // Only the settings ahead of the V2 sensor block are kept here. The sensor settings after
        // them are read back from the two views.
        for (std::size_t i = 0; i < D_Setting_TriggerSensitivity; ++i) m_snapshot[i] = values[i];
        UpdateSettingsView(record->flags, values, record->extra);
      }
      return;
    case NotificationType::EVT_WK_SENSOR_STATUS:
      if (const auto* record = notification.As<SensorStatusEventData>())
        m_v2->UpdateSensorLeds(record->flags, record->states, CurrentValue(D_Setting_CycleDetection),
                               CurrentValue(D_Setting_AugMode),
                               [this](const std::string& file) { Play(file); });
      return;
    case NotificationType::EVT_WK_SENSORS_VIEW:
      if (const auto* record = notification.As<SensorReadingsEventData>())
        m_v3->UpdateSensorReadouts(*record, LiveContext(), [this](const std::string& file) { Play(file); },
                                   [this](const wxString& text) { Status(text); });
      return;
    case NotificationType::EVT_WK_CALIBRATION_STEP:
      if (const auto* record = notification.As<CalibrationStepEventData>())
        ApplyCalibrationPanel(std::uint16_t(record->value), CalibrationPanel::Source::Worker);
      return;
    case NotificationType::EVT_WK_TRIGGER_CALIBRATION:
      if (const auto* record = notification.As<CalibrationStepEventData>()) m_triggerWizard->SetState(record->value);
      return;
    case NotificationType::EVT_WK_SELECTOR_CALIBRATION:
      if (const auto* record = notification.As<CalibrationStepEventData>()) m_selectorWizard->SetState(record->value);
      return;
    default:
      return;
  }
}

V3LiveContext SensorsPage::LiveContext() const {
  V3LiveContext live;
  live.fireSelectorMode = CurrentValue(D_Setting_FireSelectorMode);
  live.selectorMode = CurrentValue(D_Setting_SelectorMode);
  // State 0 marks the chosen button, as it does for the tabs in OnTab.
  live.selectorMode2Chosen = m_v3->SelectorModeRow().buttons[2]->GetState() == 0;
  live.noCalibrationReadings = m_context.Config().GetConfigValue(E_Config_NoCalibrationReadings).ToStdString();
  // The page's visibility and the status line can change between two readings, so this context is
  // built anew for each use rather than stored.
  live.pageChosen = m_page->IsShown();
  live.statusEmpty = m_context.StatusText().empty();
  return live;
}

std::optional<int> SensorsPage::SettingValue(int index) const {
  if (IsV2ViewSetting(index)) return m_v2->SettingValue(index);
  if (IsV3ViewSetting(index)) return m_v3->SettingValue(index);
  return std::nullopt;
}

// Asks the page's own controls first, then the settings link, then the last snapshot. The cast
// reads the value as signed 16 bits, so 65535 becomes -1. The snapshot is read without a bounds
// check, so `index` must be a valid setting index.
int SensorsPage::CurrentValue(int index) const {
  if (const std::optional<int> value = SettingValue(index)) return std::int16_t(*value);
  if (m_settingsValue) return std::int16_t(m_settingsValue(index));
  return m_snapshot[std::size_t(index)];
}

// Either function may be empty: CurrentValue then uses the snapshot, and RefreshSettingsView
// leaves the settings rows alone.
void SensorsPage::SetSettingsLink(std::function<int(int)> settingValue,
                                  std::function<void(std::uint16_t)> refreshRows) {
  m_settingsValue = std::move(settingValue);
  m_refreshSettingsRows = std::move(refreshRows);
}

// An index that belongs to neither view is ignored. Only the control changes here; the caller
// refreshes the view and raises the event.
void SensorsPage::SetSettingValue(int index, int value) {
  if (IsV2ViewSetting(index)) m_v2->SetSettingValue(index, value);
  if (IsV3ViewSetting(index)) m_v3->SetSettingValue(index, value);
}

// Relies on the panel being visible already, because LiveContext reports IsShown to the V3 view.
void SensorsPage::OnShown() {
  m_v3->Indicator()->UpdateIndicator(true);
  m_v3->ShowUnshownReadings(LiveContext());
}

// A known V2 or V3 unit selects its own view and locks the other tab. With no device both tabs
// open again and the current view stays. Other identities, such as an unknown type, change nothing
// here.
void SensorsPage::OnIdentityChanged() {
  const DeviceIdentity& identity = m_context.Identity();
  if (identity.device == "ZIREL" && identity.deviceType == "V3") {
    m_tabV2->SetState(1);
    m_tabV3->SetState(0);
    m_tabV2->SetActive(false);
    m_tabV3->SetActive(true);
    m_v2->Panel()->Hide();
    m_v3->Panel()->Show();
    m_v3->Indicator()->UpdateIndicator(true);
    m_v3->ShowUnshownReadings(LiveContext());
  } else if (identity.device == "ZIREL" && identity.deviceType == "V2") {
    m_tabV2->SetState(0);
    m_tabV3->SetState(1);
    m_tabV2->SetActive(true);
    m_tabV3->SetActive(false);
    m_v2->Panel()->Show();
    m_v3->Panel()->Hide();
  } else if (identity.device == "NONE") {
    m_tabV2->SetActive(true);
    m_tabV3->SetActive(true);
  }
}

// Switches the views only; no setting changes and no event is raised. The V3 panel is shown before
// its indicator and readings are brought up to date.
void SensorsPage::OnTab(bool v3) {
  m_tabV2->SetState(v3 ? 1 : 0);
  m_tabV3->SetState(v3 ? 0 : 1);
  if (v3) {
    m_v3->Panel()->Show();
    m_v3->Indicator()->UpdateIndicator(true);
    m_v3->ShowUnshownReadings(LiveContext());
    m_v2->Panel()->Hide();
  } else {
    m_v2->Panel()->Show();
    m_v3->Panel()->Hide();
  }
}

// --- Settings view --------------------------------------------------------

void SensorsPage::UpdateSettingsView(std::uint16_t flags, SettingArray v, const std::array<std::uint8_t, 9>& x) {
  // The only worker call with this flag concerns the settings page's rows.
  if (flags & kViewOnlyAutosave) return;
  const std::string ncr = m_context.Config().GetConfigValue(E_Config_NoCalibrationReadings).ToStdString();
  // The error bit 0x20 voids the other bits: 0x28 is kept as 0, 0x08 as 8. The status is stored
  // because later refreshes started by the user bring none of their own.
  if (flags & kViewStatus) m_sensorStatus = (x[0] & 0x20) ? 0 : x[0];
  // The nine extra bytes hold the status at 0, the trigger range at 1 to 4 and the selector points
  // at 5 to 8, each as two-byte words.
  if (flags & kViewTriggerRange) m_v3->ApplyTriggerRange(Word(x, 1), Word(x, 3), v, ncr);
  if (flags & kViewSelectorPoints) m_v3->ApplySelectorPoints(v, Word(x, 5), Word(x, 7), ncr);

  const std::string& type = m_context.Identity().deviceType;
  const bool v2 = type == "V2", v3 = type == "V3", unknown = type == "UNKNOWN";
  const int cd = v[D_Setting_CycleDetection];
  // Without cycle detection the two-stage setting of the connected type falls back to 0. The array
  // was passed by value, so the caller's values stay as they were.
  if ((flags & kViewCdResetsMode) && cd == 0) {
    if (v2) v[D_Setting_AugMode] = 0;
    if (v3) v[D_Setting_TriggerMode] = 0;
  }
  // Mode 2 turns the trigger mode on only while cycle detection is 1; modes 0 and 1 turn it off
  // regardless. This has to come before twoStage is read below.
  if ((flags & kViewSelectorMode2) && v[D_Setting_SelectorMode] == 2) {
    if (cd == 1) v[D_Setting_TriggerMode] = 1;
  } else if ((flags & kViewSelectorMode01) && (std::uint16_t(v[D_Setting_SelectorMode]) == 0 || std::uint16_t(v[D_Setting_SelectorMode]) == 1)) {
    v[D_Setting_TriggerMode] = 0;
  }
  if (!(flags & kViewSensors)) return;

  // Which setting tells two-stage operation depends on the unit. For an unknown type the chosen
  // tab decides, and with neither tab chosen the value stays 0.
  int twoStage = 0;
  if (v2) twoStage = v[D_Setting_AugMode];
  else if (v3) twoStage = v[D_Setting_TriggerMode];
  else if (unknown) twoStage = m_tabV2->GetState() == 0 ? v[D_Setting_AugMode] : m_tabV3->GetState() == 0 ? v[D_Setting_TriggerMode] : 0;
  const V2SensorRules rules = ComputeV2SensorRules(twoStage, cd, m_sensorStatus, v2 || unknown,
                                                   std::int16_t(v[D_Setting_TriggerSensitivity1]), std::int16_t(v[D_Setting_TriggerSensitivity2]));
  if (v2 || unknown) {
    v[D_Setting_TriggerSensitivity1] = rules.sensitivity1;
    v[D_Setting_TriggerSensitivity2] = rules.sensitivity2;
    // Writes only values that differ. The pair was corrected just above, so equal sensitivities of
    // 2 and 2 in a snapshot show as 2 and 3 if value 3 is available.
    for (int i = D_Setting_TriggerSensitivity; i <= D_Setting_TriggerSensitivity2; ++i)
      if (CurrentValue(i) != v[std::size_t(i)]) SetSettingValue(i, v[std::size_t(i)]);
  }
  // The trigger controls wait for a calibrated range, while the selector controls are applied in
  // either case.
  if ((v3 || unknown) && m_v3->TriggerCalibrated()) m_v3->ApplyTriggerControls(v);
  if (v3 || unknown) m_v3->ApplySelectorControls(v);
  if (v2 || unknown) {
    m_v2->Row(D_Setting_TriggerSensitivity).ApplyMask(rules.masks.sensitivity);
    m_v2->Row(D_Setting_AugMode).ApplyMask(rules.masks.augMode);
    m_v2->Row(D_Setting_TriggerSensitivity1).ApplyMask(rules.masks.sensitivity1);
    m_v2->Row(D_Setting_TriggerSensitivity2).ApplyMask(rules.masks.sensitivity2);
  }
}

// Rebuilds the full set of values from what is shown now and passes zeros as extra bytes. Callers
// must therefore leave out kViewStatus, kViewTriggerRange and kViewSelectorPoints, which would
// take those zeros for real data. The settings page's rows follow once this page has settled.
void SensorsPage::RefreshSettingsView(std::uint16_t flags) {
  SettingArray values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = CurrentValue(int(i));
  UpdateSettingsView(flags, values, {});
  if (m_refreshSettingsRows) m_refreshSettingsRows(flags);
}

// --- Handlers ---------------------------------------------------------------

void SensorsPage::OnOption(int setting, int value, std::uint16_t flags) {
  // The event carries no value, so the control has to hold the new setting, and the refresh has to
  // correct the dependent ones, before it is raised.
  SetSettingValue(setting, value);
  RefreshSettingsView(flags);
  m_context.Raise(EVT_MS_SENSOR_SETTINGS);
}

void SensorsPage::OnSliderChanged(wxCommandEvent& event, int firstEntry) {
  // Dragging only echoes the position into the entries; nothing is stored until the release.
  if (firstEntry == 0) {
    m_v3->Entry(0)->ChangeValue(event.GetString());
    return;
  }
  // The event's number names the thumb, 1 or 2, and other numbers are ignored. For the selector
  // slider, thumb 2 gives 3 + 2 - 1, which is entry 4.
  if (event.GetInt() == 1 || event.GetInt() == 2) m_v3->Entry(firstEntry + event.GetInt() - 1)->ChangeValue(event.GetString());
}

void SensorsPage::OnTriggerSliderRelease(wxCommandEvent& event) {
  Trace("\n\nTRIGGER SENSITIVITY: value = >" + event.GetString().ToStdString() + "<\n");
  SetSettingValue(D_Setting_V3TriggerSensitivity, std::uint16_t(StringToInt(event.GetString().ToStdString())));
  RefreshSettingsView(kViewRowsSensors);
  m_context.Raise(EVT_MS_SENSOR_SETTINGS);
}

void SensorsPage::OnDualTriggerSliderRelease(wxCommandEvent& event) {
  Trace("\n\nAUG: " + event.GetString().ToStdString() + "; value = >" + IntToString(event.GetInt()) + "<\n");
  const int value = StringToInt(event.GetString().ToStdString());
  // One release moves one thumb, so only that setting is written; the string holds its new value.
  if (event.GetInt() == 1) SetSettingValue(D_Setting_V3TriggerSensitivity1, value);
  if (event.GetInt() == 2) SetSettingValue(D_Setting_V3TriggerSensitivity2, value);
  RefreshSettingsView(kViewRowsSensors);
  m_context.Raise(EVT_MS_SENSOR_SETTINGS);
}

void SensorsPage::OnSelectorSliderRelease(wxCommandEvent& event) {
  Trace("\n\nMANUAL: " + event.GetString().ToStdString() + "; value = >" + IntToString(event.GetInt()) + "<\n");
  // The question comes after the drag, so a refusal has to undo it: the slider returns to its
  // earlier values, and both entries follow because OnSliderChanged has already overwritten them.
  if (!ConfirmSelectorChange()) {
    float first = 0, second = 0;
    m_v3->SelectorSlider()->RestorePreviousValues(&first, &second);
    m_v3->SelectorSlider()->Refresh();
    m_v3->Entry(3)->ChangeValue(IntToString(int(first)));
    m_v3->Entry(4)->ChangeValue(IntToString(int(second)));
    return;
  }
  const int value = StringToInt(event.GetString().ToStdString());
  if (event.GetInt() == 1) SetSettingValue(D_Setting_SelectorCalibration1, value);
  if (event.GetInt() == 2) SetSettingValue(D_Setting_SelectorCalibration2, value);
  RefreshSettingsView(kViewRowsSensors);
  m_context.Raise(EVT_MS_SENSOR_SETTINGS);
}

// Asks only while the setting is "1". The remembering answer writes "0" to the file, so later
// changes pass without a question; any result other than the two OK ones counts as a refusal.
bool SensorsPage::ConfirmSelectorChange() {
  ConfigStore& config = m_context.Config();
  if (config.GetConfigValue(E_Config_FineCalibrationWarning) != "1") return true;
  m_selectorWarning->CentreOnParent(wxBOTH);
  const int result = m_selectorWarning->ShowModal();
  if (result == DialogSelectorWarning::kResultOkRemember) {
    config.SetConfigValue("FineCalibrationWarning", "0");
    config.WriteConfigFile();
    return true;
  }
  return result == DialogSelectorWarning::kResultOk;
}

void SensorsPage::OnEntry(EntryMember member) {
  const bool selector = IsSelectorMember(member);
  if (selector && !ConfirmSelectorChange()) {
    // Only a confirmed entry can hold a refused number. An arrow press leaves the text untouched,
    // so there is nothing to put back.
    if (member == EntryMember::Point1Enter || member == EntryMember::Point2Enter) {
      m_v3->Entry(3)->ChangeValue(IntToString(int(m_v3->SelectorSlider()->GetValue1())));
      m_v3->Entry(4)->ChangeValue(IntToString(int(m_v3->SelectorSlider()->GetValue2())));
    }
    return;
  }
  const int setting = EntrySetting(member);
  EntryInput input;
  int entry = 0;
  if (selector) {
    BitmapDualSlider* slider = m_v3->SelectorSlider();
    input.min = slider->GetMinValue();
    input.max = slider->GetMaxValue();
    entry = setting == D_Setting_SelectorCalibration1 ? 3 : 4;
    // Takes the opposite point from the slider, so an unconfirmed number in the other entry does
    // not count.
    input.partner = int(setting == D_Setting_SelectorCalibration1 ? slider->GetValue2() : slider->GetValue1());
  } else {
    std::uint16_t lo = 0, hi = 0;
    // The single sensitivity has no counterpart, so partner stays 0 and its checks do not read it.
    if (setting == D_Setting_V3TriggerSensitivity) {
      m_v3->TriggerSlider()->GetRange(&lo, &hi);
      entry = 0;
    } else {
      BitmapDualTriggerSlider* slider = m_v3->DualTriggerSlider();
      slider->GetRange(&lo, &hi);
      entry = setting == D_Setting_V3TriggerSensitivity1 ? 1 : 2;
      // The slider holds absolute readings while the checks compare offsets: with lo 300, a
      // partner at 340 is passed as 40.
      input.partner =
          int(setting == D_Setting_V3TriggerSensitivity1 ? slider->GetValue2() : slider->GetValue1()) - int(lo);
    }
    input.lo = lo;
    input.hi = hi;
    // The name table covers just the nine trigger members, so this lookup must stay in the trigger
    // branch.
    if (member != EntryMember::TriggerEnter) Trace(std::string("\n\n\n") + kEntryHandlerNames[int(member)]);
  }
  input.text = m_v3->Entry(entry)->GetValue().ToStdString();
  const EntryOutcome outcome = CheckEntry(member, input);
  if (outcome.kind == EntryOutcome::Kind::Refuse) {
    // A refusal replaces the line's text and keeps its colour.
    m_context.SetStatusText(outcome.message);
    return;
  }
  // A single-trigger arrow at the end of its range lands here: no message, no change and no event.
  if (outcome.kind != EntryOutcome::Kind::Store) return;
  SetSettingValue(setting, outcome.value);
  // With a device connected, a trigger change raises the event without a local refresh; selector
  // changes refresh in both cases.
  if (selector || m_context.Identity().device == "NONE") RefreshSettingsView(kViewSensors);
  m_context.Raise(EVT_MS_SENSOR_SETTINGS);
}

void SensorsPage::OnLoadOptimal(bool v3) {
  Trace(v3 ? "\n\nOnBtnSensV3LoadOptimalSettingsClick" : "\n\nOnBtnLoadOptimalSettingsClick");
  if (m_context.Ask("Load optimal settings", "Do you want to load optimal settings?"))
    m_context.Raise(v3 ? EVT_MS_OPTIMAL_SETTINGS_V3 : EVT_MS_OPTIMAL_SETTINGS);
}

void SensorsPage::ApplyCalibrationPanel(std::uint16_t flags, CalibrationPanel::Source source) {
  const CalibPanelAction action = m_calibPanel.Apply(flags, source);
  // Tests whether a view is present, not its number, so step 0 is shown too. A NEXT that raises a
  // request brings no view; the worker's answer shows the next step.
  if (action.view) m_v2->ShowCalibrationStep(*action.view);
  switch (action.request) {
    case CalibRequest::Safe: m_context.Raise(EVT_MS_CALIB_SAFE); break;
    case CalibRequest::Auto: m_context.Raise(EVT_MS_CALIB_AUTO); break;
    case CalibRequest::Save: m_context.Raise(EVT_MS_CALIB_SAVE); break;
    case CalibRequest::None: break;
  }
}

void SensorsPage::Play(const std::string& file) {
  if (m_context.Config().GetConfigValue(E_Config_Sounds) != "1") return;
  // A sink, when set, takes the place of the player and receives the bare file name, not the
  // resource path.
  if (m_clickSink) {
    m_clickSink(file);
    return;
  }
  // The player is created at the first sound that is really played, so with sounds off it is not
  // created at all.
  if (!m_soundPlayer) m_soundPlayer = std::make_unique<SoundPlayer>();
  m_soundPlayer->Play(m_context.Resources().ResourcePath(E_Resource_Sounds, file));
}

void SensorsPage::Status(const wxString& text) { m_context.SetStatus(text, Yellow()); }
