/*
 * Builds the controls of the V3 sensors page under one hidden panel, then keeps them in step with
 * the settings, the calibration range and the live sensor records. A live record enters at
 * UpdateSensorReadouts, which plays sounds and reports warnings at once but leaves the drawing to
 * a short timer, or to ShowUnshownReadings when the page is hidden. ApplyTriggerRange stores the
 * range and ApplySelectorPoints the calibrated flag, so they have to run before
 * ApplyTriggerControls and ApplySelectorControls, which read them. A reset record drops waiting
 * readings and clears the live view.
 */
#include "screens/sensors/sensors_v3_view.h"

#include <wx/log.h>
#include <wx/textctrl.h>

#include "controls/bitmap_dual_slider.h"
#include "controls/bitmap_dual_trigger_slider.h"
#include "controls/bitmap_trigger_slider.h"
#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/painted_text.h"
#include "controls/pendulum.h"
#include "controls/progress_bar.h"
#include "controls/selector_indicator.h"
#include "controls/selector_led.h"
#include "controls/toggle_btmp_button.h"
#include "controls/trigger_indicator.h"
#include "core/app_constants.h"
#include "core/text_helpers.h"
#include "platform/gui/native_look.h"
#include "screens/sensors/sensors_ids.h"
#include "worker/notification.h"
#include "worker/settings_values.h"

using namespace voltrane::sensors;
using namespace voltrane;

namespace {

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN;
constexpr long kSliderStyle = 4;  // horizontal
// This text and the next are among the samples MakeReadout measures, so a longer wording widens
// the readout windows without further changes.
constexpr char kNotCalibrated[] = " NOT CALIBRATED";
constexpr char kOverexposed[] = "     OVEREXPOSED";
// This sentence and the next go to the status callback, not to a readout, so their length does not
// matter to MakeReadout.
constexpr char kTooMuchLight[] = "Warning! Too much external light reaches sensors.";
constexpr char kRecalibrateHint[] =
    "In order to use highest trigger sensitivities, please recalibrate the trigger.";

const wxColour kRed(255, 0, 0);
const wxColour kWhite(255, 255, 255);
wxColour Orange() { return wxColour(voltrane::ColourOrange.r, voltrane::ColourOrange.g, voltrane::ColourOrange.b); }
wxColour Yellow() { return wxColour(voltrane::ColourYellow.r, voltrane::ColourYellow.g, voltrane::ColourYellow.b); }

// Indexes of m_panelPictures. The order must match the file list in BuildPanels, which fills the
// array by position.
enum PanelPicture { kTriggerActive, kTriggerOff, kModeActive, kModeOff, kSelectorActive, kSelectorOff };

}  // namespace

// The font is set up before the body runs because both the readouts and the text entries take it
// while they are built.
SensorsV3View::SensorsV3View(wxWindow* pageSensors, const voltrane::LanguageResources& resources, long style)
    : m_pictures(resources),
      m_style(style),
      m_font(11, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, voltrane::InterfaceFontFace),
      m_frameTimer([this] { ShowFrameReadings(); }) {
  // Silences wxWidgets log messages until the constructor ends, so a picture that fails to load
  // here raises no message.
  const wxLogNull quiet;
  m_page = new ImagePanel(pageSensors, wxID_ANY, m_pictures.Bitmap("p_sensors/bg_v3.png"), wxPoint(0, 50),
                          wxSize(1200, 504), style);
  // Hidden before any child exists, so the page is not seen while it is half built.
  m_page->Hide();
  // The order matters: all three steps put their controls on m_page or on its panels, and
  // BuildEntries needs the trigger and selector panels that BuildPanels creates.
  BuildLiveView();
  BuildPanels();
  BuildEntries();
  const SensorsIds& ids = SensorsIds::Get();
  m_btnLoadOptimal = new BtmpButton(m_page, ids.loadOptimalV3, m_pictures.Set("p_sensors", "btn_load_opt_w"), true,
                                    wxPoint(315, 441), wxSize(218, 28), kButtonStyle, wxDefaultValidator,
                                    "ID_BTN_SENS_V3_LOAD_OPTIMAL_SETTINGS");
  m_btnTriggerCalibration =
      new BtmpButton(m_page, ids.triggerCalibration, m_pictures.Set("p_sensors", "btn_trig_cali_w"), true,
                     wxPoint(77, 441), wxSize(218, 28), kButtonStyle, wxDefaultValidator,
                     "ID_BTN_SENS_V3_TRIGGER_CALIBRATION");
  m_btnSelectorCalibration =
      new BtmpButton(m_page, ids.selectorCalibration, m_pictures.Set("p_sensors", "btn_sel_cali_w"), true,
                     wxPoint(786, 441), wxSize(218, 28), kButtonStyle, wxDefaultValidator,
                     "ID_BTN_SENS_V3_SELECTOR_CALIBRATION");
}

SensorsV3View::~SensorsV3View() = default;

wxWindow* SensorsV3View::Panel() const { return m_page; }

