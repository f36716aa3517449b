/*
 * Shows a text in pages with a YES/NO choice on the last page, and lets OK be pressed only while
 * YES is chosen. The constructor builds everything from a Layout: folder, texts, positions and the
 * page from which the text box is shorter. TurnPage and ShowPage keep one page visible and the
 * arrow buttons in step, while the checkbox handlers keep the pair exclusive and switch OK. OK and
 * exit end a modal run with different results, or just hide the dialog when it is modeless.
 */
#include "windows/options/agreement_dialog.h"

#include "controls/btmp_button.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "controls/toggle_btmp_button.h"
#include "core/language_resources.h"
#include "windows/options/window_look.h"

namespace {

constexpr long kButtonStyle = wxBORDER_NONE | wxCLIP_CHILDREN | wxBU_AUTODRAW;
// The page fills the gap between the arrow buttons: up ends at y 94 + 20 = 114, the page runs from
// 118 to 118 + 343 = 461, and down starts at 467. All three are 555 wide, so a change here affects
// the buttons in the constructor too.
const wxPoint kPagePos(30, 118);
const wxSize kPageSize(555, 343);
// The text box of a page, in the page's coordinates; short pages end above
// the choice.
constexpr int kTextX = 5, kTextY = 10, kTextWidth = 543, kTextHeight = 333, kShortTextHeight = 280;
// Room kept free at the box's right edge, so that no letter touches the frame.
constexpr int kTextMargin = 8;

}  // namespace

// Needs a non-null `resources` and a Layout with at least one page text. The unnamed position
// argument is not used.
AgreementDialog::AgreementDialog(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                                 const wxPoint&, const wxSize& size, long style, const Layout& layout)
    : wxDialog(parent, id, layout.title, wxDefaultPosition, size, wxBORDER_NONE),
      m_languageResources(resources),
      m_shortPagesFrom(layout.shortPagesFrom) {
  voltrane::RegisterWindowFont(*resources);
  SetFont(voltrane::WindowFont(12));
  const wxFont consentFont = voltrane::WindowFont(14);
  const wxString folder = wxString::FromUTF8(layout.folder);

  m_background = std::make_unique<wxBitmap>(LoadPicture(*resources, layout.folder + "/bg.png"));
  m_backgroundPanel =
      new ImagePanel(this, wxWindow::NewControlId(), m_background.get(), wxPoint(0, 0), wxSize(615, 548), style);

  m_imagesExit = std::make_unique<ImageSet>(resources, folder, "btn_exit");
  m_imagesOk = std::make_unique<ImageSet>(resources, folder, "btn_ok");
  m_imagesUp = std::make_unique<ImageSet>(resources, folder, "btn_up");
  m_imagesDown = std::make_unique<ImageSet>(resources, folder, "btn_down");
  m_imagesCheckbox = std::make_unique<ImageSet>(resources, folder, "checkbox");
  const auto button = [this](const ImageSet* images, bool active, wxPoint pos, wxSize bsize, const char* name) {
    return new BtmpButton(m_backgroundPanel, wxWindow::NewControlId(), images, active, pos, bsize, kButtonStyle,
                          wxDefaultValidator, name);
  };
  m_btnExit = button(m_imagesExit.get(), true, wxPoint(433, 497), wxSize(152, 30), "ID_BTN_EXIT");
  // OK starts inactive to match the NO that is chosen below, and up starts inactive because the
  // first page is showing.
  m_btnOk = button(m_imagesOk.get(), false, wxPoint(271, 497), wxSize(152, 30), "ID_BTN_OK");
  m_btnUp = button(m_imagesUp.get(), false, wxPoint(30, 94), wxSize(555, 20), "ID_BTN_UP");
  m_btnDown = button(m_imagesDown.get(), true, wxPoint(30, 467), wxSize(555, 20), "ID_BTN_DOWN");

  // One picture serves every page, so it is a member and must live as long as the pages do.
  m_pagePicture = std::make_unique<wxBitmap>(LoadPicture(*resources, layout.folder + "/bg_lic.png"));
  for (std::size_t p = 0; p < layout.pageTexts.size(); ++p) {
    auto* page =
        new ImagePanel(m_backgroundPanel, wxWindow::NewControlId(), m_pagePicture.get(), kPagePos, kPageSize, style);
    if (p > 0) page->Hide();
    m_pages.push_back(page);
  }

  // The choice and its labels are children of the last page, so they appear only when the reader
  // gets there. back() on an empty list is undefined, hence the need for at least one page.
  ImagePanel* last = m_pages.back();
  const wxColour white = ToColour(voltrane::ColourWhite);
  // State 0 is the ticked box and 1 the empty one, so the dialog opens with NO chosen.
  m_checkboxYes = new ToggleBtmpButton(last, wxWindow::NewControlId(), m_imagesCheckbox.get(), true, 1, layout.yesPos,
                                       wxSize(15, 15), kButtonStyle, wxDefaultValidator, "ID_BTN_CHECKBOX_YES");
  m_checkboxNo = new ToggleBtmpButton(last, wxWindow::NewControlId(), m_imagesCheckbox.get(), true, 0, layout.noPos,
                                      wxSize(15, 15), kButtonStyle, wxDefaultValidator, "ID_BTN_CHECKBOX_NO");
  const auto text = [&](const wxString& label, wxPoint pos) {
    auto* t = new MyTransparentStaticText(last, wxID_ANY, wxString(), white, pos, wxDefaultSize, 0, "staticText");
    t->SetLabelText(label);
    return t;
  };
  // Created empty so that the larger consent font is set before the text is measured by FitLabel.
  m_textAgree = text(wxString(), layout.consentPos);
  m_textAgree->SetFont(consentFont);
  m_textAgree->SetLabelText(layout.consentText);
  voltrane::FitLabel(m_textAgree);
  m_textYes = text("YES", layout.yesLabelPos);
  m_textNo = text("NO", layout.noLabelPos);

  for (std::size_t p = 0; p < layout.pageTexts.size(); ++p) {
    auto* pageText = new MyTransparentStaticText(m_pages[p], wxID_ANY, wxString(), white, wxPoint(kTextX, kTextY),
                                                 wxDefaultSize, 0, wxString::Format("ID_RICH_TEXT_CTRL_%zu", p + 1));
    pageText->SetLabelText(layout.pageTexts[p]);
    // Wraps at 543 - 8 = 535 pixels. It must follow SetLabelText, since it breaks the text the
    // label holds at that moment.
    pageText->Wrap(kTextWidth - kTextMargin);
    m_pageTexts.push_back(pageText);
  }

  const std::vector<voltrane::ClickAction> clicks{
      {m_btnOk->GetId(), [this] { OnOk(); }},
      {m_btnExit->GetId(), [this] { OnExit(); }},
      {m_btnUp->GetId(), [this] { TurnPage(kTurnBack); }},
      {m_btnDown->GetId(), [this] { TurnPage(kTurnForward); }},
      {m_checkboxYes->GetId(), [this] { OnCheckboxYes(); }},
      {m_checkboxNo->GetId(), [this] { OnCheckboxNo(); }},
  };
  voltrane::BindClicks(*this, clicks);
  // Closing never destroys the dialog: it counts as the close button.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnExit(); });
  // Enter presses OK (which refuses while NO is chosen), Escape the close
  // button; every showing starts on the down button, for reading.
  m_keyboard = std::make_unique<KeyboardNavigation>(
      *this, KeyboardNavigation::Answers{[this] { m_btnOk->PressByKey(); }, [this] { OnExit(); }});
  m_keyboard->SetOrder({m_btnUp, m_btnDown, m_checkboxYes, m_checkboxNo, m_btnOk, m_btnExit});
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    // Put off until the event loop runs again, when the showing is complete; focus set inside the
    // show event could be taken away again.
    if (event.IsShown()) CallAfter(&AgreementDialog::FocusFirst);
  });
}

