/*
 * Builds a borderless wizard window of a background, a title and a picture panel, and moves it
 * through numbered states. ShowState is the centre: it opens, closes or lays out the wizard, and
 * Relayout around it keeps the keyboard on a visible button. While open, the wizard blocks the
 * window that Holder finds, and SendStep reports its steps as command events. The frame keeps the
 * pictures and image sets it loads, while the buttons belong to their parent panel and are merely
 * listed.
 */
#include "windows/calibration/calibration_wizard_frame.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"

CalibrationWizardFrame::CalibrationWizardFrame(wxWindow* parent, wxWindowID id,
                                               const voltrane::LanguageResources* resources,
                                               voltrane::ConfigStore* config, const wxString& title,
                                               const std::string& folder, const wxSize& size, long style,
                                               wxWindowID backgroundId, wxWindowID pictureId,
                                               const States& states)
    : wxFrame(parent, id, title, wxDefaultPosition, size,
              wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR, "wxID_ANY"),
      m_languageResources(resources),
      m_configStore(config),
      m_folder(folder),
      m_states(states) {
  // Registered before the wxFont below asks for its face by name; a private face not yet known
  // would be replaced by a substitute.
  voltrane::RegisterPrivateFont(resources->ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
  SetFont(wxFont(wxSize(0, 15), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 voltrane::InterfaceFontFace));
  m_backgroundPanel = new ImagePanel(this, backgroundId, LoadPicture("cali_wind_bg.png"), wxPoint(0, 0), size, style);
  // Any folder other than "f_calib_sel" gets the trigger title.
  const std::string titleFile = folder == "f_calib_sel" ? "sel_cali_title.png" : "trig_cali_title.png";
  new ImagePanel(m_backgroundPanel, wxID_ANY, LoadPicture(titleFile), wxPoint(29, 24), wxSize(556, 24), style);
  m_picturePanel = new ImagePanel(m_backgroundPanel, pictureId, nullptr, wxPoint(30, 69), wxSize(555, 257), style);
  // The close button is looked up when the key is pressed, not now, because buttons are added
  // after this point.
  m_keyboard = std::make_unique<KeyboardNavigation>(*this, KeyboardNavigation::Answers{{}, [this] {
                                                      if (m_btnClose) m_btnClose->PressByKey();
                                                    }});
}

// Sets the Tab order from left to right by present position, so it has to run after the buttons
// are added and placed. The close button is left out, being reached through its own key handler.
// Buttons with the same x keep the order in which they were added.
void CalibrationWizardFrame::OrderButtonsForKeyboard() {
  std::vector<BtmpButton*> buttons;
  for (BtmpButton* button : m_buttons) {
    if (button != m_btnClose) buttons.push_back(button);
  }
  std::stable_sort(buttons.begin(), buttons.end(), [](const BtmpButton* a, const BtmpButton* b) {
    return a->GetPosition().x < b->GetPosition().x;
  });
  m_keyboard->SetOrder(std::vector<wxWindow*>(buttons.begin(), buttons.end()));
}

void CalibrationWizardFrame::Relayout(const std::function<void()>& layout) {
  wxWindow* focus = wxWindow::FindFocus();
  // Noted before the layout runs, since hiding the focused button loses the focus. It is false
  // when nothing has the focus, which also keeps the test below from using a null pointer.
  const bool ours = std::find(m_buttons.begin(), m_buttons.end(), focus) != m_buttons.end();
  layout();
  // A hidden window loses the keyboard to nothing at all: Tab would then
  // start again from the left, past every hidden button.
  if (!ours || focus->IsShown() || !IsShown()) return;
  FocusHome();
}

void CalibrationWizardFrame::FocusHome() {
  // When the home button cannot take the focus, the next one in the order gets it.
  if (!m_keyboard->Focus(m_keyboardHome)) m_keyboard->Move(+1);
}

// The open and done states are passing ones: both end with m_state at the first state. A number
// outside 0 to m_states.last is still recorded, but changes no layout and only repaints the
// picture.
void CalibrationWizardFrame::ShowState(int state) {
  m_state = state;
  if (state >= 0 && state <= m_states.last) {
    Relayout([this, state] {
      if (state == m_states.open) {
        ApplyLayout(m_states.first);
        m_state = m_states.first;
        Open();
      } else if (state == m_states.done) {
        m_state = m_states.first;
        // Hidden before the first layout is put back, so the user does not see the wizard jump to
        // its start. Relayout then finds the frame hidden and leaves the focus alone.
        Dismiss();
        ApplyLayout(m_states.first);
      } else {
        ApplyLayout(state);
      }
    });
  }
  m_picturePanel->Refresh(true);
}

// Defined where the types held by unique_ptr are complete, as deleting them requires.
CalibrationWizardFrame::~CalibrationWizardFrame() = default;

// Prefers the grandparent, falls back to the parent, and gives null without one. Open and Dismiss
// both rely on it, so it must give the same window each time or one would stay disabled.
wxWindow* CalibrationWizardFrame::Holder() const {
  wxWindow* parent = GetParent();
  if (!parent) return nullptr;
  return parent->GetParent() ? parent->GetParent() : parent;
}

// Reaches just the buttons added so far, so call it after the last AddButton.
void CalibrationWizardFrame::SetClickClock(const voltrane::Clock& clock) {
  for (BtmpButton* button : m_buttons) button->SetClickClock(clock);
}

const wxBitmap* CalibrationWizardFrame::LoadPicture(const std::string& file) {
  // Silences the toolkit's own error messages until this function returns; a missing or broken
  // picture is reported by null alone.
  const wxLogNull quiet;
  const std::string path = m_languageResources->ResourcePath(voltrane::E_Resource_Images, m_folder + "/" + file);
  wxImage image;
  if (!wxFileExists(wxString::FromUTF8(path)) || !image.LoadFile(wxString::FromUTF8(path)) || !image.IsOk())
    return nullptr;
  // Each bitmap has its own allocation, so pointers handed out earlier stay valid when the vector
  // grows.
  m_pictures.push_back(std::make_unique<wxBitmap>(image));
  return m_pictures.back().get();
}

const ImageSet* CalibrationWizardFrame::AddImageSet(const std::string& folder, const std::string& base) {
  m_imageSets.push_back(std::make_unique<ImageSet>(m_languageResources, folder, base));
  return m_imageSets.back().get();
}

BtmpButton* CalibrationWizardFrame::AddButton(wxWindowID id, const ImageSet* images, const wxPoint& pos,
                                              const wxSize& size, const wxString& name) {
  auto* button = new BtmpButton(m_backgroundPanel, id, images, true, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN,
                                wxDefaultValidator, name);
  m_buttons.push_back(button);
  return button;
}

// Placed relative to the picture panel, unlike the buttons, which sit on the background.
MyTransparentStaticText* CalibrationWizardFrame::AddText(const wxString& label, const wxPoint& pos) {
  return new MyTransparentStaticText(m_picturePanel, wxID_ANY, label, ToColour(voltrane::ColourWhite), pos,
                                     wxDefaultSize, 0, "staticText");
}

void CalibrationWizardFrame::SendStep(wxEventType type, const wxString& step, int number) {
  wxCommandEvent event(type, GetId());
  event.SetString(step);
  event.SetInt(number);
  event.SetEventObject(this);
  // Lets an event not handled here climb to the parent windows. ProcessEvent runs the handlers
  // before it returns, so they may already have changed the state when SendStep ends.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  GetEventHandler()->ProcessEvent(event);
}

void CalibrationWizardFrame::Open() {
  CentreOnParent(wxBOTH);
  if (wxWindow* holder = Holder()) holder->Disable();
  Show();
  Raise();
  // Once the window is up: the toolkit gives a new window's focus away
  // after showing it, and the raise above, made while the window is still
  // being shown, left the keyboard with the main window at the first
  // opening of a run; without a window manager nothing else gives the
  // wizard the keyboard.
  CallAfter([this] {
    // The wizard may have been dismissed before this queued call runs.
    if (!IsShown()) return;
    Raise();
    FocusHome();
  });
}

void CalibrationWizardFrame::Dismiss() {
  // Enabled before the wizard hides, because a disabled window cannot take the activation back.
  if (wxWindow* holder = Holder()) holder->Enable();
  Hide();
}

void CalibrationWizardFrame::ShowPicture(const wxBitmap* picture) {
  m_picturePanel->SetImage(picture);
}
