/*
 * Checks how the platform layer turns raw system facts into the texts and numbers the program
 * uses. Most tests feed hand-made interface lists, os-release texts and locale names to plain
 * functions, so the edge cases do not depend on the computer that runs them. One test asks the
 * real SystemEnvironment and can mostly check only the form of its answers. The last test swaps
 * the process-wide environment for a fake and has to take it out again with nullptr.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace voltrane {
namespace {

NetworkInterface Interface(const std::string& name, bool loopback, std::vector<std::uint8_t> address) {
  NetworkInterface item;
  item.name = name;
  item.loopback = loopback;
  item.hardwareAddress = std::move(address);
  return item;
}

TEST(EnvironmentTest, FirstMacAddressSkipsLoopbackAndInterfacesWithoutAddress) {
  const std::vector<std::uint8_t> mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  EXPECT_EQ(FirstMacAddressText({}), NoMacAddressText);
  EXPECT_EQ(FirstMacAddressText({Interface("lo", true, {0, 0, 0, 0, 0, 0})}), "xx:xx:xx:xx:xx:xx");
  // The first four entries are passed over: a loopback address even when it is not zero, an empty
  // one, six zero bytes, and one of 20 bytes instead of six. List order then decides, so eth0 wins
  // over wlan0.
  EXPECT_EQ(FirstMacAddressText({Interface("lo", true, {1, 2, 3, 4, 5, 6}),
                                 Interface("tun0", false, {}),
                                 Interface("dummy", false, {0, 0, 0, 0, 0, 0}),
                                 Interface("ib0", false, std::vector<std::uint8_t>(20, 0xAB)),
                                 Interface("eth0", false, mac),
                                 Interface("wlan0", false, {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA})}),
            "00:1a:2b:3c:4d:5e");
}

TEST(EnvironmentTest, PrettyNameFromOsRelease) {
  // Double quotes, single quotes and bare values are accepted, a carriage return at the end is
  // dropped, and backslash escapes are undone. When the key occurs twice, the later line wins.
  const std::pair<const char*, const char*> cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single quoted'\r\n", "Single quoted"},
      {"PRETTY_NAME=Bare\n", "Bare"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\n", "Say \"hi\" \\o/"},
      {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"\n", "second"},
      {"NAME=\"No pretty name\"\n", ""},
      {"", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(PrettyNameFromOsRelease(text), name) << text;
}

TEST(EnvironmentTest, CountryFromTheLocale) {
  // Encoding and modifier are cut off and lower case is raised, so zh_hk gives HK. A territory
  // that is not two letters, as in es_419 or x_Y, gives an empty text.
  const std::pair<const char*, const char*> names[] = {
      {"pl_PL.UTF-8", "PL"}, {"de_DE@euro", "DE"}, {"sr_RS.UTF-8@latin", "RS"}, {"zh_hk", "HK"},
      {"en_US", "US"},       {"C", ""},            {"POSIX", ""},               {"C.UTF-8", ""},
      {"de", ""},            {"es_419.UTF-8", ""}, {"", ""},                    {"x_Y", ""},
  };
  for (const auto& [locale, code] : names) EXPECT_EQ(TerritoryFromLocaleName(locale), code) << locale;

  // The arguments stand in falling priority, and an empty one counts as not set.
  EXPECT_EQ(TerritoryFromLocaleVariables("fr_FR.UTF-8", "de_DE.UTF-8", "pl_PL.UTF-8"), "FR");
  EXPECT_EQ(TerritoryFromLocaleVariables("", "de_DE.UTF-8", "pl_PL.UTF-8"), "DE");
  EXPECT_EQ(TerritoryFromLocaleVariables("", "", "pl_PL.UTF-8"), "PL");
  // The first variable that is set decides, even when it names no country.
  EXPECT_EQ(TerritoryFromLocaleVariables("C", "", "pl_PL.UTF-8"), "");
  EXPECT_EQ(TerritoryFromLocaleVariables("", "", ""), "");
}

TEST(EnvironmentTest, SystemEnvironmentDescribesThisComputer) {
  SystemEnvironment system;
  EXPECT_FALSE(system.OsDescription().empty());
  EXPECT_NE(system.OsDescription().find("Linux"), std::string::npos);
  // The placeholder is accepted too, since a computer may have no usable network interface.
  EXPECT_TRUE(std::regex_match(system.MacAddress(), std::regex("([0-9a-f]{2}:){5}[0-9a-f]{2}|xx(:xx){5}")))
      << system.MacAddress();
  EXPECT_FALSE(system.UserName().empty());
  EXPECT_FALSE(system.CacheFolder().empty());

  EXPECT_EQ(system.ScreenSize().width, 0);
  // Set on one thread, read on another, as the interface and the worker do.
  std::thread interfaceThread([&system] { system.SetScreenSize(1920, 1080); });
  // The join orders the write before the reads below, so the result does not depend on timing.
  interfaceThread.join();
  EXPECT_EQ(system.ScreenSize().width, 1920);
  EXPECT_EQ(system.ScreenSize().height, 1080);
}

TEST(EnvironmentTest, ProcessEnvironmentCanBeReplacedByAFake) {
  FakeEnvironment fake;
  fake.SetMacAddress("02:00:00:00:00:01");
  fake.SetCountryCode("PL");
  fake.SetScreenSize(1366, 768);
  SetProcessEnvironment(&fake);
  EXPECT_EQ(ProcessEnvironment().MacAddress(), "02:00:00:00:00:01");
  EXPECT_EQ(MacAddressText(), "02:00:00:00:00:01");
  EXPECT_EQ(ProcessEnvironment().CountryCode(), "PL");
  EXPECT_EQ(ProcessEnvironment().ScreenSize().height, 768);
  // The fake is a local object registered by address, so it must be taken out before this function
  // returns, or later callers would reach a destroyed object.
  SetProcessEnvironment(nullptr);
  EXPECT_NE(&ProcessEnvironment(), &fake);
}

}  // namespace
}  // namespace voltrane
