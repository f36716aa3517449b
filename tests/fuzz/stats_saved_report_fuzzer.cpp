// A saved statistics report (one decoded queue line) on any bytes: its
// values land in their slots, the saved form reads back to the same report,
// and the upload body keeps its 136 fields whatever the values hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/stats_report.h"
#include "tests/fuzz/fuzz_support.h"

using voltrane::StatsReport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  StatsReport report;
  FUZZ_CHECK(report.ParseSaved(text));

  StatsReport again;
  again.ParseSaved(report.SavedLine());
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    FUZZ_CHECK(again.Value(slot) == report.Value(slot));
    FUZZ_CHECK(again.Key(slot) == StatsReport().Key(slot));
  }

  const std::string body = report.PostBody();
  FUZZ_CHECK(std::count(body.begin(), body.end(), '&') == static_cast<long>(StatsReport::FieldCount));
  FUZZ_CHECK(std::count(body.begin(), body.end(), '=') == static_cast<long>(StatsReport::FieldCount));
  FUZZ_CHECK(body.find('\0') == std::string::npos);
  return 0;
}
