/*
 * Runs the trigger wizard from a table with one row per state and adds a time limit to the state
 * that waits for the unit. SetState starts a one-shot timer on entering Calibrating and stops it
 * for any other state; if the timer runs out first, the wizard moves itself to Failed. Presses of
 * NEXT_STATE and IGNORE send step events and leave the layout to the next SetState. CANCEL and
 * closing share one path that hides the wizard and goes back to the first step, but closing does
 * nothing while Calibrating is shown.
 */
#include "windows/calibration/trigger_calibration_frame.h"

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/my_transparent_static_text.h"

const wxEventType EVT_TRIGGER_CALIBRATION_STEP = wxNewEventType();

namespace {

struct Ids {
  wxWindowID background = wxWindow::NewControlId();
  wxWindowID picture = wxWindow::NewControlId();
  wxWindowID close = wxWindow::NewControlId();
  wxWindowID nextState = wxWindow::NewControlId();
  wxWindowID cancel = wxWindow::NewControlId();
  wxWindowID ignore = wxWindow::NewControlId();
};
const Ids& TheIds() {
  static const Ids ids;
  return ids;
}

// The values index m_statePictures, so the order must match the list in the constructor. kFail2 is
// 3, the last picture, and is the one shown while calibrating.
enum Picture { kStep1, kStep2, kFail1, kFail2 };
enum Look { kNext, kRetry, kSave };

struct TextRow {
  const char* text;
  int x, y;
};
// Indexed by the `text` column of kStates. The two texts with a line break start at y 201 instead
// of 214, which leaves room for their second line.
const TextRow kTexts[8] = {
    {"Pull the trigger and press NEXT.", 165, 214},
    {"Release the trigger and press SAVE.", 153, 214},
    {"Calibrating... Please wait.", 187, 214},
    {"Calibration failed. Please try again.", 157, 214},
    {"Warning! Make sure that the trigger sticker\nis placed correctly, and then try again.", 122, 201},
    {"Calibration failed. Please try again: in the first step,\npull the trigger. In the next step, release the "
     "trigger.",
     96, 201},
    {"Calibration failed. Too much external light reaches sensors.", 70, 214},
    {"Device is not connected.", 190, 214},
};

// One row of kStates, found by the TriggerCalibrationState value. Row 3 (Calibrating), for
// example, shows text 2, "Calibrating... Please wait.", makes NEXT_STATE inactive, hides CANCEL
// and IGNORE and has no step to send.
struct StateLook {
  Picture picture;
  int text;
  Look look;
  // Given to the button's SetActive; the button is not hidden in any state, and the waiting row
  // alone has false here.
  bool nextActive;
  bool cancel;
  bool ignore;
  const char* sends;  // NEXT_STATE's step, null for none
};
// clang-format off
const StateLook kStates[10] = {
    {kStep1, 0, kNext,  true,  false, false, "step_1"},
    {kStep1, 0, kNext,  true,  false, false, "step_1"},
    {kStep2, 1, kSave,  true,  false, false, "step_2"},
    {kFail2, 2, kSave,  false, false, false, nullptr},
    {kFail1, 3, kRetry, true,  true,  false, "step_show_frame"},
    {kFail1, 4, kRetry, true,  true,  true,  "step_show_frame"},
    {kFail1, 5, kRetry, true,  true,  false, "step_show_frame"},
    {kFail1, 6, kRetry, true,  true,  false, "step_show_frame"},
    {kStep1, 0, kNext,  true,  false, false, "step_1"},
    {kFail1, 7, kRetry, true,  true,  false, "step_show_frame"},
};
// clang-format on

}  // namespace

