// What the licence and the privacy dialogs share: a skinned modal dialog
// with paged read-only text, up and down buttons that turn the pages, a
// YES/NO choice on the last page, and an OK button usable only while YES is
// chosen. OK ends the modal loop with kResultOk (5100); the close button,
// the close-window event and Escape with kResultExit (5101). The keyboard:
// Tab moves through the page buttons, the YES and NO boxes, OK and the
// close button; Space and Enter press the focused one; Enter elsewhere
// presses OK.
//
// The page shown and the choice are kept between showings. Built once,
// hidden, by the main screen; `resources` is borrowed and must outlive it.
// Interface thread only.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class BtmpButton;
class ImagePanel;
class KeyboardNavigation;
class ImageSet;
class MyTransparentStaticText;
class ToggleBtmpButton;

namespace voltrane {
class LanguageResources;
}

class AgreementDialog : public wxDialog {
 public:
  static constexpr int kResultOk = wxID_OK;        // 5100
  static constexpr int kResultExit = wxID_CANCEL;  // 5101
  static constexpr int kTurnBack = 1;
  static constexpr int kTurnForward = 2;

  ~AgreementDialog() override;

  // kTurnBack: one page back (not before page 0), kTurnForward: one page on
  // (not past the last); back first when both are given. The up button is
  // usable exactly while a page lies before, the down button while one lies
  // after.
  void TurnPage(int flags);
  // Shows page `page` (0..LastPage()) and hides the others.
  void ShowPage(int page);
  int Page() const { return m_page; }
  int LastPage() const { return static_cast<int>(m_pages.size()) - 1; }
  // Whether YES is chosen (and so OK usable).
  bool YesChosen() const;
  // The text of page `page` as the dialog shows it.
  wxString PageText(int page) const;
  // The control that shows page `page`'s text (its box is PageTextBox).
  wxWindow* PageTextControl(int page) const;
  // The box the text of `page` must fit in, in the page's coordinates.
  wxRect PageTextBox(int page) const;

 protected:
  struct Layout {
    wxString title;
    std::string folder;               // "d_license", "d_priv"
    std::vector<wxString> pageTexts;  // page 0 first
    int shortPagesFrom;               // pages from this one on leave room for the choice
    wxString consentText;
    wxPoint consentPos, yesPos, yesLabelPos, noPos, noLabelPos;
  };
  AgreementDialog(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources, const wxPoint& pos,
                  const wxSize& size, long style, const Layout& layout);

  void OnOk();
  void OnExit();
  void OnCheckboxYes();
  void OnCheckboxNo();
  void FocusFirst();

  const voltrane::LanguageResources* m_languageResources;
  ImagePanel* m_backgroundPanel = nullptr;
  BtmpButton* m_btnExit = nullptr;
  BtmpButton* m_btnOk = nullptr;
  BtmpButton* m_btnUp = nullptr;
  BtmpButton* m_btnDown = nullptr;
  ToggleBtmpButton* m_checkboxYes = nullptr;
  ToggleBtmpButton* m_checkboxNo = nullptr;
  MyTransparentStaticText* m_textAgree = nullptr;
  MyTransparentStaticText* m_textYes = nullptr;
  MyTransparentStaticText* m_textNo = nullptr;
  std::vector<ImagePanel*> m_pages;
  std::vector<MyTransparentStaticText*> m_pageTexts;
  std::unique_ptr<ImageSet> m_imagesOk;

 private:
  int m_page = 0;
  int m_shortPagesFrom = 0;
  std::unique_ptr<wxBitmap> m_background;
  std::unique_ptr<wxBitmap> m_pagePicture;
  std::unique_ptr<ImageSet> m_imagesExit;
  std::unique_ptr<ImageSet> m_imagesUp;
  std::unique_ptr<ImageSet> m_imagesDown;
  std::unique_ptr<ImageSet> m_imagesCheckbox;
  std::unique_ptr<KeyboardNavigation> m_keyboard;
};
