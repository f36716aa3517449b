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

// The fixed values that frame every report.
constexpr std::size_t kBeginSlot = 0;
constexpr char kBeginMark[] = "beginstring";
constexpr std::size_t kEndSlot = 125;
constexpr char kEndMark[] = "endstring";

// Values other than "-1" that a fresh report carries, by slot.
constexpr DefaultValue kDefaults[] = {
    {kBeginSlot, kBeginMark}, {2, "1"},      {3, "3"},      {4, "0.0.0"},  {5, "19700101"},
    {6, "000000"},            {11, "250"},   {81, "100"},   {88, "30000"}, {99, "30000"},
    {100, "30000"},           {116, "1"},    {119, "0"},    {121, "1"},    {kEndSlot, kEndMark},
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

bool StatsReport::ParseSaved(const std::string& text, std::string* reason) {
  auto damaged = [reason](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  const std::vector<std::string> pieces = SplitString(text, SavedSeparator);
  if (pieces.size() != FieldCount) {
    return damaged(std::to_string(pieces.size()) + " values where " + std::to_string(FieldCount) + " belong");
  }
  // A line cut short, or values shifted by a separator inside one of them,
  // would otherwise be sent with every later value in the wrong field.
  if (pieces[kBeginSlot] != kBeginMark || pieces[kEndSlot] != kEndMark) {
    return damaged("the begin and end marks are not in their slots");
  }
  for (std::size_t k = 0; k < FieldCount; ++k) m_values[k] = pieces[k];
  if (reason) reason->clear();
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
