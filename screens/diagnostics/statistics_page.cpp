/*
 * Builds the statistics page from two tables, the eighteen statistics and the seven reset buttons,
 * and fills it from worker records. OnNotification passes a record to Apply, whose flags choose
 * the steps: correction, fill, temperature, unsupported. Clicks go the other way: a label shows
 * its description and is highlighted, a counter's value selects that counter, and a reset button
 * raises an event, in some cases after a question. Statistic ids run from 1 to 18 with 0 for none,
 * while the arrays start at 0. A temperature that arrives while the page is hidden waits in
 * m_unshownTemperature until OnShown.
 */
#include "screens/diagnostics/statistics_page.h"

#include <wx/log.h>

#include "controls/btmp_button.h"
#include "controls/clickable_static_text.h"
#include "controls/colours.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/picture_file.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "core/text_file_reader.h"
#include "platform/gui/native_look.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"

using namespace voltrane;

namespace {

constexpr long kButtonStyle = wxBU_AUTODRAW | wxBORDER_NONE | wxCLIP_CHILDREN;
const wxSize kValueSize(95, 22);
const wxColour kValueColour(255, 255, 0);

struct StatisticRow {
  const char* picture;
  wxPoint label;
  int labelWidth;
  wxPoint value;  // on the page (1..15) or on the counter frame (16..18)
  const char* name;
};

// Row k describes statistic id k + 1, and Apply writes the k-th text into the k-th value. Moving a
// row would put a text beside the wrong label.
const StatisticRow kStatistics[kStatisticCount] = {
    {"rof_min", {426, 55}, 39, {480, 55}, "button"},
    {"rof_avg", {669, 55}, 41, {719, 55}, "button"},
    {"rof_max", {905, 55}, 45, {958, 55}, "button"},
    {"sd_min", {383, 133}, 43, {439, 133}, "button"},
    {"sd_avg", {637, 133}, 41, {686, 133}, "button"},
    {"sd_max", {881, 133}, 44, {934, 133}, "button"},
    {"temp_min", {348, 211}, 39, {405, 211}, "button"},
    {"temp_atm", {609, 211}, 42, {660, 211}, "button"},
    {"temp_max", {865, 211}, 45, {917, 211}, "button"},
    {"cur_avg", {269, 288}, 92, {378, 288}, "button"},
    {"cur_avg_semi", {541, 288}, 90, {640, 288}, "button"},
    {"cur_max", {801, 288}, 95, {904, 288}, "button"},
    {"vol_min", {303, 365}, 39, {360, 365}, "button"},
    {"vol_atm", {567, 365}, 42, {622, 365}, "button"},
    {"vol_max", {841, 365}, 45, {894, 365}, "button"},
    {"cou_bb1", {294, 442}, 38, {3, 5}, "ID_BTN_STATS_BB1"},
    {"cou_bb2", {560, 442}, 41, {3, 5}, "ID_BTN_STATS_BB2"},
    {"cou_tot", {824, 442}, 59, {3, 5}, "ID_BTN_STATS_BB_TOTAL"},
};

// Places on the page of the frames that hold the values of statistics 16..18; those rows' own
// value points are relative to the frame.
const wxPoint kCounterFrames[3] = {{342, 438}, {607, 438}, {888, 438}};

struct ResetRow {
  const char* picture;
  int y;
  const char* name;
  const wxEventType* event;  // raised at once; null for the two that ask first
};

// Build binds the two rows without an event by their positions, 5 and 6, so a new row must not
// shift them.
const ResetRow kResets[] = {
    {"btn_res1", 51, "ID_BTN_STATS_RESET_ROF", &EVT_MS_RESET_ROF},
    {"btn_res2", 129, "ID_BTN_STATS_RESET_SD", &EVT_MS_RESET_SD},
    {"btn_res3", 207, "ID_BTN_STATS_RESET_TEMP", &EVT_MS_RESET_TEMP},
    {"btn_res4", 284, "ID_BTN_STATS_RESET_CURR", &EVT_MS_RESET_CURR},
    {"btn_res5", 361, "ID_BTN_STATS_RESET_VOLT", &EVT_MS_RESET_VOLT},
    {"btn_res6", 438, "ID_BTN_STATS_RESET_BB", nullptr},
    {"btn_res_all", 498, "ID_BTN_STATS_RESET_ALL", nullptr},
};
constexpr std::size_t kResetCount = sizeof(kResets) / sizeof(kResets[0]);

// Window identifiers, allocated once for the program.
struct Ids {
  wxWindowID page = wxWindow::NewControlId();
  std::array<wxWindowID, kStatisticCount> labels{};
  std::array<wxWindowID, kStatisticCount> values{};
  std::array<wxWindowID, kResetCount> resets{};
  Ids() {
    for (auto& id : labels) id = wxWindow::NewControlId();
    for (auto& id : values) id = wxWindow::NewControlId();
    for (auto& id : resets) id = wxWindow::NewControlId();
  }
};
// Allocates the identifiers on the first call, not at program start.
const Ids& StatisticsIds() {
  static const Ids ids;
  return ids;
}

// Points at the argument itself, so the bitmap must outlive the panel showing it; one that did not
// load gives null.
const wxBitmap* Shown(const wxBitmap& bitmap) { return bitmap.IsOk() ? &bitmap : nullptr; }

}  // namespace

