/*
 * Holds the options in memory as a copy of the defaults and moves them to and from a text file.
 * Reading splits each line at its first equals sign and passes both halves to SetConfigValue,
 * which applies the rules for version and language. Writing joins all entries and hands them over
 * for an atomic replacement. Each write resets and then records its outcome in m_writeFailure and
 * m_writeError, from which WriteProblem builds the user's text until the next write.
 */
#include "core/config_store.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/text_file_reader.h"
#include "core/text_helpers.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

// SetConfigValue stores no language that is absent here. language_resources.cpp has its own table
// of the same six codes, so a new one belongs in both.
constexpr const char* kLanguages[] = {"en", "pl", "es", "it", "fr", "jpn"};

// Rows must follow ConfigIndex, because entries are read and special-cased by position. A missing
// row would still compile and leave an entry with an empty key at the end.
std::array<ConfigEntry, ConfigEntryCount> BuildDefaults() {
  // Version is derived from the number, as every other module compares it
  // as a text.
  return {{
      {wxS("Version"), wxString::FromAscii(IntToString(240).c_str())},
      {wxS("Language"), wxS("en")},
      {wxS("FirstAndLastName"), wxS("-")},
      {wxS("NickName"), wxS("-")},
      {wxS("Email"), wxS("-")},
      {wxS("Country"), wxS("250")},
      {wxS("Sounds"), wxS("1")},
      {wxS("AutoSave"), wxS("1")},
      {wxS("AutoCheckUpdate"), wxS("1")},
      {wxS("LastCheck"), wxS("-")},
      {wxS("RunTime"), wxS("0")},
      {wxS("ShareStats"), wxS("1")},
      {wxS("HideSerial"), wxS("0")},
      {wxS("PrivatePolicyAgreement"), wxS("0")},
      {wxS("ImgFirmEdit"), wxS("table")},
      {wxS("FastRead"), wxS("1")},
      {wxS("FineCalibrationWarning"), wxS("1")},
      {wxS("NoCalibrationReadings"), wxS("0")},
  }};
}

void TraceWriteFailure(const std::string& path, const std::string& reason) {
  TraceLine() << "\nCONFIG: unable to write " << path << ": " << reason;
}

}  // namespace

const std::array<ConfigEntry, ConfigEntryCount>& ConfigDefaults() {
  static const std::array<ConfigEntry, ConfigEntryCount> defaults = BuildDefaults();
  return defaults;
}

std::string DefaultConfigFilePath() { return JoinPath(ConfigFolder(), "config.ini"); }

bool ConfigFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool ConfigFileExists() { return ConfigFileExists(DefaultConfigFilePath()); }

ConfigStore::ConfigStore() : ConfigStore(DefaultConfigFilePath()) {}

ConfigStore::ConfigStore(std::string path) : m_path(std::move(path)), m_entries(ConfigDefaults()) {}

bool ConfigStore::FileExists() const { return ConfigFileExists(m_path); }

bool ConfigStore::FileReadOnly() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(m_path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  // Only the owner's bit decides: mode 0464 counts as read-only although the group may write.
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Entries that the file does not mention keep their current values, and for a repeated key the
// last accepted line wins.
bool ConfigStore::ReadConfigFile() {
  std::vector<TextLine> lines;
  if (!ReadTextFileLines(m_path, lines)) return false;

  bool result = true;
  for (const TextLine& line : lines) {
    if (line.valid && line.text.empty()) {
      TraceLine() << "\nCONFIG: empty line detected\n";
      result = false;
      continue;
    }
    // Keys and values stay Unicode; only a line that its own encoding
    // could not represent is unusable, and it then counts as a line
    // without "=" (its key keeps the value it has).
    const std::string text = line.valid ? line.text : std::string();
    // Only the first sign splits, so "NickName=a=b" gives the value "a=b". Blanks are not trimmed:
    // "NickName =a" has the key "NickName " and matches no entry.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
      TraceLine() << "\nCONFIG: nie znaleziono znaku rownosci";
      result = false;
      continue;
    }
    const std::string key = text.substr(0, eq);
    const std::string value = text.substr(eq + 1);
    // False does not always mean that nothing changed: an unlisted language such as "de" stores
    // "en" and still marks the read as failed.
    if (!SetConfigValue(wxString::FromUTF8(key), wxString::FromUTF8(value))) {
      TraceLine() << "\nCONFIG: invalid parameter";
      result = false;
    }
    TraceLine() << "\nCONFIG: configParameter = >" << key << "<; configValue = >" << value << "<";
  }
  return result;
}

// Returns false so that callers can leave with it directly. It does not touch m_writeError, which
// must be set beforehand.
bool ConfigStore::Fail(ConfigWriteFailure failure, const std::string& reason) {
  m_writeFailure = failure;
  TraceWriteFailure(m_path, reason);
  return false;
}

