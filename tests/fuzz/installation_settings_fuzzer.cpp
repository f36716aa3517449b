// installation.ini on any bytes, once from a file only its owner can read
// and once from one that others can read too. Addresses that data travels to
// stay https, or are refused, with the reason, and left empty. From the
// shared file no secret is taken: a secret it names is refused, with the
// reason, and left empty (the built-in value does not step in); a secret it
// does not name keeps the built-in value. A refused setting is always one
// of the load's errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/installation_settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kKeys[] = {"UpdateBaseUrl", "StatsServerUrl", "SmtpServer",  "SmtpUser",
                             "MailSender",    "SupportAddress", "WebHome",     "WebRankings",
                             "WebStore",      "CaBundle",       "SmtpPassword", "FirmwareKeySecret"};

void CheckLoaded(const voltrane::InstallationSettings& settings) {
  for (const char* key : {"UpdateBaseUrl", "StatsServerUrl"}) {
    if (settings.Refusal(key).empty()) {
      FUZZ_CHECK(settings.Value(key).rfind("https://", 0) == 0);
    }
  }
  for (const char* key : {"UpdateBaseUrl", "StatsServerUrl", "SmtpPassword", "FirmwareKeySecret"}) {
    if (!settings.Refusal(key).empty()) {
      FUZZ_CHECK(settings.Value(key).empty());
      FUZZ_CHECK(!settings.Errors().empty());
    }
  }
  for (const char* key : kKeys) {
    const std::string value = settings.Value(key);
    FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
  }
  FUZZ_CHECK(settings.Value("NoSuchKey").empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = voltrane::fuzz::ScratchFolder() + "/installation.ini";

  voltrane::fuzz::WriteFile(path, data, size, 0600);
  voltrane::InstallationSettings own;
  const bool ownClean = own.Load({path});
  FUZZ_CHECK(ownClean == own.Errors().empty());
  CheckLoaded(own);

  voltrane::fuzz::WriteFile(path, data, size, 0644);
  voltrane::InstallationSettings shared;
  (void)shared.Load({path});
  CheckLoaded(shared);
  const voltrane::InstallationSettings defaults;
  for (const char* secret : {"SmtpPassword", "FirmwareKeySecret"}) {
    if (shared.Refusal(secret).empty()) FUZZ_CHECK(shared.Value(secret) == defaults.Value(secret));
  }
  return 0;
}
