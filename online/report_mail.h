// The diagnostic report as an e-mail to the support mailbox with a copy to
// the user, and its SMTP transfer: TLS required for the whole session
// (STARTTLS on port 587), the server's certificate and host name verified
// against CaBundlePath(caBundle), a bounded total time. Used on the worker
// thread; Send blocks it until the transfer ends or StopTransfers() ends
// it (when its limits say it finishes after the stop: once their close
// time-out has passed since the stop). The account
// password is passed in by the caller for the one transfer and never
// stored, traced or put into an error text.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace voltrane {

class InstallationSettings;

// libcurl's text for a send error: what a recipient refused by the server
// gives, and what Send gives for a copy address that is not an address.
inline constexpr char MailSendErrorText[] = "Failed sending data to the peer";

// What Send gives when StopTransfers() ended the transfer or kept it from
// starting (libcurl's CURLE_ABORTED_BY_CALLBACK).
inline constexpr int MailStoppedResult = 42;

struct MailTransportLimits {
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds totalTimeout{120000};
  // StopTransfers() does not end the transfer at once: the report a user
  // sent may still go on while the program closes, for at most
  // closeTimeout after the stop (and within the two time-outs above); a
  // mail that would start after that does not start (see
  // CurlHandle::SetGraceAfterStop).
  bool finishAfterStop = false;
  std::chrono::milliseconds closeTimeout{10000};
};

// The current local time as "%d %b %Y %H:%M:%S" with English month names,
// e.g. "07 Mar 2026 14:05:09".
std::string MakeMailDate();

// The feeding state of one transfer: the payload and how much of it is
// handed over already.
struct MailReadState {
  std::string payload;
  std::size_t offset = 0;
};

// libcurl's read callback: copies as much of the rest of the payload as the
// buffer holds and keeps its place for the next call; 0 at the end.
std::size_t ReadMailPayload(char* buffer, std::size_t size, std::size_t count, void* state);

class ReportMail {
 public:
  // The eight texts, as the worker fills them (see Compose).
  std::string m_fromAddress;  // "<sender>"
  std::string m_fromName;     // "\"Voltrane 2.4.0\""
  std::string m_toAddress;    // the support mailbox, bare
  std::string m_toName;       // ""
  std::string m_ccAddress;    // "<user's address>", or "" for none
  std::string m_ccName;       // the user's name as a header phrase
  std::string m_subject;      // plain text; encoded when the payload is built
  std::string m_body;         // plain text, lines ended by CR LF

  // The message from the sender mailbox (display name AppName + " " +
  // AppVersion) to the support mailbox with a copy to the user.
  static ReportMail Compose(const std::string& senderMailbox, const std::string& supportMailbox,
                            const std::string& userAddress, const std::string& userName,
                            const std::string& subject, const std::string& body);
  // The same with "MailSender" and "SupportAddress" of the settings.
  static ReportMail Compose(const InstallationSettings& settings, const std::string& userAddress,
                            const std::string& userName, const std::string& subject,
                            const std::string& body);

  // The left part of a message identifier: 14 digits of the UTC time
  // (%Y%m%d%H%M%S) and 23 characters drawn uniformly from 0-9A-Za-z.
  static std::string MessageId();

  // The whole message as it goes over the wire: Date, To, From, Cc,
  // Message-ID, Subject (and the MIME headers when the body is encoded),
  // a blank line, the body, CR LF CR LF; a body of 8-bit text or with a
  // line longer than a mail may carry goes quoted-printable in UTF-8
  // (online/mail_body). Every line ends with CR LF; the
  // address and subject headers are folded to 78 characters where their
  // blanks allow (FoldHeaderField), so a long name never makes a header
  // line longer than a mail may carry.
  std::string Payload() const;

  // Sends the mail to "smtp://host:port" (or "smtps://") as `account`,
  // verifying the server against `caBundle` (the "CaBundle" installation
  // setting, see CaBundlePath); the recipients are m_toAddress and, when
  // addCopy, m_ccAddress. Returns libcurl's result code (0 is success) and,
  // on failure, its text in `error` (emptied first); the trace gets the
  // code, that text and the detail of libcurl's error buffer (the server's
  // answer, the certificate problem), never the password. Checked before
  // anything is sent: an invalid sender or support address or URL gives
  // CURLE_BAD_FUNCTION_ARGUMENT or CURLE_UNSUPPORTED_PROTOCOL; an invalid
  // or empty copy address gives CURLE_SEND_ERROR, the code a server gives
  // for a refused recipient. A transfer that StopTransfers() ended or kept
  // from starting gives CURLE_ABORTED_BY_CALLBACK; with finishAfterStop
  // in the limits the stop does either only once the limits' closeTimeout
  // has passed since it.
  int Send(const std::string& url, const std::string& account, const std::string& password,
           const std::string& caBundle, bool addCopy, std::string& error) const;
  // Send with "SmtpServer", "SmtpUser", "SmtpPassword" and "CaBundle" of
  // the settings; refused at once (CURLE_LOGIN_DENIED, nothing contacted),
  // with SettingsRefusal in `error`, when the settings refused one of them.
  int Send(const InstallationSettings& settings, bool addCopy, std::string& error) const;
  // Why the settings the mail needs cannot be used: the installation's
  // refusal of the password ("" when there is none).
  static std::string SettingsRefusal(const InstallationSettings& settings);

  void SetLimits(const MailTransportLimits& limits) { m_limits = limits; }
  const MailTransportLimits& Limits() const { return m_limits; }

 private:
  MailTransportLimits m_limits;
};

}  // namespace voltrane
