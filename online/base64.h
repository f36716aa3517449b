// Base64 with the RFC 4648 alphabet and "=" padding, no line breaks: the
// form of one saved statistics report. Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

std::string Base64Encode(const std::uint8_t* bytes, std::size_t length);

// Reads from the start and stops at the first "=", at the first character
// outside the alphabet, or at the end; everything after the stopping point
// is ignored. A final group of 2 or 3 characters gives 1 or 2 bytes, a
// single leftover character gives nothing. Never fails.
std::vector<std::uint8_t> Base64Decode(const std::string& text);

// The same on the bytes of a whole text.
std::string Base64EncodeString(const std::string& text);
std::string Base64DecodeString(const std::string& text);

}  // namespace voltrane