// The position argument is ignored. The timer is given this frame as its owner, so its expiry
// arrives here as a wxEVT_TIMER event.
TriggerCalibrationFrame::TriggerCalibrationFrame(wxWindow* parent, wxWindowID id,
                                                 const voltrane::LanguageResources* resources,
                                                 voltrane::ConfigStore* config, const wxPoint&, const wxSize& size,
                                                 long style)
    : CalibrationWizardFrame(parent, id, resources, config, "TriggerCalibrationFrame", "f_calib_trig", size, style,
                             TheIds().background, TheIds().picture,
                             {E_TriggerCalibration_Open, E_TriggerCalibration_Step1, E_TriggerCalibration_Done,
                              E_TriggerCalibration_NotConnected}),
      m_waitTimer(this) {
  const Ids& ids = TheIds();
  m_btnClose = AddButton(ids.close, AddImageSet("f_calib_trig", "btn_close"), wxPoint(562, 0), wxSize(47, 19),
                         "ID_BTN_CLOSE");
  m_statePictures = {LoadPicture("trig_cali_step1_notext.png"), LoadPicture("trig_cali_step2_notext.png"),
                     LoadPicture("trig_cali_fail1_notext.png"), LoadPicture("trig_cali_fail2_notext.png")};
  ShowPicture(m_statePictures[kStep1]);
  m_imagesNext = AddImageSet("f_calib_trig", "btn_next");
  m_imagesRetry = AddImageSet("f_calib_trig", "btn_retry");
  m_imagesSave = AddImageSet("f_calib_trig", "btn_save");
  m_btnNextState = AddButton(ids.nextState, m_imagesNext, wxPoint(433, 346), wxSize(152, 30), "ID_BTN_NEXT_STATE");
  m_btnIgnore = AddButton(ids.ignore, AddImageSet("f_calib_trig", "btn_ignore"), wxPoint(232, 346),
                          wxSize(152, 30), "ID_BTN_IGNORE");
  m_btnCancel = AddButton(ids.cancel, AddImageSet("f_calib_trig", "btn_cancel"), wxPoint(30, 346), wxSize(152, 30),
                          "ID_BTN_CANCEL");
  // The first layout is set up by hand here instead of through ApplyLayout. It has to agree with
  // row 1 of kStates: picture kStep1, text 0, the NEXT images, no CANCEL and no IGNORE.
  m_btnIgnore->Hide();
  m_btnCancel->Hide();
  for (std::size_t i = 0; i < m_texts.size(); ++i) {
    m_texts[i] = AddText(wxString::FromUTF8(kTexts[i].text), wxPoint(kTexts[i].x, kTexts[i].y));
    if (i > 0) m_texts[i]->Hide();
  }

  OrderButtonsForKeyboard();
  SetKeyboardHome(m_btnNextState);
  Bind(wxEVT_BUTTON, &TriggerCalibrationFrame::OnBtnCloseClick, this, ids.close);
  Bind(wxEVT_BUTTON, &TriggerCalibrationFrame::OnBtnNextStateClick, this, ids.nextState);
  Bind(wxEVT_BUTTON, &TriggerCalibrationFrame::OnBtnCancelClick, this, ids.cancel);
  Bind(wxEVT_BUTTON, &TriggerCalibrationFrame::OnBtnIgnoreClick, this, ids.ignore);
  Bind(wxEVT_CLOSE_WINDOW, &TriggerCalibrationFrame::OnClose, this);
  // Bound by the timer's id, so another timer owned by this frame would not end the wait.
  Bind(wxEVT_TIMER, &TriggerCalibrationFrame::OnWaitExpired, this, m_waitTimer.GetId());
}

TriggerCalibrationFrame::~TriggerCalibrationFrame() { m_waitTimer.Stop(); }

// `state` indexes kStates directly and must lie in 0..9.
void TriggerCalibrationFrame::ApplyLayout(int state) {
  const StateLook& look = kStates[state];
  ShowPicture(m_statePictures[look.picture]);
  for (std::size_t i = 0; i < m_texts.size(); ++i) m_texts[i]->Show(int(i) == look.text);
  m_btnCancel->Show(look.cancel);
  m_btnIgnore->Show(look.ignore);
  m_btnNextState->SetActive(look.nextActive);
  m_btnNextState->SetImages(look.look == kNext ? m_imagesNext : look.look == kRetry ? m_imagesRetry : m_imagesSave);
}

void TriggerCalibrationFrame::SetState(int state) {
  if (state == E_TriggerCalibration_Calibrating) {
    // Starting a running timer restarts it, so a repeated Calibrating state gets the full limit
    // again, 20000 ms by default. A limit changed during a wait counts from the next start.
    m_waitTimer.StartOnce(int(m_waitLimit.count()));
  } else {
    m_waitTimer.Stop();
  }
  ShowState(state);
}

// Uses each label's own flag, so it also works while the wizard is hidden.
int TriggerCalibrationFrame::ShownText() const {
  for (std::size_t i = 0; i < m_texts.size(); ++i)
    if (m_texts[i]->IsShown()) return int(i);
  return -1;
}

void TriggerCalibrationFrame::OnBtnNextStateClick(wxCommandEvent&) {
  // Keeps the table lookup below within its ten rows.
  if (m_state < 0 || m_state > 9) return;
  if (const char* step = kStates[m_state].sends) {
    if (m_state == E_TriggerCalibration_Calibrating) return;
    SendStep(EVT_TRIGGER_CALIBRATION_STEP, step, 0);
  }
}

void TriggerCalibrationFrame::OnBtnIgnoreClick(wxCommandEvent&) {
  SendStep(EVT_TRIGGER_CALIBRATION_STEP, "step_save", 0);
}

// Sends no step event: the wizard just stops waiting, frees the holder and returns to Step1 once
// hidden. OnClose ends here too.
void TriggerCalibrationFrame::OnBtnCancelClick(wxCommandEvent&) {
  m_waitTimer.Stop();
  Dismiss();
  SetState(E_TriggerCalibration_Step1);
}

// Takes the same way as a close of the window, so the refusal during Calibrating holds for the
// button as well. OnClose is called directly, and its work is done when this returns.
void TriggerCalibrationFrame::OnBtnCloseClick(wxCommandEvent&) {
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
  close.SetEventObject(this);
  OnClose(close);
}

// Without a Skip the frame is not destroyed, whether the close is refused or carried out, and it
// can be shown again.
void TriggerCalibrationFrame::OnClose(wxCloseEvent&) {
  if (m_state == E_TriggerCalibration_Calibrating) return;
  // An empty event, there only to satisfy the handler's signature; OnBtnCancelClick does not read
  // it.
  wxCommandEvent cancel;
  OnBtnCancelClick(cancel);
}

void TriggerCalibrationFrame::OnWaitExpired(wxTimerEvent&) {
  // The state is checked again because an expiry may be delivered after another state has come in,
  // and it must not replace that result with a failure. With no answer, state 3 turns into 4,
  // whose RETRY sends "step_show_frame".
  if (m_state == E_TriggerCalibration_Calibrating) SetState(E_TriggerCalibration_Failed);
}
