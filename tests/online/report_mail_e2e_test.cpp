// The report mail against the loopback SMTP server: STARTTLS, login,
// envelope, headers and a large body, and the refusals.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/installation_settings.h"
#include "online/report_mail.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"

namespace voltrane {
namespace {

using testing::SmtpTestServer;
using testing::TempFolder;
using testing::TestCertificates;

// The libcurl results expected from Send, written as numbers so that this file includes no curl
// header.
constexpr int kSendError = 55;          // CURLE_SEND_ERROR
constexpr int kPeerVerification = 60;   // CURLE_PEER_FAILED_VERIFICATION
constexpr int kTlsRequired = 64;        // CURLE_USE_SSL_FAILED
constexpr int kLoginDenied = 67;        // CURLE_LOGIN_DENIED

// Loads into `settings` the installation for `server`, from a file only
// its owner reads (the password is a secret).
void LoadSettings(InstallationSettings& settings, const SmtpTestServer& server,
                  const SmtpTestServer::Options& options) {
  // The folder lasts only for this call, so the settings are loaded before it ends. The CA file
  // they name lies in the certificate folder instead, which stays until the program exits.
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(
      ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" + options.password +
               "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
               TestCertificates::Get().TrustedCa() + "\n"));
  // The mode is set after writing, since a new file gets its mode from the umask and may be
  // readable by others. Such a file would have its password refused.
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  ASSERT_TRUE(settings.Load({ini}));
  // Confirms that the password itself got through, so that a later login failure cannot stem from
  // a refused settings file.
  ASSERT_EQ(settings.Value("SmtpPassword"), options.password);
}

std::string LargeBody() {
  std::string body;
  for (int line = 0; body.size() < 200 * 1024; ++line) {
    body += "line " + std::to_string(line) + " of the report, padded to a fair length for the transfer\r\n";
    if (line % 100 == 0) body += ".a line that starts with a dot\r\n";
  }
  return body;
}

// Composes the mail the tests send. The subject carries a line break and a "Bcc:" line on purpose:
// the first test checks that the break is flattened and no extra header results.
ReportMail Mail(const InstallationSettings& settings, const std::string& userAddress,
                const std::string& body = "Statistic data:\r\nSTS_MAX_T = 30\r\n") {
  ReportMail mail = ReportMail::Compose(settings, userAddress, "Jan Kowalski",
                                        "ZIREL V3 report\r\nBcc: evil@example.test", body);
  MailTransportLimits limits;
  // Bounds the whole transfer, so a server that stops answering fails the test instead of hanging
  // it.
  limits.totalTimeout = std::chrono::seconds(60);
  mail.SetLimits(limits);
  return mail;
}

TEST(ReportMailE2eTest, MailArrivesWithEnvelopeHeadersAndWholeLargeBody) {
  SmtpTestServer::Options options;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);

  const std::string body = LargeBody();
  // Starts out filled to show that a successful Send clears the text and does not merely leave it
  // alone.
  std::string error = "stale";
  ASSERT_EQ(Mail(settings, "user@example.test", body).Send(settings, true, error), 0) << error;
  EXPECT_EQ(error, "");

  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  // The comparison is exact, so it fixes the order as well: login first, then the sender, the
  // support mailbox, and last the user, who is there because Send was asked for a copy.
  EXPECT_EQ(mails[0].envelope,
            (std::vector<std::string>{"AUTH " + options.user, "MAIL FROM:<reports@mail.test>",
                                      "RCPT TO:<support@mail.test>", "RCPT TO:<user@example.test>"}));
  const std::string& message = mails[0].message;
  const std::size_t blank = message.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  // Keeps the CRLF of the last header, so every header after the first can be searched for with a
  // line break on both sides. The body begins at blank + 4, past the empty line.
  const std::string headers = message.substr(0, blank + 2);
  EXPECT_NE(headers.find("\r\nTo:  support@mail.test\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nFrom: \"Voltrane 2.4.0\" <reports@mail.test>\r\n"), std::string::npos);
  EXPECT_NE(headers.find("\r\nCc: \"Jan Kowalski\" <user@example.test>\r\n"), std::string::npos);
  // The CR and LF of the subject have each become a space, hence the two spaces before "Bcc:". The
  // start of the pattern also requires the line before the subject to end in a mail.test address.
  EXPECT_NE(headers.find("@mail.test>\r\nSubject: ZIREL V3 report  Bcc: evil@example.test\r\n"),
            std::string::npos);
  // Only a header of its own would follow a line break; the same word inside the subject does not
  // match.
  EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos);
  // The body arrives whole, dots at line starts included (the transfer
  // stuffs them and the server takes them out again).
  EXPECT_EQ(message.substr(blank + 4), body + "\r\n\r\n");
}

