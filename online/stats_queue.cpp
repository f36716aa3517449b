/*
 * Keeps unsent reports as encoded lines in a deque that Load fills from the file and Save writes
 * back whole. A new report is uploaded at once and joins the back only when that fails; the
 * timer's path takes the front entry, rebuilds the report from it and removes it once it is sent
 * or proves damaged. Both paths go through Upload and so share one failure counter, which means a
 * new report that gets through also re-enables scheduled sending.
 */
#include "online/stats_queue.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "online/base64.h"
#include "platform/atomic_file.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace voltrane {

namespace fs = std::filesystem;

StatsQueue::StatsQueue(std::string filePath, StatsUploadSettings upload)
    : m_filePath(std::move(filePath)), m_upload(std::move(upload)) {}

std::string StatsQueue::DefaultFilePath(const Environment& environment) {
  return JoinPath(environment.CacheFolder(), "_vlt");
}

StatsUploadSettings StatsQueue::UploadSettings() const { return m_upload; }

// Appends without clearing first, so calling it twice on the same file would queue its lines
// twice.
bool StatsQueue::Load() {
  std::error_code ec;
  const fs::file_status status = fs::status(m_filePath, ec);
  // Tested before ec, because status() may set ec for a missing file too, and a first run without
  // a file has to count as success.
  if (status.type() == fs::file_type::not_found) return true;
  if (ec || !fs::is_regular_file(status)) return false;
  std::ifstream in(m_filePath, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;

  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // Text after the last line feed still counts as a line: "A\r\n\r\nB" gives "A", "" and "B".
    // Setting end to the size puts start past it, which ends the loop.
    const bool lastLine = end == std::string::npos;
    if (lastLine) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_entries.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

bool StatsQueue::Save() const {
  const fs::path target(m_filePath);
  const std::string folder = target.parent_path().string();
  // A bare file name has no parent folder, so there is nothing to create.
  if (!folder.empty() && !EnsurePrivateFolder(folder)) return false;

  std::string bytes;
  for (const std::string& entry : m_entries) {
    bytes += entry;
    bytes += "\r\n";
  }

  // Private like its folder: the reports name the user.
  return WriteFileAtomically(m_filePath, bytes, 0600).ok;
}

void StatsQueue::Enqueue(const StatsReport& report) { m_entries.push_back(Base64EncodeString(report.SavedLine())); }

bool StatsQueue::Front(std::string& text) const {
  if (m_entries.empty()) return false;
  text = Base64DecodeString(m_entries.front());
  return true;
}

void StatsQueue::PopFront() {
  if (!m_entries.empty()) m_entries.pop_front();
}

StatsUploadResult StatsQueue::Upload(const std::string& body) {
  TraceLine() << "\nevent report send: in progress...\n\n";
  const StatsUploadResult result = StatsUpload::Send(UploadSettings(), body);
  if (result.ok) {
    m_errCounter = 0;
    return result;
  }
  std::cerr << "\ncurl_easy_perform() failed: " << result.error << "\n";
  // Leaves before the counter changes, but with ok still false, so both callers keep the report.
  if (result.stopped) return result;
  ++m_errCounter;
  TraceLine() << "\nm_errCounter " << m_errCounter << "\n";
  return result;
}

bool StatsQueue::UploadReport(const std::string& body) { return Upload(body).ok; }

EventReportOutcome StatsQueue::SendEventReport(const StatsReport& report) {
  if (UploadReport(report.PostBody())) {
    TraceLine() << "\nevent report send status: OK\n";
    return EventReportOutcome::Sent;
  }
  // Must come before Save, which writes only what is in m_entries. If the save fails, the entry
  // stays in memory and a later Save can still write it.
  Enqueue(report);
  if (Save()) {
    TraceLine() << "\nevent report send status: ERR, report saved\n";
    return EventReportOutcome::Saved;
  }
  TraceLine() << "\nevent report send status: ERR, report NOT saved\n";
  return EventReportOutcome::NotSaved;
}

ScheduledSendOutcome StatsQueue::SendNextSaved() {
  // With a limit of 5, a sixth try still goes out after five failures; once that fails too, the
  // counter is 6 and requests end here.
  if (m_errCounter > MaxFailuresInRow) {
    TraceLine() << "\n\nscheduled send report: disabled after 5 tries";
    return ScheduledSendOutcome::Disabled;
  }
  TraceLine() << "\nscheduled send report: processing...";
  std::string saved;
  if (!Front(saved)) {
    TraceLine() << "\nsend status: nothing to send\n";
    return ScheduledSendOutcome::NothingToSend;
  }
  TraceLine() << "\n" << saved;
  StatsReport report;
  // A line that cannot be parsed would fail again on every request and block the reports behind
  // it, hence the drop. A blank line kept by Load ends here as well.
  if (!report.ParseSaved(saved)) {
    TraceLine() << "\ninvalid report data";
    PopFront();
    Save();
    return ScheduledSendOutcome::Dropped;
  }
  const StatsUploadResult upload = Upload(report.PostBody());
  if (!upload.ok) {
    TraceLine() << "\nsend status: ERR";
    return upload.stopped ? ScheduledSendOutcome::Stopped : ScheduledSendOutcome::Failed;
  }
  TraceLine() << "\nsend status: OK";
  PopFront();
  Save();  // a failed save keeps the sent report in the file until the next save
  return ScheduledSendOutcome::Sent;
}

}  // namespace voltrane
