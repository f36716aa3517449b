// The GTK and GLib calls the program makes itself, where the toolkit offers
// no call of its own. The toolkit has loaded those libraries already; each
// call is looked up there once, at run time, so building needs no GTK
// headers. A call that is not found is null, and the code that needs it then
// does nothing.
//
// Interface thread only.
#pragma once

#include <cstddef>

namespace gtk {

using GType = std::size_t;  // GLib's type identifier (a gsize)

struct List {  // GLib's GList
  void* data;
  List* next;
  List* prev;
};

// GObject's signal emission hook: true stays installed.
using EmissionHook = int (*)(void* hint, unsigned count, const void* values, void* data);

// The calls, under their C names.
struct Functions {
  // GLib and GObject.
  int (*g_type_check_instance_is_a)(void* instance, GType type);
  void (*g_object_unref)(void* object);
  void (*g_list_free)(List* list);
  unsigned (*g_signal_lookup)(const char* name, GType type);
  unsigned long (*g_signal_add_emission_hook)(unsigned signal, unsigned detail, EmissionHook hook, void* data,
                                              void (*destroy)(void* data));

  // The widget types.
  GType (*gtk_widget_get_type)();
  GType (*gtk_entry_get_type)();
  GType (*gtk_label_get_type)();
  GType (*gtk_dialog_get_type)();
  GType (*gtk_scrolled_window_get_type)();

  // Widgets, their style, labels.
  int (*gtk_widget_get_visible)(void* widget);
  void* (*gtk_widget_get_style_context)(void* widget);
  void* (*gtk_css_provider_new)();
  int (*gtk_css_provider_load_from_data)(void* provider, const char* data, std::ptrdiff_t length, void** error);
  void (*gtk_style_context_add_provider)(void* context, void* provider, unsigned priority);
  void (*gtk_label_set_yalign)(void* label, float align);
  void (*gtk_scrolled_window_set_overlay_scrolling)(void* scrolled, int overlay);

  // Windows and dialogs.
  List* (*gtk_window_list_toplevels)();
  void* (*gtk_window_get_transient_for)(void* window);
  void (*gtk_window_begin_move_drag)(void* window, int button, int rootX, int rootY, unsigned time);
  unsigned (*gtk_get_current_event_time)();
  void (*gtk_dialog_response)(void* dialog, int response);
};

// Looked up at the first call.
const Functions& Calls();

// Whether `instance` (a GObject, or null) is of the type that `type` (one of
// the type calls above, or null) gives.
bool IsA(void* instance, GType (*type)());

}  // namespace gtk
