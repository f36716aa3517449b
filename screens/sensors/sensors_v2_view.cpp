/*
 * Builds the controls of the V2 sensors sub-page once, in the constructor, and afterwards changes
 * their pictures, states and visibility. The option rows come from one table and are reached by
 * setting number; a row's value is read back from its buttons, so what the user sees is what gets
 * reported. Live readings come in through UpdateSensorLeds, which turns raw bytes into lamp looks
 * and click sounds and keeps the last selector and trigger readings to notice changes. The
 * controls belong to their wx parents but borrow pictures held here, so they must not be painted
 * after this object is gone.
 */
#include "screens/sensors/sensors_v2_view.h"

#include <wx/dcmemory.h>

#include <wx/log.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/toggle_btmp_button.h"
#include "screens/sensors/sensors_ids.h"
#include "worker/settings_values.h"

using namespace voltrane::sensors;
using namespace voltrane;

namespace {

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN;

struct OptionLayout {
  int x, width;
  const char* base;
  // Starting toggle state: 0 marks the chosen option, 1 the others, the same convention Value()
  // and SetValue() use.
  int state;
};

struct RowLayout {
  int setting;
  const char* tag;
  int y;
  const char* firstStrip;   // shown at start
  const char* secondStrip;
  // Tells which of the two strips means "available"; BuildRows sorts them by it, so ApplyMask need
  // not know which one was shown first.
  bool firstIsAvailable;
  std::vector<OptionLayout> options;
  bool active;
  int buttonY, buttonHeight;
  // True when the options also have "_v2" pictures for a single blocked option. Without them the
  // row is enabled or disabled as a whole.
  bool alt;
  // The mask that the starting look already stands for. It must agree with firstStrip and active,
  // because ApplyMask skips a mask equal to the last one.
  std::uint8_t initialMask;
};

// The rows must stay in the order of their setting numbers, starting at
// D_Setting_TriggerSensitivity, since BuildRows fills m_rows by position and Row() finds a row by
// subtraction. The starting values that follow from the states are 2, 0, 2 and 4; the last is
// option 3 plus that row's value offset of 1.
const std::vector<RowLayout>& RowLayouts() {
  static const std::vector<RowLayout> rows = {
      {D_Setting_TriggerSensitivity, "TRIGGER_SENSITIVITY", 226, "pasek_ts_28x276_n.png", "pasek_ts_28x276_off.png", true,
       {{176, 53, "ts_204x283", 1}, {258, 17, "ts_286x283", 1}, {323, 17, "ts_351x283", 0},
        {387, 17, "ts_384x283", 1}, {435, 51, "ts_463x283", 1}},
       true, 7, 32, true, 0x1F},
      {D_Setting_AugMode, "AUG_MODE", 283, "pasek_am_28x333_n.png", "pasek_am_28x333_off.png", true,
       {{175, 54, "trig_mode_v2_opt1", 0}, {433, 53, "trig_mode_v2_opt2", 1}},
       true, 8, 31, false, 0x03},
      {D_Setting_TriggerSensitivity1, "TRIGGER_SENSITIVITY1", 340, "pasek_ts1_28x390_off.png", "pasek_ts1_28x390_n.png", false,
       {{176, 53, "ts1_204x397", 1}, {258, 17, "ts1_286x397", 1}, {323, 17, "ts1_351x397", 0},
        {387, 17, "ts1_415x397", 1}},
       false, 7, 32, true, 0x00},
      {D_Setting_TriggerSensitivity2, "TRIGGER_SENSITIVITY2", 397, "pasek_ts2_28x447_off.png", "pasek_ts2_28x447_n.png", false,
       {{258, 17, "ts2_286x454", 1}, {323, 17, "ts2_351x454", 1}, {387, 17, "ts2_415x454", 1},
        {435, 51, "ts2_463x454", 0}},
       false, 7, 32, true, 0x00},
  };
  return rows;
}

// Collects the window ids of each row into a table on the first call. The setting must be one of
// the four row settings, as the index is not checked; rows with fewer than five options use just
// the front of their entry.
const std::array<wxWindowID, 5>& RowIds(int setting) {
  static std::array<wxWindowID, 5> ids[4];
  static bool filled = false;
  if (!filled) {
    const SensorsIds& s = SensorsIds::Get();
    for (int i = 0; i < 5; ++i) ids[0][std::size_t(i)] = s.sensitivity[std::size_t(i)];
    for (int i = 0; i < 2; ++i) ids[1][std::size_t(i)] = s.augMode[std::size_t(i)];
    for (int i = 0; i < 4; ++i) ids[2][std::size_t(i)] = s.sensitivity1[std::size_t(i)];
    for (int i = 0; i < 4; ++i) ids[3][std::size_t(i)] = s.sensitivity2[std::size_t(i)];
    filled = true;
  }
  return ids[setting - D_Setting_TriggerSensitivity];
}

}  // namespace

