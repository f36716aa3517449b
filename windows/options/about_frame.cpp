#include "windows/options/about_frame.h"

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "core/app_constants.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "platform/web_pages.h"
#include "windows/options/window_look.h"

namespace {

struct AboutIds {
  wxWindowID panel = wxWindow::NewControlId();
  wxWindowID exit = wxWindow::NewControlId();
  wxWindowID ok = wxWindow::NewControlId();
  wxWindowID website = wxWindow::NewControlId();
};
// The ids are created with the first frame and shared by any later one.
const AboutIds& Ids() {
  static const AboutIds ids;
  return ids;
}

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN | wxBU_AUTODRAW;
constexpr char kNotice[] = "Copyright (c) VANT. All rights reserved.";

}  // namespace

// `resources` is dereferenced at once and must not be null. The position is ignored, and `style`
// goes to the two image panels, while the frame's own style is fixed.
AboutFrame::AboutFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                       voltrane::ConfigStore* configStore, const wxPoint&, const wxSize& size, long style)
    : wxFrame(parent, id, "AboutFrame", wxDefaultPosition, size, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT, "wxID_ANY"),
      m_configStore(configStore),
      m_languageResources(resources),
      m_launcher(&voltrane::SystemProgramLauncher()) {
  voltrane::RegisterWindowFont(*resources);
  SetFont(voltrane::WindowFont(13));

  // The panels and buttons receive bare pointers to their pictures, so the bitmaps and image sets
  // are kept in members that outlast the constructor.
  m_background = std::make_unique<wxBitmap>(LoadPicture(*resources, "f_about/info_box_clean.png"));
  m_backgroundPanel = new ImagePanel(this, Ids().panel, m_background.get(), wxPoint(0, 0), wxSize(340, 325), style);
  m_exitImages = std::make_unique<ImageSet>(resources, "f_about", "inxo_box_x");
  m_okImages = std::make_unique<ImageSet>(resources, "f_about", "info_box_ok");
  m_websiteImages = std::make_unique<ImageSet>(resources, "f_about", "www");
  m_btnExit = new BtmpButton(m_backgroundPanel, Ids().exit, m_exitImages.get(), true, wxPoint(287, 1), wxSize(47, 23),
                             kButtonStyle, wxDefaultValidator, "ID_BTN_EXIT");
  m_btnOk = new BtmpButton(m_backgroundPanel, Ids().ok, m_okImages.get(), true, wxPoint(94, 275), wxSize(152, 30),
                           kButtonStyle, wxDefaultValidator, "ID_BTN_SAVE");
  m_btnWebsite = new BtmpButton(m_backgroundPanel, Ids().website, m_websiteImages.get(), true, wxPoint(107, 208),
                                wxSize(132, 16), kButtonStyle, wxDefaultValidator, "ID_BTN_WEBSITE");
  m_logo = std::make_unique<wxBitmap>(LoadPicture(*resources, "f_about/vant_icon4.png"));
  new ImagePanel(m_backgroundPanel, wxID_ANY, m_logo.get(), wxPoint(25, 50), wxSize(64, 64), style);

  const wxColour white = ToColour(voltrane::ColourWhite);
  // Position and text of each label, in the background panel's coordinates.
  const struct {
    int x, y;
    wxString text;
  } texts[] = {
      {105, 60, wxString::FromUTF8(voltrane::AppName)},
      {105, 80, "v" + wxString::FromUTF8(voltrane::AppVersion)},
      {25, 130, kNotice},
      {25, 175, "Homepage:"},
  };
  for (const auto& t : texts) {
    auto* label = new MyTransparentStaticText(m_backgroundPanel, wxID_ANY, wxString(), white, wxPoint(t.x, t.y),
                                              wxDefaultSize, 0, "staticText");
    // Set through SetLabelText and not the constructor's label, because SetLabelText takes the
    // text literally: an ampersand is shown instead of marking a shortcut letter.
    label->SetLabelText(t.text);
  }

  const std::vector<voltrane::ClickAction> clicks{
      {Ids().exit, [this] { HideFrame(); }},
      {Ids().ok, [this] { HideFrame(); }},
      {Ids().website, [this] { OnWebsite(); }},
  };
  voltrane::BindClicks(*this, clicks);
  // Handled without Skip, which keeps wxWidgets from destroying the frame on a close, so it can be
  // shown again.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { HideFrame(); });
  // Enter as OK, Escape as the close button.
  m_keyboard = std::make_unique<KeyboardNavigation>(
      *this, KeyboardNavigation::Answers{[this] { HideFrame(); }, [this] { HideFrame(); }});
  // Tab goes from the website button to OK. The close button is left out, as Escape already does
  // the same.
  m_keyboard->SetOrder({m_btnWebsite, m_btnOk});
}

AboutFrame::~AboutFrame() = default;

void AboutFrame::HideFrame() { Show(false); }

// Read from the installation settings on each call; no copy is kept here.
std::string AboutFrame::HomePageAddress() { return voltrane::InstallationSettings::Get().Value("WebHome"); }

// The page is opened through m_launcher, which the constructor points at the system's program
// launcher, so the pointer must be valid whenever the button can be pressed.
void AboutFrame::OnWebsite() { voltrane::OpenWindowWebPage(HomePageAddress(), *m_launcher); }