// Creates the parts that follow the sensors. They start in the calibrated look, with lit names and
// markers; the Apply methods switch them off when the settings say otherwise.
void SensorsV3View::BuildLiveView() {
  m_markerOn = m_pictures.Bitmap("p_sensors/position_indicator_on.png");
  m_markerOff = m_pictures.Bitmap("p_sensors/position_indicator_off.png");
  // Markers 0 and 1 belong to the selector, 2 to the single trigger point and 3 and 4 to the pair
  // of trigger points. These are starting places only; PlaceTriggerMarkers and
  // PlaceSelectorMarkers move them later.
  const int markerX[5] = {859, 900, 332, 332, 480};
  for (std::size_t i = 0; i < 5; ++i)
    m_markers[i] = new ImagePanel(m_page, wxID_ANY, m_markerOn, wxPoint(markerX[i], 214), wxSize(1, 5), m_style);
  // The pair starts hidden because the page opens with one trigger point, like the hidden dual
  // slider in BuildPanels.
  m_markers[3]->Hide();
  m_markers[4]->Hide();
  m_selectorNameOn = m_pictures.Bitmap("p_sensors/sel_sens_name_on.png");
  m_selectorNameOff = m_pictures.Bitmap("p_sensors/sel_sens_name_off.png");
  m_triggerNameOn = m_pictures.Bitmap("p_sensors/trig_sens_name_on.png");
  m_triggerNameOff = m_pictures.Bitmap("p_sensors/trig_sens_name_off.png");
  m_selectorName = new ImagePanel(m_page, wxID_ANY, m_selectorNameOn, wxPoint(656, 195), wxSize(147, 15), m_style);
  m_triggerName = new ImagePanel(m_page, wxID_ANY, m_triggerNameOn, wxPoint(70, 195), wxSize(134, 15), m_style);
  // The gear lamp goes on and off tens of times a second while the motor
  // turns: it swaps two pictures, lit and the page behind it.
  m_gearLed = new ImagePanel(m_page, wxID_ANY, nullptr, wxPoint(143, 116), wxSize(25, 25), m_style);
  // The panel must exist first, since both pictures are made for its place on the page. They are
  // kept as members because the panel holds their addresses and GearLit compares those.
  m_gearLedOff = BaseImagePanel::PictureBehind(*m_gearLed, nullptr);
  m_gearLedLit = BaseImagePanel::PictureBehind(*m_gearLed, m_pictures.Bitmap("p_sensors/LED-gear.png"));
  m_gearLed->SetImage(&m_gearLedOff);
  m_pendulum = new Pendulum(m_page, wxID_ANY, m_pictures.Image("p_sensors/bg_pendulum.png"),
                            m_pictures.Image("p_sensors/element_white2.png"),
                            m_pictures.Image("p_sensors/element_white.png"),
                            m_pictures.Image("p_sensors/LED-trig-right.png"), 1, 818, 90, 200, wxPoint(197, 21),
                            wxSize(126, 130), 0);
  const wxString bars[3] = {wxString::FromUTF8(m_pictures.Path("p_sensors/trig_sens_bar_off.png")),
                            wxString::FromUTF8(m_pictures.Path("p_sensors/trig_sens_bar_n.png")),
                            wxString::FromUTF8(m_pictures.Path("p_sensors/trig_sens_bar_on.png"))};
  m_triggerBar = new ProgressBar(m_page, wxWindow::NewControlId(), bars, wxPoint(242, 192), wxSize(301, 20), m_style);
  m_triggerBar->SetState(1);
  m_triggerBar->Refresh();
  m_triggerReadout = MakeReadout(wxPoint(406, 219));
  m_triggerIndicator = new TriggerIndicator(m_page, wxID_ANY, &m_pictures.Resources(),
                                            m_pictures.Image("p_sensors/bg_trig.png"), 0, 0, 1, 89, 89, 237,
                                            wxPoint(189, 151), wxSize(407, 41), 0);
  m_selectorBar = new ProgressBar(m_page, wxWindow::NewControlId(), bars, wxPoint(827, 192), wxSize(301, 20), m_style);
  m_selectorBar->SetState(1);
  m_selectorReadout = MakeReadout(wxPoint(992, 219));
}

// Sizes the window once from sample texts and returns it empty. The caller keeps the pointer; the
// page, as the parent window, owns the control.
PaintedText* SensorsV3View::MakeReadout(const wxPoint& pos) {
  // A reading changes tens of times a second: the readout is painted by the
  // program in a window that fits the widest text it shows, so that a new
  // reading repaints that window alone instead of laying a label out again.
  wxSize size;
  // The samples are both fixed texts, a negative number and two four-digit numbers. IncTo keeps
  // the largest width and the largest height separately, so the window fits each of them. A new
  // readout text that could be wider belongs in this list.
  for (const std::string& text : {std::string(kNotCalibrated), std::string(kOverexposed), ReadoutText(-999),
                                  ReadoutText(1023), ReadoutText(2000)}) {
    int width = 0, height = 0;
    // The font is passed explicitly because the page may have another one; the readout gets the
    // same font below, so the measured size holds.
    m_page->GetTextExtent(wxString::FromUTF8(text), &width, &height, nullptr, nullptr, &m_font);
    size.IncTo(wxSize(width, height));
  }
  auto* readout = new PaintedText(m_page, wxID_ANY, wxString(), kWhite, pos, size);
  readout->SetFont(m_font);
  return readout;
}

