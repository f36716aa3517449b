/*
 * Collects facts about the machine and its user, such as system name, MAC address, screen size and
 * country. The parsing sits in free functions that work on text or lists passed to them, and
 * SystemEnvironment feeds these from files, the network interfaces and environment variables.
 * FakeEnvironment instead returns settable values guarded by one mutex. ProcessEnvironment hands
 * out the installed environment or, when there is none, the system one.
 */
#include "platform/environment.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace voltrane {
namespace {

std::string Env(const char* name) {
  // getenv gives null for an unset variable, which must not reach the string constructor; unset
  // and empty look the same to callers.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Changes ASCII letters only and does not depend on the process locale, unlike std::toupper.
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  // os-release is a few hundred bytes; a larger file is not what we want.
  char buffer[4096];
  // The size is tested before each read, so at most 16 blocks of 4096 bytes are taken.
  while (in && text.size() < 65536) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and puts the stream in a failed state, but gcount still
    // tells how many bytes arrived.
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

std::string UnameText() {
  struct utsname info {};
  if (::uname(&info) != 0) return "Linux";
  return std::string(info.sysname) + " " + info.release + " " + info.machine;
}

ScreenDimensions Unpack(std::uint64_t packed) {
  return {static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
          static_cast<int>(static_cast<std::uint32_t>(packed & 0xFFFFFFFFu))};
}

// Width fills the upper 32 bits and height the lower: 1920 x 1080 becomes (1920 << 32) | 1080, and
// a negative size becomes 0. As one value, both are stored and loaded together, so ScreenSize
// cannot mix the width of one call with the height of another.
std::uint64_t Pack(int width, int height) {
  const auto w = static_cast<std::uint32_t>(std::max(width, 0));
  const auto h = static_cast<std::uint32_t>(std::max(height, 0));
  return (static_cast<std::uint64_t>(w) << 32) | h;
}

// Guards the pointer g_installed, not the object it points to.
std::mutex g_processMutex;
Environment* g_installed = nullptr;

SystemEnvironment& SystemInstance() {
  static SystemEnvironment* instance = new SystemEnvironment();  // never destroyed: used at exit
  return *instance;
}

}  // namespace

// ---- pure parts ------------------------------------------------------------

std::string FirstMacAddressText(const std::vector<NetworkInterface>& interfaces) {
  for (const NetworkInterface& item : interfaces) {
    // The text form needs exactly six bytes; interfaces with shorter, longer or no addresses are
    // passed over, and the first usable one in list order wins.
    if (item.loopback || item.hardwareAddress.size() != 6) continue;
    const bool allZero = std::all_of(item.hardwareAddress.begin(), item.hardwareAddress.end(),
                                     [](std::uint8_t b) { return b == 0; });
    if (allZero) continue;
    std::string text;
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 6; ++i) {
      if (i) text += ':';
      // Two digits come out for each byte, high half first, so 0x0A gives "0a".
      text += kDigits[item.hardwareAddress[i] >> 4];
      text += kDigits[item.hardwareAddress[i] & 0x0F];
    }
    return text;
  }
  return NoMacAddressText;
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
  std::vector<NetworkInterface> list;
  struct ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return list;
  for (const struct ifaddrs* entry = head; entry; entry = entry->ifa_next) {
    // getifaddrs reports an interface once per address; the AF_PACKET entries are the ones with
    // the hardware address. An entry may also have no address at all.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    NetworkInterface item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    const auto* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
    // The reported length can exceed the eight bytes that sll_addr holds; the cap keeps the copy
    // inside the array.
    const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    item.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
    list.push_back(std::move(item));
  }
  ::freeifaddrs(head);
  return list;
}

// Returns an empty string when the key is absent. The value "My \"OS\" 1", with its outer quotes,
// gives My "OS" 1: the first quote opens, each backslash keeps the quote after it, and the last
// quote closes.
std::string PrettyNameFromOsRelease(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::string found;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    static const std::string kKey = "PRETTY_NAME=";
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(kKey.size());
    // Shell-style quoting: one pair of quotes around the value, "\" escapes.
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (quote == 0 && (c == '"' || c == '\'') && out.empty() && i == 0) {
        quote = c;
      } else if (quote != 0 && c == quote) {
        // Whatever follows the closing quote is ignored.
        break;
      } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
        // Skips the backslash and takes the next character as it is. Inside single quotes, or at
        // the very end of the value, a backslash is ordinary text.
        out += value[++i];
      } else {
        out += c;
      }
    }
    found = out;  // a later assignment overrides an earlier one, as in a shell
  }
  // Control characters would break the one-line text this goes into.
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              found.end());
  return found;
}

