#include "platform/gui/native_events.h"

#include <dlfcn.h>

#include <cstddef>

namespace {

// The toolkit's own GTK and GObject libraries are loaded already; their
// calls are looked up there, so building needs no GTK headers.
using TypeGetter = std::size_t (*)();
using SignalLookup = unsigned (*)(const char* name, std::size_t type);
using EmissionHook = int (*)(void* hint, unsigned count, const void* values, void* data);
using AddEmissionHook = unsigned long (*)(unsigned signal, unsigned detail, EmissionHook hook, void* data,
                                          void (*destroy)(void*));

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

int OnEvent(void*, unsigned, const void*, void* data) {
  reinterpret_cast<void (*)()>(data)();
  return 1;  // stay installed
}

}  // namespace

bool ObserveNativeEvents(void (*seen)()) {
  const auto widgetType = Lookup<TypeGetter>("gtk_widget_get_type");
  const auto lookup = Lookup<SignalLookup>("g_signal_lookup");
  const auto add = Lookup<AddEmissionHook>("g_signal_add_emission_hook");
  if (widgetType == nullptr || lookup == nullptr || add == nullptr || seen == nullptr) return false;
  // Every GDK event reaches a widget through its "event" signal, before the
  // more specific signal the toolkit's own handlers are bound to.
  const unsigned signal = lookup("event", widgetType());
  if (signal == 0) return false;
  return add(signal, 0, &OnEvent, reinterpret_cast<void*>(seen), nullptr) != 0;
}
