// A saved statistics report (one decoded queue line) on any bytes. A line
// of exactly 136 values with the begin and end marks in their slots is
// taken whole: its values land in their slots and the saved form gives the
// line back byte for byte. Any other line is refused with a reason and
// changes nothing. Either way the upload body keeps its 136 fields
// whatever the values hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/stats_report.h"
#include "tests/fuzz/fuzz_support.h"

using voltrane::StatsReport;

namespace {

// The separator count and the marks, read straight off the bytes.
bool WellFormed(const std::string& text) {
  const auto separators = std::count(text.begin(), text.end(), StatsReport::SavedSeparator);
  if (separators != static_cast<long>(StatsReport::FieldCount) - 1) return false;
  const StatsReport defaults;
  const std::string& begin = defaults.Value(0);
  const std::string& end = defaults.Value(125);
  if (text.compare(0, begin.size() + 1, begin + StatsReport::SavedSeparator) != 0) return false;
  std::size_t at = 0;
  for (int k = 0; k < 125; ++k) at = text.find(StatsReport::SavedSeparator, at) + 1;
  return text.compare(at, end.size() + 1, end + StatsReport::SavedSeparator) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const StatsReport defaults;
  StatsReport report;
  std::string reason = "unset";
  const bool taken = report.ParseSaved(text, &reason);
  FUZZ_CHECK(taken == WellFormed(text));
  if (taken) {
    FUZZ_CHECK(reason.empty());
    FUZZ_CHECK(report.SavedLine() == text);
  } else {
    FUZZ_CHECK(!reason.empty() && reason != "unset");
    FUZZ_CHECK(report.SavedLine() == defaults.SavedLine());
  }

  StatsReport again;
  FUZZ_CHECK(again.ParseSaved(report.SavedLine()));
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    FUZZ_CHECK(again.Value(slot) == report.Value(slot));
    FUZZ_CHECK(again.Key(slot) == defaults.Key(slot));
  }

  const std::string body = report.PostBody();
  FUZZ_CHECK(std::count(body.begin(), body.end(), '&') == static_cast<long>(StatsReport::FieldCount));
  FUZZ_CHECK(std::count(body.begin(), body.end(), '=') == static_cast<long>(StatsReport::FieldCount));
  FUZZ_CHECK(body.find('\0') == std::string::npos);
  return 0;
}
