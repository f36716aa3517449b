// What the interface thread hands to the worker for a diagnostic report
// (E_WorkerMessage_DiagnosticReport: mail it or save it) and for an event
// report (E_WorkerMessage_EventReport: the statistics upload).
//
// A plain value made by the posting handler with copies of the
// configuration values and of the report form (the configuration store is
// the interface thread's alone; the worker never reads it). It travels as
// the request's data block (RequestDataOf<ReportRequest>) and is released
// with the request. Texts are UTF-8. Fields a request does not use stay
// empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace voltrane {

// The event kinds of m_eventKind; the empty text is the report of a newly
// connected device.
inline constexpr char EventKindFirstRun[] = "FirstRun";
inline constexpr char EventKindUserReport[] = "UserReport";
inline constexpr char EventKindRegionalLockChanged[] = "RegionalLockChanged";

// Answers to the report form's questions.
inline constexpr std::int32_t ReportAnswerYes = 1;
inline constexpr std::int32_t ReportAnswerNo = 0;
inline constexpr std::int32_t ReportAnswerNone = -1;

struct ReportRequest {
  // true: mail the diagnostic report; false: save it to m_savePath.
  bool m_send = false;
  std::string m_name;      // configuration value FirstAndLastName
  std::string m_nickName;  // configuration value NickName
  std::string m_email;     // configuration value Email
  // Diagnostic report: the country's name ("Other" outside the list);
  // event report: the stored Country number as text ("250" for none).
  std::string m_country;
  // The report form's concern text; for the "UserReport" event report with
  // every apostrophe doubled and every line feed turned into "<br>".
  std::string m_note;
  std::string m_shareStats;  // configuration value ShareStats; event report only
  std::string m_hideSerial;  // configuration value HideSerial; event report only
  // Questions 1 to 3: ReportAnswerYes, ReportAnswerNo or ReportAnswerNone.
  std::array<std::int32_t, 3> m_answers{ReportAnswerNone, ReportAnswerNone, ReportAnswerNone};
  // The full path chosen in the save dialog; saving a diagnostic report only.
  std::string m_savePath;
  // Event report only: EventKindFirstRun, EventKindUserReport,
  // EventKindRegionalLockChanged or empty.
  std::string m_eventKind;
};

}  // namespace voltrane
