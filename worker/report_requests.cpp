#include "worker/report_requests.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "core/installation_settings.h"
#include "core/text_helpers.h"
#include "device/device.h"
#include "device/padrix.h"
#include "online/curl_handle.h"
#include "online/report_mail.h"
#include "online/stats_queue.h"
#include "online/stats_report.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/trace.h"
#include "worker/diagnostic_report_text.h"
#include "worker/report_request.h"
#include "worker/stats_report_fields.h"
#include "worker/status_texts.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"
#include "worker/worker_notifier.h"

namespace voltrane {

namespace fs = std::filesystem;

namespace {

using namespace worker_text;

// Seconds between two mailed reports.
constexpr std::uint32_t kMailInterval = 60;

class ReportHandlers {
 public:
  explicit ReportHandlers(WorkerContext& context) : m_context(context) {}

  void FirstRun() { m_context.notifier.QueueFirstRun(); }
  void DiagnosticReport(const ReportRequest& request);
  void EventReport(const ReportRequest& request);
  void SendSavedReports();

 private:
  const Environment& Env() const { return *m_context.environment; }
  Clock& WallClock() const { return *m_context.clock; }
  const InstallationSettings& Installation() const { return *m_context.installation; }
  void Mail(const ReportRequest& request, const DiagnosticReportText& report);
  void Save(const ReportRequest& request, const DiagnosticReportText& report);
  // The trace line and, when it was not sent, the user's message of a mail
  // that went on during the close (`result` and `error` as Send gave them).
  void ReportMailAtClose(int result, const std::string& error);
  // A report handled during the close that did not leave: `why` in the
  // trace and on standard error, with what to do.
  static void TellNotSentAtClose(const std::string& why, const std::string& traced);

