// Answering a toolkit dialog that runs GTK's own dialog loop (the toolkit's
// message box does) instead of the program's event loop: such a dialog
// cannot be ended with EndModal, only by giving GTK a response.
// Interface thread only.
#pragma once

class wxTopLevelWindow;

// Ends the GTK dialog loop of `dialog` as its window's close button would
// (the toolkit then returns wxID_CANCEL from ShowModal); false when the
// window is no GTK dialog or GTK offers no such call.
bool AnswerNativeDialogWithClose(wxTopLevelWindow& dialog);
