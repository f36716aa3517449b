#include "online/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace voltrane {
namespace {

struct Vector {
  const char* plain;
  const char* encoded;
};

// RFC 4648, section 10.
constexpr Vector kRfcVectors[] = {
    {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64Test, RfcVectorsEncodeAndDecode) {
  for (const Vector& v : kRfcVectors) {
    EXPECT_EQ(Base64EncodeString(v.plain), v.encoded) << v.plain;
    EXPECT_EQ(Base64DecodeString(v.encoded), v.plain) << v.encoded;
  }
}

TEST(Base64Test, EveryByteValueSurvivesARoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t cut = 0; cut < 3; ++cut) {
    const std::string part = bytes.substr(cut);
    const std::string encoded = Base64EncodeString(part);
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(encoded.size() % 4, 0u);
    EXPECT_EQ(Base64DecodeString(encoded), part);
  }
}

TEST(Base64Test, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const Case cases[] = {
      {"Zm9v!mFy", "foo"},          // bad character between groups
      {"Zm9vY!Fy", "foo"},          // a single character before the damage gives nothing
      {"Zm9vYm!y", "foob"},         // two characters give one byte
      {"Zg==Zm9v", "f"},            // nothing after the first "="
      {"Zm9v\r\nYmFy", "foo"},      // a line break is damage too
      {"Zm9vYg", "foob"},           // missing padding
      {"Zm9vYmE", "fooba"},
      {std::string("Zm9v\xC3\xA9YmFy"), "foo"},  // bytes above 0x7F
      {"=Zm9v", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64DecodeString(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace voltrane