bool ConfigStore::WriteConfigFile() {
  namespace fs = std::filesystem;
  m_writeFailure = ConfigWriteFailure::Written;
  m_writeError.clear();
  std::error_code ec;
  const fs::path target = fs::path(m_path);
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) return Fail(ConfigWriteFailure::NotAFile, "not a regular file");
    // By the bits, not by access(2): root may write and read any file, and
    // would drop the protection the user gave it.
    if (FileReadOnly()) return Fail(ConfigWriteFailure::ReadOnly, "the file is read-only");
    // A file we may not even read is not ours to replace: what it holds
    // was never read.
    if ((status.permissions() & fs::perms::owner_read) == fs::perms::none) {
      return Fail(ConfigWriteFailure::Unreadable, "the file is unreadable");
    }
    // The owner's bit may be set while this process still has no access, for example to another
    // user's file, so opening is tried as well.
    std::ifstream probe(m_path, std::ios::binary);
    if (!probe) return Fail(ConfigWriteFailure::Unreadable, "the file cannot be opened");
  }
  const std::string folder = target.parent_path().string();
  // A bare file name has an empty parent path, and then there is no folder to make.
  if (!folder.empty() && !EnsureFolder(folder)) {
    return Fail(ConfigWriteFailure::FolderMissing, "the folder cannot be created");
  }

  std::string bytes;
  for (const ConfigEntry& entry : m_entries) {
    bytes += entry.key.utf8_string();
    bytes += '=';
    bytes += entry.value.utf8_string();
    bytes += "\r\n";
  }

  // Mode 0600 suits the account data the file holds.
  const AtomicWriteResult written = WriteFileAtomically(m_path, bytes, 0600);
  if (!written.ok) {
    m_writeError = written.error;
    // Whatever stopped the atomic write ends up under this one reason, a full disk included, which
    // is why its remedy also mentions room on the disk.
    return Fail(ConfigWriteFailure::FolderNotWritable, written.error);
  }
  return true;
}

ConfigWriteProblem ConfigStore::WriteProblem() const {
  const std::string folder = std::filesystem::path(m_path).parent_path().string();
  const std::string quotedPath = "\"" + m_path + "\"";
  const std::string quotedFolder = "\"" + folder + "\"";
  switch (m_writeFailure) {
    case ConfigWriteFailure::Written:
      break;
    case ConfigWriteFailure::NotAFile:
      return {m_path + " is not a file", "move what stands there out of the way"};
    case ConfigWriteFailure::ReadOnly:
      return {m_path + " is read-only, so it was left as it is", "make it writable (chmod u+w " + quotedPath + ")"};
    case ConfigWriteFailure::Unreadable:
      return {m_path + " is unreadable (its owner may not read it), so it was left as it is",
              "make it readable (chmod u+r " + quotedPath + ")"};
    case ConfigWriteFailure::FolderMissing:
      return {"its folder " + folder + " is missing and could not be made",
              "make the folder (mkdir -p " + quotedFolder + ") and check that you may write to it"};
    case ConfigWriteFailure::FolderNotWritable:
      return {"the folder " + folder + " may not be written (" + m_writeError + ")",
              "make it writable (chmod u+w " + quotedFolder + ") and check that its disk has room"};
  }
  return {};
}

wxString ConfigStore::GetConfigValue(int index) const {
  if (index < 0 || index >= ConfigEntryCount) return wxString();
  return m_entries[static_cast<std::size_t>(index)].value;
}

bool ConfigStore::SetConfigValue(const wxString& key, const wxString& value) {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].key != key) continue;
    ConfigEntry& entry = m_entries[i];
    // The given text is dropped, so a file with "Version=239" leaves "240" in place and does not
    // fail the read.
    if (i == E_Config_Version) {
      entry.value = ConfigDefaults()[i].value;
      return true;
    }
    if (i == E_Config_Language) {
      for (const char* code : kLanguages) {
        if (value == wxString::FromAscii(code)) {
          entry.value = value;
          return true;
        }
      }
      entry.value = ConfigDefaults()[i].value;
      return false;
    }
    // Other values are stored unchecked, so whoever reads one has to validate it, as
    // StoredRunTimeSeconds does.
    entry.value = value;
    return true;
  }
  return false;
}

std::int32_t StoredRunTimeSeconds(const wxString& value) {
  wxString text = value;
  text.Trim(true).Trim(false);
  // Ten digits reach at most 9999999999, which the 64-bit sum holds without overflow. Leading
  // zeros count too, so "00000000005" with its eleven characters reads as 0.
  if (text.empty() || text.length() > 10) return 0;
  std::int64_t seconds = 0;
  for (const wxUniChar c : text) {
    if (c < '0' || c > '9') return 0;
    seconds = seconds * 10 + (static_cast<int>(c.GetValue()) - '0');
  }
  // "2147483648" passes the length check but is one above INT32_MAX, so it gives 0.
  return seconds > INT32_MAX ? 0 : static_cast<std::int32_t>(seconds);
}

}  // namespace voltrane
