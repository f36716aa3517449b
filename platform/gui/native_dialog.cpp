#include "platform/gui/native_dialog.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

bool AnswerNativeDialogWithClose(wxTopLevelWindow& dialog) {
  // As for the window drag: the calls are looked up in the GTK library the
  // toolkit has loaded, so building needs no GTK headers.
  using GetType = unsigned long (*)();
  using IsA = int (*)(void* instance, unsigned long type);
  using Respond = void (*)(void* dialog, int response);
  static const auto dialogType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_type"));
  static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  constexpr int kResponseDeleteEvent = -4;  // GTK_RESPONSE_DELETE_EVENT: the window was closed
  void* handle = dialog.GetHandle();
  if (!dialogType || !isA || !respond || !handle || !isA(handle, dialogType())) return false;
  respond(handle, kResponseDeleteEvent);
  return true;
}
