// The report form's rules without windows: the checks before a report is
// mailed, the check of the account's mail address, the file a saved report
// goes to and the question before it replaces one, and the note of the
// event report that follows a mailed report. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace voltrane {

inline constexpr char kConcernPlaceholder[] = "Please describe your concern here";

// What the send button checks, as the form and the options hold them.
struct ReportFormEntries {
  std::string email;    // configuration value Email ("-" when never filled in)
  std::string country;  // configuration value Country ("-" when never chosen)
  std::string concern;  // the concern box's text
  std::array<std::int32_t, 3> answers{-1, -1, -1};
};

// The status-line message of the first failed check, or the empty text when
// the report may go: an e-mail, a valid address, a country, a concern that
// is neither empty nor the placeholder, and an answer to each question.
std::string ReportSendRefusal(const ReportFormEntries& entries);

// A plausible single mail address: one "@" with a local part before it and
// a dotted domain after it, no blanks, no control characters, none of the
// characters that would break a mail header (<>(),;:"[]\).
bool IsMailAddress(const std::string& address);

// The file a report saved under `chosen` (the save dialog's path) is
// written to: `chosen` with ".txt" added when its name has no extension
// (GTK's save dialog adds none; "notes." and "a.log" have one, ".notes"
// has none); "" when `chosen` names no file.
std::string ReportSavePath(const std::string& chosen);

// The question before a saved report replaces what lies at `path`: its
// name on a line of its own, shortened in the middle when it would not fit
// the question's box.
std::string ReportReplaceQuestion(const std::string& path);

// The note as the statistics report carries it: every apostrophe doubled,
// every line feed written "<br>" (carriage returns stay).
std::string EventReportNote(std::string note);

}  // namespace voltrane
