// The account window: name and surname, nickname, e-mail address and
// country, and the yes/no choices ShareStats, HideSerial and
// PrivatePolicyAgreement. The fields and toggles hold the edits; Save
// stores the seven values, writes config.ini and hides the window (and,
// with the privacy policy withdrawn, asks the parent's top-level frame to
// close); the close button and the close-window event hide it and show the
// stored values again.
//
// Sharing statistics needs a nickname: a Save or close that finds none
// turns "Nickname:" orange and changes nothing, in the window or in the
// store. Typed texts are stored as one line each (control characters and
// line breaks become blanks), and the fields then show the stored text.
// Each field lies in a well painted on the background (its frame yellow
// while the field has the keyboard focus). A config.ini that cannot be written is
// reported on the window, which then stays open.
//
// The privacy-policy link sends EVT_ACCOUNT_PRIVACY_POLICY (a command event
// with the window's identifier and the window as object, propagating
// without limit) from the window's own handler up to its parent.
//
// Built once, hidden, by the main screen; modeless. The country is
// detected once, at construction, from the locale's territory
// (Environment::CountryCode of the process environment). The stores are
// borrowed. Interface thread only.
#pragma once

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

#include "windows/options/country_carousel.h"

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;
class MyTransparentStaticText;
class ToggleBtmpButton;
class wxTextCtrl;
class wxFocusEvent;

namespace voltrane {
class ConfigStore;
class LanguageResources;
class ProgramLauncher;
}  // namespace voltrane

wxDECLARE_EVENT(EVT_ACCOUNT_PRIVACY_POLICY, wxCommandEvent);

class AccountFrame : public wxFrame {
 public:
  // Configuration indices the window edits.
  static constexpr int kName = 2;
  static constexpr int kNickName = 3;
  static constexpr int kEmail = 4;
  static constexpr int kCountry = 5;
  static constexpr int kShareStats = 11;
  static constexpr int kHideSerial = 12;
  static constexpr int kPrivatePolicyAgreement = 13;

  // `pos` is not used; `size` is the frame's (847 x 528); `style` goes to
  // the background panel.
  AccountFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
               voltrane::ConfigStore* configStore, const wxPoint& pos, const wxSize& size, long style);
  ~AccountFrame() override;

  // Shows the stored values of 2, 3, 4, 11, 12 and 13 (not the country, so
  // a detected pre-selection stays). The first run calls it before showing
  // the window.
  void RefreshFromConfig();
  // Shows `value` for configuration index `index` (2..5, 11..13; others do
  // nothing). A switch value other than "0" and "1" changes nothing.
  void ApplyConfigValue(int index, const wxString& value);
  // What Save would store for `index`.
  wxString GetFieldValue(int index) const;
  // CountryCarousel::kNext / kPrevious.
  void StepCountry(int flags);
  // Hides the window and shows every stored value again (no nickname check).
  void RevertAndHide();
  // Gives the keyboard focus to the invisible holder, so that opening the
  // window enters none of the fields and none of them shows a selection
  // (the main screen's account button).
  void FocusNothing();

  const voltrane::CountryCarousel& Countries() const { return m_countryCarousel; }
  // The failure line beside Save ("" while nothing failed).
  wxString SaveProblemText() const;

  // The rankings page comes from the installation settings (WebRankings);
  // the launcher is the system's unless a test gives another (it must
  // outlive the window).
  void SetWebLauncher(voltrane::ProgramLauncher& launcher) { m_launcher = &launcher; }

 private:
  void OnSave();
  void OnClose();
  void OnRankingsLink();
  void OnPrivacyPolicyLink();
  void OnRepeatTimer();
  void OnRepeatTimerEvent(wxTimerEvent& event);
  void OnFieldFocus(wxFocusEvent& event);
  void OnFieldFocusLost(wxFocusEvent& event);
  // Paints the field's well with its focus frame on or off.
  void ShowFieldFocus(wxTextCtrl& field, bool focused);
  void SetNicknameWarning(bool warn);
  void ShowSaveProblem(const wxString& text);
  void ApplySwitch(ToggleBtmpButton* on, ToggleBtmpButton* off, const wxString& value);
  void ShowCountry();

  voltrane::ConfigStore* m_configStore;
  const voltrane::LanguageResources* m_languageResources;
  voltrane::CountryCarousel m_countryCarousel;
  wxTimer m_repeatTimer;

  ImagePanel* m_backgroundPanel = nullptr;
  BtmpButton* m_btnExit = nullptr;
  BtmpButton* m_btnSave = nullptr;
  BtmpButton* m_btnRankings = nullptr;
  BtmpButton* m_btnPrivacyPolicy = nullptr;
  ToggleBtmpButton* m_btnShareStatsOn = nullptr;
  ToggleBtmpButton* m_btnShareStatsOff = nullptr;
  ToggleBtmpButton* m_btnHideSerialOn = nullptr;
  ToggleBtmpButton* m_btnHideSerialOff = nullptr;
  ToggleBtmpButton* m_btnPrivacyPolicyOn = nullptr;
  ToggleBtmpButton* m_btnPrivacyPolicyOff = nullptr;
  BtmpButton* m_btnCountryLeft = nullptr;
  BtmpButton* m_btnCountryRight = nullptr;
  wxTextCtrl* m_focusHolder = nullptr;
  wxTextCtrl* m_textName = nullptr;
  wxTextCtrl* m_textNickName = nullptr;
  wxTextCtrl* m_textEmail = nullptr;
  MyTransparentStaticText* m_labelNickName = nullptr;
  MyTransparentStaticText* m_labelCountry = nullptr;
  MyTransparentStaticText* m_saveProblem = nullptr;
  voltrane::ProgramLauncher* m_launcher;

  // Ticks each arrow has been held, for the auto-repeat.
  std::uint8_t m_leftTicks = 0;
  std::uint8_t m_rightTicks = 0;

  std::unique_ptr<wxBitmap> m_background;
  std::unique_ptr<ImageSet> m_closeImages;
  std::unique_ptr<ImageSet> m_saveImages;
  std::unique_ptr<ImageSet> m_exitImages;
  std::unique_ptr<ImageSet> m_circleImages;
  std::unique_ptr<ImageSet> m_rankingsImages;
  std::unique_ptr<ImageSet> m_privacyImages;
  std::unique_ptr<ImageSet> m_leftImages;
  std::unique_ptr<ImageSet> m_rightImages;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
};