// Creates the trigger and selector panels with their sliders and the two mode rows. Each slider or
// button is a child of its panel, so its position counts from the panel's corner and not from the
// page's.
void SensorsV3View::BuildPanels() {
  // Active and off pictures alternate in the order of PanelPicture; moving a name here without
  // moving the enumerator shows the wrong picture.
  const char* files[6] = {"trig_snstv_active", "trig_snstv_off", "trig_mode_active",
                          "trig_mode_off",     "man_calib_active", "man_calib_off"};
  for (std::size_t i = 0; i < 6; ++i) m_panelPictures[i] = m_pictures.Bitmap(std::string("p_sensors/") + files[i] + ".png");
  const SensorsIds& ids = SensorsIds::Get();
  m_triggerPanel = new ImagePanel(m_page, wxID_ANY, m_panelPictures[kTriggerActive], wxPoint(40, 250),
                                  wxSize(535, 82), m_style);
  const wxImage trackOn = m_pictures.Image("p_sensors/pasek_slider_on.png");
  const wxImage trackOff = m_pictures.Image("p_sensors/pasek_slider_off.png");
  const wxImage thumb = m_pictures.Image("p_sensors/indicator_n.png");
  const wxImage thumbOff = m_pictures.Image("p_sensors/indicator_off.png");
  m_triggerSlider = new BitmapTriggerSlider(m_triggerPanel, ids.triggerSlider, trackOn, trackOff, thumb, thumbOff, 40,
                                            0, 300, wxPoint(188, 5), wxSize(329, 44), kSliderStyle);
  // A provisional range. ApplyTriggerControls sets the stored calibration range, and ShowReadings
  // sets the one a live record carries.
  m_triggerSlider->SetRange(100, 400);
  // Takes the same place and size as the single slider, so just one of the two may be visible.
  // Trigger mode 1 shows this one, mode 0 the other.
  m_dualTriggerSlider = new BitmapDualTriggerSlider(m_triggerPanel, ids.dualTriggerSlider, trackOn, thumb, thumb, 40,
                                                    200, 0, 300, wxPoint(188, 5), wxSize(329, 44), kSliderStyle);
  m_dualTriggerSlider->SetRange(100, 400);
  m_dualTriggerSlider->Hide();

  m_triggerModePanel = new ImagePanel(m_page, wxID_ANY, m_panelPictures[kModeActive], wxPoint(40, 333),
                                      wxSize(535, 82), m_style);
  m_selectorModePanel = new ImagePanel(m_page, wxID_ANY, m_pictures.Bitmap("p_sensors/sel_mode_active.png"),
                                       wxPoint(625, 333), wxSize(535, 82), m_style);
  // One entry per mode row. Each option lists its x position, width, picture name and initial
  // button state, and its place in the list is also the setting value it stands for.
  const struct {
    OptionRow* row;
    ImagePanel* parent;
    int setting;
    const char* tag;
    std::vector<std::tuple<int, int, const char*, int>> options;
    // Points at the first id of the row. The loop below indexes it by option number, so there must
    // be at least as many ids as options.
    const wxWindowID* ids;
  } rows[2] = {
      {&m_triggerModeRow, m_triggerModePanel, D_Setting_TriggerMode, "TRIGGER_MODE",
       {{205, 54, "trig_mode_opt1", 0}, {445, 55, "trig_mode_opt2", 1}}, ids.triggerMode.data()},
      {&m_selectorModeRow, m_selectorModePanel, D_Setting_SelectorMode, "SELECTOR_MODE",
       {{204, 55, "sel_mode_opt1", 1}, {321, 62, "sel_mode_opt2", 0}, {440, 65, "sel_mode_opt3", 1}},
       ids.selectorMode.data()},
  };
  for (const auto& layout : rows) {
    OptionRow& row = *layout.row;
    row.setting = layout.setting;
    row.lastMask = 0xFF;
    // Sets, ids and buttons grow together, so index k means the same option in all three vectors.
    // A new option has to be added to all of them.
    for (std::size_t k = 0; k < layout.options.size(); ++k) {
      const auto& [x, width, base, state] = layout.options[k];
      row.sets.push_back(m_pictures.Set("p_sensors", base));
      row.ids.push_back(layout.ids[k]);
      row.buttons.push_back(new ToggleBtmpButton(layout.parent, layout.ids[k], row.sets.back(), true, state,
                                                 wxPoint(x, 27), wxSize(width, 31), kButtonStyle, wxDefaultValidator,
                                                 wxString::Format("ID_BTN_CONF_%s_%d", layout.tag, int(k))));
    }
  }

  m_selectorPanel = new ImagePanel(m_page, wxID_ANY, m_panelPictures[kSelectorActive], wxPoint(625, 250),
                                   wxSize(535, 82), m_style);
  m_selectorSlider = new BitmapDualSlider(m_selectorPanel, ids.selectorSlider, trackOn, trackOff, thumb, thumbOff, 90,
                                          200, 1, 818, wxPoint(188, 5), wxSize(329, 44), kSliderStyle);
  m_selectorIndicator = new SelectorIndicator(m_page, wxID_ANY, &m_pictures.Resources(),
                                              m_pictures.Image("p_sensors/pasek_sel.png"), 1, 818, 90, 200,
                                              wxPoint(775, 148), wxSize(405, 44), 0);
  m_selectorLed = new SelectorLed(m_page, wxID_ANY, m_pictures.Image("p_sensors/LED-sel-bg.png"),
                                  m_pictures.Image("p_sensors/LED-sel.png"), 0, wxPoint(966, 37), wxSize(26, 24), 0);
  m_selectorLed->SetLevel(0);
}

// Creates one number entry. The process-enter style makes the Enter key arrive as a text-enter
// event, which a handler can bind to take the typed value.
wxTextCtrl* SensorsV3View::MakeEntry(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxString& text) {
  auto* entry = new wxTextCtrl(parent, id, text, pos, wxSize(52, 21),
                               wxTE_PROCESS_ENTER | wxTE_CENTRE | wxTE_NO_VSCROLL | wxBORDER_NONE | wxCLIP_CHILDREN,
                               wxDefaultValidator, "text");
  entry->SetBackgroundColour(*wxBLACK);
  entry->SetForegroundColour(Yellow());
  entry->SetFont(m_font);
  DropFocusRing(*entry);  // the skin has no ring; the caret shows the focus
  return entry;
}

// Builds five entries, each between a left and a right arrow. Index 0 serves the single trigger
// point, 1 and 2 the pair, 3 and 4 the selector points; the other methods rely on these indexes.
void SensorsV3View::BuildEntries() {
  const SensorsIds& ids = SensorsIds::Get();
  const ImageSet* left = m_pictures.Set("p_sensors", "arrow_left");
  const ImageSet* right = m_pictures.Set("p_sensors", "arrow_right");
  const ImageSet* selectorLeft = m_pictures.Set("p_sensors", "arrow_left");
  const ImageSet* selectorRight = m_pictures.Set("p_sensors", "arrow_right");
  const struct {
    int entryX;
    const char* text;
    const char* name;
    bool shown;
  } rows[5] = {
      {326, "40", "CONF_TRIGGER_SENSITIVITY", true},
      {251, "40", "CONF_TRIGGER_SENSITIVITY1", false},
      {401, "200", "CONF_TRIGGER_SENSITIVITY2", false},
      {251, "90", "MANUAL_SELECTOR_CALIBRATION1", true},
      {401, "200", "MANUAL_SELECTOR_CALIBRATION2", true},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    // Picks the parent panel, which must match the slider the entry works with, because hiding or
    // moving a panel takes its children along.
    const bool selector = i >= 3;
    wxWindow* parent = selector ? m_selectorPanel : m_triggerPanel;
    m_entries[i] = MakeEntry(parent, ids.entries[i], wxPoint(rows[i].entryX, 52), rows[i].text);
    // The arrows touch the entry on both sides. An entry at x 326 has its 13 pixel wide left arrow
    // at 313 and, being 52 pixels wide itself, its right arrow at 378.
    m_leftArrows[i] = new BtmpButton(parent, ids.leftArrows[i], selector ? selectorLeft : left, true,
                                     wxPoint(rows[i].entryX - 13, 52), wxSize(13, 21), kButtonStyle,
                                     wxDefaultValidator, wxString::Format("ID_BTN_%s_LEFT", rows[i].name));
    m_rightArrows[i] = new BtmpButton(parent, ids.rightArrows[i], selector ? selectorRight : right, true,
                                      wxPoint(rows[i].entryX + 52, 52), wxSize(13, 21), kButtonStyle,
                                      wxDefaultValidator, wxString::Format("ID_BTN_%s_RIGHT", rows[i].name));
    // Entries 1 and 2 start hidden together with the dual slider; ApplyTriggerControls shows them
    // in trigger mode 1.
    if (!rows[i].shown) {
      m_entries[i]->Hide();
      m_leftArrows[i]->Hide();
      m_rightArrows[i]->Hide();
    }
  }
}

