/*
 * Builds the offer window and chooses its picture once, in the constructor: a configured name
 * other than the default goes through LoadEdition, and the default picture stands in when nothing
 * can be loaded. Exit, OK, Enter, Escape and a close request all lead to HideFrame, while the
 * upgrade button opens the store page and leaves the window open. The bitmaps and image sets are
 * members of the frame, since the panels and buttons are given only pointers to them.
 */
#include "windows/update/update_frame.h"

#include <string>

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "online/download_name.h"
#include "online/update_locations.h"
#include "platform/gui/private_fonts.h"
#include "platform/trace.h"
#include "platform/web_pages.h"

namespace {

constexpr int kConfigImgFirmEdit = 14;
constexpr char kDefaultPicture[] = "zirel_v2_dlc";
const wxPoint kDefaultPicturePos(30, 30);
const wxPoint kEditionPicturePos(20, 77);
// Used at both positions. At (20, 77) the panel ends at x 979 and y 507, 11 pixels above the
// buttons at y 518, so a taller picture would soon reach them.
const wxSize kPictureSize(959, 430);
constexpr long kButtonStyle = wxBORDER_NONE;

struct Ids {
  wxWindowID background = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID ok = wxWindow::NewControlId();
  wxWindowID upgrade = wxWindow::NewControlId();
  wxWindowID picture = wxWindow::NewControlId();
};
// Reserved once, on the first call, so that creation and binding use the same identifiers.
const Ids& Id() {
  static const Ids ids;
  return ids;
}

// An empty path, a missing file and a damaged picture all give an invalid bitmap, so LoadEdition
// has a single thing to test, IsOk.
wxBitmap LoadPicture(const std::string& path) {
  wxImage image;
  if (path.empty() || !image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) || !image.IsOk()) {
    return wxBitmap();
  }
  return wxBitmap(image);
}

}  // namespace

