// The main frame's request handlers: for each interface event of the main
// screen that needs the worker, read what the request needs from the main
// screen and post one WorkerMessage (parameter 0, a fresh data block or
// none).
//
// Interface thread. The handlers never wait for the worker and show
// nothing, except "Select counter." on the status line when a counter
// reset finds no counter chosen. The frame's own actions (exit, minimise,
// move, privacy policy, installer download abort and start) are not here.
#pragma once

#include <functional>

#include <wx/event.h>

#include "worker/worker_message.h"

class MyMainAppFrame;
class RequestSource;

class RequestPosting {
 public:
  using Post = std::function<void(voltrane::WorkerMessage)>;
  // Supplies the main screen's RequestSource at handling time; null (no
  // page yet) makes a handler that needs it post nothing.
  using SourceLookup = std::function<RequestSource*()>;

  // Binds every handler to `frame` for events carrying `screenId` alone.
  // The handlers live as long as the frame's bindings.
  static void Connect(wxEvtHandler& frame, wxWindowID screenId, Post post, SourceLookup source);

  // The program's binding: posts through MyMainAppFrame::PostRequest and
  // reads the frame's main screen, once it implements RequestSource.
  static void Connect(MyMainAppFrame& frame);

  RequestPosting(Post post, SourceLookup source);

 private:
  void PostKind(std::int32_t kind);
  void OnSettings(std::int32_t kind);
  void OnManualUpdate(std::int32_t kind, bool device);
  void OnVersion(std::int32_t kind, bool device);
  void OnVltDownload();
  void OnReport(bool send);
  void OnResetCounter();
  void OnTriggerCalibrationStep(const wxCommandEvent& event);
  void OnSelectorCalibrationStep(const wxCommandEvent& event);

  Post m_post;
  SourceLookup m_source;
};