StatisticsPage::StatisticsPage(wxWindow* pageHost, ScreenContext& context) : m_context(context) {
  Build(pageHost);
}

StatisticsPage::~StatisticsPage() {
  // Runs before the members are destroyed: the panel's controls hold pointers to this object's
  // bitmaps and image sets.
  if (m_panelRef) m_panelRef->Destroy();
}

void StatisticsPage::Build(wxWindow* pageHost) {
  const Ids& ids = StatisticsIds();
  const LanguageResources& resources = m_context.Resources();
  const long style = m_context.ScreenStyle();
  // Keeps wxWidgets quiet about pictures that cannot be loaded, until Build returns.
  wxLogNull quiet;

  m_bmpOn = LoadPicture(resources, "p_statistics/bg.png");
  m_bmpOff = LoadPicture(resources, "p_statistics/bg_off.png");
  m_page = new ImagePanel(pageHost, ids.page, Shown(m_bmpOn), wxPoint(0, 0), wxSize(1200, 554), style);
  m_message = new MyTransparentStaticText(m_page, wxID_ANY, wxString(), ToColour(ColourYellow), wxPoint(100, 500),
                                          wxDefaultSize, 0, "staticText");

  // Makes the label button and the value of one statistic. The label's parent is always the page;
  // the value's parent is passed in, because the counters' values sit on frames of their own.
  const auto makeStatistic = [&](int k, wxWindow* valueParent) {
    const StatisticRow& row = kStatistics[k];
    // The button gets a raw pointer to the set. Each set is a separate heap object, so that
    // pointer stays good when the vector grows.
    m_imageSets.push_back(std::make_unique<ImageSet>(&resources, "p_statistics", row.picture));
    m_buttons[static_cast<std::size_t>(k)] =
        new ToggleBtmpButton(m_page, ids.labels[static_cast<std::size_t>(k)], m_imageSets.back().get(), true, 1,
                             row.label, wxSize(row.labelWidth, 21), kButtonStyle, wxDefaultValidator, row.name);
    auto* value = new ClickableStaticText(valueParent, ids.values[static_cast<std::size_t>(k)], wxString(),
                                          row.value, kValueSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE,
                                          "staticText");
    value->SetBackgroundColour(*wxBLACK);
    value->SetForegroundColour(kValueColour);
    CentreLabelVertically(*value);
    m_values[static_cast<std::size_t>(k)] = value;
  };
  for (int k = 0; k < 15; ++k) makeStatistic(k, m_page);

  m_bmpFrameOff = LoadPicture(resources, "p_statistics/rectangle_off.png");
  m_bmpFrameOn = LoadPicture(resources, "p_statistics/rectangle_on.png");
  for (std::size_t i = 0; i < 3; ++i) {
    m_counterFrames[i] = new ImagePanel(m_page, wxID_ANY, Shown(m_bmpFrameOff), kCounterFrames[i], wxSize(101, 28),
                                        style | wxTRANSPARENT_WINDOW);
  }
  // Has to wait until the three frames exist, as they are the parents here: k = 15 goes on frame
  // 0, k = 17 on frame 2.
  for (int k = 15; k < kStatisticCount; ++k) makeStatistic(k, m_counterFrames[static_cast<std::size_t>(k - 15)]);

  for (std::size_t i = 0; i < kResetCount; ++i) {
    m_imageSets.push_back(std::make_unique<ImageSet>(&resources, "p_statistics", kResets[i].picture));
    m_resetButtons.push_back(new BtmpButton(m_page, ids.resets[i], m_imageSets.back().get(), true,
                                            wxPoint(1094, kResets[i].y), wxSize(96, 28), kButtonStyle,
                                            wxDefaultValidator, kResets[i].name));
  }

  for (int k = 0; k < kStatisticCount; ++k) {
    // Button events travel up to the page, so they are bound here by identifier; k + 1 turns the
    // index into the statistic's id.
    m_page->Bind(wxEVT_BUTTON, [this, k](wxCommandEvent&) { OnLabelClick(k + 1); },
                 ids.labels[static_cast<std::size_t>(k)]);
  }
  // Only the counters' values choose; the other values do nothing.
  for (int c = 0; c < 3; ++c) {
    m_page->Bind(wxEVT_BUTTON, [this, c](wxCommandEvent&) { SelectCounter(c + 1); },
                 ids.values[static_cast<std::size_t>(15 + c)]);
  }
  for (std::size_t i = 0; i < kResetCount; ++i) {
    const wxEventType* event = kResets[i].event;
    // The rows with a null event get handlers of their own below.
    if (event) {
      m_page->Bind(wxEVT_BUTTON, [this, event](wxCommandEvent&) { m_context.Raise(*event); }, ids.resets[i]);
    }
  }
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetCounter(); }, ids.resets[5]);
  m_page->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetAll(); }, ids.resets[6]);
  m_panelRef = m_page;
  m_page->Hide();
}

