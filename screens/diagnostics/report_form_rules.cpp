/*
 * Decides whether a report may be mailed and prepares the texts around it: the save path, the
 * replace question and the event note. The functions share no state; ReportSendRefusal makes its
 * checks in a fixed order, asks IsMailAddress about the address, and returns the message of the
 * first check that fails.
 */
#include "screens/diagnostics/report_form_rules.h"

#include <cstring>
#include <filesystem>

#include "core/text_helpers.h"

namespace voltrane {

std::string ReportSendRefusal(const ReportFormEntries& e) {
  if (e.email == "-") return "Registration data E-mail can not be empty. Go to Options and fill Registration data.";
  // A reply that cannot reach the user is worth refusing before the mail
  // server does; its refusal only says "Validate email address".
  if (!IsMailAddress(e.email))
    return "Registration data E-mail is not a valid address. Go to Options and correct Registration data.";
  if (e.country == "-")
    return "Registration data country can not be empty. Go to Options and fill Registration data.";
  if (e.concern.empty() || e.concern == kConcernPlaceholder) return "Failed to send report. Please describe your concern.";
  for (int q = 0; q < 3; ++q) {
    // Only -1 means unanswered; NO is 0 and passes. Questions are numbered from 1 in the message.
    if (e.answers[static_cast<std::size_t>(q)] == -1)
      return "Question " + IntToString(q + 1) + " does not have selection.";
  }
  return {};
}

bool IsMailAddress(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos) return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    // strchr would also find a terminating zero, but the first test has already refused that byte.
    // Bytes from 0x80 up pass.
    if (u <= 0x20 || u == 0x7F || std::strchr("<>(),;:\"[]\\", c) != nullptr) return false;
  }
  const std::string domain = address.substr(at + 1);
  const std::size_t dot = domain.find('.');
  if (dot == std::string::npos || dot == 0 || domain.back() == '.' || domain.find("..") != std::string::npos)
    return false;
  return address[at - 1] != '.' && address.front() != '.';
}

std::string ReportSavePath(const std::string& chosen) {
  std::filesystem::path path(chosen);
  if (!path.has_filename()) return {};
  if (!path.has_extension()) path += ".txt";
  return path.string();
}

std::string ReportReplaceQuestion(const std::string& path) {
  // About as many characters as the question's box shows on a line.
  constexpr std::size_t kLine = 40;
  std::string name = std::filesystem::path(path).filename().string();
  if (name.size() > kLine) {
    // Cut between UTF-8 sequences only; the end, with the extension, stays.
    std::size_t head = kLine / 2;
    while (head > 0 && (static_cast<unsigned char>(name[head]) & 0xC0) == 0x80) --head;
    // Head, dots and tail together keep to 40 bytes: 20 + 3 + 17. A plain 60-byte name keeps bytes
    // 0..19 and 43..59; moving a cut off a continuation byte only shortens it.
    std::size_t tail = name.size() - (kLine - head - 3);
    while (tail < name.size() && (static_cast<unsigned char>(name[tail]) & 0xC0) == 0x80) ++tail;
    name = name.substr(0, head) + "..." + name.substr(tail);
  }
  return "A file of this name exists already:\n" + name + "\nWould you like to replace it?";
}

std::string EventReportNote(std::string note) {
  // "it's" becomes "it''s".
  ReplaceAll(note, "'", "''");
  ReplaceAll(note, "\n", "<br>");
  return note;
}

}  // namespace voltrane
