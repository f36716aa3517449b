#include "platform/gui/native_dialog.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace {

// As for the window drag: the calls are looked up in the GTK library the
// toolkit has loaded, so building needs no GTK headers.
struct Gtk {
  struct List {  // GLib's GList
    void* data;
    List* next;
    List* prev;
  };
  using GetType = unsigned long (*)();
  using IsA = int (*)(void* instance, unsigned long type);
  using Respond = void (*)(void* dialog, int response);
  using Toplevels = List* (*)();
  using FreeList = void (*)(List* list);
  using TransientFor = void* (*)(void* window);
  using Visible = int (*)(void* widget);

  GetType dialogType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_type"));
  IsA isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  Respond respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  Toplevels toplevels = reinterpret_cast<Toplevels>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
  FreeList freeList = reinterpret_cast<FreeList>(dlsym(RTLD_DEFAULT, "g_list_free"));
  TransientFor transientFor = reinterpret_cast<TransientFor>(dlsym(RTLD_DEFAULT, "gtk_window_get_transient_for"));
  Visible visible = reinterpret_cast<Visible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));

  bool CanRespond() const { return dialogType && isA && respond; }
  bool CanList() const { return toplevels && freeList && transientFor && visible; }
  bool IsDialog(void* window) const { return window && isA(window, dialogType()); }

  static const Gtk& Get() {
    static const Gtk gtk;
    return gtk;
  }
};

constexpr int kResponseDeleteEvent = -4;  // GTK_RESPONSE_DELETE_EVENT: the window was closed
constexpr int kLongestChain = 16;         // transient windows above one another

}  // namespace

bool AnswerNativeDialogWithClose(wxTopLevelWindow& dialog) {
  const Gtk& gtk = Gtk::Get();
  void* handle = dialog.GetHandle();
  if (!gtk.CanRespond() || !gtk.IsDialog(handle)) return false;
  gtk.respond(handle, kResponseDeleteEvent);
  return true;
}

int AnswerDialogsAbove(wxTopLevelWindow& owner) {
  const Gtk& gtk = Gtk::Get();
  void* ownerHandle = owner.GetHandle();
  if (!gtk.CanRespond() || !gtk.CanList() || !ownerHandle) return 0;
  int answered = 0;
  // The list holds no references; a response only queues the end of the
  // dialog's loop, so every window in it stays alive meanwhile.
  Gtk::List* all = gtk.toplevels();
  for (Gtk::List* item = all; item; item = item->next) {
    void* window = item->data;
    if (window == ownerHandle || !gtk.IsDialog(window) || !gtk.visible(window)) continue;
    void* below = gtk.transientFor(window);
    for (int step = 0; below && below != ownerHandle && step < kLongestChain; ++step) below = gtk.transientFor(below);
    if (below != ownerHandle) continue;
    gtk.respond(window, kResponseDeleteEvent);
    ++answered;
  }
  gtk.freeList(all);
  return answered;
}
