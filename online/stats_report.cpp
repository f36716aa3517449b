#include "online/stats_report.h"

#include <curl/curl.h>

#include <memory>
#include <vector>

#include "core/text_helpers.h"

namespace voltrane {
namespace {

struct DefaultValue {
  std::size_t slot;
  const char* value;
};

// Values other than "-1" that a fresh report carries, by slot.
constexpr DefaultValue kDefaults[] = {
    {0, "beginstring"}, {2, "1"},      {3, "3"},      {4, "0.0.0"},  {5, "19700101"},
    {6, "000000"},      {11, "250"},   {81, "100"},   {88, "30000"}, {99, "30000"},
    {100, "30000"},     {116, "1"},    {119, "0"},    {121, "1"},    {125, "endstring"},
};

// The number in slot's key: the slot itself, except that vlt114 sits in
// slot 27 and moves vlt27..vlt113 one slot later.
std::size_t KeyNumberOfSlot(std::size_t slot) {
  if (slot == 27) return 114;
  if (slot >= 28 && slot <= 114) return slot - 1;
  return slot;
}

struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};

}  // namespace

StatsReport::StatsReport() { InitFields(); }

void StatsReport::InitFields() {
  for (std::size_t slot = 0; slot < FieldCount; ++slot) {
    m_keys[slot] = "vlt" + std::to_string(KeyNumberOfSlot(slot)) + "=";
    m_values[slot] = "-1";
  }
  for (const DefaultValue& d : kDefaults) m_values[d.slot] = d.value;
}

void StatsReport::SetValue(std::size_t slot, const std::string& value) {
  if (slot < FieldCount) m_values[slot] = value;
}

std::string StatsReport::PostBody() const {
  std::string body;
  for (std::size_t slot = 0; slot < FieldCount; ++slot) {
    body += m_keys[slot];
    body += PercentEncode(m_values[slot]);
    body += '&';
  }
  return body;
}

std::string StatsReport::SavedLine() const {
  std::string line;
  for (std::size_t slot = 0; slot < FieldCount; ++slot) {
    if (slot) line += SavedSeparator;
    line += m_values[slot];
  }
  return line;
}

bool StatsReport::ParseSaved(const std::string& text) {
  const std::vector<std::string> pieces = SplitString(text, SavedSeparator);
  for (std::size_t k = 0; k < pieces.size() && k < FieldCount; ++k) m_values[k] = pieces[k];
  return true;
}

std::string PercentEncode(const std::string& text) {
  if (text.empty()) return text;
  // libcurl ignores the handle since 7.82; the escape table is its own.
  std::unique_ptr<char, CurlFree> escaped(
      curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())));
  if (escaped) return std::string(escaped.get());
  // Only an allocation failure leads here; encode by hand rather than
  // send the text unencoded.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace voltrane
