/*
 * Finds GTK and GLib functions by name with dlsym and keeps the pointers in one table that all
 * callers share. Calls fills the table on first use, and IsA builds its type test on it. A failed
 * lookup leaves null in the table, so callers test a pointer before calling through it.
 */
#include "platform/gui/gtk_functions.h"

#include <dlfcn.h>

namespace gtk {

namespace {

template <class F>
void Find(F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

Functions LookUp() {
  // The braces set every member to null, so one added to Functions without a line below stays
  // null.
  Functions f{};
// One name serves as both member and symbol, so members must be spelled exactly like the C
// functions.
#define VOLTRANE_FIND(name) Find(f.name, #name)
  VOLTRANE_FIND(g_type_check_instance_is_a);
  VOLTRANE_FIND(g_object_unref);
  VOLTRANE_FIND(g_list_free);
  VOLTRANE_FIND(g_signal_lookup);
  VOLTRANE_FIND(g_signal_add_emission_hook);
  VOLTRANE_FIND(gtk_widget_get_type);
  VOLTRANE_FIND(gtk_entry_get_type);
  VOLTRANE_FIND(gtk_label_get_type);
  VOLTRANE_FIND(gtk_dialog_get_type);
  VOLTRANE_FIND(gtk_scrolled_window_get_type);
  VOLTRANE_FIND(gtk_widget_get_visible);
  VOLTRANE_FIND(gtk_widget_get_style_context);
  VOLTRANE_FIND(gtk_css_provider_new);
  VOLTRANE_FIND(gtk_css_provider_load_from_data);
  VOLTRANE_FIND(gtk_style_context_add_provider);
  VOLTRANE_FIND(gtk_label_set_yalign);
  VOLTRANE_FIND(gtk_scrolled_window_set_overlay_scrolling);
  VOLTRANE_FIND(gtk_window_list_toplevels);
  VOLTRANE_FIND(gtk_window_get_transient_for);
  VOLTRANE_FIND(gtk_window_begin_move_drag);
  VOLTRANE_FIND(gtk_get_current_event_time);
  VOLTRANE_FIND(gtk_dialog_response);
#undef VOLTRANE_FIND
  return f;
}

}  // namespace

const Functions& Calls() {
  static const Functions functions = LookUp();
  return functions;
}

bool IsA(void* instance, GType (*type)()) {
  const auto isA = Calls().g_type_check_instance_is_a;
  return instance != nullptr && type != nullptr && isA != nullptr && isA(instance, type()) != 0;
}

}  // namespace gtk