// A note pasted as one long line, with 8-bit text, reaches a strict
// server: no line of the message over 998 octets, 7-bit only, and the
// body decodes to the same text. The long line is dots: every encoded line
// of it starts with one, which the transfer stuffs and the server unstuffs.
TEST(ReportMailE2eTest, LongLineAndEightBitTextArriveInLinesAStrictServerTakes) {
  SmtpTestServer::Options options;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);

  // The two escaped bytes are one UTF-8 letter. The 3000 dots far exceed the 998 octets a line may
  // have, and the line with a single dot would end the message early if it were sent unstuffed.
  const std::string body = "Z\xC3\xBCrich, 3000 dots:\r\n" + std::string(3000, '.') + "\r\n.\r\nend";
  std::string error;
  ASSERT_EQ(Mail(settings, "user@example.test", body).Send(settings, true, error), 0) << error;

  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& message = mails[0].message;
  std::size_t start = 0;
  for (std::size_t end; (end = message.find("\r\n", start)) != std::string::npos; start = end + 2) {
    // The length leaves out the CRLF; with it, 998 becomes the 1000 octets SMTP allows for a text
    // line.
    ASSERT_LE(end - start, 998u) << message.substr(start, 80);
  }
  // The cast makes a byte such as 0xC3 count as 195 whether or not char is signed.
  for (const char byte : message) ASSERT_LT(static_cast<unsigned char>(byte), 0x80u);
  EXPECT_NE(mails[0].Headers().find("\r\nContent-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  std::string received;
  // The body travels encoded here, so the decoded text is compared, unlike the plain body of the
  // test above.
  ASSERT_TRUE(mails[0].Body(received));
  EXPECT_EQ(received, body + "\r\n\r\n");
}

// Accepts one connection on the loopback and closes it before the greeting.
class ClosingListener {
 public:
  // Port 0 in the zeroed address lets the system choose a free port, which getsockname then reads
  // back. The socket already listens when the thread starts, so a client may connect as soon as
  // the constructor returns. On failure no thread is started and the port stays 0.
  ClosingListener() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_socket, 1) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    m_port = ntohs(address.sin_port);
    // The thread uses this object through its pointer, so the destructor must join it before the
    // members go away.
    m_thread = std::thread([this] {
      const int connection = ::accept(m_socket, nullptr, nullptr);
      if (connection >= 0) ::close(connection);
    });
  }
  ~ClosingListener() {
    if (m_thread.joinable()) {
      ::shutdown(m_socket, SHUT_RDWR);  // ends an accept that nobody answered
      m_thread.join();
    }
    // Closed only after the join, so the descriptor number cannot be reused while accept still
    // works on it.
    if (m_socket >= 0) ::close(m_socket);
  }
  std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }

 private:
  int m_socket = -1;
  int m_port = 0;
  std::thread m_thread;
};

// Every failed mail leaves libcurl's result code, its text and the detail
// of its error buffer in the trace, never the password; the caller's text
// stays libcurl's text alone.
TEST(ReportMailE2eTest, FailuresLeaveLibcurlsReasonInTheTrace) {
  struct Case {
    const char* what;
    SmtpTestServer::Options options;
    std::string password;  // "" : the server's own
    int result;
    const char* detail;  // in the trace after libcurl's text
  };
  SmtpTestServer::Options noTls;
  noTls.starttls = false;
  SmtpTestServer::Options untrusted;
  untrusted.certificate = "untrusted";
  const Case cases[] = {
      {"login refused", {}, "not-the-password", kLoginDenied, "; the server answered: 535 "},
      {"STARTTLS not offered", noTls, "", kTlsRequired, ": STARTTLS not supported"},
      {"certificate not trusted", untrusted, "", kPeerVerification, ": SSL certificate problem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own server, as the options differ in what it offers and which certificate
    // it shows.
    SmtpTestServer server(c.options);
    ASSERT_TRUE(server.Started());
    const std::string password = c.password.empty() ? c.options.password : c.password;
    std::string error;
    ::testing::internal::CaptureStdout();
    // Empty settings are enough for composing, because this form of Send takes the server, login
    // and CA file as arguments.
    const int result = Mail(InstallationSettings(), "user@example.test")
                           .Send(server.Url(), c.options.user, password, TestCertificates::Get().TrustedCa(), true,
                                 error);
    // Ends the capture before the checks, so their own messages reach the real output and the next
    // round can capture again.
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result) << error;
    // Built from the text the caller received, so the trace and the caller must agree. For a
    // refused login it starts "Report mail not sent: libcurl result 67 (".
    const std::string line = "Report mail not sent: libcurl result " + std::to_string(c.result) + " (" + error + ")";
    ASSERT_NE(trace.find(line), std::string::npos) << trace;
    // The search starts at the line found above, so a detail printed earlier in the trace does not
    // count.
    EXPECT_NE(trace.find(c.detail, trace.find(line)), std::string::npos) << trace;
    EXPECT_EQ(trace.find(password), std::string::npos) << trace;
    EXPECT_EQ(error.find(':'), std::string::npos) << "the caller's text is libcurl's text alone: " << error;
  }

  ClosingListener closing;
  std::string error;
  ::testing::internal::CaptureStdout();
  const int result = Mail(InstallationSettings(), "user@example.test")
                         .Send(closing.Url(), "u", "secret-word", "", true, error);
  const std::string trace = ::testing::internal::GetCapturedStdout();
  // Which code a dropped connection gives is left open; the trace only has to name the same one.
  EXPECT_NE(result, 0);
  const std::string line = "Report mail not sent: libcurl result " + std::to_string(result) + " (" + error + "): ";
  const std::size_t at = trace.find(line);
  ASSERT_NE(at, std::string::npos) << "connection closed: " << trace;
  EXPECT_GT(trace.size(), at + line.size()) << "libcurl's detail follows";
  // A newline directly after the colon and space would mean that the detail was empty.
  EXPECT_NE(trace[at + line.size()], '\n');
  EXPECT_EQ(trace.find("secret-word"), std::string::npos);
}