// Reads the value from the control itself, so it includes what the user has moved but not yet
// saved. Slider values lose their fraction in the cast. The answer is -1 for an index without a
// control here, and also for a mode row with no option chosen.
int SensorsV3View::SettingValue(int index) const {
  switch (index) {
    case D_Setting_V3TriggerSensitivity: return int(m_triggerSlider->GetValue());
    case D_Setting_TriggerMode: return m_triggerModeRow.Value();
    case D_Setting_V3TriggerSensitivity1: return int(m_dualTriggerSlider->GetValue1());
    case D_Setting_V3TriggerSensitivity2: return int(m_dualTriggerSlider->GetValue2());
    case D_Setting_SelectorMode: return m_selectorModeRow.Value();
    case D_Setting_SelectorCalibration1: return int(m_selectorSlider->GetValue1());
    case D_Setting_SelectorCalibration2: return int(m_selectorSlider->GetValue2());
    default: return -1;
  }
}

// Changes the slider or row alone. Entries, markers and the trigger and selector indicators keep
// their old state until the Apply methods run. An unknown index is ignored.
void SensorsV3View::SetSettingValue(int index, int value) {
  // Sliders take the value as an unsigned 16-bit number, so -1 becomes 65535. The mode rows get
  // the untouched value instead, where -1 clears the choice.
  const float v = float(std::uint16_t(value));
  switch (index) {
    case D_Setting_V3TriggerSensitivity: m_triggerSlider->SetValue(v); m_triggerSlider->Refresh(); break;
    case D_Setting_TriggerMode: m_triggerModeRow.SetValue(value, true); break;
    case D_Setting_V3TriggerSensitivity1: m_dualTriggerSlider->SetValue1(v); m_dualTriggerSlider->Refresh(); break;
    case D_Setting_V3TriggerSensitivity2: m_dualTriggerSlider->SetValue2(v); m_dualTriggerSlider->Refresh(); break;
    case D_Setting_SelectorMode: m_selectorModeRow.SetValue(value, true); break;
    case D_Setting_SelectorCalibration1: m_selectorSlider->SetValue1(v); m_selectorSlider->Refresh(); break;
    case D_Setting_SelectorCalibration2: m_selectorSlider->SetValue2(v); m_selectorSlider->Refresh(); break;
    default: break;
  }
}

void SensorsV3View::SetReadout(PaintedText* readout, const wxString& text, const wxColour& colour) {
  readout->SetColour(colour);
  readout->SetText(text);
}

// The lamp's state is not stored apart: the address of the picture on the panel tells it.
bool SensorsV3View::GearLit() const { return m_gearLed->GetImage() == &m_gearLedLit; }

void SensorsV3View::SetGearLit(bool lit) {
  const wxBitmap* picture = lit ? &m_gearLedLit : &m_gearLedOff;
  // Leaves early when the wanted picture is already up, so an unchanged lamp costs no repaint.
  if (m_gearLed->GetImage() == picture) return;
  m_gearLed->SetImage(picture);
  m_gearLed->Refresh();
}

// Puts the trigger markers under the points of the trigger indicator. The indicator must already
// have its new points and mode, because the positions are read back from it.
void SensorsV3View::PlaceTriggerMarkers(int triggerMode, bool on) {
  // The indicator counts pixels from its own left edge, which lies at x 189 on the page. Adding
  // 188 turns them into page positions, so pixel 100 puts the marker at 288.
  const int x[3] = {m_triggerIndicator->GetMarkerPixel(1, 1) + 188, m_triggerIndicator->GetMarkerPixel(2, 1) + 188,
                    m_triggerIndicator->GetMarkerPixel(2, 2) + 188};
  for (std::size_t i = 0; i < 3; ++i) {
    // Skips the two selector markers at the front of the array.
    ImagePanel* marker = m_markers[i + 2];
    marker->SetImage(on ? m_markerOn : m_markerOff);
    marker->Move(x[i], 214);
    // Mode 0 shows the first marker alone and mode 1 the other two; with any other mode all three
    // are hidden.
    const bool shown = (triggerMode == 0 && i == 0) || (triggerMode == 1 && i > 0);
    marker->Show(shown);
    marker->Refresh();
  }
  m_triggerIndicator->Refresh();
}

// Moves the selector markers to the indicator's two thresholds, so the thresholds and scale have
// to be set before the call. It does not change whether the markers are shown.
void SensorsV3View::PlaceSelectorMarkers(bool on) {
  for (int i = 0; i < 2; ++i) {
    ImagePanel* marker = m_markers[std::size_t(i)];
    marker->SetImage(on ? m_markerOn : m_markerOff);
    // Thresholds are numbered from 1. The indicator starts at x 775 on the page, so pixel 50 puts
    // the marker at 824.
    marker->Move(m_selectorIndicator->GetThresholdPixel(i + 1) + 774, 214);
    marker->Refresh();
  }
}