// "de_AT.UTF-8" has its underscore at 2 and its dot at 5, which leaves "AT". Names without a
// territory, such as "C" or "en", give an empty string, and so does "es_419", because only two
// letters are accepted.
std::string TerritoryFromLocaleName(const std::string& locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return {};
  const std::size_t end = locale.find_first_of(".@", underscore + 1);
  const std::string territory =
      locale.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
  if (territory.size() != 2 || !IsAsciiLetter(territory[0]) || !IsAsciiLetter(territory[1])) return {};
  return {ToUpperAscii(territory[0]), ToUpperAscii(territory[1])};
}

std::string TerritoryFromLocaleVariables(const std::string& lcAll, const std::string& lcMessages,
                                         const std::string& lang) {
  // The first variable that is not empty decides, even when it names no territory: LC_ALL "C" with
  // LANG "de_DE.UTF-8" gives an empty string, not "DE".
  for (const std::string* value : {&lcAll, &lcMessages, &lang}) {
    if (!value->empty()) return TerritoryFromLocaleName(*value);
  }
  return {};
}

// ---- SystemEnvironment -----------------------------------------------------

std::string SystemEnvironment::OsDescription() const {
  std::string pretty = PrettyNameFromOsRelease(ReadSmallFile("/etc/os-release"));
  // The second place is tried when the first file is missing or yields no name.
  if (pretty.empty()) pretty = PrettyNameFromOsRelease(ReadSmallFile("/usr/lib/os-release"));
  const std::string kernel = UnameText();
  return pretty.empty() ? kernel : pretty + " (" + kernel + ")";
}

std::string SystemEnvironment::MacAddress() const { return FirstMacAddressText(ListNetworkInterfaces()); }

ScreenDimensions SystemEnvironment::ScreenSize() const { return Unpack(m_screen.load()); }

void SystemEnvironment::SetScreenSize(int width, int height) { m_screen.store(Pack(width, height)); }

std::string SystemEnvironment::UserName() const { return UserLoginName(); }

std::string SystemEnvironment::CacheFolder() const { return voltrane::CacheFolder(); }

std::string SystemEnvironment::CountryCode() const {
  return TerritoryFromLocaleVariables(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
}

// ---- FakeEnvironment -------------------------------------------------------

FakeEnvironment::FakeEnvironment()
    : m_os("Test OS 1.0 (Linux 0.0.0 x86_64)"),
      m_mac(NoMacAddressText),
      m_user("tester"),
      m_cache("/nonexistent/voltrane-cache") {}

std::string FakeEnvironment::OsDescription() const {
  // The copy is made under the lock, so a setter on another thread cannot change the text while it
  // is read.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_os;
}

std::string FakeEnvironment::MacAddress() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_mac;
}

ScreenDimensions FakeEnvironment::ScreenSize() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_screen;
}

void FakeEnvironment::SetScreenSize(int width, int height) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Negative sizes are kept here, whereas SystemEnvironment turns them into 0.
  m_screen = {width, height};
}

std::string FakeEnvironment::UserName() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_user;
}

std::string FakeEnvironment::CacheFolder() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cache;
}

std::string FakeEnvironment::CountryCode() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_country;
}

void FakeEnvironment::SetOsDescription(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_os = text;
}

void FakeEnvironment::SetMacAddress(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mac = text;
}

void FakeEnvironment::SetUserName(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_user = text;
}

void FakeEnvironment::SetCacheFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_cache = path;
}

void FakeEnvironment::SetCountryCode(const std::string& code) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_country = code;
}

// ---- process-wide ----------------------------------------------------------

Environment& ProcessEnvironment() {
  // The lock ends with this call but the reference lives on, so an installed environment must
  // outlast everyone who still holds one.
  std::lock_guard<std::mutex> lock(g_processMutex);
  if (g_installed) return *g_installed;
  return SystemInstance();
}

// Asks the process-wide environment, so an installed fake's address shows up here too.
std::string MacAddressText() { return ProcessEnvironment().MacAddress(); }

// Null brings back the system environment. The object is not owned and is never deleted here.
void SetProcessEnvironment(Environment* environment) {
  std::lock_guard<std::mutex> lock(g_processMutex);
  g_installed = environment;
}

}  // namespace voltrane
