// Answering the dialogs that GTK runs in a dialog loop of its own instead of
// the program's event loop: the toolkit's message boxes (its log's too), and
// the messages GTK itself puts on top of a file chooser (a name it cannot
// save under).
// Such a loop cannot be ended with EndModal, only by giving GTK a response.
// Interface thread only.
#pragma once

class wxTopLevelWindow;

// Ends the GTK dialog loop of `dialog` as its window's close button would
// (the toolkit then returns wxID_CANCEL from ShowModal); false when the
// window is no GTK dialog or GTK offers no such call.
bool AnswerNativeDialogWithClose(wxTopLevelWindow& dialog);

// Answers in the same way every shown GTK dialog that stands above `owner`
// (transient for it, or for one of those); returns how many there were.
int AnswerDialogsAbove(wxTopLevelWindow& owner);
