/*
 * Checks how a report mail is put together and what gets refused, from single addresses and header
 * texts up to the finished payload. Most tests build a mail with Compose, take its Payload and
 * read it back through the small parsers at the top, which undo folds and encoded-words as a mail
 * reader would. The folding, encoding and address functions are also called directly. Send runs
 * only with input it has to refuse, and the read callback is driven by hand, so no mail is
 * delivered here.
 */
#include "online/report_mail.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "online/base64.h"
#include "online/mail_address.h"
#include "tests/online/smtp_test_server.h"

namespace voltrane {
namespace {

// Returns the physical lines of the header block without their CR LF. A folded header gives
// several entries, and its continuation lines keep the leading blank that tells them from real
// fields.
std::vector<std::string> HeaderLines(const std::string& payload) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = payload.find("\r\n", start);
    if (end == std::string::npos || end == start) break;  // the blank line ends the headers
    lines.push_back(payload.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string BodyOf(const std::string& payload) {
  const std::size_t blank = payload.find("\r\n\r\n");
  return blank == std::string::npos ? std::string() : payload.substr(blank + 4);
}

// Joins folded lines and decodes RFC 2047 B words, as a reader would.
std::string DecodeWords(std::string text) {
  std::string out;
  // The optional tail swallows a fold that follows a word, so two words split over lines join
  // without a gap. The capture group holds the Base64 text alone.
  static const std::regex word("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=(\r\n )?");
  std::sregex_iterator it(text.begin(), text.end(), word), end;
  std::size_t last = 0;
  for (; it != end; ++it) {
    out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
    out += Base64DecodeString((*it)[1].str());
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  return out + text.substr(last);
}

// The header field `name` as a reader sees it: folds undone, encoded-words
// decoded, the blanks between two adjacent encoded-words dropped.
std::string ReadHeader(const std::string& payload, const std::string& name) {
  // The search needs a CR LF in front of the name, so the first header of a payload cannot be
  // found this way.
  const std::size_t start = payload.find("\r\n" + name + ": ");
  if (start == std::string::npos) return std::string();
  std::size_t end = start + 2;
  do {
    end = payload.find("\r\n", end) + 2;
  } while (payload[end] == ' ');
  // Skips CR LF, the name, the colon and one blank, so for Cc the value starts 6 bytes after
  // start. The end - 2 leaves out the last CR LF.
  std::string value = payload.substr(start + 4 + name.size(), end - 2 - start - 4 - name.size());
  ReplaceAll(value, "\r\n", "");
  static const std::regex between("(\\?=) +(=\\?)");
  std::string joined = value;
  // Repeats until a pass changes nothing. These blanks have to go before decoding, since
  // afterwards nothing would tell them from blanks inside the decoded text.
  for (std::string previous; previous != joined;) {
    previous = joined;
    joined = std::regex_replace(joined, between, "$1$2");
  }
  return DecodeWords(joined);
}

ReportMail SampleMail() {
  return ReportMail::Compose("reports@mail.test", "support@mail.test", "user@example.test", "Jan Kowalski",
                             "ZIREL report", "line 1\r\nline 2");
}

// An empty address stays empty, while an empty name still becomes a pair of quotes. CR and LF
// become one blank each, so the line break before X-Evil turns into two blanks and cannot start a
// header of its own.
TEST(MailAddressTest, FormsAddressAndQuotedName) {
  const MailAddress plain("a@b.test", "Jan Kowalski");
  EXPECT_EQ(plain.m_address, "<a@b.test>");
  EXPECT_EQ(plain.m_name, "\"Jan Kowalski\"");
  const MailAddress empty("", "");
  EXPECT_EQ(empty.m_address, "");
  EXPECT_EQ(empty.m_name, "\"\"");
  const MailAddress tricky("a@b.test\r\nBcc: x@y.test", "Say \"hi\" \\ bye\r\nX-Evil: 1");
  EXPECT_EQ(tricky.m_address.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(tricky.m_name, "\"Say \\\"hi\\\" \\\\ bye  X-Evil: 1\"");

  std::ostringstream list;
  PrintAddressList(list, {plain, MailAddress("c@d.test", "")});
  EXPECT_EQ(list.str(), "\"Jan Kowalski\" <a@b.test>,\"\" <c@d.test>");
}

TEST(MailAddressTest, NonAsciiNamesAndSubjectsBecomeEncodedWords) {
  // The literal is split before cki because c is a hex digit and would otherwise be read as part
  // of the escape in front of it.
  const std::string name = "J\xC3\xB3zef \xC5\x81\xC4\x85" "cki";
  const MailAddress address("a@b.test", name);
  EXPECT_EQ(address.m_name, "=?UTF-8?B?" + Base64EncodeString(name) + "?=");

  std::string longText;
  // Each group is 3 + 1 + 4 + 1 = 9 bytes, so the text has 360 bytes. That is more than one
  // encoded-word of 75 characters can carry, and the result has to be several words joined by CR
  // LF and a blank.
  for (int i = 0; i < 40; ++i) longText += "\xE2\x82\xAC-\xF0\x9F\x94\xA7 ";  // euro sign, wrench
  const std::string encoded = EncodeHeaderText(longText);
  std::size_t start = 0;
  while (start < encoded.size()) {
    std::size_t end = encoded.find("\r\n ", start);
    if (end == std::string::npos) end = encoded.size();
    const std::string word = encoded.substr(start, end - start);
    EXPECT_LE(word.size(), 75u);
    EXPECT_EQ(word.rfind("=?UTF-8?B?", 0), 0u);
    start = end + 3;
  }
  EXPECT_EQ(DecodeWords(encoded), longText);
  EXPECT_EQ(EncodeHeaderText("plain\r\nBcc: x"), "plain  Bcc: x");
}

// The refused entries include a line break that would open another SMTP command, angle brackets,
// empty labels and stray dots. An apostrophe, a tag after + and a hyphen inside a label are
// accepted.
TEST(MailAddressTest, AddressCheck) {
  const std::pair<const char*, bool> cases[] = {
      {"user@example.test", true},
      {"first.last+tag@sub-domain.example.test", true},
      {"o'brien@example.test", true},
      {"", false},
      {"no-at-sign", false},
      {"@example.test", false},
      {"user@", false},
      {"two@@example.test", false},
      {"user@exa mple.test", false},
      {"user name@example.test", false},
      {"user@example.test\r\nRCPT TO:<x@y.test>", false},
      {"<user@example.test>", false},
      {"user@-example.test", false},
      {"user@example..test", false},
      {".user@example.test", false},
      {"us..er@example.test", false},
      {"u\xC3\xA9@example.test", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(IsValidMailAddress(address), valid) << address;
}

// The main recipient keeps a bare address and an empty name, unlike the sender and the copy. That
// is why the To header shows two blanks: the one after the colon and the one between the empty
// name and the address.
TEST(ReportMailTest, ComposeFillsTheEightTexts) {
  const ReportMail mail = SampleMail();
  EXPECT_EQ(mail.m_fromAddress, "<reports@mail.test>");
  EXPECT_EQ(mail.m_fromName, "\"Voltrane 2.4.0\"");
  EXPECT_EQ(mail.m_toAddress, "support@mail.test");
  EXPECT_EQ(mail.m_toName, "");
  EXPECT_EQ(mail.m_ccAddress, "<user@example.test>");
  EXPECT_EQ(mail.m_ccName, "\"Jan Kowalski\"");
}

TEST(ReportMailTest, PayloadHeadersInOrderThenBody) {
  const std::string payload = SampleMail().Payload();
  const std::vector<std::string> headers = HeaderLines(payload);
  ASSERT_EQ(headers.size(), 6u);
  EXPECT_TRUE(std::regex_match(headers[0], std::regex("Date: \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}")))
      << headers[0];
  EXPECT_EQ(headers[1], "To:  support@mail.test");
  EXPECT_EQ(headers[2], "From: \"Voltrane 2.4.0\" <reports@mail.test>");
  EXPECT_EQ(headers[3], "Cc: \"Jan Kowalski\" <user@example.test>");
  EXPECT_TRUE(std::regex_match(headers[4], std::regex("Message-ID: <\\d{14}[0-9A-Za-z]{23}@mail\\.test>")))
      << headers[4];
  EXPECT_EQ(headers[5], "Subject: ZIREL report");
  EXPECT_EQ(BodyOf(payload), "line 1\r\nline 2\r\n\r\n");
}

// A lone LF, a lone CR and a CR LF each come out as one CR LF. The dot that starts a line is not
// doubled in the payload.
TEST(ReportMailTest, EmptyUserFieldsAndLooseLineEnds) {
  ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "", "", "S",
                                        "a\nb\rc\r\n.dot");
  const std::string payload = mail.Payload();
  const std::vector<std::string> headers = HeaderLines(payload);
  ASSERT_EQ(headers.size(), 6u);
  EXPECT_EQ(headers[3], "Cc: \"\" ");
  EXPECT_EQ(BodyOf(payload), "a\r\nb\r\nc\r\n.dot\r\n\r\n");
}

// The three content headers come after Subject, so the usual six keep their places and the count
// rises to nine. Each byte of a non-ASCII letter gets its own escape: C5 BC becomes =C5=BC.
TEST(ReportMailTest, NonAsciiBodyIsDeclaredAsUtf8) {
  const ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "u@example.test",
                                              "Zo\xC3\xAB", "Pr\xC3\xB3" "ba", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87");
  const std::string payload = mail.Payload();
  const std::vector<std::string> headers = HeaderLines(payload);
  ASSERT_EQ(headers.size(), 9u);
  EXPECT_EQ(headers[3], "Cc: =?UTF-8?B?" + Base64EncodeString("Zo\xC3\xAB") + "?= <u@example.test>");
  EXPECT_EQ(headers[5], "Subject: =?UTF-8?B?" + Base64EncodeString("Pr\xC3\xB3" "ba") + "?=");
  EXPECT_EQ(headers[6], "MIME-Version: 1.0");
  EXPECT_EQ(headers[7], "Content-Type: text/plain; charset=UTF-8");
  EXPECT_EQ(headers[8], "Content-Transfer-Encoding: quoted-printable");
  EXPECT_EQ(BodyOf(payload), "Za=C5=BC=C3=B3=C5=82=C4=87\r\n\r\n");
}

// What a strict server refuses goes quoted-printable: 8-bit text, a line
// over 998 octets (a note pasted as one line), a NUL. Every line of the
// payload then keeps within 76 characters, and a reader gets the body
// back whole; 7-bit text of short lines goes as it is.
TEST(ReportMailTest, BodiesAStrictServerRefusesGoQuotedPrintable) {
  const std::string zurich = "Z\xC3\xBCrich";
  // 1000 + 1 + 1000 + 3 + 999 gives 3003 characters. Wrapping can put a dot at the start of a
  // line, and the bare = has to be escaped; both must survive the way back.
  const std::string longLine = std::string(1000, 'a') + " " + std::string(1000, '.') + " = " + std::string(999, 'b');
  struct Case {
    const char* what;
    std::string body;
    bool encoded;
  };
  // The pair around the limit shows that 998 octets still go as they are and 999 do not. The NUL
  // case gives its length explicitly, because a plain literal would end at the NUL.
  const Case cases[] = {
      {"short 7-bit lines", "a\r\n.dot\r\nend  ", false},
      {"a line of 998 octets", std::string(998, 'x') + "\r\nnext", false},
      {"a line of 999 octets", std::string(999, 'x') + "\r\nnext", true},
      {"a 3000-character line and 8-bit text", "Note:\r\n" + longLine + "\r\n" + zurich + " \t\r\n", true},
      {"8-bit text in a short line", zurich, true},
      {"a NUL", std::string("a\0b", 3), true},
      {"loose line ends", zurich + "\n" + std::string(1200, '=') + "\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReportMail mail =
        ReportMail::Compose("reports@mail.test", "support@mail.test", "u@example.test", "N", "S", c.body);
    const std::string payload = mail.Payload();
    const bool qp = payload.find("\r\nContent-Transfer-Encoding: quoted-printable\r\n") != std::string::npos;
    EXPECT_EQ(qp, c.encoded);
    EXPECT_EQ(payload.find("\r\nContent-Type: text/plain; charset=UTF-8\r\n") != std::string::npos, c.encoded);
    std::string expected = c.body;
    // The order matters: CR LF is reduced to LF first, or its CR would count as a line end of its
    // own and one break would become two.
    ReplaceAll(expected, "\r\n", "\n");
    ReplaceAll(expected, "\r", "\n");
    ReplaceAll(expected, "\n", "\r\n");
    expected += "\r\n\r\n";
    std::string body = BodyOf(payload);
    if (qp) {
      std::string decoded;
      ASSERT_TRUE(testing::DecodeQuotedPrintable(body, decoded)) << body.substr(0, 200);
      for (const char byte : body) ASSERT_LT(static_cast<unsigned char>(byte), 0x80u);
      body = decoded;
    }
    EXPECT_EQ(body, expected);
    std::size_t start = 0;
    for (std::size_t end; (end = payload.find("\r\n", start)) != std::string::npos; start = end + 2) {
      ASSERT_LE(end - start, c.encoded ? 76u : 998u) << payload.substr(start, 80);
      // A blank at a line end may be dropped on the way.
      if (c.encoded && end > start) {
        EXPECT_EQ(std::string(" \t").find(payload[end - 1]), std::string::npos);
      }
    }
  }
}

// The names strain the folding in different ways: one word with no blank to break at, characters
// that need escaping, multi-byte letters, nothing but quotes, and a run of 1500 blanks.
TEST(ReportMailTest, LongNamesAreFoldedIntoShortHeaderLines) {
  std::string ascii;
  for (int i = 0; i < 2000; ++i) ascii += static_cast<char>('a' + i % 26);
  std::string spaced;
  for (int i = 0; i < 200; ++i) spaced += "Name\"" + std::to_string(i) + "\\ x ";
  std::string accented;
  for (int i = 0; i < 400; ++i) accented += "\xC5\x81\xC3\xB3" "d\xC5\xBA ";  // "Łódź ": 2000 characters
  std::string subject;
  for (int i = 0; i < 300; ++i) subject += "S\xC3\xA9" + std::to_string(i);
  const std::string blanks = "a" + std::string(1500, ' ') + "b  ";
  for (const std::string& name : {ascii, spaced, accented, std::string(2000, '"'), ascii + accented, blanks}) {
    SCOPED_TRACE(name.substr(0, 20));
    const ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "user@example.test",
                                                name, subject + ascii + blanks, "body");
    const std::string payload = mail.Payload();
    const std::vector<std::string> lines = HeaderLines(payload);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 78u) << line;
      EXPECT_FALSE(line.empty() || line.find_first_not_of(" \t") == std::string::npos);
    }
    EXPECT_EQ(lines[0].rfind("Date: ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Cc: ", 0), 0u);
    // Only continuation lines start with a blank: the headers are still the six.
    std::size_t fields = 0;
    for (const std::string& line : lines) fields += line[0] != ' ';
    EXPECT_EQ(fields, 6u);

    std::string cc = ReadHeader(payload, "Cc");
    const std::string address = " <user@example.test>";
    // Guards the subtractions below, where a shorter cc would wrap the unsigned size.
    ASSERT_GE(cc.size(), address.size());
    EXPECT_EQ(cc.substr(cc.size() - address.size()), address);
    cc.resize(cc.size() - address.size());
    // The name can arrive in two forms. ReadHeader has already decoded encoded-words, but a quoted
    // string still carries its quotes and backslashes.
    if (lines[3].rfind("Cc: \"", 0) == 0) {  // a quoted string: unescape
      std::string unquoted;
      // Starts at 1 and stops one short of the end to drop the outer quotes. A backslash is
      // skipped and the character after it taken as it is, so two backslashes give one.
      for (std::size_t i = 1; i + 1 < cc.size(); ++i) {
        if (cc[i] == '\\') ++i;
        unquoted += cc[i];
      }
      cc = unquoted;
    }
    EXPECT_EQ(cc, name);
    EXPECT_EQ(ReadHeader(payload, "Subject"), subject + ascii + blanks);
  }
}

TEST(ReportMailTest, FoldingKeepsShortHeadersAndMendsHandMadeOnes) {
  EXPECT_EQ(FoldHeaderField("To", " support@mail.test"), "To:  support@mail.test");
  EXPECT_EQ(FoldHeaderField("Cc", "\"\" "), "Cc: \"\" ");
  // A fold already in the text becomes one blank, also when a tab opens the next line. A line
  // break with no blank after it is no fold: its CR and LF become two blanks, and Bcc stays part
  // of the subject.
  EXPECT_EQ(FoldHeaderField("Subject", "a\r\n b\r\nBcc: x\r\n\tc"), "Subject: a b  Bcc: x c");
  const std::string x(70, 'x');
  const std::string y(60, 'y');
  // The field name and 70 letters take 79 characters, yet the first word stays beside the name.
  // The break comes at the blank before y, and that blank opens the next line.
  EXPECT_EQ(FoldHeaderField("Subject", x + " " + y), "Subject: " + x + "\r\n " + y);
  // Blanks at the end go with the last word, never on a line of their own.
  EXPECT_EQ(FoldHeaderField("Subject", x + " " + y + "     "), "Subject: " + x + "\r\n " + y + "     ");
  // 68 characters still go as plain text; one more blank makes 69 and brings in the encoded form.
  EXPECT_EQ(EncodeHeaderText("ab" + std::string(66, ' ')), "ab" + std::string(66, ' '));
  EXPECT_EQ(EncodeHeaderText("ab" + std::string(67, ' ')).rfind("=?UTF-8?B?", 0), 0u);
}

TEST(ReportMailTest, MessageIdsAreFreshEachTime) {
  const std::string first = ReportMail::MessageId();
  const std::string second = ReportMail::MessageId();
  ASSERT_EQ(first.size(), 37u);
  ASSERT_EQ(second.size(), 37u);
  EXPECT_NE(first.substr(14), second.substr(14));
}

// The arguments follow libcurl's read callback: buffer, size, count, user pointer. A zero size or
// count returns 0 and uses nothing up, as the comparison with the whole payload confirms. At 64
// bytes a call, 1000 bytes need at least 16 calls.
TEST(ReportMailTest, ReadCallbackHandsOverTheWholePayloadInPieces) {
  MailReadState state;
  for (int i = 0; i < 1000; ++i) state.payload += static_cast<char>('a' + i % 26);
  char buffer[64];
  EXPECT_EQ(ReadMailPayload(buffer, 0, sizeof buffer, &state), 0u);
  EXPECT_EQ(ReadMailPayload(buffer, 1, 0, &state), 0u);
  std::string received;
  for (;;) {
    const std::size_t n = ReadMailPayload(buffer, 1, sizeof buffer, &state);
    if (n == 0) break;
    ASSERT_LE(n, sizeof buffer);
    received.append(buffer, n);
  }
  EXPECT_EQ(received, state.payload);
  EXPECT_EQ(ReadMailPayload(buffer, 1, sizeof buffer, &state), 0u);
}

TEST(ReportMailTest, InvalidAddressesAreRefusedBeforeAnyConnection) {
  // Port 9 on loopback: nothing is contacted when the checks refuse first.
  const std::string url = "smtp://127.0.0.1:9";
  std::string error = "stale";
  ReportMail badCopy = ReportMail::Compose("reports@mail.test", "support@mail.test",
                                           "not an address", "N", "S", "B");
  EXPECT_EQ(badCopy.Send(url, "u", "p", "", true, error), 55);  // CURLE_SEND_ERROR
  EXPECT_EQ(error, MailSendErrorText);

  // An empty user address is accepted by Compose and Payload, but Send refuses it with the same
  // code as a malformed one.
  ReportMail noCopy = ReportMail::Compose("reports@mail.test", "support@mail.test", "", "N", "S", "B");
  EXPECT_EQ(noCopy.Send(url, "u", "p", "", true, error), 55);

  ReportMail badSender = ReportMail::Compose("not a sender", "support@mail.test", "u@example.test", "N", "S", "B");
  EXPECT_NE(badSender.Send(url, "u", "p", "", true, error), 0);
  EXPECT_FALSE(error.empty());

  EXPECT_NE(SampleMail().Send("http://127.0.0.1:9", "u", "p", "", true, error), 0);
  EXPECT_NE(SampleMail().Send("file:///etc/passwd", "u", "p", "", true, error), 0);
}

}  // namespace
}  // namespace voltrane
