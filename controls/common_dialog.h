// What the program's two common dialogs share: a borderless modal dialog
// filled by one background picture with text lines and picture buttons on
// it, in the interface face. Closing the window and Escape end it with the
// "no" result (16). Interface thread only.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

#include "controls/dialog_background.h"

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
  DialogButton* AddButton(wxWindowID id, const std::string& folder, const std::string& picture, const wxPoint& pos,
                          const wxSize& size, const wxString& name);
  // Ends the modal loop with `code`; outside one it only hides the dialog.
  void Finish(int code);

  voltrane::LanguageResources* m_languageResources;
  DialogBackground* m_backgroundPanel = nullptr;

 private:
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);

  std::vector<DialogButton*> m_buttons;
};
