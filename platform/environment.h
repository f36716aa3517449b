// What the program reports about the computer it runs on: the operating
// system, the network hardware address, the screen size, the user, the
// cache folder and the user's country. One small interface with the
// production implementation (SystemEnvironment) and a settable one for
// tests (FakeEnvironment).
//
// Threads: every member of both implementations may be called from any
// thread. The screen size is the one value that must be read on the
// interface thread: that thread calls SetScreenSize once the toolkit knows
// it, and the worker reads the cached pair with ScreenSize().
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace voltrane {

// Width and height in pixels; 0 x 0 while unknown.
struct ScreenDimensions {
  int width = 0;
  int height = 0;
};

// The text given when no network interface has a hardware address.
inline constexpr char NoMacAddressText[] = "xx:xx:xx:xx:xx:xx";

class Environment {
 public:
  virtual ~Environment() = default;

  // "PRETTY_NAME (sysname release machine)", e.g.
  // "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)";
  // only the uname part when /etc/os-release gives no PRETTY_NAME.
  virtual std::string OsDescription() const = 0;
  // The first non-loopback interface's hardware address as
  // "xx:xx:xx:xx:xx:xx" in lower-case hexadecimal, or NoMacAddressText.
  virtual std::string MacAddress() const = 0;
  virtual ScreenDimensions ScreenSize() const = 0;
  virtual void SetScreenSize(int width, int height) = 0;
  // The login name; never empty.
  virtual std::string UserName() const = 0;
  // The private cache folder (not created here).
  virtual std::string CacheFolder() const = 0;
  // The territory of the user's locale as two upper-case letters ("PL"),
  // or "" when the locale names none (C, POSIX, unset).
  virtual std::string CountryCode() const = 0;
};

// The real computer. Cheap to construct; every call looks again, except the
// screen size, which is whatever SetScreenSize stored last.
class SystemEnvironment : public Environment {
 public:
  std::string OsDescription() const override;
  std::string MacAddress() const override;
  ScreenDimensions ScreenSize() const override;
  void SetScreenSize(int width, int height) override;
  std::string UserName() const override;
  std::string CacheFolder() const override;
  std::string CountryCode() const override;

 private:
  // Width in the high 32 bits, height in the low ones, so that a reader
  // never sees half of an update.
  std::atomic<std::uint64_t> m_screen{0};
};

// Every value is a plain setting; the defaults describe an imaginary
// computer without network hardware.
class FakeEnvironment : public Environment {
 public:
  FakeEnvironment();

  std::string OsDescription() const override;
  std::string MacAddress() const override;
  ScreenDimensions ScreenSize() const override;
  void SetScreenSize(int width, int height) override;
  std::string UserName() const override;
  std::string CacheFolder() const override;
  std::string CountryCode() const override;

  void SetOsDescription(const std::string& text);
  void SetMacAddress(const std::string& text);
  void SetUserName(const std::string& text);
  void SetCacheFolder(const std::string& path);
  void SetCountryCode(const std::string& code);

 private:
  mutable std::mutex m_mutex;
  std::string m_os;
  std::string m_mac;
  ScreenDimensions m_screen;
  std::string m_user;
  std::string m_cache;
  std::string m_country;
};

// The process-wide environment: a SystemEnvironment unless a test installed
// another one with SetProcessEnvironment. The object returned lives until
// the program ends (or until it is replaced: callers should not keep the
// reference across a replacement).
Environment& ProcessEnvironment();
// Installs `environment` (not owned; it must outlive its use), or the
// system one again for nullptr.
void SetProcessEnvironment(Environment* environment);

// ProcessEnvironment().MacAddress(): the statistics report's hardware
// address field.
std::string MacAddressText();

// The pure parts, for tests.

// One network interface as the system lists it.
struct NetworkInterface {
  std::string name;
  bool loopback = false;
  std::vector<std::uint8_t> hardwareAddress;  // empty when it has none
};

// The address of the first interface in list order that is not a loopback
// and has a 6-byte, not all-zero hardware address; NoMacAddressText when
// there is none.
std::string FirstMacAddressText(const std::vector<NetworkInterface>& interfaces);

// The interfaces as getifaddrs lists them (AF_PACKET entries), in order.
std::vector<NetworkInterface> ListNetworkInterfaces();

// PRETTY_NAME's value from the text of an os-release file, quotes and
// shell escapes removed; "" when it holds none.
std::string PrettyNameFromOsRelease(const std::string& text);

// The territory of a locale name ("pl_PL.UTF-8@euro" gives "PL"); "" when
// it has no two-letter territory.
std::string TerritoryFromLocaleName(const std::string& locale);

// The locale that decides the messages, by POSIX precedence: LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty.
std::string TerritoryFromLocaleVariables(const std::string& lcAll, const std::string& lcMessages,
                                         const std::string& lang);

}  // namespace voltrane
