// The error box: a title, the failure text of the operation that cannot go
// on, two fixed lines, an ABORT and an X button. ABORT, X, closing, Escape
// and Enter end it with 16; the main frame ends it with 1 when the
// condition clears. The failure text is wrapped at the box's width; one
// of more lines than fit above the fixed lines moves them and ABORT down
// and makes the box taller, so no text is ever cut.
//
// The main frame drives it by the error-box protocol: ShowOnRequest opens it
// unless it is already up, EndOnRequest ends it when it is; m_isActive is
// true from the show request until the box is answered or ended.
// Interface thread only; the modal loop keeps handling the worker's
// notifications, which is how a hide request can end it.
#pragma once

#include "controls/common_dialog.h"

class DialogError : public CommonDialog {
 public:
  DialogError(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources, const wxPoint& pos,
              const wxSize& size, long style);
  ~DialogError() override;

  void SetErrorMessage(const wxString& text);
  // The text as set (the box shows it wrapped).
  wxString GetErrorMessage() const;

  // Whether the main frame holds the box up (not the toolkit's IsActive,
  // which tells whether a window has the focus).
  bool IsShownActive() const { return m_isActive; }

  // Show request: when the box is not up, marks it up, centres it and runs
  // the modal loop; returns ShowModal's result (16: the user asked to abort,
  // and the mark is cleared), or 0 when it was already up and nothing opened.
  int ShowOnRequest();
  // Hide request: when the box is up, clears the mark and ends a running
  // modal loop with 1.
  void EndOnRequest();

  // Public as the main frame's protocol has it; the dialog never changes it
  // except through the two requests above.
  bool m_isActive = false;

 private:
  void Arrange();

  wxSize m_baseSize;
  wxString m_errorMessage;
  DialogButton* m_btnAbort = nullptr;
  int m_errorLine = -1;
  int m_message1Line = -1;
  int m_message2Line = -1;
  int m_extraHeight = 0;
};
