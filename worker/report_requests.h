// The worker's handlers of the report requests:
//  - 39 first run: queues the first-run notification (the agreements are
//    the interface's);
//  - 41 diagnostic report (data ReportRequest): composes it, then mails it
//    to the support mailbox (at most once a minute) or writes it to the
//    chosen file; every outcome is a status text in the worker's colour,
//    and an accepted mail is followed by the "UserReport" event-report
//    notification. A mail password that the installation refused is told
//    with the refusal, and no server is contacted. A mail under way when the program closes may go on
//    for the close time-out of its limits after StopTransfers, and is
//    then stopped; the trace tells how it ended, and a report not sent
//    is also told on standard error. A report still waiting in the queue
//    at the close (the worker was busy, e.g. with an update check) is
//    handled then (RunAtClose), its mail within what is left of that same
//    close time-out; with none left it does not start and is told as not
//    sent, as is one held back by the interval between two mails and a
//    saved report whose file could not be written;
//  - 42 event report (data ReportRequest): fills a statistics report and
//    uploads it, queueing and saving it when the upload fails;
//  - 43 scheduled send: uploads the oldest saved statistics report.
// Event reports and scheduled sends tell only the trace (standard output).
//
// Handlers run on the worker thread and block it during a mail or an
// upload. The time of the last accepted mail lives with the handlers (one
// per registration), for the run only.
#pragma once

#include <string>

namespace voltrane {

class WorkerLoop;
struct WorkerContext;

// Installs the handlers of kinds 39, 41, 42 and 43; `context` must outlive
// `loop`'s use of them.
void RegisterReportRequests(WorkerLoop& loop, WorkerContext& context);

// Writes the saved report `bytes` to `path` in one step
// (WriteFileAtomically), so that a failure leaves an existing file as it
// was. Refuses a folder or a device at `path`. A replaced file keeps its
// permissions; a new one gets rw-r--r--. False on any failure (nothing left
// behind).
bool SaveReportFile(const std::string& path, const std::string& bytes);

}  // namespace voltrane
