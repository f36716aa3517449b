#include "app/frame_fit.h"

#include <algorithm>

#include <wx/display.h>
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

}  // namespace

FrameFit::FrameFit(wxTopLevelWindow& frame, const wxSize& minClient, const wxSize& maxClient)
    : m_frame(frame), m_minClient(minClient), m_maxClient(maxClient) {
  ApplyLimits();
  const int display = wxDisplay::GetFromWindow(&frame);
  const wxRect workArea = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  m_frame.SetSize(FitFrameInWorkArea(workArea, m_decorations, m_maxClient));
  m_frame.Bind(wxEVT_SIZE, &FrameFit::OnSize, this);
}

FrameFit::~FrameFit() { m_frame.Unbind(wxEVT_SIZE, &FrameFit::OnSize, this); }

void FrameFit::ApplyLimits() {
  m_decorations = Decorations(m_frame);
  m_frame.SetMinClientSize(m_minClient);
  m_frame.SetMaxClientSize(m_maxClient);
}

void FrameFit::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (Decorations(m_frame) != m_decorations) ApplyLimits();
}
