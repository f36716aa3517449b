// The about window: the program's name and version, the maker's notice and
// logo, and a link that opens the maker's home page in the desktop's
// browser. No state of its own: the close button, OK and the close-window
// event hide it. Built once, hidden, by the main screen; modeless.
// The stores are borrowed. Interface thread only.
#pragma once

#include <wx/frame.h>

#include <memory>
#include <string>

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;

namespace voltrane {
class ConfigStore;
class LanguageResources;
class ProgramLauncher;
}  // namespace voltrane

class AboutFrame : public wxFrame {
 public:
  // `pos` is not used; `size` is the frame's (340 x 325); `style` goes to
  // the two panels. The configuration store is not used.
  AboutFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
             voltrane::ConfigStore* configStore, const wxPoint& pos, const wxSize& size, long style);
  ~AboutFrame() override;

  void HideFrame();

  // The home page comes from the installation settings (WebHome); the
  // launcher is the system's unless a test gives another (it must outlive
  // the window).
  void SetWebLauncher(voltrane::ProgramLauncher& launcher) { m_launcher = &launcher; }
  static std::string HomePageAddress();

 private:
  void OnWebsite();

  voltrane::ConfigStore* m_configStore;
  const voltrane::LanguageResources* m_languageResources;
  ImagePanel* m_backgroundPanel = nullptr;
  BtmpButton* m_btnExit = nullptr;
  BtmpButton* m_btnOk = nullptr;
  BtmpButton* m_btnWebsite = nullptr;
  voltrane::ProgramLauncher* m_launcher;

  std::unique_ptr<wxBitmap> m_background;
  std::unique_ptr<wxBitmap> m_logo;
  std::unique_ptr<ImageSet> m_exitImages;
  std::unique_ptr<ImageSet> m_okImages;
  std::unique_ptr<ImageSet> m_websiteImages;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
};