// Switches the slider, entries 3 and 4, their arrows and the panel picture together. The selector
// mode row lies on another panel and stays usable, so the user can leave mode 2 again.
void SensorsV3View::ShowSelectorControls(bool on) {
  m_selectorSlider->SetShownEnabled(on);
  for (std::size_t i = 3; i < 5; ++i) {
    m_entries[i]->Show(on);
    m_leftArrows[i]->SetActive(on);
    m_rightArrows[i]->SetActive(on);
    m_leftArrows[i]->Show(on);
    m_rightArrows[i]->Show(on);
  }
  m_selectorPanel->SetImage(m_panelPictures[on ? kSelectorActive : kSelectorOff]);
  m_selectorPanel->Refresh();
}

// Takes over a new trigger calibration range and switches the trigger half of the page on or off.
// With an unusable range it also writes trigger mode 0 into the caller's settings, so the array
// may differ after the call.
void SensorsV3View::ApplyTriggerRange(std::uint16_t low, std::uint16_t high, SettingArray& v,
                                      const std::string& noCalibrationReadings) {
  // Stored even when unusable; ApplyTriggerControls later counts the entries and trigger points
  // from these two values.
  m_rangeLow = low;
  m_rangeHigh = high;
  const bool usable = TriggerRangeUsable(low, high);
  m_triggerCalibrated = usable;
  // The text appears just when raw readings are not wanted. With "1", ShowReadings writes the
  // uncalibrated reading into the same readout, so the text is left out here.
  if (!usable && noCalibrationReadings == "0") SetReadout(m_triggerReadout, kNotCalibrated, kRed);
  if (usable) m_triggerReadout->SetColour(kWhite);
  m_triggerName->SetImage(usable ? m_triggerNameOn : m_triggerNameOff);
  m_triggerName->Refresh();
  if (!usable) m_triggerBar->SetPercent(0u);
  m_triggerBar->SetState(usable ? 1 : 0);
  m_triggerBar->Refresh();
  for (std::size_t i = 0; i < 3; ++i) {
    // Entry 0 is emptied either way, entries 1 and 2 only without a range. ChangeValue sends no
    // text event, so the handlers do not take this for typing.
    if (!usable || i == 0) m_entries[i]->ChangeValue(wxString());
    if (!usable) m_entries[i]->Hide();
    m_leftArrows[i]->SetActive(usable);
    m_rightArrows[i]->SetActive(usable);
    // With a usable range the arrows of both trigger modes are shown here; ApplyTriggerControls
    // has to follow to keep those of the chosen mode.
    m_leftArrows[i]->Show(usable);
    m_rightArrows[i]->Show(usable);
  }
  if (usable) m_entries[0]->Show();
  m_triggerPanel->SetImage(m_panelPictures[usable ? kTriggerActive : kTriggerOff]);
  m_triggerPanel->Refresh();
  m_triggerSlider->SetShownEnabled(usable);
  // Without a range the view falls back to the single slider, which matches the trigger mode 0 set
  // further down.
  if (!usable) {
    m_triggerSlider->Show();
    m_dualTriggerSlider->Hide();
  }
  m_dualTriggerSlider->Enable(usable);
  m_triggerModePanel->SetImage(m_panelPictures[usable ? kModeActive : kModeOff]);
  m_triggerModePanel->Refresh();
  for (ToggleBtmpButton* button : m_triggerModeRow.buttons) button->SetActive(usable);
  if (!usable) {
    m_triggerIndicator->SetFireSelectorMode(v[D_Setting_FireSelectorMode]);
    m_triggerIndicator->SetSelectorMode(v[D_Setting_SelectorMode]);
    m_triggerIndicator->SetTriggerMode(v[D_Setting_TriggerMode]);
  }
  m_triggerIndicator->SetActive(usable);
  PlaceTriggerMarkers(v[D_Setting_TriggerMode], usable);
  if (!usable) {
    // The row and the array change together, so a later ApplyTriggerControls with the same array
    // also shows the single-point controls.
    SetSettingValue(D_Setting_TriggerMode, 0);
    v[D_Setting_TriggerMode] = 0;
  }
  m_btnLoadOptimal->SetActive(usable);
}

// Decides from the two selector points whether the selector counts as calibrated, and sets the
// scale. The slider and entry values are left to ApplySelectorControls.
void SensorsV3View::ApplySelectorPoints(const SettingArray& v, std::uint16_t rangeLow, std::uint16_t rangeHigh,
                                        const std::string& noCalibrationReadings) {
  // A zero in either point means no calibration. The whole selector half is switched off and the
  // method ends, so the scale and thresholds keep their old values.
  if (v[D_Setting_SelectorCalibration1] == 0 || v[D_Setting_SelectorCalibration2] == 0) {
    m_selectorCalibrated = false;
    m_selectorName->SetImage(m_selectorNameOff);
    m_selectorName->Refresh();
    if (noCalibrationReadings == "0") SetReadout(m_selectorReadout, kNotCalibrated, kRed);
    m_selectorLed->SetLevel(0);
    m_selectorIndicator->SetSelectorPosition(-1);
    m_selectorIndicator->UpdateIndicator(true);
    PlaceSelectorMarkers(false);
    m_selectorBar->SetPercent(0u);
    m_selectorBar->SetState(0);
    m_selectorBar->Refresh();
    ShowSelectorControls(false);
    return;
  }
  m_selectorCalibrated = true;
  m_selectorName->SetImage(m_selectorNameOn);
  m_selectorName->Refresh();
  m_selectorBar->SetState(1);
  m_selectorBar->Refresh();
  // Without a full range the scale is 1 to 818, as in the constructors of the controls. Bounds 0
  // and 700 therefore give 1 to 818, while 120 and 700 are used as they are.
  const bool fixedScale = rangeLow == 0 || rangeHigh == 0;
  const float min = fixedScale ? 1.0f : float(rangeLow);
  const float max = fixedScale ? 818.0f : float(rangeHigh);
  m_selectorSlider->SetMinValue(min);
  m_selectorSlider->SetMaxValue(max);
  // Scale and thresholds go in before the markers are placed, since PlaceSelectorMarkers asks the
  // indicator for its threshold pixels.
  m_selectorIndicator->SetMinValue(min);
  m_selectorIndicator->SetMaxValue(max);
  m_selectorIndicator->SetThreshold1(float(v[D_Setting_SelectorCalibration1]));
  m_selectorIndicator->SetThreshold2(float(v[D_Setting_SelectorCalibration2]));
  PlaceSelectorMarkers(true);
  m_selectorIndicator->UpdateIndicator(false);
  ShowSelectorControls(true);
}

