/*
 * Restyles the GTK widget behind a toolkit window, through CSS for text entries and through direct
 * setters for labels and scrolled windows. Each function gets its widget from WidgetOfType, and a
 * null from there, for a wrong type or a type call that was not found, leaves the window
 * unchanged. The two entry functions differ only in the CSS they hand to AddCss.
 */
#include "platform/gui/native_look.h"

#include <wx/window.h>

#include "platform/gui/gtk_functions.h"

namespace {

// GTK_STYLE_PROVIDER_PRIORITY_APPLICATION: above the theme and the user's
// settings.
constexpr unsigned kApplicationPriority = 600;

// The window's GTK widget when it is of the type `type` gives.
void* WidgetOfType(wxWindow& window, gtk::GType (*type)()) {
  void* widget = window.GetHandle();
  return gtk::IsA(widget, type) ? widget : nullptr;
}

void AddCss(wxWindow& entry, const char* css) {
  const gtk::Functions& calls = gtk::Calls();
  void* widget = WidgetOfType(entry, calls.gtk_entry_get_type);
  // All calls, the release included, are checked before a provider is created, so none can be left
  // unreleased.
  if (!widget || !calls.gtk_css_provider_new || !calls.gtk_css_provider_load_from_data ||
      !calls.gtk_widget_get_style_context || !calls.gtk_style_context_add_provider || !calls.g_object_unref) {
    return;
  }
  void* provider = calls.gtk_css_provider_new();
  if (!provider) return;
  // The length -1 tells GTK that the text ends at its null character.
  if (calls.gtk_css_provider_load_from_data(provider, css, -1, nullptr)) {
    calls.gtk_style_context_add_provider(calls.gtk_widget_get_style_context(widget), provider, kApplicationPriority);
  }
  calls.g_object_unref(provider);  // the style context keeps its own reference
}

}  // namespace

void DropFocusRing(wxWindow& entry) {
  // The border is made transparent, not zero wide, so it still takes up its space.
  AddCss(entry, "entry, entry:focus { box-shadow: none; outline-style: none; border-color: transparent; }");
}

void DropEntryExtents(wxWindow& entry) {
  AddCss(entry,
         "entry, entry:focus { margin: 0; padding: 0; border-width: 0; min-width: 0; min-height: 0; "
         "box-shadow: none; outline-style: none; }");
}

void CentreLabelVertically(wxWindow& label) {
  const gtk::Functions& calls = gtk::Calls();
  void* widget = WidgetOfType(label, calls.gtk_label_get_type);
  // 0 is the top and 1 the bottom, so 0.5 is the middle.
  if (widget && calls.gtk_label_set_yalign) calls.gtk_label_set_yalign(widget, 0.5f);
}

void PaintScrollBarsBeside(wxWindow& scrolled) {
  const gtk::Functions& calls = gtk::Calls();
  void* widget = WidgetOfType(scrolled, calls.gtk_scrolled_window_get_type);
  if (widget && calls.gtk_scrolled_window_set_overlay_scrolling) {
    calls.gtk_scrolled_window_set_overlay_scrolling(widget, 0);
  }
}
