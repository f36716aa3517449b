// The body of a mail as it goes over the wire. A body of 7-bit text whose
// lines keep within what every server takes (998 octets besides CR LF,
// RFC 5322) goes as it is; any other (8-bit text, a NUL, a longer line)
// goes quoted-printable (RFC 2045), which a server without 8BITMIME takes
// as well and whose lines stay within 76 characters. Dots at line starts
// are left to the SMTP transfer, which stuffs them itself. Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace voltrane {

// The longest line a mail may carry, its CR LF not counted.
inline constexpr std::size_t MailLineLimit = 998;

// Whether `text` (lines ended by CR LF) must be encoded: a byte outside
// 1-127, or a line longer than MailLineLimit.
bool MailBodyNeedsEncoding(const std::string& text);

// `text` (lines ended by CR LF) as quoted-printable: every CR LF stays a
// line break, every other byte outside "!" to "~" (and "=") becomes =XX,
// as does a blank at a line end; a soft line break ("=" CR LF) keeps each
// line within 76 characters, never inside an =XX.
std::string QuotedPrintable(const std::string& text);

}  // namespace voltrane
