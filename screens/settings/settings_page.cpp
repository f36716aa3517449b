/*
 * Builds the page's controls from layout tables and translates between button states and setting
 * values. The constructor creates the page panel, then the strips with their option buttons, then
 * the command buttons, and only then sets the saving mode, which works on those buttons. Settings
 * 0-15 have no second copy to keep in step: ShownValue reads them off the buttons, SetShownValue
 * writes them there, and m_rowKnown remembers which of them SettingValue may report. Notifications
 * enter through OnNotification, which hands snapshots to UpdateSettingsView and turns adapter
 * reports into the visibility of the Regional Lock button.
 */
#include "screens/settings/settings_page.h"

#include <wx/log.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/picture_file.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "screens/main/screen_context.h"
#include "screens/settings/settings_page_ids.h"

using namespace voltrane;

namespace {

constexpr const char* kFolder = "p_settings";
constexpr long kButtonStyle = wxBORDER_NONE | wxBU_EXACTFIT;

// The name goes between folder and extension: "bg" loads p_settings/bg.png.
wxBitmap SettingsPicture(const LanguageResources& resources, const std::string& name) {
  return LoadPicture(resources, std::string(kFolder) + "/" + name + ".png");
}

// The toggle flag picks the control class in BuildCommands. A toggle row is stored in
// m_btnAutosave whatever its command, so the table has room for one such row.
struct CommandRow {
  SettingsCommand command;
  bool toggle;
  int x, y, width, height;
  const char* pictures;
};

// The buttons under the strips, in building order.
const CommandRow kCommands[] = {
    {SettingsCommand::Save, false, 30, 508, 103, 28, "s3_btn_save"},
    {SettingsCommand::Read, false, 143, 508, 104, 28, "s3_btn_read"},
    {SettingsCommand::DefaultSettings, false, 257, 508, 202, 28, "s3_btn_resdef"},
    {SettingsCommand::Autosave, true, 491, 514, 104, 17, "s3_btn_autosave"},
    {SettingsCommand::FactorySettings, false, 986, 508, 181, 28, "s3_btn_factory"},
    {SettingsCommand::RegionalLock, false, 796, 508, 181, 28, "btn_rl"},
};

}  // namespace

SettingsPage::SettingsPage(wxWindow* pageHost, ScreenContext& context) : m_context(context) {
  m_lastMask.fill(0);
  // The sensors page's settings as its controls start, until a snapshot tells.
  m_snapshotValues = {0, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 1, 1, 1, 0, 6, 2, 0, 2, 4, 140, 0, 140, 300, 1, 90, 200};
  // The panel receives the address of this member, so the bitmap is loaded before the panel is
  // built and must stay in place while the panel uses it.
  m_background = SettingsPicture(context.Resources(), "bg");
  m_page = new ImagePanel(pageHost, SettingsPagePanelId(), &m_background, wxPoint(0, 0), wxSize(1200, 554),
                          context.ScreenStyle());
  BuildRows();
  BuildCommands();
  // The option's text must be "1" exactly; anything else is manual saving.
  if (context.Config().GetConfigValue(7) == "1") SetManualSaving(false);
}

// Defaulted here and not in the header because m_sets owns ImageSet objects through unique_ptr,
// and the header only forward-declares that class.
SettingsPage::~SettingsPage() = default;

wxWindow* SettingsPage::Panel() { return m_page; }

// Loads a picture set on first request and returns the same object for every later request of that
// name. The buttons get raw pointers to it; adding further names does not move the sets, since the
// map holds them through unique_ptr. A null name, meaning the layout has no such picture, gives
// null.
const ImageSet* SettingsPage::Set(const char* name) {
  if (!name) return nullptr;
  auto& slot = m_sets[name];
  if (!slot) slot = std::make_unique<ImageSet>(&m_context.Resources(), kFolder, name);
  return slot.get();
}

