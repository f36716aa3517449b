/*
 * Sends GTK dialogs the response that closing their window gives, either to one given dialog or to
 * those stacked over an owner window. Both functions first check that the GTK calls they need were
 * found, and otherwise return false or 0. The second goes through GTK's list of toplevel windows
 * and follows each visible dialog's transient-for links down towards the owner.
 */
#include "platform/gui/native_dialog.h"

#include <wx/toplevel.h>

#include "platform/gui/gtk_functions.h"

namespace {

constexpr int kResponseDeleteEvent = -4;  // GTK_RESPONSE_DELETE_EVENT: the window was closed
constexpr int kLongestChain = 16;         // transient windows above one another

bool CanRespond(const gtk::Functions& calls) { return calls.gtk_dialog_get_type && calls.gtk_dialog_response; }

bool CanList(const gtk::Functions& calls) {
  return calls.gtk_window_list_toplevels && calls.g_list_free && calls.gtk_window_get_transient_for &&
         calls.gtk_widget_get_visible;
}

}  // namespace

bool AnswerNativeDialogWithClose(wxTopLevelWindow& dialog) {
  const gtk::Functions& calls = gtk::Calls();
  void* handle = dialog.GetHandle();
  if (!CanRespond(calls) || !gtk::IsA(handle, calls.gtk_dialog_get_type)) return false;
  calls.gtk_dialog_response(handle, kResponseDeleteEvent);
  return true;
}

int AnswerDialogsAbove(wxTopLevelWindow& owner) {
  const gtk::Functions& calls = gtk::Calls();
  void* ownerHandle = owner.GetHandle();
  if (!CanRespond(calls) || !CanList(calls) || !ownerHandle) return 0;
  int answered = 0;
  // The list holds no references; a response only queues the end of the
  // dialog's loop, so every window in it stays alive meanwhile.
  gtk::List* all = calls.gtk_window_list_toplevels();
  for (gtk::List* item = all; item; item = item->next) {
    void* window = item->data;
    if (window == ownerHandle || !gtk::IsA(window, calls.gtk_dialog_get_type) ||
        !calls.gtk_widget_get_visible(window)) {
      continue;
    }
    void* below = calls.gtk_window_get_transient_for(window);
    // For dialog C over B over the owner, below starts as B, one step makes it the owner and the
    // loop ends. The step limit stops the walk if the links ever form a circle.
    for (int step = 0; below && below != ownerHandle && step < kLongestChain; ++step) {
      below = calls.gtk_window_get_transient_for(below);
    }
    if (below != ownerHandle) continue;
    calls.gtk_dialog_response(window, kResponseDeleteEvent);
    ++answered;
  }
  // This releases the list's nodes only, not the windows they point to.
  calls.g_list_free(all);
  return answered;
}
