// What the trigger and the selector calibration wizards share: a borderless
// frame that floats on the main window, with a background picture, a
// title picture, a picture panel carrying the state texts, a CLOSE button,
// and the rule that while the wizard is shown the window holding the main
// screen (the wizard's parent's parent, or the parent itself when it has
// none) is disabled. The wizards decide nothing about a calibration: they
// show the state the worker names and send each press as a step event.
// The step handling is the same for both: the worker's "open" state lays
// out the first step and opens the wizard, its "done" state closes it and
// lays out the first step for the next opening, every other state of the
// wizard's table is laid out as it comes.
// The keyboard: Tab moves through the shown buttons from left to right,
// Space and Enter press the focused one, Escape presses CLOSE. The wizard
// takes the keyboard each time it opens (the first time in a run too),
// with the focus on its home button (NEXT) when that is shown, else on the
// first shown button from the left (the selector's AK); when a change of
// state hides the button that has the keyboard, the keyboard goes the same
// way rather than being lost.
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
  // The states every wizard's table has, as the worker names them.
  struct States {
    int open;   // lay out `first` and open the wizard
    int first;  // the first step, where every opening starts
    int done;   // close the wizard and lay out `first`
    int last;   // the table's last state; the ones above it change no layout
  };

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
                         const wxSize& size, long style, wxWindowID backgroundId, wxWindowID pictureId,
                         const States& states);

  // The layout of one state of the derived wizard's table (0..last).
  virtual void ApplyLayout(int state) = 0;
  // Takes the worker's `state`: opens, closes or lays out as the class
  // comment says, keeps the keyboard in the wizard, and repaints the
  // picture panel. The derived wizard's SetState adds its own duties.
  void ShowState(int state);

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

  // Sends a step event from the wizard's own handler (it climbs to the parent).
  void SendStep(wxEventType type, const wxString& step, int number);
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
  // Centres on the parent, disables the holder, shows the wizard and gives
  // it the keyboard.
  void Open();
  // Runs `layout` (a change of state's showing and hiding of buttons) and
  // keeps the keyboard in the wizard if `layout` hid the focused button.
  void Relayout(const std::function<void()>& layout);
  // The keyboard to the home button, or to the first shown one.
  void FocusHome();

  States m_states;
  std::vector<std::unique_ptr<wxBitmap>> m_pictures;
  std::vector<std::unique_ptr<ImageSet>> m_imageSets;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
  BtmpButton* m_keyboardHome = nullptr;
};
