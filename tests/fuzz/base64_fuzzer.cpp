// Base64 on any text (a queue line) and any bytes: decoding never fails,
// encoding gives the alphabet and padding only, and bytes survive the round
// trip; what a decoded text encodes to decodes to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/base64.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::uint8_t> decoded = voltrane::Base64Decode(text);
  FUZZ_CHECK(decoded.size() <= text.size() / 4 * 3 + 2);
  const std::string reencoded = voltrane::Base64Encode(decoded.data(), decoded.size());
  FUZZ_CHECK(voltrane::Base64Decode(reencoded) == decoded);

  const std::string encoded = voltrane::Base64Encode(data, size);
  FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
  FUZZ_CHECK(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             std::string::npos);
  FUZZ_CHECK(voltrane::Base64DecodeString(encoded) == text);
  return 0;
}