UpdateFrame::UpdateFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* languageResources,
                         voltrane::ConfigStore* configStore, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, _("UpdateFrame"), pos, size, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR,
              "UpdateFrame"),
      m_configStore(configStore),
      m_languageResources(languageResources),
      m_launcher(&voltrane::SystemProgramLauncher()) {
  voltrane::RegisterPrivateFont(m_languageResources->ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
  SetFont(wxFont(wxSize(0, 15), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 voltrane::InterfaceFontFace));

  // A missing or damaged picture shows nothing and says nothing.
  wxLogNull quiet;
  // `quiet` stays in force to the end of the constructor, so it covers the picture loads in
  // LoadEdition as well.
  m_bmpBackground = LoadPicture(m_languageResources->ResourcePath(voltrane::E_Resource_Images, "f_update/bg_clean.png"));
  m_backgroundPanel =
      new ImagePanel(this, Id().background, &m_bmpBackground, wxPoint(0, 0), wxSize(1000, 558), style);

  m_imagesExit = std::make_unique<ImageSet>(m_languageResources, "f_update", "btn_close");
  m_imagesOk = std::make_unique<ImageSet>(m_languageResources, "f_update", "btn_ok");
  m_imagesUpgrade = std::make_unique<ImageSet>(m_languageResources, "f_update", "btn_upgrade");
  m_btnExit = new BtmpButton(m_backgroundPanel, Id().exit, m_imagesExit.get(), true, wxPoint(949, 0),
                             wxSize(47, 19), kButtonStyle, wxDefaultValidator, "ID_BTN_EXIT");
  m_btnOk = new BtmpButton(m_backgroundPanel, Id().ok, m_imagesOk.get(), true, wxPoint(828, 518), wxSize(152, 30),
                           kButtonStyle, wxDefaultValidator, "ID_BTN_OK");
  m_btnUpgrade = new BtmpButton(m_backgroundPanel, Id().upgrade, m_imagesUpgrade.get(), true, wxPoint(656, 518),
                                wxSize(152, 30), kButtonStyle, wxDefaultValidator, "ID_BTN_UPGRADE");

  m_bmpDefault = LoadPicture(
      m_languageResources->ResourcePath(voltrane::E_Resource_Images, std::string("f_update/") + kDefaultPicture + ".png"));
  // A null store is allowed here and means the default picture.
  const wxString name = m_configStore ? m_configStore->GetConfigValue(kConfigImgFirmEdit) : wxString(kDefaultPicture);
  const wxBitmap* shown = &m_bmpDefault;
  // Preset for other names and kept when loading fails: a name without a picture shows the default
  // one at (20, 77), while the default name shows it at (30, 30).
  wxPoint at = kEditionPicturePos;
  if (name == kDefaultPicture) {
    at = kDefaultPicturePos;
  } else {
    m_bmpEdition = LoadEdition(name);
    if (m_bmpEdition) shown = m_bmpEdition.get();
  }
  m_picture = new ImagePanel(m_backgroundPanel, Id().picture, shown, at, kPictureSize, style);

  // Button events travel up from a button to its parent panel, so they are caught there.
  m_backgroundPanel->Bind(wxEVT_BUTTON, &UpdateFrame::OnClose, this, Id().exit);
  m_backgroundPanel->Bind(wxEVT_BUTTON, &UpdateFrame::OnOk, this, Id().ok);
  m_backgroundPanel->Bind(wxEVT_BUTTON, &UpdateFrame::OnUpgrade, this, Id().upgrade);
  Bind(wxEVT_CLOSE_WINDOW, &UpdateFrame::OnCloseWindow, this);
  // Enter as OK, Escape as the close button.
  m_keyboard = std::make_unique<KeyboardNavigation>(
      *this, KeyboardNavigation::Answers{[this] { HideFrame(); }, [this] { HideFrame(); }});
  m_keyboard->SetOrder({m_btnUpgrade, m_btnOk});
}

// The toolkit offers no removal of a private font; the registration ends
// with the process (platform/gui/private_fonts.h).
UpdateFrame::~UpdateFrame() = default;

std::unique_ptr<wxBitmap> UpdateFrame::LoadEdition(const wxString& name) const {
  const std::string narrow(name.utf8_str());
  // The option comes from a file the user can edit and from the update
  // server: it must be a plain file name before it becomes part of a path.
  const std::string refused = voltrane::DownloadNameError(narrow);
  // An empty answer means that the name passed; otherwise the text is the reason for the trace.
  if (!refused.empty()) {
    voltrane::Trace("\nImgFirmEdit refused: " + refused);
    return nullptr;
  }
  // A downloaded picture lies in the private cache, a shipped one among the
  // window's pictures.
  for (const std::string& path :
       {voltrane::PicturePath(narrow),
        m_languageResources->ResourcePath(voltrane::E_Resource_Images, "f_update/" + narrow + ".png")}) {
    // The cache path comes first, so a downloaded picture wins over a shipped one of the same
    // name; if it is missing or damaged, the shipped one is tried.
    wxBitmap bitmap = LoadPicture(path);
    if (bitmap.IsOk()) return std::make_unique<wxBitmap>(bitmap);
  }
  return nullptr;
}

void UpdateFrame::HideFrame() { Show(false); }

void UpdateFrame::ShowUpgradeButton(bool show) { m_btnUpgrade->Show(show); }

void UpdateFrame::OnClose(wxCommandEvent&) { HideFrame(); }

void UpdateFrame::OnOk(wxCommandEvent&) { HideFrame(); }

void UpdateFrame::OnCloseWindow(wxCloseEvent& event) {
  // Closing never destroys the window: it is shown again from the bottom bar.
  if (event.CanVeto()) event.Veto();
  // The event is not skipped, so the toolkit's own handler, which would destroy the frame, does
  // not run even when the close cannot be vetoed.
  HideFrame();
}

void UpdateFrame::OnUpgrade(wxCommandEvent&) {
  // The window stays open; a page that cannot be opened is only traced.
  std::string error;
  // The address and the launcher are read at each click, so a later SetWebLauncher takes effect.
  if (!voltrane::OpenWebPage(voltrane::InstallationSettings::Get().Value("WebStore"), *m_launcher, &error)) {
    voltrane::Trace("\nstore page not opened: " + error);
  }
}
