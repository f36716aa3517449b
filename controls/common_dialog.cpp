#include "controls/common_dialog.h"

#include "controls/dialog_button.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"

CommonDialog::CommonDialog(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                           wxWindowID panelId, const std::string& backgroundPicture)
    : m_languageResources(resources) {
  Create(parent, id, wxEmptyString, pos, size, wxBORDER_NONE, name);
  voltrane::RegisterPrivateFont(resources->ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
  m_backgroundPanel = new DialogBackground(
      this, panelId, resources->ResourcePath(voltrane::E_Resource_Images, backgroundPicture), wxPoint(0, 0), size,
      style);
  Bind(wxEVT_CLOSE_WINDOW, &CommonDialog::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &CommonDialog::OnCharHook, this);
}

CommonDialog::~CommonDialog() = default;

void CommonDialog::SetClock(voltrane::Clock& clock) {
  for (DialogButton* button : m_buttons) button->SetClock(clock);
}

wxFont CommonDialog::InterfaceFont(int pixelHeight) {
  return wxFont(wxSize(0, pixelHeight), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                voltrane::InterfaceFontFace);
}

DialogButton* CommonDialog::AddButton(wxWindowID id, const std::string& folder, const std::string& picture,
                                      const wxPoint& pos, const wxSize& size, const wxString& name) {
  auto* button = new DialogButton(m_backgroundPanel, id, *m_languageResources, folder, picture, pos, size, name);
  m_buttons.push_back(button);
  return button;
}

void CommonDialog::Finish(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void CommonDialog::OnClose(wxCloseEvent&) { Finish(kResultNo); }

void CommonDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    Finish(kResultNo);
    return;
  }
  event.Skip();
}
