// What the program's common dialogs share: a borderless modal dialog
// filled by one background picture with text lines and picture buttons on
// it, in the interface face. Closing the window and Escape end it with the
// "no" result (16).
// The keyboard: the dialog's buttons (not the close glyph) take the focus
// in the order they were added, Tab and Shift+Tab move it, Space and Enter
// press the focused one, Enter with none focused presses the default
// button, and every showing starts with the focus on the default button.
// Interface thread only.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "controls/dialog_background.h"
#include "controls/keyboard_navigation.h"

class DialogButton;

namespace voltrane {
class Clock;
class LanguageResources;
}  // namespace voltrane

class CommonDialog : public wxDialog {
 public:
  // ShowModal's results.
  static constexpr int kResultYes = 5103;         // the toolkit's Yes identifier
  static constexpr int kResultNo = 16;            // No, X, closing, Escape, Abort
  static constexpr int kResultEndedByOwner = 1;   // what the main frame ends the error box with

  ~CommonDialog() override;

  // Measures the buttons' click filters on `clock` (tests).
  void SetClock(voltrane::Clock& clock);
  DialogBackground* GetBackgroundPanel() const { return m_backgroundPanel; }

 protected:
  // `resources` must outlive the dialog; `style` is the background panel's.
  CommonDialog(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources, const wxPoint& pos,
               const wxSize& size, long style, const wxString& name, wxWindowID panelId,
               const std::string& backgroundPicture);

  // A font of the interface face, `pixelHeight` pixels high.
  static wxFont InterfaceFont(int pixelHeight);
  // A dialog button in the keyboard's order (`inTabOrder`); the close glyph
  // of the title band is added with false.
  DialogButton* AddButton(wxWindowID id, const std::string& folder, const std::string& picture, const wxPoint& pos,
                          const wxSize& size, const wxString& name, bool inTabOrder = true);
  // The button that Enter presses when no button has the focus, and that has
  // the focus when the dialog is shown.
  void SetDefaultButton(DialogButton* button) { m_defaultButton = button; }
  // The windows Tab moves through, when the added buttons alone are not it.
  void SetTabOrder(const std::vector<wxWindow*>& order);
  // ShowModal's result for Escape and closing (16 unless set).
  void SetCancelResult(int code) { m_cancelResult = code; }
  // Ends the modal loop with `code`; outside one it only hides the dialog.
  void Finish(int code);
  // Sets background line `line` to `text` wrapped in its own font to at
  // most `width` pixels a line.
  void SetWrappedLine(int line, const wxString& text, int width);
  // Gives the dialog and its background the size `size` and repaints them.
  void ResizeBox(const wxSize& size);

  voltrane::LanguageResources* m_languageResources;
  DialogBackground* m_backgroundPanel = nullptr;

 private:
  void OnClose(wxCloseEvent& event);
  void OnShow(wxShowEvent& event);
  void FocusDefault();

  std::vector<DialogButton*> m_buttons;
  std::vector<wxWindow*> m_tabOrder;
  DialogButton* m_defaultButton = nullptr;
  int m_cancelResult = kResultNo;
  KeyboardNavigation m_keyboard;
};
