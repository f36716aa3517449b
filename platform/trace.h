// The diagnostic trace: lines on standard output, each written and flushed
// as soon as it is complete, so that a crashed or killed program keeps every
// line it traced and a redirected trace can be followed while it grows.
//
// Every trace line starts on a line of its own: a text that does not begin
// with a line break gets one when the output so far does not end with one.
// Lines from several threads never mix. Any thread.
#pragma once

#include <optional>
#include <sstream>
#include <string_view>

namespace voltrane {

// On at start; the program turns it off unless VOLTRANE_TRACE=1.
void SetTraceEnabled(bool enabled);
bool TraceEnabled();

// Writes one trace line (see above).
void Trace(std::string_view text);

// Builds one trace line with stream operators and writes it when the
// statement ends: TraceLine() << "\nvalue = >" << value << "<";
class TraceLine {
 public:
  TraceLine() = default;
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;
  ~TraceLine();

  template <typename T>
  TraceLine& operator<<(const T& value) {
    if (m_text) *m_text << value;
    return *this;
  }
  TraceLine& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    if (m_text) *m_text << manipulator;
    return *this;
  }

 private:
  // Nothing is formatted while the trace is off.
  std::optional<std::ostringstream> m_text = TraceEnabled() ? std::make_optional<std::ostringstream>() : std::nullopt;
};

}  // namespace voltrane
