// The report mail against the loopback SMTP server: STARTTLS, login,
// envelope, headers and a large body, and the refusals.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "core/installation_settings.h"
#include "online/report_mail.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"

namespace voltrane {
namespace {

using testing::SmtpTestServer;
using testing::TempFolder;
using testing::TestCertificates;

constexpr int kSendError = 55;          // CURLE_SEND_ERROR
constexpr int kPeerVerification = 60;   // CURLE_PEER_FAILED_VERIFICATION
constexpr int kTlsRequired = 64;        // CURLE_USE_SSL_FAILED
constexpr int kLoginDenied = 67;        // CURLE_LOGIN_DENIED

// Loads into `settings` the installation for `server`, from a file only
// its owner reads (the password is a secret).
void LoadSettings(InstallationSettings& settings, const SmtpTestServer& server,
                  const SmtpTestServer::Options& options) {
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(
      ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" + options.password +
               "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
               TestCertificates::Get().TrustedCa() + "\n"));
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  ASSERT_TRUE(settings.Load({ini}));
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

ReportMail Mail(const InstallationSettings& settings, const std::string& userAddress,
                const std::string& body = "Statistic data:\r\nSTS_MAX_T = 30\r\n") {
  ReportMail mail = ReportMail::Compose(settings, userAddress, "Jan Kowalski",
                                        "ZIREL V3 report\r\nBcc: evil@example.test", body);
  MailTransportLimits limits;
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
  std::string error = "stale";
  ASSERT_EQ(Mail(settings, "user@example.test", body).Send(settings, true, error), 0) << error;
  EXPECT_EQ(error, "");

  const auto mails = server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].envelope,
            (std::vector<std::string>{"AUTH " + options.user, "MAIL FROM:<reports@mail.test>",
                                      "RCPT TO:<support@mail.test>", "RCPT TO:<user@example.test>"}));
  const std::string& message = mails[0].message;
  const std::size_t blank = message.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  const std::string headers = message.substr(0, blank + 2);
  EXPECT_NE(headers.find("\r\nTo:  support@mail.test\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nFrom: \"Voltrane 2.4.0\" <reports@mail.test>\r\n"), std::string::npos);
  EXPECT_NE(headers.find("\r\nCc: \"Jan Kowalski\" <user@example.test>\r\n"), std::string::npos);
  EXPECT_NE(headers.find("@mail.test>\r\nSubject: ZIREL V3 report  Bcc: evil@example.test\r\n"),
            std::string::npos);
  EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos);
  // The body arrives whole, dots at line starts included (the transfer
  // stuffs them and the server takes them out again).
  EXPECT_EQ(message.substr(blank + 4), body + "\r\n\r\n");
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
  EXPECT_EQ(mails[0].envelope.back(), "RCPT TO:<support@mail.test>");
  EXPECT_NE(mails[0].message.find("\r\nCc: \"Jan Kowalski\" \r\n"), std::string::npos);
}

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
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  InstallationSettings settings;
  settings.Load({ini});
  std::string error;
  EXPECT_EQ(Mail(settings, "user@example.test").Send(settings, false, error), kLoginDenied);
  EXPECT_NE(error.find("chmod 600 " + ini), std::string::npos) << error;
  EXPECT_EQ(error.find(options.password), std::string::npos);
  EXPECT_TRUE(server.Mails().empty());
}

}  // namespace
}  // namespace voltrane