  WorkerContext& m_context;
  // Whole seconds since 1970 (32 bits) of the last mail the server accepted.
  std::optional<std::uint32_t> m_lastMailSent;
};

void ReportHandlers::DiagnosticReport(const ReportRequest& request) {
  m_context.notifier.QueueStatus(request.m_send ? kSendInProgress : kSaveInProgress);
  const DiagnosticReportText report =
      ComposeDiagnosticReport(request, m_context.padrix, m_context.device, Env(), NowString());
  if (request.m_send) {
    Mail(request, report);
  } else {
    Save(request, report);
  }
}

void ReportHandlers::Mail(const ReportRequest& request, const DiagnosticReportText& report) {
  const auto now = static_cast<std::uint32_t>(WallClock().WallSeconds());
  // Unsigned: a clock set back after a mail gives a large difference, so it
  // never holds a report back for long.
  if (m_lastMailSent && static_cast<std::uint32_t>(now - *m_lastMailSent) < kMailInterval) {
    m_context.notifier.QueueStatus(kWaitBeforeNext);
    if (TransfersStopped()) {
      TellNotSentAtClose("it came less than a minute after the last report", "held back by the interval");
    }
    return;
  }
  const InstallationSettings& settings = Installation();
  // A refused password is not the network's fault: the user is told what
  // to mend, and no server is contacted.
  const std::string refusal = ReportMail::SettingsRefusal(settings);
  if (!refusal.empty()) {
    TraceLine() << "\nReport mail not sent: " << refusal;
    m_context.notifier.QueueStatus(RefusedSettingText(kSendNotStarted, refusal));
    if (TransfersStopped()) TellNotSentAtClose(refusal, "refused setting");
    return;
  }
  ReportMail mail = ReportMail::Compose(settings, request.m_email, request.m_name, report.subject, report.body);
  // A report the user sent is not dropped at once when the program closes
  // meanwhile: the window is gone, the mail may go on for the limits' close
  // time-out, and only then does the worker end.
  MailTransportLimits limits = m_context.mailLimits;
  limits.finishAfterStop = true;
  // A report that waited behind another request when the close came (an
  // update check the stop has ended) is taken only now; its mail has what
  // is left of the same close time-out, counted from the stop. With none
  // left it does not start, and is told so.
  if (TransfersStopped() && TimeSinceTransfersStopped() >= limits.closeTimeout) {
    TellNotSentAtClose("the program closed before it could be sent", "not started");
    m_context.notifier.QueueStatus(kSendFailed);
    return;
  }
  mail.SetLimits(limits);
  std::string error;
  const int result = mail.Send(settings, true, error);
  if (TransfersStopped()) ReportMailAtClose(result, error);
  if (result == 0) {
    m_lastMailSent = now;
    m_context.notifier.QueueStatus(kSent);
    m_context.notifier.QueueUserReport(request.m_note, request.m_answers);
    return;
  }
  m_context.notifier.QueueStatus(error == MailSendErrorText ? kSendRefused : kSendFailed);
}

// The window is gone by now, so its status line would reach nobody: a
// report that did not leave is told on standard error too, so that the
// user knows to send it again.
void ReportHandlers::ReportMailAtClose(int result, const std::string& error) {
  if (result == 0) {
    Trace("\nThe report mail went on during the close: sent");
    return;
  }
  const std::string why = result == MailStoppedResult
                              ? std::string("the program closed while the mail server did not answer")
                              : "the mail server could not be reached or refused it (" + error + ")";
  TellNotSentAtClose(why, error);
}

void ReportHandlers::TellNotSentAtClose(const std::string& why, const std::string& traced) {
  const std::string text = "The diagnostic report was not sent: " + why +
                           ". Please send it again from the trouble codes page after the next start.";
  TraceLine() << "\nThe report mail went on during the close: not sent (" << traced << "). " << text;
  // One write, so that it does not mix with the interface thread's own lines.
  std::cerr << ("Voltrane: " + text + "\n") << std::flush;
}

void ReportHandlers::Save(const ReportRequest& request, const DiagnosticReportText& report) {
  const bool saved = !request.m_savePath.empty() && SaveReportFile(request.m_savePath, report.body);
  m_context.notifier.QueueStatus(saved ? kSaved : kSaveFailed);
  // During the close the status line reaches nobody.
  if (TransfersStopped() && !saved) {
    const std::string text = "The diagnostic report could not be saved to " + request.m_savePath +
                             ". Please save it again from the trouble codes page after the next start.";
    TraceLine() << "\nThe report was saved during the close: not saved. " << text;
    std::cerr << ("Voltrane: " + text + "\n") << std::flush;
  }
}

void ReportHandlers::EventReport(const ReportRequest& request) {
  if (m_context.statsQueue == nullptr) return;
  StatsReport report;
  FillStatsReport(report, request, m_context.device, m_context.padrix, Env(), CurrentReportMoment());
  m_context.statsQueue->SendEventReport(report);
}

void ReportHandlers::SendSavedReports() {
  if (m_context.statsQueue == nullptr) return;
  m_context.statsQueue->SendNextSaved();
}

}  // namespace

bool SaveReportFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const fs::file_status existing = fs::status(path, ec);
  // Only a file is replaced: never a folder or a device.
  if (fs::exists(existing) && !fs::is_regular_file(existing)) return false;
  // The report is an ordinary document; a replaced one keeps its rights.
  const fs::perms mode = fs::exists(existing) ? existing.permissions()
                                              : fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read;
  return WriteFileAtomically(path, bytes, static_cast<unsigned>(mode)).ok;
}

void RegisterReportRequests(WorkerLoop& loop, WorkerContext& context) {
  auto handlers = std::make_shared<ReportHandlers>(context);
  loop.SetHandler(E_WorkerMessage_FirstRun, [handlers](const WorkerMessage&) { handlers->FirstRun(); });
  loop.SetHandler(E_WorkerMessage_DiagnosticReport, [handlers](const WorkerMessage& message) {
    if (const ReportRequest* request = message.DataAs<ReportRequest>()) handlers->DiagnosticReport(*request);
  });
  // The report the user sent (or saved) while the worker was busy is still
  // handled at the close, or told as not sent.
  loop.RunAtClose(E_WorkerMessage_DiagnosticReport);
  loop.SetHandler(E_WorkerMessage_EventReport, [handlers](const WorkerMessage& message) {
    if (const ReportRequest* request = message.DataAs<ReportRequest>()) handlers->EventReport(*request);
  });
  loop.SetHandler(E_WorkerMessage_SendSavedReports,
                  [handlers](const WorkerMessage&) { handlers->SendSavedReports(); });
}

}  // namespace voltrane
