// One statistics report: 136 fields, each a key ("vlt<n>=") and a value
// text, in a fixed slot order that differs from the numbers' order in one
// place (slot 27 holds vlt114, slots 28..114 hold vlt27..vlt113). Every use
// of the record (the POST body, the saved line) follows slot order.
// A plain value type; one thread at a time (the worker's).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace voltrane {

class StatsReport {
 public:
  static constexpr std::size_t FieldCount = 136;
  // Separates the values of a saved report.
  static constexpr char SavedSeparator = '\x03';

  // Every key, and the default values ("-1" except a few fixed ones).
  StatsReport();

  const std::string& Key(std::size_t slot) const { return m_keys[slot]; }
  const std::string& Value(std::size_t slot) const { return m_values[slot]; }
  // Slot < FieldCount; a slot out of range is ignored.
  void SetValue(std::size_t slot, const std::string& value);

  // key + value + "&" for every slot in order, so the body ends with "&".
  // Values are percent-encoded (RFC 3986 unreserved characters stay), so a
  // value that holds "&", "=" or "%" cannot change the form's fields; keys
  // are plain ASCII and go out as they are.
  std::string PostBody() const;

  // The saved form: the 136 values in slot order joined by SavedSeparator.
  std::string SavedLine() const;

  // Splits `text` at every SavedSeparator (n separators give n + 1 pieces,
  // empty ones included) and puts piece k into the value of slot k; keys
  // never change. A damaged line (not exactly FieldCount pieces, or slot 0
  // and slot 125 without their fixed "beginstring" and "endstring") changes
  // nothing and gives false, with the reason in *reason when given.
  bool ParseSaved(const std::string& text, std::string* reason = nullptr);

 private:
  void InitFields();

  std::array<std::string, FieldCount> m_keys;
  std::array<std::string, FieldCount> m_values;
};

// Percent-encoding of a form value: every byte except A-Z a-z 0-9 - . _ ~
// becomes "%XX" with upper-case hexadecimal digits.
std::string PercentEncode(const std::string& text);

}  // namespace voltrane
