#include "online/mail_address.h"

#include <algorithm>

#include "online/base64.h"

namespace voltrane {
namespace {

// Bytes of UTF-8 per encoded-word: 42 bytes give 56 Base64 characters,
// 68 with "=?UTF-8?B?" and "?=": within the 75 an encoded-word may have,
// and short enough that "Subject: " and one word fit in a 78-character line.
constexpr std::size_t kBytesPerWord = 42;
constexpr std::size_t kEncodedWordLength = 12 + kBytesPerWord / 3 * 4;

// Header lines are folded to this length where blanks allow (RFC 5322's
// "should"); no word we write is longer than an encoded-word, so no line
// comes near the 998 characters a header line must not exceed.
constexpr std::size_t kPreferredLineLength = 78;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsAtext(char c) {
  if (IsLetterOrDigit(c)) return true;
  static const std::string kSpecials = "!#$%&'*+-/=?^_`{|}~";
  return kSpecials.find(c) != std::string::npos;
}

bool IsValidLocalPart(const std::string& local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (local[i] == '.') {
      if (local[i + 1] == '.') return false;  // i + 1 is in range: the last byte is no dot
    } else if (!IsAtext(local[i])) {
      return false;
    }
  }
  return true;
}

bool IsValidDomain(const std::string& domain) {
  if (domain.empty() || domain.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = domain.find('.', start);
    const std::string label = domain.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!IsLetterOrDigit(c) && c != '-') return false;
    }
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

// Length of the UTF-8 sequence that starts with `lead`; 1 for a byte that
// cannot start one, so that broken text is still cut somewhere.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// A header folds only before a blank, and every folded line must hold more
// than blanks, so the pieces it cannot break are a run of blanks with the
// word after it; blanks at the end belong to the last piece. The longest
// such piece, counting the blank that separates the text from what stands
// before it.
std::size_t LongestPiece(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return text.size() + 1;
  std::size_t longest = 0;
  std::size_t piece = 1;
  bool inWord = false;
  for (std::size_t i = 0; i <= end; ++i) {
    if (text[i] == ' ' && inWord) piece = 0;
    inWord = text[i] != ' ';
    longest = std::max(longest, ++piece);
  }
  return std::max(longest, piece + (text.size() - 1 - end));
}

// A piece of this length fits in a 78-character line after "Subject:".
constexpr std::size_t kLongestPiece = kEncodedWordLength + 1;

std::string EncodedWords(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size()) {
      const std::size_t next = end + SequenceLength(static_cast<unsigned char>(text[end]));
      if (next - start > kBytesPerWord) break;
      end = std::min(next, text.size());
    }
    if (end == start) end = start + 1;  // cannot happen with 45-byte words; a guard against a stall
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64EncodeString(text.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

}  // namespace

MailAddress::MailAddress(const std::string& address, const std::string& displayName) {
  std::string bare;
  for (char c : address) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) bare += c;
  }
  m_address = bare.empty() ? std::string() : "<" + bare + ">";
  m_name = EncodeDisplayName(displayName);
}

void PrintAddressList(std::ostream& stream, const std::vector<MailAddress>& addresses) {
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i) stream << ",";
    stream << addresses[i].m_name << " " << addresses[i].m_address;
  }
}

bool IsValidMailAddress(const std::string& address) {
  if (address.size() > 254) return false;
  const std::size_t at = address.rfind('@');
  if (at == std::string::npos) return false;
  return IsValidLocalPart(address.substr(0, at)) && IsValidDomain(address.substr(at + 1));
}

std::string WithoutLineBreaks(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string EncodeHeaderText(const std::string& text) {
  const std::string clean = WithoutLineBreaks(text);
  if (IsAscii(clean) && LongestPiece(clean) <= kLongestPiece) return clean;
  return EncodedWords(clean);
}

std::string EncodeDisplayName(const std::string& name) {
  const std::string clean = WithoutLineBreaks(name);
  if (!IsAscii(clean)) return EncodedWords(clean);
  std::string quoted = "\"";
  for (char c : clean) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // A quoted string folds at its blanks; a piece too long to fit in a line
  // goes as encoded-words, which may be split anywhere.
  if (LongestPiece(quoted) > kLongestPiece) return EncodedWords(clean);
  return quoted;
}

std::string FoldHeaderField(const std::string& field, const std::string& value) {
  // Unfold first: the encoders' own folds become blanks, any other control
  // character a blank too, so the value is one line that cannot end the
  // header early.
  std::string text;
  text.reserve(value.size() + 1);
  text += ' ';
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 2 < value.size() && value[i + 1] == '\n' &&
        (value[i + 2] == ' ' || value[i + 2] == '\t')) {
      i += 1;  // CR LF go; the blank after them stays
      continue;
    }
    const auto byte = static_cast<unsigned char>(value[i]);
    text += byte < 0x20 || byte == 0x7F ? ' ' : value[i];
  }

  // Each piece is a run of blanks and the word after it; blanks at the end
  // belong to the last piece. A line is broken only before a piece, and
  // never before the first word after the field name, so no line is blank.
  std::string out = field + ":";
  std::size_t lineLength = out.size();
  bool wordOnLine = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t word = text.find_first_not_of(' ', pos);
    std::size_t next = word == std::string::npos ? text.size() : text.find(' ', word);
    if (next == std::string::npos || text.find_first_not_of(' ', next) == std::string::npos) next = text.size();
    const std::size_t length = next - pos;
    const bool hasWord = word != std::string::npos;
    if (hasWord && wordOnLine && lineLength + length > kPreferredLineLength) {
      out += "\r\n";
      lineLength = 0;
    }
    out.append(text, pos, length);
    lineLength += length;
    wordOnLine = wordOnLine || hasWord;
    pos = next;
  }
  return out;
}

}  // namespace voltrane
