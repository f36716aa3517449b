#include "platform/gui/native_events.h"

#include "platform/gui/gtk_functions.h"

namespace {

int OnEvent(void*, unsigned, const void*, void* data) {
  reinterpret_cast<void (*)()>(data)();
  return 1;  // stay installed
}

}  // namespace

bool ObserveNativeEvents(void (*seen)()) {
  const gtk::Functions& calls = gtk::Calls();
  if (!calls.gtk_widget_get_type || !calls.g_signal_lookup || !calls.g_signal_add_emission_hook || !seen) {
    return false;
  }
  // Every GDK event reaches a widget through its "event" signal, before the
  // more specific signal the toolkit's own handlers are bound to.
  const unsigned signal = calls.g_signal_lookup("event", calls.gtk_widget_get_type());
  if (signal == 0) return false;
  return calls.g_signal_add_emission_hook(signal, 0, &OnEvent, reinterpret_cast<void*>(seen), nullptr) != 0;
}
