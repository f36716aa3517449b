// A timer whose tick calls a function instead of sending a timer event.
// Every event the toolkit handles starts the windows' idle walk at the next
// idle pass (controls/idle_events.h); a tick that only repaints a few
// controls tens of times a second (a live view's display frame) needs no
// walk, and this one starts none. Interface thread only.
#pragma once

#include <functional>
#include <utility>

#include <wx/timer.h>

class QuietTimer : public wxTimer {
 public:
  explicit QuietTimer(std::function<void()> tick) : m_tick(std::move(tick)) {}

  void Notify() override { m_tick(); }

 private:
  std::function<void()> m_tick;
};
