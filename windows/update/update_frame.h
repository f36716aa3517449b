// The update offer window: a borderless 1000 x 558 frame that advertises
// the unit's advanced edition with a large picture, an upgrade button that
// opens the maker's online store in the browser, an OK button and a close
// button. Built once, hidden; the main screen centres and shows it, and
// close, OK and the window's close event only hide it.
//
// The picture is the one the option ImgFirmEdit names: the default offer
// "zirel_v2_dlc" at (30, 30); any other name, once it passes the check of a
// downloaded name, from the private picture cache (where the worker puts
// the pictures it downloads) or else from the shipped "f_update" pictures,
// at (20, 77), falling back to the default picture there. The worker shows
// a newly downloaded picture in the same panel (PicturePanel(), which the
// main screen registers as UiTarget::UpdateFramePicture).
//
// Interface thread only. The resources, options and launcher are borrowed
// and outlive the window.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/frame.h>

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;
class wxCloseEvent;
class wxCommandEvent;

namespace voltrane {
class ConfigStore;
class LanguageResources;
class ProgramLauncher;
}  // namespace voltrane

class UpdateFrame : public wxFrame {
 public:
  UpdateFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* languageResources,
              voltrane::ConfigStore* configStore, const wxPoint& pos, const wxSize& size, long style);
  ~UpdateFrame() override;

  // Hides the window; it is never destroyed before the program ends.
  void HideFrame();
  // The device-state view shows the upgrade button only where an upgrade
  // exists.
  void ShowUpgradeButton(bool show);

  // The panel that shows the offer picture.
  ImagePanel* PicturePanel() const { return m_picture; }
  // For tests: where web pages are opened (the system's launcher by default).
  void SetWebLauncher(voltrane::ProgramLauncher& launcher) { m_launcher = &launcher; }

 private:
  void OnClose(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnUpgrade(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  // The picture named by ImgFirmEdit, or null when there is none to show.
  std::unique_ptr<wxBitmap> LoadEdition(const wxString& name) const;

  voltrane::ConfigStore* m_configStore;
  const voltrane::LanguageResources* m_languageResources;
  voltrane::ProgramLauncher* m_launcher;
  ImagePanel* m_backgroundPanel = nullptr;
  BtmpButton* m_btnExit = nullptr;
  BtmpButton* m_btnOk = nullptr;
  BtmpButton* m_btnUpgrade = nullptr;
  std::unique_ptr<ImageSet> m_imagesExit;
  std::unique_ptr<ImageSet> m_imagesOk;
  std::unique_ptr<ImageSet> m_imagesUpgrade;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
  wxBitmap m_bmpBackground;
  wxBitmap m_bmpDefault;
  std::unique_ptr<wxBitmap> m_bmpEdition;
  ImagePanel* m_picture = nullptr;
};