// Shows the controls of the chosen trigger mode and fills both sets, hidden ones included, so a
// change of mode finds them ready. It expects a usable range from ApplyTriggerRange.
void SensorsV3View::ApplyTriggerControls(const SettingArray& v) {
  const bool two = v[D_Setting_TriggerMode] == 1;
  m_triggerSlider->Show(!two);
  m_entries[0]->Show(!two);
  m_leftArrows[0]->Show(!two);
  m_rightArrows[0]->Show(!two);
  m_dualTriggerSlider->Show(two);
  for (std::size_t i = 1; i < 3; ++i) {
    m_entries[i]->Show(two);
    m_leftArrows[i]->Show(two);
    m_rightArrows[i]->Show(two);
  }
  m_triggerSlider->SetRange(m_rangeLow, m_rangeHigh);
  m_triggerSlider->SetValue(float(std::uint16_t(v[D_Setting_V3TriggerSensitivity])));
  // The sliders hold the sensor's own value, the entries the distance from the low end of the
  // range. With a low end of 300, a setting of 340 shows as 40. The subtraction is signed, so a
  // setting below the range shows as negative.
  m_entries[0]->ChangeValue(IntToString(std::uint16_t(v[D_Setting_V3TriggerSensitivity]) - int(m_rangeLow)));
  m_dualTriggerSlider->SetRange(m_rangeLow, m_rangeHigh);
  m_dualTriggerSlider->SetValue1(float(std::uint16_t(v[D_Setting_V3TriggerSensitivity1])));
  m_dualTriggerSlider->SetValue2(float(std::uint16_t(v[D_Setting_V3TriggerSensitivity2])));
  m_entries[1]->ChangeValue(IntToString(std::uint16_t(v[D_Setting_V3TriggerSensitivity1]) - int(m_rangeLow)));
  m_entries[2]->ChangeValue(IntToString(std::uint16_t(v[D_Setting_V3TriggerSensitivity2]) - int(m_rangeLow)));
  m_triggerSlider->Refresh();
  m_dualTriggerSlider->Refresh();
  m_triggerIndicator->SetFireSelectorMode(v[D_Setting_FireSelectorMode]);
  m_triggerIndicator->SetSelectorMode(v[D_Setting_SelectorMode]);
  m_triggerIndicator->SetTriggerMode(v[D_Setting_TriggerMode]);
  const int lo = m_rangeLow, hi = m_rangeHigh;
  // Point 1 serves trigger mode 0, points 2 and 3 serve mode 1. They are converted to pixels with
  // the stored range and must be in place before PlaceTriggerMarkers reads them back.
  m_triggerIndicator->SetTriggerPoint1(float(TriggerPointPixel(std::uint16_t(v[D_Setting_V3TriggerSensitivity]), lo, hi)));
  m_triggerIndicator->SetTriggerPoint2(float(TriggerPointPixel(std::uint16_t(v[D_Setting_V3TriggerSensitivity1]), lo, hi)));
  m_triggerIndicator->SetTriggerPoint3(float(TriggerPointPixel(std::uint16_t(v[D_Setting_V3TriggerSensitivity2]), lo, hi)));
  PlaceTriggerMarkers(v[D_Setting_TriggerMode], true);
  // A mode other than 0 or 1 is passed on as -1, so the row shows no choice instead of keeping an
  // old one.
  m_triggerModeRow.SetValue(v[D_Setting_TriggerMode] == 0 || v[D_Setting_TriggerMode] == 1 ? v[D_Setting_TriggerMode] : -1, true);
  // Trigger modes can be chosen only while cycle detection is on. This overrides the button states
  // and panel picture ApplyTriggerRange set, so it has to come after that call.
  const bool cycle = v[D_Setting_CycleDetection] != 0;
  for (ToggleBtmpButton* button : m_triggerModeRow.buttons) button->SetActive(cycle);
  m_triggerModePanel->SetImage(m_panelPictures[cycle ? kModeActive : kModeOff]);
  m_triggerModePanel->Refresh();
}

// Fills in the selector values and adapts the controls to the selector mode. A mode other than 0,
// 1 or 2 leaves the mode-dependent part as it was.
void SensorsV3View::ApplySelectorControls(const SettingArray& v) {
  // Without calibration the switched-off look from ApplySelectorPoints stays, and the zero points
  // do not reach the slider.
  if (m_selectorCalibrated) {
    m_selectorSlider->SetValue1(float(std::uint16_t(v[D_Setting_SelectorCalibration1])));
    m_selectorSlider->SetValue2(float(std::uint16_t(v[D_Setting_SelectorCalibration2])));
    m_selectorSlider->Refresh();
    m_entries[3]->ChangeValue(IntToString(std::uint16_t(v[D_Setting_SelectorCalibration1])));
    m_entries[4]->ChangeValue(IntToString(std::uint16_t(v[D_Setting_SelectorCalibration2])));
    m_selectorIndicator->SetThreshold1(float(std::uint16_t(v[D_Setting_SelectorCalibration1])));
    m_selectorIndicator->SetThreshold2(float(std::uint16_t(v[D_Setting_SelectorCalibration2])));
    PlaceSelectorMarkers(true);
    m_selectorIndicator->UpdateIndicator(true);
  }
  const int mode = v[D_Setting_SelectorMode];
  if (mode == 0 || mode == 1) {
    m_markers[0]->Show();
    m_markers[1]->Show();
    m_selectorModeRow.SetValue(mode, true);
    // Modes 0 and 1 bring the controls back after mode 2, but only with a calibration; otherwise
    // an unusable slider would appear.
    if (m_selectorCalibrated) {
      m_selectorName->SetImage(m_selectorNameOn);
      m_selectorName->Refresh();
      m_selectorBar->SetState(1);
      m_selectorBar->Refresh();
      ShowSelectorControls(true);
    }
    // Active even without calibration, because that is when the user needs it.
    m_btnSelectorCalibration->SetActive(true);
  } else if (mode == 2) {
    // Mode 2 works without the selector sensor here: its name and bar go dark, the markers and
    // calibration controls disappear, and the calibration button is disabled.
    m_selectorName->SetImage(m_selectorNameOff);
    m_selectorName->Refresh();
    m_selectorBar->SetPercent(0u);
    m_selectorBar->SetState(0);
    m_selectorBar->Refresh();
    m_markers[0]->Hide();
    m_markers[1]->Hide();
    m_selectorModeRow.SetValue(2, true);
    ShowSelectorControls(false);
    m_btnSelectorCalibration->SetActive(false);
  }
}

