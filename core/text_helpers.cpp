#include "core/text_helpers.h"

#include <wx/time.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/process.h"
#include "platform/trace.h"

namespace {

// Number and date texts never follow the user's locale: they travel into
// reports, config.ini and device protocols, where "." and English names are
// expected.
std::ostringstream ClassicOut() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  return out;
}

std::istringstream ClassicIn(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  return in;
}

std::tm LocalNow(std::time_t* seconds = nullptr) {
  const std::time_t now = seconds ? *seconds : std::time(nullptr);
  std::tm local{};
  wxLocaltime_r(&now, &local);
  return local;
}

std::string PutTime(const std::tm& local, const std::string& format) {
  std::ostringstream out = ClassicOut();
  out << std::put_time(&local, format.c_str());
  return out.str();
}

}  // namespace

std::uint8_t Lrc(const std::uint8_t* bytes, int count) {
  std::uint8_t x = 0;
  for (int i = 0; i < count; ++i) x = static_cast<std::uint8_t>(x ^ bytes[i]);
  return x;
}

std::string ByteToHex(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return std::string{kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string BytesToHexString(const std::uint8_t* bytes, int count, char separator) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += ByteToHex(bytes[i]);
  }
  return out;
}

std::string FixedCharsToString(const char* chars, std::size_t n) {
  std::size_t len = 0;
  while (len < n && chars[len] != '\0') ++len;
  return std::string(chars, len);
}

std::string MakeString(const char* chars, std::size_t n) { return std::string(chars, n); }

// Whole numbers have no locale-dependent form in std::to_string (no
// grouping), and it makes no stream.
std::string IntToString(std::int32_t value) { return std::to_string(value); }

std::string UShortToString(std::uint16_t value) { return std::to_string(value); }

std::string IntToZeroPaddedString(std::uint32_t value, int width) {
  std::ostringstream out = ClassicOut();
  out << std::setw(width < 0 ? 0 : width) << std::setfill('0') << value;
  return out.str();
}

std::string DoubleToFixedString(double value, int decimals) {
  std::ostringstream out = ClassicOut();
  out << std::fixed << std::setprecision(decimals < 0 ? 0 : decimals) << value;
  return out.str();
}

std::string DoubleToString(double value) { return DoubleToFixedString(value, 5); }

std::string NumberToDottedDigits(double value) {
  const std::string digits = DoubleToFixedString(value, 0);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string SecondsToDurationString(std::uint32_t seconds) {
  std::ostringstream out = ClassicOut();
  out << seconds / 86400 << "d " << (seconds % 86400) / 3600 << "h " << (seconds % 3600) / 60
      << "m " << seconds % 60 << "s";
  return out.str();
}

double RoundTo5Decimals(double value) { return StringToDouble(DoubleToString(value)); }

std::string ByteToBinaryString(std::uint8_t byte) {
  std::string out(8, '0');
  for (int bit = 0; bit < 8; ++bit) {
    if (byte & (0x80 >> bit)) out[static_cast<std::size_t>(bit)] = '1';
  }
  return out;
}

std::int32_t StringToInt(const std::string& text) {
  // The stream leaves 0 for "no number" and the nearest limit when out of range.
  std::istringstream in = ClassicIn(text);
  std::int32_t value = 0;
  in >> value;
  return value;
}

double StringToDouble(const std::string& text) {
  std::istringstream in = ClassicIn(text);
  double value = 0.0;
  in >> value;
  if (in.fail()) voltrane::TraceLine() << "Conversion error on: " << text << "\n";
  return value;
}

bool TryParseDouble(const std::string& text, double& out) {
  std::istringstream in = ClassicIn(text);
  double value = 0.0;
  in >> value;
  if (in.fail()) return false;
  out = value;
  return true;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 48;
}

bool HexToBytes(const std::string& text, std::vector<std::uint8_t>& out) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = HexDigitValue(text[i]);
    if (high > 15) high = 0;
    const int low = HexDigitValue(text[i + 1]);
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

void CopyToCharBuffer(char* out, const std::string& text) {
  // strncpy semantics without strncpy: copy up to the first zero byte, then
  // zero-fill the rest of the text's length; never a terminator beyond it.
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '\0'; ++i) out[i] = text[i];
  for (; i < text.size(); ++i) out[i] = '\0';
}

void StripTrailingCr(std::string& text) {
  if (!text.empty() && text.back() == '\r') text.pop_back();
}

std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  for (std::size_t found; (found = text.find(separator, pos)) != std::string::npos; pos = found + 1) {
    parts.push_back(text.substr(pos, found - pos));
  }
  parts.push_back(text.substr(pos));
  return parts;
}

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return;  // would never end
  std::size_t pos = 0;
  while ((pos = text.find(search, pos)) != std::string::npos) {
    text.replace(pos, search.size(), replacement);
    pos += replacement.size();
  }
}

std::string FormatNow(const std::string& format) {
  // The result must fit the 80-character buffer of the classic strftime
  // form (79 characters and the terminator); a longer one gives "", as
  // strftime reports 0 then.
  const std::string text = PutTime(LocalNow(), format);
  return text.size() > 79 ? std::string() : text;
}

std::string NowString() { return FormatNow("%Y-%m-%d %X"); }

std::string FormatLocalTime(const std::string& format) { return PutTime(LocalNow(), format); }

std::string NowWithMillisString() {
  const auto now = std::chrono::system_clock::now();
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  long long sub = micros % 1000000;
  if (sub < 0) {  // before 1970: keep the fraction positive
    sub += 1000000;
    --seconds;
  }
  return PutTime(LocalNow(&seconds), "%Y-%m-%d %H:%M:%S") + "." +
         IntToZeroPaddedString(static_cast<std::uint32_t>(sub / 1000), 3);
}

int RunProgram(const std::string& path) {
  // The path names the program itself: no search of PATH (a bare name means
  // the working folder) and nothing in it is ever read by a shell.
  if (path.empty() || path.size() > 1023) return 0;
  const std::string program = path.find('/') == std::string::npos ? "./" + path : path;
  voltrane::StartProgram({program});
  return 0;
}
