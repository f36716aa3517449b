/*
 * Adds to the shared agreement dialog a mode that shows the policy for reading only, without the
 * choice.
 */
#include "windows/options/dialog_privacy.h"

#include "controls/btmp_button.h"
#include "controls/my_transparent_static_text.h"
#include "controls/toggle_btmp_button.h"
#include "windows/options/agreement_texts.h"

DialogPrivacy::DialogPrivacy(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                             const wxPoint& pos, const wxSize& size, long style)
    : AgreementDialog(parent, id, resources, pos, size, style,
                      Layout{"Voltrane DialogPrivacy Agreement", "d_priv", voltrane::PrivacyPageTexts(), 3,
                             "I have read and accept the VANT Privacy Policy.", wxPoint(50, 297), wxPoint(405, 300),
                             wxPoint(430, 300), wxPoint(465, 300), wxPoint(490, 300)}) {}

DialogPrivacy::~DialogPrivacy() = default;

void DialogPrivacy::SetConsentMode(bool consent) {
  // The list names wxWindow* because the controls have different types.
  for (wxWindow* w : std::initializer_list<wxWindow*>{m_checkboxYes, m_checkboxNo, m_textAgree, m_textYes, m_textNo}) {
    w->Show(consent);
  }
  if (consent) {
    m_consent = true;
    return;
  }
  m_consent = false;
  m_btnOk->Hide();
  // With OK hidden, the exit button wears its pictures; the base class still owns them.
  m_btnExit->SetImages(m_imagesOk.get());
  // LastPage() turns, four for five pages, reach page 0 from any page; surplus turns stop there.
  for (int i = 0; i < LastPage(); ++i) TurnPage(kTurnBack);
}

void DialogPrivacy::ShowPolicyOnly() {
  Centre(wxBOTH);
  SetConsentMode(false);
  // Blocks until the dialog closes; the result is ignored.
  ShowModal();
}