// Runs when the frame timer fires and draws the record that is waiting then.
void SensorsV3View::ShowFrameReadings() {
  // A reset may have emptied the slot after the timer was started; then there is nothing to draw.
  if (!m_frameReadings) return;
  // Copied out so that the slot is free again before drawing starts.
  const auto pending = *m_frameReadings;
  m_frameReadings.reset();
  // The page can be hidden between the record's arrival and the timer. The record is then kept
  // without its context, since ShowUnshownReadings is given a fresh one.
  if (m_page->IsShownOnScreen()) ShowReadings(pending.first, pending.second);
  else m_unshownReadings = pending.first;
}

// Meant for the moment the page becomes visible: draws the last record that came while it was
// hidden, with the context of now. It plays no sound, as PlayAndReport already dealt with the
// record on arrival.
void SensorsV3View::ShowUnshownReadings(const V3LiveContext& context) {
  if (!m_unshownReadings) return;
  const voltrane::SensorReadingsEventData record = *m_unshownReadings;
  m_unshownReadings.reset();
  ShowReadings(record, context);
}

// Handles what must not wait for drawing or depend on the page being visible: clicks and status
// messages. It sees each update record, even those that a later one replaces before they are
// drawn.
void SensorsV3View::PlayAndReport(const voltrane::SensorReadingsEventData& record, const V3LiveContext& context,
                                  const PlayClick& play, const SetStatus& status) {
  const std::uint8_t selectorBits = record.status[1];
  const std::uint8_t stage1 = record.status[2], stage2 = record.status[3], selectorMode = record.status[5];
  const std::uint16_t triggerMax = record.readings[0], triggerMin = record.readings[1];
  const std::uint16_t triggerReading = record.readings[2], selectorReading = record.readings[3];
  const std::uint16_t point1 = record.readings[4], point2 = record.readings[5];

  // A zero bound means the trigger is not calibrated, so its stage tells nothing and gives no
  // click.
  if (triggerMax != 0 && triggerMin != 0) {
    // The top bit of a reading marks too much light, and the number itself is not used then.
    if (triggerReading & 0x8000) {
      status(kTooMuchLight);
    } else {
      const int shown = TriggerShownValue(int(triggerReading) - int(triggerMin));
      // The hint appears only on the chosen page and with an empty status line, so it does not
      // replace another message.
      if (shown <= -3 && context.pageChosen && context.statusEmpty) status(kRecalibrateHint);
    }
    // The second stage wins when both are reported. Stage 0 means that neither is reached.
    const int stage = stage2 == 133 ? 2 : stage1 == 133 ? 1 : 0;
    // The first record after start or reset only sets the stage, without a click. Later, 0 to 1
    // and 2 to 1 play the first sound, 1 to 2 the second, and a return to 0 is silent.
    if (m_lastStage != kNoKeptValue && m_lastStage != stage) {
      if (stage == 1) play("click_100ms_B.wav");
      if (stage == 2) play("click_100ms_D.wav");
    }
    m_lastStage = std::uint8_t(stage);
  }
  if (point1 != 0 && point2 != 0 && selectorMode != 2) {
    if (selectorReading & 0x8000) {
      status(kTooMuchLight);
    } else {
      // Modes 0 and 1 compare the masked bits, so a change in the bits masked away gives no click;
      // higher modes compare all bits.
      const std::uint8_t value = selectorMode > 2 ? selectorBits : MaskedSelector(selectorBits);
      if (m_lastSelector != kNoKeptValue && m_lastSelector != value) play("click_100ms_sel.wav");
      // Not reached while there is too much light, so the next good reading is compared with the
      // last good one.
      m_lastSelector = value;
    }
  }
}