void AgreementDialog::FocusFirst() {
  // The call was queued, so the dialog may have been hidden in the meantime.
  if (!IsShown()) return;
  // Without a window manager nothing else gives the new window the keyboard.
  Raise();
  // If the down button does not take the focus, the keyboard goes to the next control in the order
  // instead.
  if (!m_keyboard->Focus(m_btnDown)) m_keyboard->Move(+1);
}

AgreementDialog::~AgreementDialog() = default;

// EndModal is valid only while ShowModal runs, so a modeless dialog is hidden instead. The choice
// is not tested here: the checkbox handlers guard it by making the button inactive.
void AgreementDialog::OnOk() {
  if (IsModal())
    EndModal(kResultOk);
  else
    Hide();
}

// Reached from the exit button, Escape and the close-window event, which therefore all give the
// same result.
void AgreementDialog::OnExit() {
  if (IsModal())
    EndModal(kResultExit);
  else
    Hide();
}

// The two boxes are separate toggles, so each handler sets both states; clicking a box that is
// already ticked leaves it ticked.
void AgreementDialog::OnCheckboxYes() {
  m_checkboxNo->SetState(1);
  m_checkboxYes->SetState(0);
  m_btnOk->SetActive(true);
}

void AgreementDialog::OnCheckboxNo() {
  m_checkboxYes->SetState(1);
  m_checkboxNo->SetState(0);
  m_btnOk->SetActive(false);
}

bool AgreementDialog::YesChosen() const { return m_checkboxYes->GetState() == 0; }

// `flags` is a bit set, and the page stops at either end. With three pages, forward from page 1
// gives page 2, the last: down becomes inactive and up active. Going back from there makes down
// active again.
void AgreementDialog::TurnPage(int flags) {
  if (flags & kTurnBack) {
    if (m_page > 0) --m_page;
    m_btnUp->SetActive(m_page > 0);
    m_btnDown->SetActive(true);
  }
  if (flags & kTurnForward) {
    if (m_page < LastPage()) ++m_page;
    m_btnDown->SetActive(m_page != LastPage());
    m_btnUp->SetActive(true);
  }
  ShowPage(m_page);
}

// Hides every page but the one asked for; they all lie at the same position, so two visible pages
// would cover each other.
void AgreementDialog::ShowPage(int page) {
  for (int p = 0; p <= LastPage(); ++p) m_pages[static_cast<std::size_t>(p)]->Show(p == page);
}

// Pages count from 0. at() throws std::out_of_range for a bad page, and a negative one turns into
// a huge index and throws as well.
wxString AgreementDialog::PageText(int page) const {
  return m_pageTexts.at(static_cast<std::size_t>(page))->GetLabelText();
}

wxWindow* AgreementDialog::PageTextControl(int page) const { return m_pageTexts.at(static_cast<std::size_t>(page)); }

// A fixed box in page coordinates, not the measured text. With m_shortPagesFrom at 2, page 1 gets
// height 333 and ends at 10 + 333 = 343, the page's full height, while page 2 gets 280 and ends at
// 290.
wxRect AgreementDialog::PageTextBox(int page) const {
  return wxRect(kTextX, kTextY, kTextWidth, page >= m_shortPagesFrom ? kShortTextHeight : kTextHeight);
}
