// The toolkit's idle time, spent only where it is used. By default wx sends
// an idle event and an update-UI event to every window of every top-level
// window (hidden ones included) each time the event loop runs dry: with a
// few hundred controls and a worker that sends tens of notifications a
// second, that pass is most of what the idle program does. After
// DeliverIdleEventsOnRequest(), only windows marked with WantIdleEvents()
// receive idle events, and no window receives update-UI events (the program
// has no update-UI handlers; menus still update themselves when they open).
// Interface thread only.
#pragma once

class wxWindow;

// Once, before the first window; the choice holds for the whole program.
void DeliverIdleEventsOnRequest();

// Marks (or unmarks) `window` as one that handles idle events.
void WantIdleEvents(wxWindow& window, bool wanted = true);
