/*
 * Provides the frame of a borderless dialog: a background panel that carries the buttons and text
 * lines, keyboard handling, and one way to end. The keyboard's cancel action and the window's
 * close event both go through Finish with m_cancelResult. Buttons added to the tab order are
 * handed to m_keyboard, and the first of them becomes the default that gets the focus when the
 * dialog is shown.
 */
#include "controls/common_dialog.h"

#include <wx/dcclient.h>

#include "controls/dialog_button.h"
#include "controls/text_wrap.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"

CommonDialog::CommonDialog(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                           wxWindowID panelId, const std::string& backgroundPicture)
    : m_languageResources(resources),
      m_keyboard(*this, {[this] {
                           // The default stays null until a button is added to the tab order, so
                           // the key may have nothing to press.
                           if (m_defaultButton) m_defaultButton->PressByKey();
                         },
                         [this] { Finish(m_cancelResult); }}) {
  Create(parent, id, wxEmptyString, pos, size, wxBORDER_NONE, name);
  voltrane::RegisterPrivateFont(resources->ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
  // The caller's style goes to the panel, as the dialog itself is created with no border. The
  // panel belongs to the dialog as its child window.
  m_backgroundPanel = new DialogBackground(
      this, panelId, resources->ResourcePath(voltrane::E_Resource_Images, backgroundPicture), wxPoint(0, 0), size,
      style);
  Bind(wxEVT_CLOSE_WINDOW, &CommonDialog::OnClose, this);
  Bind(wxEVT_SHOW, &CommonDialog::OnShow, this);
}

CommonDialog::~CommonDialog() = default;

// Reaches just the buttons added so far, so call it after the last AddButton.
void CommonDialog::SetClock(voltrane::Clock& clock) {
  for (DialogButton* button : m_buttons) button->SetClock(clock);
}

wxFont CommonDialog::InterfaceFont(int pixelHeight) {
  // A width of 0 leaves the character width to the toolkit, which fits it to the pixel height.
  return wxFont(wxSize(0, pixelHeight), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                voltrane::InterfaceFontFace);
}

DialogButton* CommonDialog::AddButton(wxWindowID id, const std::string& folder, const std::string& picture,
                                      const wxPoint& pos, const wxSize& size, const wxString& name, bool inTabOrder) {
  auto* button = new DialogButton(m_backgroundPanel, id, *m_languageResources, folder, picture, pos, size, name);
  m_buttons.push_back(button);
  button->SetKeyboardFocusable(inTabOrder);
  if (inTabOrder) {
    m_tabOrder.push_back(button);
    m_keyboard.SetOrder(m_tabOrder);
    if (!m_defaultButton) m_defaultButton = button;
  }
  return button;
}

// Replaces the order built up by AddButton but leaves the default button as it was; a later
// AddButton in the tab order appends to this list.
void CommonDialog::SetTabOrder(const std::vector<wxWindow*>& order) {
  m_tabOrder = order;
  m_keyboard.SetOrder(m_tabOrder);
}

void CommonDialog::Finish(int code) {
  // EndModal is valid only during ShowModal. A modeless dialog is hidden, not destroyed, with its
  // return code stored first.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void CommonDialog::SetWrappedLine(int line, const wxString& text, int width) {
  wxClientDC dc(m_backgroundPanel);
  // The line's own font must be selected before wrapping, because the callback measures each part
  // with this device context.
  dc.SetFont(m_backgroundPanel->GetLineFont(line));
  m_backgroundPanel->SetLineText(
      line, WrapTextJoined(text, width, [&dc](const wxString& part) { return dc.GetTextExtent(part).x; }));
}

void CommonDialog::ResizeBox(const wxSize& size) {
  SetSize(size);
  m_backgroundPanel->SetSize(size);
  m_backgroundPanel->Refresh(false);
}

void CommonDialog::OnClose(wxCloseEvent&) { Finish(m_cancelResult); }

void CommonDialog::OnShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) return;
  // Once the window is up: the toolkit gives a new window's focus away
  // after this event.
  CallAfter(&CommonDialog::FocusDefault);
}

void CommonDialog::FocusDefault() {
  // The call was queued, so the dialog may have been hidden again by the time it runs.
  if (!IsShown()) return;
  // Without a window manager nothing else gives the new window the keyboard.
  Raise();
  if (!m_keyboard.Focus(m_defaultButton)) m_keyboard.Move(+1);
}
