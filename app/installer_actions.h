// The frame's own handlers of the program installer: aborting its download
// (EVT_MS_VLT_DOWNLOAD_ABORT) and starting the downloaded installer
// (EVT_MS_VLT_INSTALL), which then closes the program.
//
// The installer is the entry the program's version picker offers: the
// update list's installer for this system (target UpdatePlatformTag), a
// self-contained program in the private installer folder. It is started
// only through RunInstaller (online/installer_runner.h): its name checked,
// its digest computed again and compared with the listed one, no shell.
// When it cannot be started the program stays open, says why in the error
// dialog, and the program column offers the download again.
//
// Interface thread only; the hooks are called on it.
#pragma once

#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/string.h>

class RequestSource;

class InstallerActions {
 public:
  struct Hooks {
    // The main screen, read when an event is handled; null posts nothing.
    std::function<RequestSource*()> source;
    // Asks the running installer download to stop (any thread may be asked).
    std::function<void()> cancelDownload;
    // An ordinary close of the main window, after the installer started.
    std::function<void()> closeProgram;
    // Shows a message in the error dialog and waits until it is closed.
    std::function<void(const wxString&)> showError;
    // The downloaded installer is gone or not the listed one.
    std::function<void()> installerUnavailable;
  };

  // Binds the two handlers to `frame` for events carrying `screenId`; the
  // handlers live as long as the frame's bindings.
  static void Connect(wxEvtHandler& frame, wxWindowID screenId, Hooks hooks);

  explicit InstallerActions(Hooks hooks);

  void OnVltDownloadAbort();
  // Starts the offered installer; true when it started (the program then
  // closes).
  bool OnRunInstaller();

 private:
  Hooks m_hooks;
};
