// The message box for what the user must hear of that is not the device's
// (config.ini not written, the installer not started, refused installation
// settings): a title line, the text wrapped at the box's width, an OK and
// an X button, in the look of the error and question boxes. A text longer
// than the box makes the box taller rather than being cut, up to the
// screen's height. OK, X, closing, Enter and Escape end it with 5100.
// Interface thread only.
#pragma once

#include "controls/common_dialog.h"

class DialogMessage : public CommonDialog {
 public:
  static constexpr int kResultOk = 5100;  // the toolkit's OK identifier

  // As the other common dialogs; `size` is the box's smallest size.
  DialogMessage(wxWindow* parent, wxWindowID id, voltrane::LanguageResources* resources, const wxPoint& pos,
                const wxSize& size, long style);
  ~DialogMessage() override;

  void SetTitleText(const wxString& text);
  // Wraps the text and sizes the box for it.
  void SetMessageText(const wxString& text);
  wxString GetTitleText() const;
  // The text as set (the box shows it wrapped).
  wxString GetMessageText() const { return m_message; }
  // The lines as the box shows them.
  wxString GetShownText() const;

  // Sets both texts, centres the box and runs it modally; returns when the
  // user has dismissed it.
  void ShowMessage(const wxString& title, const wxString& text);

 private:
  wxSize m_baseSize;
  wxString m_message;
  DialogButton* m_btnOk = nullptr;
  int m_titleLine = -1;
  int m_messageLine = -1;
};