// Look 1 is lit, 2 is error, anything else is normal. Pictures are compared by pointer, so
// repeated readings cause no repaint. Look 2 is meant for lamps made with an error picture, which
// here are the fire positions.
void SensorLamp::Show(int look) {
  if (!panel) return;
  const wxBitmap* picture = look == 1 ? lit : look == 2 ? error : normal;
  if (panel->GetImage() == picture) return;
  panel->SetImage(picture);
  panel->Refresh();
}

// Gives the first button in state 0 as a setting value, or -1 when no option is chosen.
int OptionRow::Value() const {
  for (std::size_t k = 0; k < buttons.size(); ++k)
    if (buttons[k]->GetState() == 0) return int(k) + valueOffset;
  return -1;
}

// Chooses one option and releases the rest. A value outside the row leaves the current choice
// alone, except that with noneOk both -1 and 0xFFFF release every button. For a row with offset 1,
// value 4 is option 3 and value 0 is ignored.
void OptionRow::SetValue(int value, bool noneOk) {
  const int option = value - valueOffset;
  const bool none = noneOk && (value == -1 || value == 0xFFFF);
  if (!none && (option < 0 || option >= int(buttons.size()))) return;
  for (std::size_t k = 0; k < buttons.size(); ++k) buttons[k]->SetState(!none && int(k) == option ? 0 : 1);
}

// In reversed rows the highest bit belongs to the first option: with topBit 0x10, option 2 is
// tested against 0x04. The second-stage row starts at 0x08 because its first option is value 1, so
// in all the reversed rows value v matches the bit 0x10 >> v.
bool OptionRow::OptionBit(std::uint8_t mask, int option) const {
  if (reversedBits) return (mask & (topBit >> option)) != 0;
  return (mask & (1u << option)) != 0;
}

// Mask 0 switches the whole row off: the unavailable strip, inactive buttons, ordinary button
// pictures. With another mask, a row with alternative pictures blocks options one by one; mask
// 0x1C on the five-option row leaves options 0 to 2 active and shows 3 and 4 with their "_v2"
// pictures. The chosen option is not changed here, so a blocked option can still be the row's
// value.
void OptionRow::ApplyMask(std::uint8_t mask) {
  if (mask == lastMask) return;
  lastMask = mask;
  if (strip) strip->SetImage(mask == 0 ? stripUnavailable : stripAvailable);
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    // A row without alternative pictures does not look at single bits; any mask other than 0
    // enables all its buttons.
    const bool available = mask != 0 && (altSets.empty() || OptionBit(mask, int(k)));
    if (!altSets.empty()) buttons[k]->SetImages(available || mask == 0 ? sets[k] : altSets[k]);
    buttons[k]->SetActive(available);
    buttons[k]->Refresh();
  }
  if (strip) strip->Refresh();
}

