// Deployment values: server addresses, mail accounts, web pages and the two
// secrets. Read from key=value lines of installation.ini, first in the
// program data folder, then in the user's config folder (later files
// override earlier ones); compiled-in defaults for everything else.
// A secret (SmtpPassword, FirmwareKeySecret) is accepted only from a file
// that belongs to the current user and gives group and others no access;
// it is never traced, logged or put into an error text. The addresses that
// data is fetched from or sent to (UpdateBaseUrl, StatsServerUrl) are
// accepted only as https:// addresses.
// Thread-safe: every member locks; Get() loads once.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace voltrane {

// The firmware key-mixing secret used when the installation gives none;
// the firmware packer uses the same value by default.
inline constexpr char DefaultFirmwareKeySecret[] = "voltrane-zirel-firmware-key-2.4";

class InstallationSettings {
 public:
  // Only the compiled-in defaults.
  InstallationSettings();

  // The process-wide settings, loaded from DefaultFiles() on first use.
  static InstallationSettings& Get();

  // ProgramDataFolder()/installation.ini, ConfigFolder()/installation.ini.
  static std::vector<std::string> DefaultFiles();

  // Starts again from the defaults and applies `files` in order; a file that
  // does not exist is skipped. Bad lines are skipped with an error each.
  // True when no error was found.
  bool Load(const std::vector<std::string>& files);

  // The value of `key`; "" for a key that is not a setting.
  // Keys: UpdateBaseUrl, StatsServerUrl, SmtpServer, SmtpUser, MailSender,
  // SupportAddress, WebHome, WebRankings, WebStore, CaBundle (empty: the
  // program data's curl-ca-bundle.crt, else the system store),
  // SmtpPassword (secret, default empty), FirmwareKeySecret (secret).
  std::string Value(const std::string& key) const;

  // What the last Load refused, one text each, for the trace or a dialog.
  std::vector<std::string> Errors() const;

  // Why the setting that a file set was refused ("" when it was not): a
  // secret in a file that others may read, or an address that data is
  // fetched from or sent to (UpdateBaseUrl, StatsServerUrl) that is not
  // https://. One text, "<key> in <file> was refused: <why>", that names
  // the file and what to mend; never the value. A refused setting never
  // falls back to its default: Value gives "" and the features that need
  // it refuse with this text. A value that an earlier file set properly
  // stays in force, and a later file that sets it properly mends it.
  std::string Refusal(const std::string& key) const;

 private:
  void LoadFile(const std::string& path);

  mutable std::mutex m_mutex;
  std::map<std::string, std::string> m_values;
  std::vector<std::string> m_errors;
  std::map<std::string, std::string> m_refusals;
  std::set<std::string> m_acceptedFromFile;  // set by a line a file held properly
};

}  // namespace voltrane
