// One mail address with its display name, in the forms the report mail's
// header lines use, and the checks and encodings that keep outside text
// from changing the message's structure. Stateless helpers; any thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace voltrane {

// A plain record built by the worker for one mail.
struct MailAddress {
  // Line breaks and other control characters are removed from both texts
  // first, so neither member can end a header line.
  MailAddress(const std::string& address, const std::string& displayName);

  // "<" + address + ">"; "" when the address is empty.
  std::string m_address;
  // The display name as a header phrase: in double quotes when it is ASCII
  // (an empty name gives just the two quotes; '"' and '\' are escaped), as
  // RFC 2047 encoded-words (UTF-8, B) when it holds other characters or a
  // piece too long for one header line (a word, or a run of blanks with the
  // word after it, of more than 69 characters). Encoded-words are
  // joined by a folding line break (CR LF and a blank).
  std::string m_name;
};

// Writes each address as its m_name, one blank and its m_address, the
// entries separated by ",".
void PrintAddressList(std::ostream& stream, const std::vector<MailAddress>& addresses);

// A bare address "local@domain" of at most 254 characters: a dot-atom
// local part (letters, digits and !#$%&'*+-/=?^_`{|}~, single dots between
// them) and a domain of dot-separated labels of letters, digits and "-"
// (no label begins or ends with "-"), ASCII only.
bool IsValidMailAddress(const std::string& address);

// The text with every control character (below 0x20, and 0x7F) replaced by
// a blank, so that it fits in one header line.
std::string WithoutLineBreaks(const std::string& text);

// A header text (the subject): ASCII stays as it is; text with other
// characters, or with a piece too long for one header line (as for the
// display name), becomes RFC 2047 encoded-words ("=?UTF-8?B?...?="), each at most 68
// characters and never splitting a UTF-8 character, joined by a folding
// line break (CR LF and a blank). Control characters are blanked.
std::string EncodeHeaderText(const std::string& text);

// The display-name phrase of MailAddress::m_name for `name`.
std::string EncodeDisplayName(const std::string& name);

// The header line "<field>: <value>" without its final CR LF, folded as
// RFC 5322 allows: CR LF inserted before a blank wherever a line would pass
// 78 characters. Folds already in `value` (CR LF and a blank) are undone
// first and every other control character is blanked, so the value cannot
// end the header or start another. A line grows past 78 characters only by
// a single piece without blanks, which the encoders above keep short.
std::string FoldHeaderField(const std::string& field, const std::string& value);

// True when every byte is 7-bit ASCII.
bool IsAscii(const std::string& text);

}  // namespace voltrane
