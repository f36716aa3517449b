#include "app/frame_fit.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/event.h>
#include <wx/toplevel.h>

wxRect FitFrameInWorkArea(const wxRect& workArea, const wxSize& decorations, const wxSize& maxClient) {
  const int clientWidth = std::max(1, std::min(maxClient.x, workArea.width - decorations.x));
  const int clientHeight = std::max(1, std::min(maxClient.y, workArea.height - decorations.y));
  const wxSize size(clientWidth + decorations.x, clientHeight + decorations.y);
  const int x = workArea.x + std::max(0, (workArea.width - size.x) / 2);
  const int y = workArea.y + std::max(0, (workArea.height - size.y) / 2);
  return wxRect(wxPoint(x, y), size);
}

namespace {

wxSize Decorations(const wxTopLevelWindow& frame) { return frame.GetSize() - frame.GetClientSize(); }

// How long a shown frame waits for its placed size before it settles anyway.
constexpr int kSettleBoundMs = 3000;
// How long after a size event the frame's state is looked at, so that the
// window manager's state change that goes with it has come in too.
constexpr int kRestoreLookMs = 250;
// A client area this close to the smallest one counts as "at its smallest".
constexpr int kSmallestSlack = 8;

}  // namespace

FrameFit::FrameFit(wxTopLevelWindow& frame, const wxSize& minClient, const wxSize& maxClient, bool maximise)
    : m_frame(frame), m_minClient(minClient), m_maxClient(maxClient), m_maximise(maximise) {
  ApplyLimits();
  PlaceInWorkArea(m_decorations);
  m_frame.Bind(wxEVT_SHOW, &FrameFit::OnShow, this);
  m_frame.Bind(wxEVT_SIZE, &FrameFit::OnSize, this);
  m_settleTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (m_state == State::Placed) Settle();
  });
  m_restoreTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CheckFirstRestore(); });
  m_frame.Bind(wxEVT_MAXIMIZE, &FrameFit::OnMaximise, this);
}

FrameFit::~FrameFit() {
  m_settleTimer.Stop();
  m_restoreTimer.Stop();
  m_frame.Unbind(wxEVT_SIZE, &FrameFit::OnSize, this);
  m_frame.Unbind(wxEVT_MAXIMIZE, &FrameFit::OnMaximise, this);
  m_frame.Unbind(wxEVT_SHOW, &FrameFit::OnShow, this);
}

void FrameFit::ApplyLimits() {
  m_decorations = Decorations(m_frame);
  m_frame.SetMinClientSize(m_minClient);
  m_frame.SetMaxClientSize(m_maxClient);
}

void FrameFit::PlaceInWorkArea(const wxSize& decorations) {
  const int display = wxDisplay::GetFromWindow(&m_frame);
  const wxRect workArea = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  m_placed = FitFrameInWorkArea(workArea, decorations, m_maxClient);
  m_frame.SetSize(m_placed);
}

void FrameFit::OnShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown() || m_state != State::Made) return;
  // The toolkit shows the frame once it knows the decorations, at a
  // stand-in size of its own: the frame goes where it belongs first.
  ApplyLimits();
  PlaceInWorkArea(m_decorations);
  m_state = State::Placed;
  m_settleTimer.StartOnce(kSettleBoundMs);
}

void FrameFit::Settle() {
  m_settleTimer.Stop();
  m_state = State::Settled;
  if (m_maximise) m_frame.Maximize(true);
}

void FrameFit::OnSize(wxSizeEvent& event) {
  event.Skip();
  // While the decorations change (shown, maximised, restored) the toolkit's
  // frame and client sizes disagree for a moment: the limits are set again
  // once the change is through.
  if (!m_limitsPending && Decorations(m_frame) != m_decorations) {
    m_limitsPending = true;
    m_frame.CallAfter([this] {
      m_limitsPending = false;
      if (Decorations(m_frame) != m_decorations) ApplyLimits();
    });
  }
  // Maximised only once the frame has its own geometry on the screen: the
  // window manager keeps that one to restore to.
  if (m_state == State::Placed && m_frame.GetSize() == m_placed.GetSize()) Settle();
  if (m_state == State::Settled && m_maximise && !m_firstRestoreSeen) m_restoreTimer.StartOnce(kRestoreLookMs);
}

void FrameFit::OnMaximise(wxMaximizeEvent& event) {
  event.Skip();
  m_sawMaximised = true;
}

void FrameFit::CheckFirstRestore() {
  if (m_firstRestoreSeen) return;
  if (m_frame.IsMaximized()) {
    m_sawMaximised = true;
    return;
  }
  if (!m_sawMaximised) return;
  m_firstRestoreSeen = true;
  const wxSize client = m_frame.GetClientSize();
  if (client.x <= m_minClient.x + kSmallestSlack && client.y <= m_minClient.y + kSmallestSlack) {
    ApplyLimits();
    PlaceInWorkArea(m_decorations);
  }
}