SensorsV2View::SensorsV2View(wxWindow* pageSensors, const voltrane::LanguageResources& resources, long style)
    : m_pictures(resources), m_style(style) {
  // Silences wxWidgets log messages until the constructor ends, so a picture that fails to load
  // does not bring up a message while the page is built.
  const wxLogNull quiet;
  m_page = new ImagePanel(pageSensors, wxID_ANY, m_pictures.Bitmap("p_sensors/bg_v2.png"), wxPoint(0, 50),
                          wxSize(1200, 504), style);
  BuildLiveView();
  BuildRows();
  const SensorsIds& ids = SensorsIds::Get();
  m_btnLoadOptimal = new BtmpButton(m_page, ids.loadOptimalV2, m_pictures.Set("p_sensors", "button_138x506"), true,
                                    wxPoint(138, 456), wxSize(278, 28), kButtonStyle, wxDefaultValidator,
                                    "ID_BTN_CONF_LOAD_OPTIMAL_SETTINGS");
  BuildCalibrationPanel();
}

SensorsV2View::~SensorsV2View() = default;

wxWindow* SensorsV2View::Panel() const { return m_page; }

// The position is relative to the given parent, so a lamp on a strip moves and hides with that
// strip. The lamp starts with its normal picture.
SensorLamp SensorsV2View::MakeLamp(wxWindow* parent, const std::string& base, const wxPoint& pos,
                                   const wxSize& size, bool withError) {
  SensorLamp lamp;
  lamp.normal = m_pictures.Bitmap("p_sensors/" + base + "_n.png");
  lamp.lit = m_pictures.Bitmap("p_sensors/" + base + "_a.png");
  if (withError) lamp.error = m_pictures.Bitmap("p_sensors/" + base + "_error.png");
  lamp.panel = new ImagePanel(parent, wxID_ANY, lamp.normal, pos, size, m_style);
  return lamp;
}

// The numbers in the picture names are positions that also count the 50 pixels above this panel:
// led_537x142 is placed at y 142 - 50 = 92. For a lamp on a strip the strip's own origin is taken
// off too, so gt_216x62 on the strip 28x56 goes to 188, 6.
void SensorsV2View::BuildLiveView() {
  m_gearStrip = new ImagePanel(m_page, wxID_ANY, m_pictures.Bitmap("p_sensors/pasek_gt_28x56_clean.png"),
                               wxPoint(28, 6), wxSize(486, 44), m_style);
  m_gearLed = MakeLamp(m_page, "led_537x142", wxPoint(537, 92), wxSize(30, 30), false);
  m_gearMark1 = MakeLamp(m_gearStrip, "gt_216x62", wxPoint(188, 6), wxSize(27, 32), false);
  m_gearMark2 = MakeLamp(m_gearStrip, "gt_479x62", wxPoint(451, 6), wxSize(20, 32), false);
  m_selectorLed1 = MakeLamp(m_page, "led_802x138", wxPoint(802, 88), wxSize(20, 30), false);
  m_selectorLed2 = MakeLamp(m_page, "led_822x138", wxPoint(822, 88), wxSize(20, 30), false);
  const struct {
    const char* base;
    int x, w;
  } fire[3] = {{"fs_213x113", 213, 34}, {"fs_343x113", 343, 33}, {"fs_471x113", 471, 35}};
  for (int i = 0; i < 3; ++i)
    m_firePositions[std::size_t(i)] = MakeLamp(m_page, fire[i].base, wxPoint(fire[i].x, 63), wxSize(fire[i].w, 32), true);
  const int markX[5] = {221, 286, 351, 415, 480};
  // The trigger lamps lie one over the other and go on and off as the
  // trigger moves: one window shows the page with the lit ones over it.
  m_triggerLeds = new ImagePanel(m_page, wxID_ANY, nullptr, wxPoint(1001, 75), wxSize(42, 42), m_style);
  for (int i = 0; i < 5; ++i) {
    m_triggerLedPictures[std::size_t(i)] = m_pictures.Bitmap("p_sensors/led" + std::to_string(i + 1) + ".png");
    m_triggerMarks[std::size_t(i)] = MakeLamp(m_page, "t_" + std::to_string(markX[i]) + "x163", wxPoint(markX[i], 113),
                                              wxSize(17, 32), false);
  }
  ShowTriggerLeds(0);
  m_stageStrip = new ImagePanel(m_page, wxID_ANY, m_pictures.Bitmap("p_sensors/pasek_ts_28x206_clean.png"),
                                wxPoint(28, 156), wxSize(486, 44), m_style);
  m_stageMark = MakeLamp(m_stageStrip, "ts_v1_346x213", wxPoint(317, 7), wxSize(29, 32), false);
  m_stage1Mark = MakeLamp(m_stageStrip, "ts_v2_292x213", wxPoint(264, 7), wxSize(40, 32), false);
  m_stage2Mark = MakeLamp(m_stageStrip, "ts_v2_384x213", wxPoint(356, 7), wxSize(42, 32), false);
  // The page starts with the single-stage look; UpdateSensorLeds swaps these two marks with
  // m_stageMark when augMode is 1.
  m_stage1Mark.panel->Hide();
  m_stage2Mark.panel->Hide();
}

