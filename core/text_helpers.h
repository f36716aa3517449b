// Stateless text, number and time helpers shared by the whole program.
// They work on 8-bit text (std::string) and bytes; none of them throws, and
// all may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// XOR of `count` bytes starting from 0: the check byte of every frame and
// firmware block. 0 when count is 0 or negative.
std::uint8_t Lrc(const std::uint8_t* bytes, int count);

// Two lower-case hexadecimal digits, high digit first.
std::string ByteToHex(std::uint8_t byte);
// ByteToHex of each byte with `separator` between two bytes, none after the last.
std::string BytesToHexString(const std::uint8_t* bytes, int count, char separator);
// At most n characters, ending before the first zero byte.
std::string FixedCharsToString(const char* chars, std::size_t n);
// Exactly n characters, zero bytes included.
std::string MakeString(const char* chars, std::size_t n);

std::string IntToString(std::int32_t value);
std::string UShortToString(std::uint16_t value);
// Decimal, left-padded with '0' to at least `width` characters; never cut.
std::string IntToZeroPaddedString(std::uint32_t value, int width);
// Fixed-point with exactly `decimals` decimals, rounded (no point for 0).
std::string DoubleToFixedString(double value, int decimals);
// Fixed-point with 5 decimals.
std::string DoubleToString(double value);
// DoubleToFixedString(value, 0) with '.' between two characters: 240 -> "2.4.0".
std::string NumberToDottedDigits(double value);
// "1d 1h 1m 1s" for 90061.
std::string SecondsToDurationString(std::uint32_t seconds);
double RoundTo5Decimals(double value);
std::string ByteToBinaryString(std::uint8_t byte);

// Reads a decimal integer from the start of the text as a standard stream
// does (leading blanks, optional sign); 0 when the text does not begin with
// a number (the empty text included), clamped to 32 bits.
std::int32_t StringToInt(const std::string& text);
// Reads a number from the start of the text; on failure writes
// "Conversion error on: <text>\n" to standard output and returns 0 (or the
// largest double of the number's sign when out of range).
double StringToDouble(const std::string& text);
// True and the number in `out` when the text begins with a number; false
// and `out` unchanged otherwise. Writes nothing.
bool TryParseDouble(const std::string& text, double& out);

// 0..15 for hexadecimal digits, 48 for any other character.
int HexDigitValue(char c);
// Converts pairs of hexadecimal digits into bytes appended to `out`; always
// true. An odd last digit is ignored; an invalid high digit counts as 0, an
// invalid low digit as 48.
bool HexToBytes(const std::string& text, std::vector<std::uint8_t>& out);
// strncpy of text.size() characters into `out` (no terminator added).
void CopyToCharBuffer(char* out, const std::string& text);
// Removes one trailing carriage return, if any.
void StripTrailingCr(std::string& text);

// The parts between separators; always one part more than separators.
std::vector<std::string> SplitString(const std::string& text, char separator);
// Replaces every occurrence of `search`; replacements are not searched again.
// An empty `search` changes nothing.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);

// Local date and time with strftime format letters, in the classic locale
// ("%X" is "%H:%M:%S", "%b" an English month), as a strftime into 80
// characters would give it: "" when the result would exceed 79 characters.
std::string FormatNow(const std::string& format);
// FormatNow("%Y-%m-%d %X").
std::string NowString();
// Local date and time through std::put_time (classic locale), no length limit.
std::string FormatLocalTime(const std::string& format);
// "%Y-%m-%d %H:%M:%S.mmm".
std::string NowWithMillisString();

// Starts the program at `path` (at most 1023 characters; a bare name means
// the working folder, never a PATH search) without a shell and returns at
// once; always 0, started or not. The child is reaped when it ends.
int RunProgram(const std::string& path);