wxWindow* StatisticsPage::Panel() { return m_page; }

std::vector<NotificationType> StatisticsPage::HandledNotifications() const {
  return {NotificationType::EVT_WK_STATISTICS_VIEW};
}

void StatisticsPage::OnNotification(const Notification& notification) {
  // A notification that carries other data gives null here and is ignored.
  if (const auto* data = notification.As<StatisticsEventData>()) Apply(*data);
}

// Takes an id from 1, not an index; an id outside 1..18 gives null.
ToggleBtmpButton* StatisticsPage::StatisticButton(int id) const {
  return id >= 1 && id <= kStatisticCount ? m_buttons[static_cast<std::size_t>(id - 1)] : nullptr;
}

wxWindow* StatisticsPage::StatisticValue(int id) const {
  return id >= 1 && id <= kStatisticCount ? m_values[static_cast<std::size_t>(id - 1)] : nullptr;
}

// Index 0 only removes the highlight. Both ids used below lie in 1..18 after the first check, so
// the button pointers are not null.
void StatisticsPage::HighlightStatistic(int index) {
  if (index < 0 || index > kStatisticCount || index == m_highlighted) return;
  // State 1 is the plain look and 0 the highlighted one; the old button is set back first, so at
  // most one stays highlighted.
  if (m_highlighted != 0) StatisticButton(m_highlighted)->SetState(1);
  if (index != 0) StatisticButton(index)->SetState(0);
  m_highlighted = index;
}

// Counts from 0, unlike m_selectedCounter: counter 3 gives 2, and no selection gives -1.
int StatisticsPage::SelectedCounter() const {
  return m_selectedCounter >= 1 && m_selectedCounter <= 3 ? m_selectedCounter - 1 : -1;
}

void StatisticsPage::SelectCounter(int counter) {
  // Stored before the range check, so readers of the member check the range themselves, as
  // SelectedCounter() and Apply() do.
  m_selectedCounter = counter;
  if (counter < 0 || counter > 3) return;
  // Redraws all three frames, so counter 0 matches none of them and turns them all off.
  for (int i = 0; i < 3; ++i) {
    ImagePanel* frame = m_counterFrames[static_cast<std::size_t>(i)];
    frame->SetImage(Shown(counter == i + 1 ? m_bmpFrameOn : m_bmpFrameOff));
    frame->Refresh(true);
  }
}

void StatisticsPage::OnLabelClick(int id) {
  std::vector<TextLine> lines;
  // Only the first line of the file is shown. An empty file clears the status line; an unreadable
  // one leaves it as it was, and the label is highlighted in both cases.
  if (ReadTextFileLines(m_context.Resources().ResourcePath(E_Resource_Texts, StatisticDescriptionFile(id)), lines)) {
    // The page has no reading of the line's colour; descriptions take the
    // colour of the program's own status texts.
    m_context.SetStatus(lines.empty() ? wxString() : wxString::FromUTF8(lines.front().text), ToColour(ColourYellow));
  }
  HighlightStatistic(id);
}

void StatisticsPage::OnResetCounter() {
  // Only the total counter asks first; counters 1 and 2 are reset without a question.
  if (m_selectedCounter == 3 && !m_context.Ask("Reset statistics", "Do you really want to reset total counter?"))
    return;
  // Also raised with no counter selected, so whoever handles it must expect -1 from
  // SelectedCounter().
  m_context.Raise(EVT_MS_RESET_COUNTER);
}

