// The question box: a title line, a message line, Yes, No and X buttons.
// Yes ends it with 5103; No, X, closing and Escape with 16. Each showing
// starts with the keyboard on No: Enter answers No; Tab (or Shift+Tab)
// moves to Yes, and Enter or Space there answers Yes. Callers set both
// texts before every question (the box keeps the last ones), centre it, run
// ShowModal and take only 5103 as Yes. Interface thread only.
#pragma once

#include "controls/common_dialog.h"

class DialogYesNo : public CommonDialog {
 public:
  DialogYesNo(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources, const wxPoint& pos,
              const wxSize& size, long style);
  ~DialogYesNo() override;

  // The title line inside the picture; the window title stays empty.
  void SetTitleText(const wxString& text);
  void SetMessageText(const wxString& text);
  wxString GetTitleText() const;
  wxString GetMessageText() const;

  // Nothing marks the question box as held up: always false (not the
  // toolkit's IsActive).
  bool IsShownActive() const { return m_isActive; }

 private:
  bool m_isActive = false;
  int m_titleLine = -1;
  int m_messageLine = -1;
};
