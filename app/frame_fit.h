// The resizable kind of the main frame on a screen smaller than its design:
// its client area ranges from the smallest size up to the largest it needs
// (the design and its scroll bars), and the frame lies inside the screen's
// work area even where no window manager places it.
//
// The toolkit turns client limits into window limits with the decorations
// it knows at the time; the window manager tells the real ones only once
// the frame is shown, and the toolkit then keeps the old window limits, so
// the client area could no longer reach its largest size. FrameFit sets the
// limits again whenever the decorations have changed.
//
// A window manager restores a maximised frame to the geometry it had before
// it was maximised; a frame first shown maximised has none (the toolkit
// maps it at a stand-in size of its own), and un-maximising it would leave
// a window of the smallest size in the screen's corner. So the frame is
// placed again when it is shown, with the decorations known by then, and
// maximised only once it has that geometry on the screen: that is what the
// window manager restores to.
//
// Interface thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/timer.h>

class wxTopLevelWindow;
class wxShowEvent;
class wxSizeEvent;
class wxMaximizeEvent;

// The frame's outer rectangle for a screen's work area: the client area as
// large as `maxClient` allows and the work area holds with `decorations`
// (the frame's size less its client size) around it, centred in the work
// area and never beginning left of or above it.
wxRect FitFrameInWorkArea(const wxRect& workArea, const wxSize& decorations, const wxSize& maxClient);

class FrameFit {
 public:
  // Sets the limits on `frame` (which must outlive this object), sizes and
  // places it in the work area of its display, places it again when it is
  // first shown and then, if `maximise`, maximises it; keeps the limits
  // right while it lives.
  FrameFit(wxTopLevelWindow& frame, const wxSize& minClient, const wxSize& maxClient, bool maximise);
  ~FrameFit();
  FrameFit(const FrameFit&) = delete;
  FrameFit& operator=(const FrameFit&) = delete;

 private:
  void ApplyLimits();
  void PlaceInWorkArea(const wxSize& decorations);
  void OnShow(wxShowEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMaximise(wxMaximizeEvent& event);
  // Placed -> Settled, maximising the frame if it is to be.
  void Settle();
  // After the first restore from maximised: a frame the window manager
  // gave back at its smallest is placed again.
  void CheckFirstRestore();

  wxTopLevelWindow& m_frame;
  wxSize m_minClient;
  wxSize m_maxClient;
  bool m_maximise;
  // Made: not yet shown; Placed: shown and placed again, waiting for the
  // placed size to arrive; Settled: it has arrived (and the frame was
  // maximised if it is to be).
  enum class State { Made, Placed, Settled } m_state = State::Made;
  wxRect m_placed;  // the frame's own geometry
  bool m_limitsPending = false;
  // A window manager that never gives the frame exactly its placed size
  // (one that tiles, or keeps its own sizes) must not keep it from being
  // maximised: it settles at the latest when this one-shot timer fires.
  wxTimer m_settleTimer;
  // A window manager may have taken the frame's stand-in size as the one to
  // restore to when the maximise reached it before the placed size did
  // (the toolkit sends the one at once and the other at its next frame).
  // The first restore is therefore looked at once the size and the state
  // have both come in: a frame at its smallest is placed in the work area
  // again. Only the first: later restores keep whatever the user made.
  wxTimer m_restoreTimer;
  bool m_sawMaximised = false;
  bool m_firstRestoreSeen = false;
  wxSize m_decorations;  // those the limits were computed with
};