void StatisticsPage::OnResetAll() {
  if (m_context.Ask("Reset statistics", "Do you want to reset all statistics?"))
    m_context.Raise(EVT_MS_RESET_ALL_STATISTICS);
}

// The counter frames are not touched here; they stay in place while their values hide.
void StatisticsPage::ShowStatistics(bool shown) {
  for (auto* button : m_buttons) button->Show(shown);
  for (auto* value : m_values) value->Show(shown);
  for (auto* button : m_resetButtons) button->Show(shown);
}

// One record may carry several flags, so the order of the steps counts: the correction must be
// stored before a temperature uses it, and the unsupported step comes last so that its view wins.
void StatisticsPage::Apply(const StatisticsEventData& data) {
  const std::uint8_t flags = data.flags;
  if (flags & kStatsViewCorrection) {
    // 0x80 is taken as no correction and stored as 0.
    m_correction = data.temperatureCorrection == 0x80 ? 0 : data.temperatureCorrection;
    // Sent once per connection, before the first reading: the mean of
    // another unit (or of this one before it was away) says nothing now.
    m_temperature.Reset();
  }
  // Also undoes what the unsupported step did: it brings back the picture and the controls and
  // empties the message.
  if (flags & kStatsViewFill) {
    m_page->SetImage(Shown(m_bmpOn));
    m_page->Refresh(true);
    ShowStatistics(true);
    // Keeps a counter the user had chosen; anything outside 1..3 becomes no selection.
    SelectCounter(m_selectedCounter >= 1 && m_selectedCounter <= 3 ? m_selectedCounter : 0);
    m_message->SetLabelText(wxString());
    const auto texts = StatisticTexts(data.statistics);
    for (int k = 0; k < kStatisticCount; ++k) {
      // The next step writes this value from the running mean; setting it here too would show the
      // unaveraged text first.
      if (k + 1 == kStatisticPresentTemperature) continue;
      m_values[static_cast<std::size_t>(k)]->SetLabelText(wxString::FromUTF8(texts[static_cast<std::size_t>(k)]));
    }
  }
  if (flags & (kStatsViewFill | kStatsViewTemperature)) {
    // High byte first: 0x01, 0x2C reads as 300.
    const auto reading = static_cast<std::uint16_t>((data.statistics[0] << 8) | data.statistics[1]);
    // Each reading is corrected before it enters the mean, and hidden pages feed the mean too, so
    // it is up to date when the page is shown.
    const double mean = m_temperature.Add(CorrectedTemperature(TemperatureFromReading(reading), m_correction));
    // A reading comes at every poll: a hidden page only keeps the text for
    // its next showing (a fill sets it at once, for the trace).
    const wxString text = wxString::FromUTF8(PresentTemperatureText(mean));
    if ((flags & kStatsViewFill) || m_page->IsShownOnScreen())
      ShowTemperature(text);
    else
      m_unshownTemperature = text;
  }
  // After the temperature step, so that the trace includes the new temperature.
  if (flags & kStatsViewFill) TraceValues();
  if (flags & kStatsViewUnsupported) {
    m_page->SetImage(Shown(m_bmpOff));
    m_page->Refresh(true);
    ShowStatistics(false);
    SelectCounter(0);
    m_message->SetLabelText(wxString::FromUTF8(UnsupportedStatisticsText(m_context.Identity())));
    m_temperature.Reset();
    // Drops a waiting text, which OnShown would otherwise write after the unit turned out to have
    // no statistics.
    m_unshownTemperature.reset();
  }
}

// Takes the text by value on purpose: OnShown passes the content of m_unshownTemperature, and the
// reset below would destroy it under a reference.
void StatisticsPage::ShowTemperature(wxString text) {
  m_unshownTemperature.reset();
  ClickableStaticText* value = m_values[kStatisticPresentTemperature - 1];
  // Setting a label lays it out again even when its text stays.
  if (value->GetLabel() != text) value->SetLabelText(text);
}

void StatisticsPage::OnShown() {
  // ShowTemperature empties the waiting text, so showing the page again without a new reading
  // changes nothing.
  if (m_unshownTemperature) ShowTemperature(*m_unshownTemperature);
}

void StatisticsPage::TraceValues() const {
  // Once per fill (not per temperature reading): what the user was shown
  // after a connection or a reset.
  std::string line = "\nstatistics view:";
  for (const auto* value : m_values) line += " [" + std::string(value->GetLabel().utf8_str()) + "]";
  Trace(line + "\n");
}
