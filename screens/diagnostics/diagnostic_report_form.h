// The diagnostic report form on the right half of the trouble-code page:
// the introduction, three yes/no questions, the concern box and the buttons
// that mail the report (EVT_MS_REPORT_SEND, after the form's checks and,
// without a connected unit, a question) or save it (EVT_MS_REPORT_SAVE,
// after the save dialog and, when something lies at the path the report
// will really be written to, a question whether to replace it; "no" saves
// nothing). The frame reads the request through Request().
//
// Interface thread only. The controls belong to the page panel; the
// pictures to this object, which lives as long as the page.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <wx/filedlg.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "worker/report_request.h"

class BtmpButton;
class ImagePanel;
class ImageSet;
class ScreenContext;
class ToggleBtmpButton;
class wxFont;
class wxRichTextCtrl;

class DiagnosticReportForm {
 public:
  // The stored Country index (0..) to the country's name for the mailed
  // report; the form has no list of its own.
  using CountryName = std::function<std::string(int index)>;
  // Shows the save dialog and returns its result (wxID_OK to save).
  using SaveDialogRunner = std::function<int(wxFileDialog&)>;

  DiagnosticReportForm(ImagePanel* page, ScreenContext& context, const wxFont& font);
  ~DiagnosticReportForm();

  // 1 YES, 0 NO, -1 unanswered or a question outside 0..2.
  int Answer(int question) const;
  // The request the frame posts: account data from the options, the form's
  // note and answers and, when saving, the path chosen in the save dialog.
  voltrane::ReportRequest Request(bool send) const;

  void SetCountryName(CountryName countryName) { m_countryName = std::move(countryName); }
  void SetSaveDialogRunner(SaveDialogRunner runner) { m_runSaveDialog = std::move(runner); }

  wxRichTextCtrl* ConcernBox() const { return m_concern; }
  wxFileDialog* SaveDialog() const { return m_saveDialog.get(); }

 private:
  void OnAnswer(int question, bool yes);
  void OnSend();
  void OnSave();

  ScreenContext& m_context;
  std::unique_ptr<ImageSet> m_imgUp, m_imgDown, m_imgSend, m_imgSave, m_imgCheckbox;
  std::array<ToggleBtmpButton*, 6> m_checkboxes{};  // YES, NO of question 1, then 2, 3
  wxRichTextCtrl* m_concern = nullptr;
  // Owned by the window tree (a child of the main screen); destroyed with
  // the form when the tree has not done so first.
  wxWeakRef<wxFileDialog> m_saveDialog;
  CountryName m_countryName;
  SaveDialogRunner m_runSaveDialog;
};