void SettingsPage::BuildRows() {
  // Must cover all rows up front: the strips are given the addresses of stripOff and stripOn
  // inside the vector's elements, and a reallocation while rows are added would leave those
  // pointers dangling.
  m_rows.reserve(SettingsRows().size());
  for (const SettingsRowLayout& layout : SettingsRows()) {
    m_rows.emplace_back();
    RowControls& row = m_rows.back();
    row.layout = &layout;
    row.stripOff = SettingsPicture(m_context.Resources(), layout.stripOff);
    row.stripOn = SettingsPicture(m_context.Resources(), layout.stripOn);
    row.strip = new ImagePanel(m_page, SettingsStripId(layout.setting), layout.startsActive ? &row.stripOn : &row.stripOff,
                               wxPoint(layout.x, layout.y), wxSize(layout.width, layout.height), m_context.ScreenStyle());
    for (const OptionButtonLayout& b : layout.buttons) {
      // Every set the button may show is loaded now and kept for the page's life.
      for (const char* name : {b.pictures, b.unavailable, b.variantPictures, b.variantUnavailable, b.lifePictures})
        Set(name);
      const ImageSet* shown = b.startsUnavailableLook ? Set(b.unavailable) : Set(b.pictures);
      // State 0 means chosen and 1 means not chosen, throughout the page.
      const int state = b.option == layout.startOption ? 0 : 1;
      const wxWindowID id = SettingsOptionId(layout.setting, b.option);
      auto* button = new ToggleBtmpButton(row.strip, id, shown, layout.startsActive, state, wxPoint(b.left, b.top),
                                          wxSize(b.width, b.height), kButtonStyle, wxDefaultValidator,
                                          SettingsOptionName(layout.setting, b.option));
      button->m_alwaysClickable = b.alwaysClickable;
      // Buttons are added in the order of layout.buttons, so index i means the same button in both
      // lists; ShownValue, SetShownValue and the view code rely on that.
      row.buttons.push_back(button);
      const int setting = layout.setting;
      const int option = b.option;
      // Bound on the page and filtered by id: button events are command events, which travel up
      // from the button through its strip to the page. The two numbers are captured by value
      // because the loop variables are gone when the click comes.
      m_page->Bind(wxEVT_BUTTON, [this, setting, option](wxCommandEvent&) { OnOption(setting, option); }, id);
    }
    // Records the mask that matches the look just built, so that the first view update skips rows
    // whose look is already right.
    if (layout.hasMask) m_lastMask[static_cast<int>(layout.maskRow)] = layout.startsActive ? MaskOf(FullMasks(), layout.maskRow) : 0;
  }
  // The 19-TOOTH button starts with its unavailable pictures; no mask stands
  // for that look, so the first update always gives the row its look.
  m_lastMask[static_cast<int>(OptionRow::GearRatio)] = -1;
}

void SettingsPage::BuildCommands() {
  for (const CommandRow& c : kCommands) {
    const wxWindowID id = SettingsCommandId(c.command);
    const ImageSet* images = Set(c.pictures);
    if (c.toggle) {
      // Starts in state 1, manual saving, to match the Save and Read buttons, which are built
      // active. The constructor therefore has to act only when automatic saving is configured.
      m_btnAutosave = new ToggleBtmpButton(m_page, id, images, true, 1, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                                           kButtonStyle, wxDefaultValidator, SettingsCommandName(c.command));
      continue;
    }
    auto* button = new BtmpButton(m_page, id, images, true, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                                  kButtonStyle, wxDefaultValidator, SettingsCommandName(c.command));
    switch (c.command) {
      case SettingsCommand::Save: m_btnSave = button; break;
      case SettingsCommand::Read: m_btnRead = button; break;
      case SettingsCommand::DefaultSettings: m_btnDefaults = button; break;
      case SettingsCommand::FactorySettings: m_btnFactory = button; break;
      case SettingsCommand::RegionalLock: m_btnRegionalLock = button; break;
      // Not reached, as the toggle branch above has already continued; the case keeps the switch
      // complete for the enum.
      case SettingsCommand::Autosave: break;
    }
  }
  // Stays hidden until an adapter report shows that the Regional Lock is offered.
  m_btnRegionalLock->Hide();
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnSave, this, SettingsCommandId(SettingsCommand::Save));
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnRead, this, SettingsCommandId(SettingsCommand::Read));
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnDefaultSettings, this,
               SettingsCommandId(SettingsCommand::DefaultSettings));
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnAutosave, this, SettingsCommandId(SettingsCommand::Autosave));
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnFactorySettings, this,
               SettingsCommandId(SettingsCommand::FactorySettings));
  m_page->Bind(wxEVT_BUTTON, &SettingsPage::OnRegionalLock, this, SettingsCommandId(SettingsCommand::RegionalLock));
}

// Keep in step with OnNotification, which has one branch for each type listed here.
std::vector<NotificationType> SettingsPage::HandledNotifications() const {
  return {NotificationType::EVT_WK_SETTINGS_VIEW, NotificationType::EVT_WK_ADAPTER_EDITION};
}

void SettingsPage::OnNotification(const Notification& notification) {
  if (const auto* view = notification.As<SettingsViewEventData>()) {
    // A working copy, because the rules may overwrite values while the notification is const.
    SettingsArray values = view->values;
    UpdateSettingsView(view->flags, values, view->extra);
    return;
  }
  if (const auto* edition = notification.As<AdapterEditionEventData>()) {
    m_adapterPresent = edition->adapterPresent;
    m_adapterMainProgram = edition->adapterMainProgram;
    m_adapterLockCapable = edition->regionalLockCapable != 0;
    m_btnRegionalLock->Show(AdapterOffersRegionalLock());
    Trace(AdapterOffersRegionalLock() ? "\n\n\nPADRIX ADVANCED\n\n\n" : "\n\n\nPADRIX NORMAL\n\n\n");
  }
}

// Three outcomes: no value for an index outside this page, -1 for a row that is not known,
// otherwise the shown value. A known row can still give -1 when none of its options is chosen, as
// after ActiveBreak has been cleared.
std::optional<int> SettingsPage::SettingValue(int index) const {
  if (index < 0 || index > D_Setting_ActiveBreak) return std::nullopt;
  return m_rowKnown.test(static_cast<std::size_t>(index)) ? ShownValue(index) : -1;
}

