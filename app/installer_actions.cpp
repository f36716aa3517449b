/*
 * Handles the main screen's abort and install events through hooks the frame supplies. An install
 * takes one entry from the source, checks its target and hands it to RunInstaller; success leads
 * to closing the program, failure to reporting the installer unavailable and telling the user why.
 * Each hook is tested before its call, so an unset one is skipped.
 */
#include "app/installer_actions.h"

#include <string>
#include <utility>

#include "core/app_constants.h"
#include "online/installer_runner.h"
#include "platform/trace.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/request_source.h"

void InstallerActions::Connect(wxEvtHandler& frame, wxWindowID screenId, Hooks hooks) {
  // The two handlers share ownership of this object, which has no other owner once Connect
  // returns.
  auto self = std::make_shared<InstallerActions>(std::move(hooks));
  frame.Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_VLT_DOWNLOAD_ABORT),
             [self](wxCommandEvent&) { self->OnVltDownloadAbort(); }, screenId);
  frame.Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_VLT_INSTALL), [self](wxCommandEvent&) { self->OnRunInstaller(); },
             screenId);
}

InstallerActions::InstallerActions(Hooks hooks) : m_hooks(std::move(hooks)) {}

void InstallerActions::OnVltDownloadAbort() {
  if (m_hooks.cancelDownload) m_hooks.cancelDownload();
}

bool InstallerActions::OnRunInstaller() {
  const RequestSource* source = m_hooks.source ? m_hooks.source() : nullptr;
  if (!source) return false;
  const voltrane::UpdateEntry entry = source->VltUpdateEntry();

  std::string error;
  bool started = false;
  if (entry.m_target != voltrane::UpdatePlatformTag) {
    error = "the offered entry is not an installer for this system";
  } else {
    started = voltrane::RunInstaller(entry.m_fileName, entry.m_md5, &error);
  }
  if (started) {
    voltrane::Trace("\ninstaller started: " + entry.m_fileName);
    if (m_hooks.closeProgram) m_hooks.closeProgram();
    return true;
  }
  // The program stays: closing it now would leave the user with neither the
  // old version running nor the new one installed.
  voltrane::Trace("\ninstaller not started: " + error);
  // Called ahead of showError, which waits for the user, so the main screen has already been told
  // when the message appears.
  if (m_hooks.installerUnavailable) m_hooks.installerUnavailable();
  if (m_hooks.showError) {
    m_hooks.showError(wxString::FromUTF8("The installer could not be started (" + error +
                                         "). Download it again."));
  }
  return false;
}
