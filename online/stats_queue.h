// The statistics reports not yet uploaded, oldest first, in memory and in
// the file "_vlt" of the private cache folder (one Base64 line per report,
// lines ended by CR LF), with the count of uploads that failed in a row.
//
// Threads: the main frame creates the queue and calls Load before the
// worker starts; afterwards the worker thread alone uses it (no lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "online/stats_report.h"
#include "online/stats_upload.h"

namespace voltrane {

class Environment;

// What one event report came to.
enum class EventReportOutcome {
  Sent,      // uploaded
  Saved,     // upload failed; queued and saved
  NotSaved,  // upload failed; queued in memory, the file could not be written
};

// What one scheduled send came to.
enum class ScheduledSendOutcome {
  Disabled,       // more than five uploads in a row failed; nothing tried
  NothingToSend,  // the queue is empty
  Sent,           // the oldest report was uploaded and left the queue
  Failed,         // its upload failed; it stays first
  Stopped,        // StopTransfers() ended or prevented its upload: it stays
                  // first and the failure count is unchanged
  Dropped,        // the oldest saved line was damaged: it left the queue unsent
};

class StatsQueue {
 public:
  // Scheduled sending stops once more failures than this came in a row.
  static constexpr std::uint32_t MaxFailuresInRow = 5;

  // A queue kept in `filePath` (the program's: DefaultFilePath()), uploaded
  // with `upload`.
  StatsQueue(std::string filePath, StatsUploadSettings upload);

  // The environment's cache folder + "/_vlt".
  static std::string DefaultFilePath(const Environment& environment);

  const std::string& FilePath() const { return m_filePath; }
  void SetUploadSettings(const StatsUploadSettings& upload) { m_upload = upload; }

  // Appends the file's lines (empty ones included; a final line end makes
  // no extra line). A missing file is not an error: true, nothing appended.
  // False when the file exists but cannot be read.
  bool Load();
  // Writes every entry, each followed by CR LF, to a temporary file in the
  // same folder and renames it over the file, so a failed save leaves the
  // old file whole. The folder is created private (0700). False on failure;
  // the entries in memory stay as they are.
  bool Save() const;

  // Appends the Base64 text of the report's saved line (memory only).
  void Enqueue(const StatsReport& report);
  // False when empty; else the decoded first entry (it stays queued).
  bool Front(std::string& text) const;
  // Removes the first entry; nothing when empty.
  void PopFront();

  std::size_t Size() const { return m_entries.size(); }
  const std::deque<std::string>& Entries() const { return m_entries; }
  std::uint32_t ErrorCounter() const { return m_errCounter; }

  // Uploads one POST body; a success sets the failure count to 0, a
  // failure adds 1. An upload that StopTransfers() ended or prevented is
  // false without counting: it was not a try the server could answer, and
  // the closing program must not disable the next run's sending. Traces as
  // the upload's trace lines say; the error goes to standard error.
  bool UploadReport(const std::string& body);

  // A new event report: uploaded at once; on failure (a stopped upload
  // included) queued and saved.
  EventReportOutcome SendEventReport(const StatsReport& report);
  // The five-second timer's request: uploads the oldest saved report, and
  // drops it from the queue (and saves) only when the server took it. A
  // saved line that StatsReport::ParseSaved rejects is dropped (and the
  // queue saved) without an upload; the next request sends the one after.
  ScheduledSendOutcome SendNextSaved();

 private:
  StatsUploadSettings UploadSettings() const;
  StatsUploadResult Upload(const std::string& body);

  std::string m_filePath;
  StatsUploadSettings m_upload;
  std::deque<std::string> m_entries;
  std::uint32_t m_errCounter = 0;
};

}  // namespace voltrane