// Bit i of lit stands for trigger lamp i. Each combination is composed on first use and kept in
// m_triggerLedLooks, so a moving trigger mostly just swaps pictures. The panel is given a pointer
// into that array, so an entry must stay in place while it is shown.
void SensorsV2View::ShowTriggerLeds(std::uint8_t lit) {
  if (lit == m_triggerLedsLit) return;
  std::optional<wxBitmap>& look = m_triggerLedLooks[lit & 0x1F];
  if (!look) {
    look = BaseImagePanel::PictureBehind(*m_triggerLeds, nullptr);
    wxMemoryDC dc(*look);
    for (int i = 0; i < 5; ++i) {
      const wxBitmap* led = m_triggerLedPictures[std::size_t(i)];
      if ((lit >> i) & 1 && led && led->IsOk()) dc.DrawBitmap(*led, 0, 0, true);
    }
    // The bitmap must be released from the memory DC before the panel draws it; wxWidgets does not
    // allow using a bitmap that is still selected into a DC.
    dc.SelectObject(wxNullBitmap);
  }
  m_triggerLedsLit = lit;
  m_triggerLeds->SetImage(&*look);
  m_triggerLeds->Refresh();
}

void SensorsV2View::BuildRows() {
  const std::vector<RowLayout>& layouts = RowLayouts();
  for (std::size_t r = 0; r < layouts.size(); ++r) {
    const RowLayout& layout = layouts[r];
    OptionRow& row = m_rows[r];
    row.setting = layout.setting;
    // The second-stage row has no option for value 0, so its first button means 1 and its top bit
    // is one place lower.
    row.valueOffset = layout.setting == D_Setting_TriggerSensitivity2 ? 1 : 0;
    row.reversedBits = layout.setting != D_Setting_AugMode;
    row.topBit = layout.setting == D_Setting_TriggerSensitivity2 ? 0x08 : 0x10;
    row.lastMask = layout.initialMask;
    const wxBitmap* first = m_pictures.Bitmap(std::string("p_sensors/") + layout.firstStrip);
    const wxBitmap* second = m_pictures.Bitmap(std::string("p_sensors/") + layout.secondStrip);
    row.stripAvailable = layout.firstIsAvailable ? first : second;
    row.stripUnavailable = layout.firstIsAvailable ? second : first;
    row.strip = new ImagePanel(m_page, wxID_ANY, first, wxPoint(28, layout.y), wxSize(486, 44), m_style);
    for (std::size_t k = 0; k < layout.options.size(); ++k) {
      const OptionLayout& option = layout.options[k];
      row.sets.push_back(m_pictures.Set("p_sensors", option.base));
      if (layout.alt) row.altSets.push_back(m_pictures.Set("p_sensors", std::string(option.base) + "_v2"));
      const wxWindowID id = RowIds(layout.setting)[k];
      row.ids.push_back(id);
      row.buttons.push_back(new ToggleBtmpButton(
          row.strip, id, row.sets.back(), layout.active, option.state, wxPoint(option.x, layout.buttonY),
          wxSize(option.width, layout.buttonHeight), kButtonStyle, wxDefaultValidator,
          wxString::Format("ID_BTN_CONF_%s_%d", layout.tag, int(k))));
    }
  }
}

