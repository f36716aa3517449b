/*
 * Runs the selector wizard from a table in which each state's row gives the picture, the text, the
 * visible buttons and the step that NEXT_STATE sends. A press sends an event and leaves the layout
 * alone; the layout moves on when SetState is called, which reaches ApplyLayout through the base
 * class. Closing is the exception, as it lays out the first step itself. m_stepPending links the
 * two directions: a sent unit step sets it, SetState clears it, and CloseWizard reads it to decide
 * whether a cancel has to go out.
 */
#include "windows/calibration/selector_calibration_frame.h"

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/my_transparent_static_text.h"

const wxEventType EVT_SELECTOR_CALIBRATION_STEP = wxNewEventType();

namespace {

struct Ids {
  wxWindowID background = wxWindow::NewControlId();
  wxWindowID picture = wxWindow::NewControlId();
  wxWindowID close = wxWindow::NewControlId();
  wxWindowID nextState = wxWindow::NewControlId();
  wxWindowID ignore = wxWindow::NewControlId();
  wxWindowID typeAk = wxWindow::NewControlId();
  wxWindowID typeG36 = wxWindow::NewControlId();
  wxWindowID cancel = wxWindow::NewControlId();
};
const Ids& TheIds() {
  static const Ids ids;
  return ids;
}

// The values index m_statePictures, so their order must match the list loaded in the constructor:
// kG1 is 4, the fifth picture there.
enum Picture { kChoice, kAk1, kAk2, kAk3, kG1, kG2, kG3, kFail };
enum Look { kNone, kNext, kRetry, kSave };

struct TextRow {
  const char* text;
  int x, y;
};
// The index is what the `text` column of kStates and ShownText use. The constructor walks m_texts
// and reads the same index here, so both arrays must keep the same length.
const TextRow kTexts[15] = {
    {"Please select selector type:", 172, 50},
    {"Switch selector to SAFE and press NEXT.", 142, 214},
    {"Switch selector to AUTO and press NEXT.", 142, 214},
    {"Switch selector to SEMI and press NEXT.", 142, 214},
    {"Switch selector to AUTO and press SAVE.", 142, 214},
    {"Switch selector to SAFE and press NEXT.", 142, 214},
    {"Switch selector to SEMI and press NEXT.", 142, 214},
    {"Switch selector to AUTO and press NEXT.", 142, 214},
    {"Switch selector to SEMI and press SAVE.", 142, 214},
    {"Calibration failed. Please try again.", 157, 214},
    {"Calibration failed. Too much external light reaches sensors.", 70, 214},
    {"Warning! Make sure that the selector sticker\nis placed correctly, and then try again.", 122, 201},
    {"Calibration failed. Wrong selector movement detected.", 77, 214},
    {"Calibration failed. Selector movement not detected.", 92, 214},
    {"Device is not connected.", 190, 214},
};

// One row of kStates. The row number is the SelectorCalibrationState value, so a new state needs
// its enumerator and its row at the same place. Row 5 (AK_Step4), for example, shows picture kAk2
// and text 4, "Switch selector to AUTO and press SAVE.", puts the SAVE images on NEXT_STATE and
// sends "step_4".
struct StateLook {
  Picture picture;
  int text;
  // Shows the AK and G36 buttons, which appear and vanish together.
  bool types;
  Look look;  // kNone: NEXT_STATE hidden
  bool cancel;
  bool ignore;
  // The step a press of NEXT_STATE sends; null in the rows that hide that button.
  const char* sends;
};
// clang-format off
const StateLook kStates[17] = {
    {kChoice, 0,  true,  kNone,  false, false, nullptr},
    {kChoice, 0,  true,  kNone,  false, false, nullptr},
    {kAk1,    1,  false, kNext,  false, false, "step_1"},
    {kAk2,    2,  false, kNext,  false, false, "step_2"},
    {kAk3,    3,  false, kNext,  false, false, "step_3"},
    {kAk2,    4,  false, kSave,  false, false, "step_4"},
    {kG1,     5,  false, kNext,  false, false, "step_1"},
    {kG2,     6,  false, kNext,  false, false, "step_2"},
    {kG3,     7,  false, kNext,  false, false, "step_3"},
    {kG2,     8,  false, kSave,  false, false, "step_4"},
    {kFail,   9,  false, kRetry, true,  false, "step_show_frame"},
    {kFail,   10, false, kRetry, true,  false, "step_show_frame"},
    {kFail,   11, false, kRetry, true,  true,  "step_show_frame"},
    {kFail,   12, false, kRetry, true,  false, "step_show_frame"},
    {kFail,   13, false, kRetry, true,  false, "step_show_frame"},
    {kChoice, 0,  true,  kNone,  false, false, nullptr},
    {kFail,   14, false, kRetry, true,  false, "step_show_frame"},
};
// clang-format on

}  // namespace

