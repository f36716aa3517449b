// The unit's version text on any bytes (the reply payload as received). A
// text accepted as a version must read back as one: its letter, its
// "major.minor" and its beta digits in the places the rule gives them.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/version_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const voltrane::VersionInfo info = voltrane::ParseVersionText(text);
  if (!info.valid) return 0;

  FUZZ_CHECK(info.parts.size() >= 3 && info.parts.size() <= 6);
  FUZZ_CHECK(std::isalpha(static_cast<unsigned char>(text[0])));
  FUZZ_CHECK(text.compare(1, info.versionString.size(), info.versionString) == 0);
  const std::size_t dot = info.versionString.find('.');
  FUZZ_CHECK(dot == 1 || dot == 2);
  FUZZ_CHECK(info.version >= 0.0 && info.version < 100.0);
  if (info.beta) {
    FUZZ_CHECK(info.betaVersionString.size() == 2);
    FUZZ_CHECK(info.betaNumber >= 0 && info.betaNumber <= 99);
    FUZZ_CHECK(text.find("-" + info.betaVersionString) == 1 + info.versionString.size());
  } else {
    FUZZ_CHECK(info.betaNumber == 0);
  }
  FUZZ_CHECK(text.size() <= 10);
  return 0;
}