// The pictures are in step order, as ShowCalibrationStep uses the step as index: 0 off, 1 to 3 the
// running steps, 4 finished, 5 cancelled. Next and Cancel lie on the panel and start hidden, while
// Start lies on the page, which matches step 0.
void SensorsV2View::BuildCalibrationPanel() {
  const char* files[6] = {"off", "step1", "step2", "step3", "finish", "finish_cancelled"};
  for (int i = 0; i < 6; ++i)
    m_calibPictures[std::size_t(i)] = m_pictures.Bitmap(std::string("p_sensors/panel_760x315_") + files[i] + ".png");
  m_calibPanel = new ImagePanel(m_page, wxID_ANY, m_calibPictures[0], wxPoint(760, 265), wxSize(370, 200), m_style);
  const ImageSet* start = m_pictures.Set("p_sensors", "button_start_593x492");
  m_imgCalibSave = m_pictures.Set("p_sensors", "button_save_1044x492");
  const ImageSet* cancel = m_pictures.Set("p_sensors", "button_cancel_759x492");
  m_imgCalibNext = m_pictures.Set("p_sensors", "button_next_1044x492");
  const SensorsIds& ids = SensorsIds::Get();
  m_btnCalibStart = new BtmpButton(m_page, ids.calibStart, start, true, wxPoint(593, 442), wxSize(104, 28),
                                   kButtonStyle, wxDefaultValidator, "ID_BTN_CALIB_START");
  m_btnCalibNext = new BtmpButton(m_calibPanel, ids.calibNext, m_imgCalibNext, true, wxPoint(266, 171),
                                  wxSize(104, 28), kButtonStyle, wxDefaultValidator, "ID_BTN_CALIB_NEXT");
  m_btnCalibCancel = new BtmpButton(m_calibPanel, ids.calibCancel, cancel, true, wxPoint(0, 171), wxSize(104, 28),
                                    kButtonStyle, wxDefaultValidator, "ID_BTN_CALIB_CANCEL");
  m_btnCalibNext->Hide();
  m_btnCalibCancel->Hide();
}

// Returns -1 both for a setting that is not on this sub-page and for a row with no chosen option.
int SensorsV2View::SettingValue(int index) const {
  if (index < D_Setting_TriggerSensitivity || index > D_Setting_TriggerSensitivity2) return -1;
  return m_rows[std::size_t(index - D_Setting_TriggerSensitivity)].Value();
}

// Settings of other pages are ignored, and so are values the row has no button for; -1 does not
// clear the row here.
void SensorsV2View::SetSettingValue(int index, int value) {
  if (index < D_Setting_TriggerSensitivity || index > D_Setting_TriggerSensitivity2) return;
  Row(index).SetValue(value, false);
}

// Does no range check: the index must be one of the four row settings.
OptionRow& SensorsV2View::Row(int index) { return m_rows[std::size_t(index - D_Setting_TriggerSensitivity)]; }

// Steps 1 to 3 show Next and Cancel in place of Start, and at step 3 the Next button takes the
// Save pictures while keeping its id. Other steps from 0 to 5 bring Start back; a step outside
// that range changes nothing.
void SensorsV2View::ShowCalibrationStep(int step) {
  if (step < 0 || step > 5) return;
  m_calibPanel->SetImage(m_calibPictures[std::size_t(step)]);
  m_calibPanel->Refresh(true);
  const bool running = step >= 1 && step <= 3;
  m_btnCalibStart->Show(!running);
  m_btnCalibNext->SetImages(step == 3 ? m_imgCalibSave : m_imgCalibNext);
  m_btnCalibNext->Show(running);
  m_btnCalibCancel->Show(running);
}

