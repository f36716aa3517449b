#include "platform/gui/native_look.h"

#include <dlfcn.h>

#include <cstddef>

#include <wx/window.h>

namespace {

// The toolkit's own GTK and GObject libraries are loaded already; their
// calls are looked up there, so building needs no GTK headers.
using TypeGetter = std::size_t (*)();
using IsA = int (*)(void* instance, std::size_t type);
using NewProvider = void* (*)();
using LoadCss = int (*)(void* provider, const char* data, std::ptrdiff_t length, void** error);
using StyleContext = void* (*)(void* widget);
using AddProvider = void (*)(void* context, void* provider, unsigned priority);
using Unref = void (*)(void* object);
using SetAlign = void (*)(void* label, float align);

// GTK_STYLE_PROVIDER_PRIORITY_APPLICATION: above the theme and the user's
// settings.
constexpr unsigned kApplicationPriority = 600;

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The window's GTK widget when it is of the type `typeGetter` names.
void* WidgetOfType(wxWindow& window, const char* typeGetter) {
  static const auto isA = Lookup<IsA>("g_type_check_instance_is_a");
  const auto type = Lookup<TypeGetter>(typeGetter);
  void* widget = window.GetHandle();
  if (!isA || !type || !widget || !isA(widget, type())) return nullptr;
  return widget;
}

void AddCss(wxWindow& entry, const char* css) {
  static const auto create = Lookup<NewProvider>("gtk_css_provider_new");
  static const auto load = Lookup<LoadCss>("gtk_css_provider_load_from_data");
  static const auto context = Lookup<StyleContext>("gtk_widget_get_style_context");
  static const auto add = Lookup<AddProvider>("gtk_style_context_add_provider");
  static const auto unref = Lookup<Unref>("g_object_unref");
  void* widget = WidgetOfType(entry, "gtk_entry_get_type");
  if (!widget || !create || !load || !context || !add || !unref) return;
  void* provider = create();
  if (!provider) return;
  if (load(provider, css, -1, nullptr)) add(context(widget), provider, kApplicationPriority);
  unref(provider);  // the style context keeps its own reference
}

}  // namespace

void DropFocusRing(wxWindow& entry) {
  AddCss(entry, "entry, entry:focus { box-shadow: none; outline-style: none; border-color: transparent; }");
}

void DropEntryExtents(wxWindow& entry) {
  AddCss(entry,
         "entry, entry:focus { margin: 0; padding: 0; border-width: 0; min-width: 0; min-height: 0; "
         "box-shadow: none; outline-style: none; }");
}

void CentreLabelVertically(wxWindow& label) {
  static const auto setYAlign = Lookup<SetAlign>("gtk_label_set_yalign");
  void* widget = WidgetOfType(label, "gtk_label_get_type");
  if (widget && setYAlign) setYAlign(widget, 0.5f);
}
