// What the trigger and the selector calibration wizards share: a borderless
// frame that floats on the main window, with a background picture, a
// title picture, a picture panel carrying the state texts, a CLOSE button,
// and the rule that while the wizard is shown the window holding the main
// screen (the wizard's parent's parent, or the parent itself when it has
// none) is disabled. The wizards decide nothing about a calibration: they
// show the state the worker names and send each press as a step event.
// The keyboard: Tab moves through the shown buttons from left to right,
// Space and Enter press the focused one, Escape presses CLOSE. The wizard
// opens with the keyboard on its home button (NEXT) when that is shown,
// and when a change of state hides the button that has the keyboard, the
// keyboard goes to the home button (or the first shown one) rather than
// being lost.
// Interface thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;
class MyTransparentStaticText;
class wxBitmap;
namespace voltrane {
class Clock;
class ConfigStore;
class LanguageResources;
}  // namespace voltrane

class CalibrationWizardFrame : public wxFrame {
 public:
  ~CalibrationWizardFrame() override;

  int GetState() const { return m_state; }
  // The window enabled and disabled around the wizard's showing.
  wxWindow* Holder() const;
  // Measures the buttons' click filters on `clock` (tests).
  void SetClickClock(const voltrane::Clock& clock);

 protected:
  // `resources` and `config` (may be null) must outlive the wizard.
  CalibrationWizardFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                         voltrane::ConfigStore* config, const wxString& title, const std::string& folder,
                         const wxSize& size, long style, wxWindowID backgroundId, wxWindowID pictureId);

  // Loads "<folder>/<file>" once; the wizard owns it. Null when absent.
  const wxBitmap* LoadPicture(const std::string& file);
  const ImageSet* AddImageSet(const std::string& folder, const std::string& base);
  BtmpButton* AddButton(wxWindowID id, const ImageSet* images, const wxPoint& pos, const wxSize& size,
                        const wxString& name);
  MyTransparentStaticText* AddText(const wxString& label, const wxPoint& pos);
  // Puts the buttons added so far, but CLOSE, in the keyboard's order, left
  // to right (a derived wizard calls it once its buttons are built).
  void OrderButtonsForKeyboard();
  // The button that has the keyboard when the wizard opens, and that takes
  // it over when a change of state hides the focused button.
  void SetKeyboardHome(BtmpButton* button) { m_keyboardHome = button; }
  // Runs `layout` (a change of state's showing and hiding of buttons) and
  // keeps the keyboard in the wizard if `layout` hid the focused button.
  void Relayout(const std::function<void()>& layout);

  // Sends a step event from the wizard's own handler (it climbs to the parent).
  void SendStep(wxEventType type, const wxString& step, int number);
  // Centres on the parent, disables the holder and shows the wizard.
  void Open();
  // Enables the holder and hides the wizard.
  void Dismiss();
  void ShowPicture(const wxBitmap* picture);

  const voltrane::LanguageResources* m_languageResources;
  voltrane::ConfigStore* m_configStore;
  std::string m_folder;
  int m_state = 1;
  ImagePanel* m_backgroundPanel = nullptr;
  ImagePanel* m_picturePanel = nullptr;
  BtmpButton* m_btnClose = nullptr;
  std::vector<BtmpButton*> m_buttons;

 private:
  std::vector<std::unique_ptr<wxBitmap>> m_pictures;
  std::vector<std::unique_ptr<ImageSet>> m_imageSets;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
  BtmpButton* m_keyboardHome = nullptr;
};
