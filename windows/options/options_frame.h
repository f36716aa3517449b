// The options window: the interface language, the update check at
// start-up, automatic saving of the settings and the sensors page's click
// sounds, each shown as picture toggles. Clicks change only the toggles;
// Save stores the four values, writes config.ini and hides the window;
// the close button and the close-window event hide it and show the stored
// values again. A config.ini that cannot be written is reported on the
// window, which then stays open (the store in memory keeps the values).
//
// Built once, hidden, by the main screen; modeless; lives until its parent
// goes. The two stores are borrowed and must outlive the window.
// Interface thread only.
#pragma once

#include <wx/frame.h>

#include <memory>

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;
class MyTransparentStaticText;
class ToggleBtmpButton;

namespace voltrane {
class ConfigStore;
class LanguageResources;
}  // namespace voltrane

class OptionsFrame : public wxFrame {
 public:
  // Option indices of the configuration store that the window edits.
  static constexpr int kLanguage = 1;
  static constexpr int kSounds = 6;
  static constexpr int kAutoSave = 7;
  static constexpr int kAutoCheckUpdate = 8;

  // `pos` is not used; `size` is the frame's (the main screen gives
  // 1000 x 528); `style` goes to the background panel.
  OptionsFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
               voltrane::ConfigStore* configStore, const wxPoint& pos, const wxSize& size, long style);
  ~OptionsFrame() override;

  // Shows `value` in the toggles of option `index` (1, 6, 7, 8; others do
  // nothing). A switch value other than "0" and "1" leaves its pair as it is.
  void ApplyOption(int index, const wxString& value);
  // The value the toggles stand for: "0"/"1" for 6, 7, 8; for 1 the chosen
  // language ("en" when ENGLISH is chosen, else the stored language).
  wxString GetOptionValue(int index) const;
  // Hides the window and shows the stored values again.
  void RevertAndHide();

  // The failure line beside Save ("" while nothing failed).
  wxString SaveProblemText() const;

 private:
  void LoadStored();
  void OnSave();
  void ShowSaveProblem(const wxString& text);

  voltrane::ConfigStore* m_configStore;
  const voltrane::LanguageResources* m_languageResources;
  ImagePanel* m_backgroundPanel = nullptr;
  BtmpButton* m_btnExit = nullptr;
  BtmpButton* m_btnSave = nullptr;
  ToggleBtmpButton* m_btnLanguageEnglish = nullptr;
  ToggleBtmpButton* m_btnAutoCheckUpdateYes = nullptr;
  ToggleBtmpButton* m_btnAutoCheckUpdateNo = nullptr;
  ToggleBtmpButton* m_btnAutoSaveYes = nullptr;
  ToggleBtmpButton* m_btnAutoSaveNo = nullptr;
  ToggleBtmpButton* m_btnSoundsOff = nullptr;
  ToggleBtmpButton* m_btnSoundsOn = nullptr;
  MyTransparentStaticText* m_saveProblem = nullptr;
  // The language the window holds: the stored one, or "en" once ENGLISH is clicked.

  std::unique_ptr<wxBitmap> m_background;
  std::unique_ptr<ImageSet> m_closeImages;
  std::unique_ptr<ImageSet> m_saveImages;
  std::unique_ptr<ImageSet> m_circleImages;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
};