// The position argument is ignored, since the wizard is centred on its parent when it opens.
SelectorCalibrationFrame::SelectorCalibrationFrame(wxWindow* parent, wxWindowID id,
                                                   const voltrane::LanguageResources* resources,
                                                   voltrane::ConfigStore* config, const wxPoint&,
                                                   const wxSize& size, long style)
    : CalibrationWizardFrame(parent, id, resources, config, "SelectorCalibrationFrame", "f_calib_sel", size, style,
                             TheIds().background, TheIds().picture,
                             {E_SelectorCalibration_Open, E_SelectorCalibration_SelectType, E_SelectorCalibration_Done,
                              E_SelectorCalibration_NotConnected}) {
  const Ids& ids = TheIds();
  m_statePictures = {LoadPicture("sel_cali_choice_notext.png"),   LoadPicture("sel_cali_ak_step1_notext.png"),
                     LoadPicture("sel_cali_ak_step2_notext.png"),  LoadPicture("sel_cali_ak_step3_notext.png"),
                     LoadPicture("sel_cali_g36_step1_notext.png"), LoadPicture("sel_cali_g36_step2_notext.png"),
                     LoadPicture("sel_cali_g36_step3_notext.png"), LoadPicture("sel_cali_fail_notext.png")};
  ShowPicture(m_statePictures[kChoice]);
  m_btnClose = AddButton(ids.close, AddImageSet("f_calib_sel", "btn_close"), wxPoint(562, 0), wxSize(47, 19),
                         "ID_BTN_CLOSE");
  // The IGNORE images come from the trigger wizard's folder, unlike those of the other buttons
  // here.
  m_btnIgnore = AddButton(ids.ignore, AddImageSet("f_calib_trig", "btn_ignore"), wxPoint(232, 346),
                          wxSize(152, 30), "ID_BTN_IGNORE");
  // Three image sets serve one button; ApplyLayout swaps them, so NEXT, RETRY and SAVE share the
  // same id and handler.
  m_imagesNext = AddImageSet("f_calib_sel", "btn_next");
  m_imagesRetry = AddImageSet("f_calib_sel", "btn_retry");
  m_imagesSave = AddImageSet("f_calib_sel", "btn_save");
  m_btnNextState = AddButton(ids.nextState, m_imagesNext, wxPoint(433, 346), wxSize(152, 30), "ID_BTN_NEXT_STATE");
  m_btnTypeAk = AddButton(ids.typeAk, AddImageSet("f_calib_sel", "btn_ak"), wxPoint(106, 346), wxSize(152, 30),
                          "ID_BTN_TYPE_AK");
  m_btnTypeG36 = AddButton(ids.typeG36, AddImageSet("f_calib_sel", "btn_g36"), wxPoint(358, 346),
                           wxSize(152, 30), "ID_BTN_TYPE_G36");
  m_btnCancel = AddButton(ids.cancel, AddImageSet("f_calib_sel", "btn_cancel"), wxPoint(30, 346), wxSize(152, 30),
                          "ID_BTN_CANCEL");
  for (std::size_t i = 0; i < m_texts.size(); ++i)
    m_texts[i] = AddText(wxString::FromUTF8(kTexts[i].text), wxPoint(kTexts[i].x, kTexts[i].y));
  // This needs the pictures, buttons and texts to exist already, because it touches them all. It
  // matches m_state, which the base class starts at 1, the value of SelectType.
  ApplyLayout(E_SelectorCalibration_SelectType);
  // Takes in just the buttons added before the call, so a new button has to be created above this
  // line.
  OrderButtonsForKeyboard();
  SetKeyboardHome(m_btnNextState);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWizard(); }, ids.close);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWizard(); }, ids.cancel);
  Bind(wxEVT_BUTTON, &SelectorCalibrationFrame::OnBtnNextStateClick, this, ids.nextState);
  Bind(wxEVT_BUTTON, &SelectorCalibrationFrame::OnBtnIgnoreClick, this, ids.ignore);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnTypeClick(0); }, ids.typeAk);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnTypeClick(1); }, ids.typeG36);
  Bind(wxEVT_CLOSE_WINDOW, &SelectorCalibrationFrame::OnClose, this);
}

