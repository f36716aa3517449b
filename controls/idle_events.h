// The toolkit's idle time, spent only where it is used. By default wx sends
// an idle event and an update-UI event to every window of every top-level
// window (hidden ones included) each time the event loop runs dry: with a
// few hundred controls and a worker that sends tens of notifications a
// second, that pass is most of what the idle program does. After
// DeliverIdleEventsOnRequest(), only windows marked with WantIdleEvents()
// receive idle events, and no window receives update-UI events (the program
// has no update-UI handlers; menus still update themselves when they open).
//
// A hidden window needs no idle time either, yet wx walks every window of
// every top-level window, hidden ones included, at each pass (that walk
// alone was most of what the program did on a page without live data).
// ProcessIdleOfShownWindows() is the pass that skips hidden top-level
// windows; the picture panels (BaseImagePanel: the pages) skip their
// children while hidden. What a hidden window would have done at idle time
// (a deferred show, a tab order) it does at the first pass after it is
// shown.
//
// Most passes follow nothing but a routine worker notification (a sensor
// poll's readings, tens a second) that repaints a few controls and leaves
// no idle work behind. Event types named in LeaveWindowsIdleAfter() do not
// start the walk over the windows: it runs only after another event of the
// toolkit or of GTK (input, focus, a show, a size, a timer) since the last
// walk, or when an idle handler asked for more.
// Interface thread only.
#pragma once

#include <initializer_list>

#include <wx/event.h>

class wxAppConsoleBase;
class wxWindow;

// Once, before the first window; the choice holds for the whole program.
void DeliverIdleEventsOnRequest();

// The application's idle pass, for its ProcessIdle() override: the
// application's own idle event, pending deletions, then the shown
// top-level windows. True when a handler asked for more idle time.
bool ProcessIdleOfShownWindows(wxAppConsoleBase& app);

// Events of these types (besides idle events and the paint events wx sends
// around every drawing) leave the windows' idle walk undone; replaces the
// earlier choice.
void LeaveWindowsIdleAfter(std::initializer_list<wxEventType> types);

// True when the next idle pass walks the windows (for tests).
bool IdleWalkDue();

// Marks (or unmarks) `window` as one that handles idle events.
void WantIdleEvents(wxWindow& window, bool wanted = true);
