#include "online/report_mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

#include "core/app_constants.h"
#include "core/installation_settings.h"
#include "core/text_helpers.h"
#include "online/curl_handle.h"
#include "online/mail_address.h"
#include "online/mail_body.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

static_assert(MailStoppedResult == CURLE_ABORTED_BY_CALLBACK);

constexpr char kIdAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::uint32_t kIdAlphabetSize = 62;
constexpr int kIdRandomCharacters = 23;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One generator for the program's run, seeded once; the mutex makes a
// second thread harmless even though only the worker mails.
char RandomIdCharacter() {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  constexpr std::uint32_t bucket = 4294967295u / kIdAlphabetSize;
  std::uint32_t value = 0;
  do {
    value = static_cast<std::uint32_t>(generator());
  } while (value >= kIdAlphabetSize * bucket);  // rejection keeps the choice uniform
  return kIdAlphabet[value / bucket];
}

std::string TwoDigits(unsigned value) { return IntToZeroPaddedString(value, 2); }

// %Y%m%d%H%M%S of the current UTC time, without the non-reentrant gmtime.
std::string UtcStamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{now - day};
  return IntToZeroPaddedString(static_cast<std::uint32_t>(static_cast<int>(date.year())), 4) +
         TwoDigits(static_cast<unsigned>(date.month())) + TwoDigits(static_cast<unsigned>(date.day())) +
         TwoDigits(static_cast<unsigned>(time.hours().count())) +
         TwoDigits(static_cast<unsigned>(time.minutes().count())) +
         TwoDigits(static_cast<unsigned>(time.seconds().count()));
}

// The domain of "<local@domain>": after the last "@", before the ">".
std::string DomainOf(const std::string& bracketed) {
  const std::size_t at = bracketed.rfind('@');
  if (at == std::string::npos) return "localhost";
  std::size_t end = bracketed.find('>', at);
  if (end == std::string::npos) end = bracketed.size();
  const std::string domain = bracketed.substr(at + 1, end - at - 1);
  return domain.empty() ? "localhost" : domain;
}

// Every line of the body ends with CR LF: a lone LF or CR becomes CR LF.
std::string WithCrLfLines(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unbracketed(const std::string& address) {
  if (address.size() >= 2 && address.front() == '<' && address.back() == '>') {
    return address.substr(1, address.size() - 2);
  }
  return address;
}

// `text` with every occurrence of `secret` blotted out.
std::string WithoutSecret(std::string text, const std::string& secret) {
  if (!secret.empty()) ReplaceAll(text, secret, "(password)");
  return text;
}

// The longest server answer kept for the trace.
constexpr std::size_t kAnswerRoom = 300;

// libcurl's debug function: keeps the server's last refusal (an answer
// line with a 4xx or 5xx code), and only that. What the program sends
// (the login among it) is never looked at.
int KeepServerRefusal(CURL*, curl_infotype type, char* data, std::size_t size, void* refusal) {
  if (type != CURLINFO_HEADER_IN || size == 0 || (data[0] != '4' && data[0] != '5')) return 0;
  std::string line(data, std::min(size, kAnswerRoom));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  *static_cast<std::string*>(refusal) = WithoutLineBreaks(line);
  return 0;
}

// What a transfer that ran tells about its failure: the detail of
// libcurl's error buffer (a refused recipient, the certificate problem)
// and the server's last refusal (of the login, whose detail libcurl
// leaves empty).
struct FailureDetail {
  const char* buffer = "";
  const std::string* serverRefusal = nullptr;
  const std::string* password = nullptr;
};

// The failure's trace line (libcurl's result code, its text and what the
// transfer tells) and the user's text in `error`, which stays libcurl's
// text alone. The password never goes into either.
int Fail(CURLcode code, std::string& error, const FailureDetail& detail = {}) {
  error = curl_easy_strerror(code);
  const std::string password = detail.password != nullptr ? *detail.password : std::string();
  TraceLine line;
  line << "\nReport mail not sent: libcurl result " << static_cast<int>(code) << " (" << error << ")";
  if (detail.buffer[0] != '\0') line << ": " << WithoutSecret(detail.buffer, password);
  if (detail.serverRefusal != nullptr && !detail.serverRefusal->empty()) {
    line << "; the server answered: " << WithoutSecret(*detail.serverRefusal, password);
  }
  return static_cast<int>(code);
}

bool HasScheme(const std::string& url, const char* scheme) {
  return url.size() > std::strlen(scheme) && url.compare(0, std::strlen(scheme), scheme) == 0;
}

}  // namespace

std::string MakeMailDate() { return FormatNow("%d %b %Y %H:%M:%S"); }

std::size_t ReadMailPayload(char* buffer, std::size_t size, std::size_t count, void* state) {
  auto* read = static_cast<MailReadState*>(state);
  if (size == 0 || count == 0 || read == nullptr || read->offset >= read->payload.size()) return 0;
  const std::size_t room = size * count;
  const std::size_t n = std::min(room, read->payload.size() - read->offset);
  std::memcpy(buffer, read->payload.data() + read->offset, n);
  read->offset += n;
  return n;
}