// Draws one record. The trigger and selector halves are independent, and each falls back to raw or
// fixed text when its calibration is missing.
void SensorsV3View::ShowReadings(const voltrane::SensorReadingsEventData& record, const V3LiveContext& context) {
  const std::uint8_t gear = record.status[0], selectorBits = record.status[1];
  const std::uint8_t stage1 = record.status[2], stage2 = record.status[3], selectorMode = record.status[5];
  const std::uint16_t triggerMax = record.readings[0], triggerMin = record.readings[1];
  const std::uint16_t triggerReading = record.readings[2], selectorReading = record.readings[3];
  const std::uint16_t point1 = record.readings[4], point2 = record.readings[5];
  const std::uint16_t rangeLow = record.readings[6], rangeHigh = record.readings[7];

  // Readings come tens of times a second and most of the view stays as it
  // was: only what a reading changes is painted again.
  SetGearLit(gear == 1);
  // Remembered until the end so that the pendulum is painted once, and only if its level changed.
  bool pendulumChanged = false;
  if (triggerMax != 0 && triggerMin != 0) {
    std::uint16_t low = 0, high = 0;
    // The range in the record takes precedence over the one on the slider. It is compared first
    // because it seldom changes and a repaint for each reading would be wasted.
    m_triggerSlider->GetRange(&low, &high);
    if (low != triggerMin || high != triggerMax) {
      m_triggerSlider->SetRange(triggerMin, triggerMax);
      m_triggerSlider->Refresh();
    }
    m_dualTriggerSlider->GetRange(&low, &high);
    if (low != triggerMin || high != triggerMax) {
      m_dualTriggerSlider->SetRange(triggerMin, triggerMax);
      m_dualTriggerSlider->Refresh();
    }
    const double level = TriggerLevelPercent(triggerReading, triggerMin, triggerMax);
    m_triggerBar->SetPercent(level);
    pendulumChanged = m_pendulum->SetLevel(float(level));
    if (triggerReading & 0x8000) {
      SetReadout(m_triggerReadout, kOverexposed, Orange());
      // Replaces the level set just above: with too much light the number is meaningless, so the
      // bar is simply full.
      m_triggerBar->SetPercent(100.0);
    } else {
      // Signed arithmetic, because a reading can lie below the calibrated minimum. With bounds 300
      // and 700, a reading of 650 gives 350 and stays white, while 750 gives 450, more than the
      // range of 400, and turns orange.
      const int d = int(triggerReading) - int(triggerMin);
      const int range = int(triggerMax) - int(triggerMin);
      SetReadout(m_triggerReadout, ReadoutText(TriggerShownValue(d)), d > range ? Orange() : kWhite);
    }
    const int stage = stage2 == 133 ? 2 : stage1 == 133 ? 1 : 0;
    if (m_triggerIndicator->Stage() != stage) {
      m_triggerIndicator->SetStage(stage);
      m_triggerIndicator->Refresh();
    }
  } else if (context.noCalibrationReadings == "1") {
    // Without calibration there is no minimum to count from, so the raw reading is shown, in red
    // to set it apart.
    SetReadout(m_triggerReadout, ReadoutText(triggerReading), kRed);
  }

  if (point1 != 0 && point2 != 0 && selectorMode != 2) {
    if (selectorReading & 0x8000) {
      SetReadout(m_selectorReadout, kOverexposed, Orange());
      // Position -1 takes the selector mark away, since the bits cannot be relied on in this
      // light.
      m_selectorIndicator->SetSelectorPosition(-1);
      m_selectorBar->SetPercent(100.0);
      m_selectorLed->SetLevel(100);
    } else {
      const double level = SelectorLevelPercent(selectorReading, rangeLow, rangeHigh);
      m_selectorBar->SetPercent(level);
      // The bar receives the full level, but the lamp is held to 100 at most.
      m_selectorLed->SetLevel(float(level > 100.0 ? 100.0 : level));
      const bool fixed = rangeLow == 0 || rangeHigh == 0;
      // Both bounds belong to the range: with 120 to 700, a reading of 700 is white and 701
      // orange. Without a full range no reading counts as outside.
      const bool inside = fixed || (selectorReading >= rangeLow && selectorReading <= rangeHigh);
      SetReadout(m_selectorReadout, ReadoutText(selectorReading), inside ? kWhite : Orange());
      // When the bits give no position, the mark stays where it was.
      if (const std::optional<int> position = V3SelectorPosition(selectorMode, selectorBits))
        m_selectorIndicator->SetSelectorPosition(*position);
    }
  } else if (context.noCalibrationReadings != "0") {
    // Reached with a missing point or in mode 2; the raw reading takes precedence over the blank
    // and the fixed text below.
    SetReadout(m_selectorReadout, ReadoutText(selectorReading), kRed);
  } else if (context.selectorMode2Chosen) {
    // In the chosen mode 2 the readout is blank, not marked as uncalibrated, because the sensor is
    // switched off on purpose.
    SetReadout(m_selectorReadout, wxString(), kWhite);
    m_selectorBar->SetPercent(0u);
    m_selectorLed->SetLevel(0);
  } else if (point1 == 0 || point2 == 0) {
    SetReadout(m_selectorReadout, kNotCalibrated, kRed);
  }
  // These modes come from the settings in the context, while the position above was worked out
  // with the mode in the record.
  m_selectorIndicator->SetFireSelectorMode(context.fireSelectorMode);
  m_selectorIndicator->SetSelectorMode(context.selectorMode);
  m_selectorIndicator->UpdateIndicator(false);
  if (pendulumChanged) m_pendulum->Refresh();
}

// Entry point for live records. The update and reset flags are tested separately; if both are set,
// the reset comes last and clears what the update left waiting.
void SensorsV3View::UpdateSensorReadouts(const voltrane::SensorReadingsEventData& record,
                                         const V3LiveContext& context, const PlayClick& play,
                                         const SetStatus& status) {
  if (record.flags & kSensorViewUpdate) {
    PlayAndReport(record, context, play, status);
    // A hidden view is not drawn at every reading: the last one waits for
    // the view to be shown.
    if (m_page->IsShownOnScreen()) {
      // Replaces a record still waiting, so only the newest one is drawn.
      m_frameReadings.emplace(record, context);
      // A running timer is not restarted, or a steady stream of records could put off the drawing
      // for ever. Records at 0, 5 and 10 ms lead to one drawing at about 16 ms, with the third.
      if (!m_frameTimer.IsRunning()) m_frameTimer.StartOnce(16);
      // A record kept from the hidden time is older than this one and must not be drawn over it
      // later.
      m_unshownReadings.reset();
    } else {
      m_unshownReadings = record;
    }
  }
  if (record.flags & kSensorViewReset) {
    m_unshownReadings.reset();
    // Emptying the slot is enough: a timer still running finds nothing and returns.
    m_frameReadings.reset();
    // Forgets the last selector value and stage, so the first record after the reset does not
    // click for a change nobody made.
    m_lastSelector = kNoKeptValue;
    m_lastStage = kNoKeptValue;
    m_triggerBar->SetPercent(0u);
    m_selectorBar->SetPercent(0u);
    m_triggerReadout->SetText(wxString());
    m_selectorReadout->SetText(wxString());
    m_selectorLed->SetLevel(0);
    m_selectorLed->Refresh();
    SetGearLit(false);
    // Only the pictures go dark; position and visibility stay, and the next PlaceTriggerMarkers or
    // PlaceSelectorMarkers call can light them again.
    for (ImagePanel* marker : m_markers) {
      marker->SetImage(m_markerOff);
      marker->Refresh();
    }
    // Readings do not switch the trigger indicator on again; ApplyTriggerRange does that with a
    // usable range.
    m_triggerIndicator->SetActive(false);
    m_triggerIndicator->SetStage(0);
    m_triggerIndicator->Refresh();
    m_selectorIndicator->SetSelectorPosition(-1);
    m_selectorIndicator->UpdateIndicator(true);
  }
}