// Reruns the rules for the new identity without widening what a save sends. WriteBack marks each
// row it changes as known, so the marks are copied before the refresh and put back after it; with
// no unit they are cleared first and stay cleared.
void SettingsPage::OnIdentityChanged() {
  if (!m_context.Identity().IsUnit()) {
    m_unitRowsShown = false;
    m_rowKnown.reset();
  }
  // The rules follow the unit; what they force now is not a user's choice.
  const std::bitset<16> known = m_rowKnown;
  RefreshSettingsView(SETTINGS_VIEW_ROWS | SETTINGS_VIEW_SENSORS);
  m_rowKnown = known;
}

// The pointer stays valid for the page's life, as m_rows does not grow after BuildRows. Null means
// the index has no row here.
SettingsPage::RowControls* SettingsPage::RowFor(int setting) {
  for (RowControls& row : m_rows)
    if (row.layout->setting == setting) return &row;
  return nullptr;
}

const SettingsPage::RowControls* SettingsPage::RowFor(int setting) const {
  for (const RowControls& row : m_rows)
    if (row.layout->setting == setting) return &row;
  return nullptr;
}

// Searches by option number, not by position in the row.
ToggleBtmpButton* SettingsPage::OptionButton(int setting, int option) const {
  const RowControls* row = RowFor(setting);
  if (!row) return nullptr;
  for (std::size_t i = 0; i < row->buttons.size(); ++i)
    if (row->layout->buttons[i].option == option) return row->buttons[i];
  return nullptr;
}

wxWindow* SettingsPage::Strip(int setting) const {
  const RowControls* row = RowFor(setting);
  return row ? row->strip : nullptr;
}

// Takes the first ordinary button in state 0 as the value and leaves the vibration switch out of
// that search. For the sniper delay the switch is added as a bit: delay 3 with vibration on reads
// as 0x83.
int SettingsPage::ShownValue(int index) const {
  const RowControls* row = RowFor(index);
  if (!row) return -1;
  int value = -1;
  for (std::size_t i = 0; i < row->buttons.size(); ++i) {
    const int option = row->layout->buttons[i].option;
    if (option != kVibrationOption && row->buttons[i]->GetState() == 0) {
      value = option;
      break;
    }
  }
  // The check for a chosen delay keeps -1 intact as the sign for "none".
  if (value >= 0 && index == D_Setting_SniperDelay && OptionButton(index, kVibrationOption)->GetState() == 0)
    value |= kSniperVibrationBit;
  return value;
}

// The inverse of ShownValue. It changes buttons only; marking the row known and running the rules
// is left to the caller. The cut to 16 bits turns -1 into 0xFFFF, which only ActiveBreak accepts.
void SettingsPage::SetShownValue(int index, int value) {
  RowControls* row = RowFor(index);
  if (!row) return;
  const unsigned v = static_cast<unsigned>(value) & 0xFFFFu;
  int option = static_cast<int>(v);
  if (index == D_Setting_SniperDelay) {
    // 0x82 means delay 2 with vibration and 2 means delay 2 without; 5 or 0x85 is refused before
    // any button is touched.
    const bool vibration = v >= 0x80 && v <= 0x84;
    if (!vibration && v > 4) return;
    option = static_cast<int>(v & 0x7F);
    OptionButton(index, kVibrationOption)->SetState(vibration ? 0 : 1);
  } else {
    // Counting the buttons gives the upper limit, which presumes options numbered from 0 without
    // gaps: a row of three takes 0, 1 and 2 and ignores 3.
    int options = 0;
    for (const OptionButtonLayout& b : row->layout->buttons) options += b.option != kVibrationOption ? 1 : 0;
    const bool clears = index == D_Setting_ActiveBreak && v == 0xFFFF;
    if (!clears && option >= options) return;
    if (clears) option = -1;
  }
  // Writes every ordinary button, so at most one ends up chosen. When clearing, option is -1,
  // matches no button, and all go to state 1.
  for (std::size_t i = 0; i < row->buttons.size(); ++i) {
    const int k = row->layout->buttons[i].option;
    if (k != kVibrationOption) row->buttons[i]->SetState(k == option ? 0 : 1);
  }
}

bool SettingsPage::AutomaticSaving() const { return m_btnAutosave->GetState() == 0; }

void SettingsPage::SetSensorsLink(std::function<int(int)> settingValue, std::function<SensorsSubPage()> subPage) {
  m_sensorsValue = std::move(settingValue);
  m_sensorsSubPage = std::move(subPage);
}

// With no link set the index goes straight into the array, so it must be a valid setting number.
// RefreshSettingsView asks only for those above ActiveBreak.
int SettingsPage::OtherSetting(int index) const {
  if (m_sensorsValue) return m_sensorsValue(index);
  return m_snapshotValues[static_cast<std::size_t>(index)];
}