ReportMail ReportMail::Compose(const std::string& senderMailbox, const std::string& supportMailbox,
                               const std::string& userAddress, const std::string& userName,
                               const std::string& subject, const std::string& body) {
  ReportMail mail;
  const MailAddress from(senderMailbox, AppName + " " + AppVersion);
  const MailAddress copy(userAddress, userName);
  mail.m_fromAddress = from.m_address;
  mail.m_fromName = from.m_name;
  mail.m_toAddress = WithoutLineBreaks(supportMailbox);
  mail.m_ccAddress = copy.m_address;
  mail.m_ccName = copy.m_name;
  mail.m_subject = subject;
  mail.m_body = body;
  return mail;
}

ReportMail ReportMail::Compose(const InstallationSettings& settings, const std::string& userAddress,
                               const std::string& userName, const std::string& subject,
                               const std::string& body) {
  return Compose(settings.Value("MailSender"), settings.Value("SupportAddress"), userAddress, userName,
                 subject, body);
}

std::string ReportMail::MessageId() {
  std::string id = UtcStamp();
  for (int i = 0; i < kIdRandomCharacters; ++i) id += RandomIdCharacter();
  return id;
}

std::string ReportMail::Payload() const {
  // Members may have been set by hand: nothing in them may end a header.
  std::string text;
  // The zone is part of an RFC 5322 date; without it readers guess.
  text += "Date: " + FormatNow("%d %b %Y %H:%M:%S %z") + "\r\n";
  text += FoldHeaderField("To", m_toName + " " + m_toAddress) + "\r\n";
  text += FoldHeaderField("From", m_fromName + " " + m_fromAddress) + "\r\n";
  text += FoldHeaderField("Cc", m_ccName + " " + m_ccAddress) + "\r\n";
  text += "Message-ID: <" + MessageId() + "@" + WithoutLineBreaks(DomainOf(m_fromAddress)) + ">\r\n";
  text += FoldHeaderField("Subject", EncodeHeaderText(m_subject)) + "\r\n";
  const std::string body = WithCrLfLines(m_body) + "\r\n\r\n";
  if (!MailBodyNeedsEncoding(body)) return text + "\r\n" + body;
  // 8-bit text needs its charset named, or the user's note arrives garbled;
  // quoted-printable carries it, and a note pasted as one long line, to a
  // server that takes only 7-bit lines of 998 octets as well.
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\n";
  text += "Content-Transfer-Encoding: quoted-printable\r\n";
  return text + "\r\n" + QuotedPrintable(body);
}

int ReportMail::Send(const std::string& url, const std::string& account, const std::string& password,
                     const std::string& caBundle, bool addCopy, std::string& error) const {
  error.clear();
  if (!HasScheme(url, "smtp://") && !HasScheme(url, "smtps://")) return Fail(CURLE_UNSUPPORTED_PROTOCOL, error);
  const std::string from = Unbracketed(m_fromAddress);
  const std::string to = Unbracketed(m_toAddress);
  if (!IsValidMailAddress(from) || !IsValidMailAddress(to)) return Fail(CURLE_BAD_FUNCTION_ARGUMENT, error);
  const std::string copy = Unbracketed(m_ccAddress);
  if (addCopy && !IsValidMailAddress(copy)) return Fail(CURLE_SEND_ERROR, error);

  CurlHandle handle("smtp,smtps", caBundle);
  if (!handle.Created()) return Fail(CURLE_FAILED_INIT, error);
  CURL* h = static_cast<CURL*>(handle.Get());

  MailReadState state;
  state.payload = Payload();
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string serverRefusal;

  std::unique_ptr<curl_slist, SlistDeleter> recipients;
  auto addRecipient = [&recipients](const std::string& address) {
    curl_slist* list = curl_slist_append(recipients.get(), ("<" + address + ">").c_str());
    if (!list) return false;
    recipients.release();
    recipients.reset(list);
    return true;
  };
  if (!addRecipient(to) || (addCopy && !addRecipient(copy))) return Fail(CURLE_OUT_OF_MEMORY, error);

  const std::string mailFrom = "<" + from + ">";
  bool ok = handle.Secured() && handle.SetTimeouts(m_limits.connectTimeout, m_limits.totalTimeout);
  ok = ok && curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_USERNAME, account.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMailPayload) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_READDATA, &state) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_UPLOAD, 1L) == CURLE_OK;
  // Verbose only into the debug function, which keeps the server's refusals
  // alone: libcurl's own output would hold the login.
  ok = ok && curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &KeepServerRefusal) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_DEBUGDATA, &serverRefusal) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_VERBOSE, 1L) == CURLE_OK;
  if (!ok) return Fail(CURLE_FAILED_INIT, error);
  if (m_limits.finishAfterStop) handle.SetGraceAfterStop(m_limits.closeTimeout);

  const auto code = static_cast<CURLcode>(handle.Perform());
  if (code != CURLE_OK) return Fail(code, error, {errorBuffer, &serverRefusal, &password});
  return 0;
}

std::string ReportMail::SettingsRefusal(const InstallationSettings& settings) {
  return settings.Refusal("SmtpPassword");
}

int ReportMail::Send(const InstallationSettings& settings, bool addCopy, std::string& error) const {
  const std::string refusal = SettingsRefusal(settings);
  if (!refusal.empty()) {
    error = refusal;
    TraceLine() << "\nReport mail not sent: " << refusal;
    return CURLE_LOGIN_DENIED;
  }
  return Send(settings.Value("SmtpServer"), settings.Value("SmtpUser"), settings.Value("SmtpPassword"),
              settings.Value("CaBundle"), addCopy, error);
}

}  // namespace voltrane