TEST(ReportMailE2eTest, WithoutCopyOnlyTheSupportMailboxReceives) {
  SmtpTestServer::Options options;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);
  std::string error;
  ASSERT_EQ(Mail(settings, "").Send(settings, false, error), 0) << error;
  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  // The support mailbox is the last envelope entry, so no recipient follows it.
  EXPECT_EQ(mails[0].envelope.back(), "RCPT TO:<support@mail.test>");
  // The Cc header is still written with the name, but with nothing after it, because the user
  // address is empty.
  EXPECT_NE(mails[0].message.find("\r\nCc: \"Jan Kowalski\" \r\n"), std::string::npos);
}

// One refused recipient out of two fails the whole mail: the support mailbox, though accepted,
// gets nothing either.
TEST(ReportMailE2eTest, RefusedRecipientGivesTheSendError) {
  SmtpTestServer::Options options;
  options.refuse = {"user@example.test"};
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);
  std::string error;
  EXPECT_EQ(Mail(settings, "user@example.test").Send(settings, true, error), kSendError);
  EXPECT_EQ(error, MailSendErrorText);
  EXPECT_TRUE(server.Mails().empty());
}

// Without STARTTLS the mail must fail, not fall back to an unencrypted login. The settings are
// otherwise complete, so the missing offer is the only reason left.
TEST(ReportMailE2eTest, ServerWithoutStartTlsIsRefused) {
  SmtpTestServer::Options options;
  options.starttls = false;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);
  std::string error;
  EXPECT_EQ(Mail(settings, "user@example.test").Send(settings, true, error), kTlsRequired);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(server.Mails().empty());
}

TEST(ReportMailE2eTest, UntrustedOrMisnamedCertificateIsRefused) {
  // One certificate has an unknown issuer, the other a trusted issuer but the wrong host name.
  // Both must end in the same verification result, which shows that the issuer and the name are
  // each checked.
  for (const char* certificate : {"untrusted", "wronghost"}) {
    SmtpTestServer::Options options;
    options.certificate = certificate;
    SmtpTestServer server(options);
    ASSERT_TRUE(server.Started());
    InstallationSettings settings;
  LoadSettings(settings, server, options);
    std::string error;
    EXPECT_EQ(Mail(settings, "user@example.test").Send(settings, true, error), kPeerVerification)
        << certificate << ": " << error;
    EXPECT_TRUE(server.Mails().empty()) << certificate;
  }
}

TEST(ReportMailE2eTest, WrongPasswordIsRefusedAndNotEchoed) {
  SmtpTestServer::Options options;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  InstallationSettings settings;
  LoadSettings(settings, server, options);
  std::string error;
  const std::string wrong = "not-the-password";
  EXPECT_EQ(Mail(settings, "user@example.test")
                .Send(server.Url(), options.user, wrong, settings.Value("CaBundle"), true, error), kLoginDenied);
  EXPECT_EQ(error.find(wrong), std::string::npos);
  EXPECT_TRUE(server.Mails().empty());
}

// A password in a file that others may read is refused at loading, and the
// mail then refuses at once with the reason instead of logging in without it.
TEST(ReportMailE2eTest, RefusedPasswordFileStopsTheMailBeforeTheServerIsReached) {
  SmtpTestServer::Options options;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user +
                                              "\nSmtpPassword=" + options.password + "\nCaBundle=" +
                                              TestCertificates::Get().TrustedCa() + "\n"));
  // Mode 0644 lets the group and others read the file, which is what has the password refused.
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  InstallationSettings settings;
  // The result is not checked, since this test is about what Send does with the settings
  // afterwards.
  settings.Load({ini});
  std::string error;
  EXPECT_EQ(Mail(settings, "user@example.test").Send(settings, false, error), kLoginDenied);
  // The reason names the remedy with the full path of the file, while the next check keeps the
  // password out of it.
  EXPECT_NE(error.find("chmod 600 " + ini), std::string::npos) << error;
  EXPECT_EQ(error.find(options.password), std::string::npos);
  EXPECT_TRUE(server.Mails().empty());
}

}  // namespace
}  // namespace voltrane
