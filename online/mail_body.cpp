/*
 * Decides whether a mail body can travel unchanged, and rewrites one that cannot as
 * quoted-printable. Both passes take only CR LF as a line break. A lone CR or LF is therefore
 * content, counted by the check and written as =0D or =0A by the encoder.
 */
#include "online/mail_body.h"

namespace voltrane {
namespace {

// Characters of one encoded line before its soft break's "=".
constexpr std::size_t kEncodedLineRoom = 75;

bool LineBreakAt(const std::string& text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n';
}

}  // namespace

bool MailBodyNeedsEncoding(const std::string& text) {
  std::size_t lineLength = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LineBreakAt(text, i)) {
      lineLength = 0;
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    // The 998th byte of a line still passes; the 999th returns true.
    if (byte == 0 || byte > 127 || ++lineLength > MailLineLimit) return true;
  }
  return false;
}

std::string QuotedPrintable(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t lineLength = 0;
  // Pieces go in whole: after 72 characters an =XX still fits (75), after 73 a soft break comes
  // first.
  auto put = [&out, &lineLength](const char* piece, std::size_t size) {
    if (lineLength + size > kEncodedLineRoom) {
      out += "=\r\n";
      lineLength = 0;
    }
    out.append(piece, size);
    lineLength += size;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LineBreakAt(text, i)) {
      out += "\r\n";
      lineLength = 0;
      ++i;
      continue;
    }
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // A blank before a line break would be lost on the way: readers and
    // servers may drop it.
    const bool atLineEnd = i + 1 == text.size() || LineBreakAt(text, i + 1);
    // A blank just before a soft break stays literal, since the "=" follows it on the line.
    const bool literal = (byte >= 33 && byte <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
    if (literal) {
      put(&c, 1);
    } else {
      const char escaped[3] = {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
      put(escaped, 3);
    }
  }
  return out;
}

}  // namespace voltrane