// The states are, in order, gear, selector, trigger, first stage and second stage. Update is
// handled before reset, so when both flags are set the lamps end in their normal look and no
// reading is kept.
void SensorsV2View::UpdateSensorLeds(std::uint8_t flags, const std::array<std::uint8_t, 5>& states,
                                     int cycleDetection, int augMode, const PlayClick& play) {
  const std::uint8_t gear = states[0], selectorBits = states[1], triggerBits = states[2];
  const std::uint8_t stage1 = states[3], stage2 = states[4];
  if (flags & kSensorViewUpdate) {
    // The gear marks are shown only with cycle detection on and a reading of 0 or 1; 1 lights the
    // first mark and the LED, 0 the second mark.
    if (cycleDetection == 1 && (gear == 0 || gear == 1)) {
      m_gearMark1.Show(gear == 1 ? 1 : 0);
      m_gearMark2.Show(gear == 1 ? 0 : 1);
      m_gearLed.Show(gear == 1 ? 1 : 0);
      m_gearMark1.panel->Show();
      m_gearMark2.panel->Show();
    } else {
      m_gearMark1.panel->Hide();
      m_gearMark2.panel->Hide();
    }
    const std::uint8_t s = MaskedSelector(selectorBits);
    int lit = -1;
    // The two LEDs encode the position: both off for 0x10, the first on for 0x08, both on for
    // 0x04. Any other reading keeps the remaining pair, second LED alone, and puts all three fire
    // positions in the error look.
    int led1 = 0, led2 = 1;
    if (s == 0x10) { lit = 0; led1 = 0; led2 = 0; }
    else if (s == 0x08) { lit = 1; led1 = 1; led2 = 0; }
    else if (s == 0x04) { lit = 2; led1 = 1; led2 = 1; }
    for (int i = 0; i < 3; ++i) m_firePositions[std::size_t(i)].Show(lit < 0 ? 2 : (i == lit ? 1 : 0));
    m_selectorLed1.Show(led1);
    m_selectorLed2.Show(led2);
    // The first reading after a reset has nothing to be compared with, so it makes no click.
    if (m_lastSelector != kNoKeptValue && m_lastSelector != s) play("click_100ms_sel.wav");
    m_lastSelector = s;

    // Lamp 0 belongs to the highest bit, the reverse of the order ShowTriggerLeds expects. Trigger
    // bits 0x18 light marks 0 and 1 and give litLeds 0x03; with 0x20 set, as in 0x38, all lamps
    // stay dark.
    const std::uint8_t bits[5] = {0x10, 0x08, 0x04, 0x02, 0x01};
    std::uint8_t litLeds = 0;
    for (int i = 0; i < 5; ++i) {
      const bool on = !(triggerBits & 0x20) && (triggerBits & bits[i]);
      m_triggerMarks[std::size_t(i)].Show(on ? 1 : 0);
      if (on) litLeds = std::uint8_t(litLeds | (1u << i));
    }
    ShowTriggerLeds(litLeds);
    const std::uint8_t code = TriggerLedCode(triggerBits);
    // The sound depends on both the new and the previous code, so the kept code may be replaced
    // only after this call.
    if (m_lastTriggerCode != kNoKeptValue && m_lastTriggerCode != code) play(TriggerClickFile(code, m_lastTriggerCode));
    m_lastTriggerCode = code;

    // 133 lights a stage mark and 63 turns it off; any other value leaves the last look. The first
    // stage feeds both its marks, including the hidden one, so the right look is there when
    // augMode changes.
    if (stage1 == 63 || stage1 == 133) {
      m_stageMark.Show(stage1 == 133 ? 1 : 0);
      m_stage1Mark.Show(stage1 == 133 ? 1 : 0);
    }
    if (stage2 == 63 || stage2 == 133) m_stage2Mark.Show(stage2 == 133 ? 1 : 0);
    const bool twoStage = augMode == 1;
    m_stageMark.panel->Show(!twoStage);
    m_stage1Mark.panel->Show(twoStage);
    m_stage2Mark.panel->Show(twoStage);
  }
  // Forgetting the kept readings prevents a click when readings start again. Only looks are reset:
  // which gear and stage marks are visible stays as it was.
  if (flags & kSensorViewReset) {
    m_lastSelector = kNoKeptValue;
    m_lastTriggerCode = kNoKeptValue;
    for (SensorLamp* lamp : {&m_gearMark1, &m_gearMark2, &m_gearLed, &m_selectorLed1, &m_selectorLed2, &m_stageMark,
                             &m_stage1Mark, &m_stage2Mark})
      lamp->Show(0);
    for (SensorLamp& lamp : m_firePositions) lamp.Show(0);
    for (SensorLamp& lamp : m_triggerMarks) lamp.Show(0);
    ShowTriggerLeds(0);
  }
}