SelectorCalibrationFrame::~SelectorCalibrationFrame() = default;

// `state` indexes kStates directly and must lie in 0..16.
void SelectorCalibrationFrame::ApplyLayout(int state) {
  const StateLook& look = kStates[state];
  ShowPicture(m_statePictures[look.picture]);
  for (std::size_t i = 0; i < m_texts.size(); ++i) m_texts[i]->Show(int(i) == look.text);
  m_btnTypeAk->Show(look.types);
  m_btnTypeG36->Show(look.types);
  m_btnNextState->Show(look.look != kNone);
  // A hidden button keeps its last images. Without this test kNone would fall through the choice
  // below to the SAVE images.
  if (look.look != kNone)
    m_btnNextState->SetImages(look.look == kNext ? m_imagesNext : look.look == kRetry ? m_imagesRetry : m_imagesSave);
  m_btnCancel->Show(look.cancel);
  m_btnIgnore->Show(look.ignore);
}

// Whatever state arrives, a failure included, counts as the answer to the step sent before, so a
// later close sends no cancel for it.
void SelectorCalibrationFrame::SetState(int state) {
  m_stepPending = false;
  ShowState(state);
}

// Reads the labels' own shown flags, not whether they are visible on screen, so the answer also
// holds while the wizard itself is hidden.
int SelectorCalibrationFrame::ShownText() const {
  for (std::size_t i = 0; i < m_texts.size(); ++i)
    if (m_texts[i]->IsShown()) return int(i);
  return -1;
}

void SelectorCalibrationFrame::SendTaskStep(const char* step) {
  const wxString text(step);
  // A restart asks only for the wizard to open again: no unit task waits.
  m_stepPending = text != "step_show_frame";
  // The mark is set before the event goes out. If SetState is called while the event is being
  // handled, it clears the mark, and setting it afterwards would leave it on with no step waiting.
  SendStep(EVT_SELECTOR_CALIBRATION_STEP, text, 0);
}

// The AK and G36 rows use the same step names: states 3 and 7 both send "step_2". The type itself
// travels only with "step_select_type".
void SelectorCalibrationFrame::OnBtnNextStateClick(wxCommandEvent&) {
  if (m_state < 0 || m_state > 16) return;
  if (const char* step = kStates[m_state].sends) SendTaskStep(step);
}

// Goes through SendTaskStep, so the save counts as pending and can still be cancelled by closing.
void SelectorCalibrationFrame::OnBtnIgnoreClick(wxCommandEvent&) { SendTaskStep("step_save"); }

// `type` is 0 for AK and 1 for G36. The event bypasses SendTaskStep and so leaves the pending mark
// as it is.
void SelectorCalibrationFrame::OnBtnTypeClick(int type) {
  SendStep(EVT_SELECTOR_CALIBRATION_STEP, "step_select_type", type);
}

// Closing right after NEXT in state 3, for example, sends "step_cancel", frees the holder, hides
// the wizard and leaves it in state 1 for the next opening.
void SelectorCalibrationFrame::CloseWizard() {
  if (m_stepPending) {
    // Cleared before sending, so that closing again while the cancel is being handled does not
    // send a second one.
    m_stepPending = false;
    SendStep(EVT_SELECTOR_CALIBRATION_STEP, "step_cancel", 0);
  }
  Dismiss();
  // Laid out after the hiding, so the jump back to the first step is not seen.
  SetState(E_SelectorCalibration_SelectType);
}

// The event is not skipped, so the default handling, which would destroy the frame, does not run
// and the wizard can be opened again.
void SelectorCalibrationFrame::OnClose(wxCloseEvent&) { CloseWizard(); }
