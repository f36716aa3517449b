// Mail addresses and the texts around them on any bytes, as config.ini and
// the report form give them: the address check, the display name and the
// subject as header texts, and the report mail's headers. Input: address,
// name and subject separated by zero bytes. Whatever they hold, the message
// keeps its six header fields, each line ends with CR LF, no line is blank
// before the body, and no line is longer than 78 characters unless the
// address alone is (a valid one has at most 254; a mail may carry 998).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/mail_address.h"
#include "online/report_mail.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator, std::size_t parts) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == separator && out.size() < parts) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  out.resize(parts);
  return out;
}

void CheckValidAddress(const std::string& address) {
  if (!voltrane::IsValidMailAddress(address)) return;
  FUZZ_CHECK(address.size() <= 254);
  FUZZ_CHECK(address.find('@') != std::string::npos);
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte < 0x7F && c != '<' && c != '>' && c != ',' && c != '"');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size), '\0', 3);
  const std::string& address = parts[0];
  const std::string& name = parts[1];
  const std::string& subject = parts[2];
  CheckValidAddress(address);

  const voltrane::MailAddress mailbox(address, name);
  FUZZ_CHECK(mailbox.m_address.find_first_of("\r\n") == std::string::npos);
  const std::string header = voltrane::EncodeHeaderText(subject);
  FUZZ_CHECK(voltrane::IsAscii(header));

  const voltrane::ReportMail mail = voltrane::ReportMail::Compose("reports@mail.test", "support@mail.test",
                                                                  address, name, subject, "body");
  const std::string payload = mail.Payload();
  const std::size_t end = payload.find("\r\n\r\n");
  FUZZ_CHECK(end != std::string::npos);
  const std::string headers = payload.substr(0, end + 2);
  // Only the address itself, one piece on its folded line, may be longer.
  const std::size_t longest = std::max<std::size_t>(78, address.size() + 3);
  std::size_t fields = 0;
  std::size_t start = 0;
  while (start < headers.size()) {
    const std::size_t lineEnd = headers.find("\r\n", start);
    FUZZ_CHECK(lineEnd != std::string::npos);
    const std::string line = headers.substr(start, lineEnd - start);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(line.find_first_not_of(" \t") != std::string::npos);
    FUZZ_CHECK(line.size() <= longest);
    fields += line[0] != ' ' && line[0] != '\t';
    start = lineEnd + 2;
  }
  FUZZ_CHECK(fields == 6);
  return 0;
}
