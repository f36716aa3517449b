#include "core/installation_settings.h"

#include <filesystem>
#include <system_error>

#include "core/text_file_reader.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

struct SettingRow {
  const char* key;
  const char* defaultValue;
  bool secret;     // only from a file the user alone can read; never shown
  bool httpsOnly;  // an address that data is fetched from or sent to
};

// Placeholders under the reserved ".invalid" domain: a deployment that
// forgets installation.ini fails to connect instead of talking to a stranger.
constexpr SettingRow kSettings[] = {
    {"UpdateBaseUrl", "https://updates.voltrane.invalid/VLT2/", false, true},
    {"StatsServerUrl", "https://stats.voltrane.invalid", false, true},
    {"SmtpServer", "smtp://mail.voltrane.invalid:587", false, false},
    {"SmtpUser", "reports@voltrane.invalid", false, false},
    {"MailSender", "reports@voltrane.invalid", false, false},
    {"SupportAddress", "support@voltrane.invalid", false, false},
    {"WebHome", "https://www.voltrane.invalid/", false, false},
    {"WebRankings", "https://www.voltrane.invalid/rankings", false, false},
    {"WebStore",
     "https://www.voltrane.invalid/online-store/online-store-2/zirel-advanced-editon-upgrade-detail",
     false, false},
    {"CaBundle", "", false, false},
    {"SmtpPassword", "", true, false},
    {"FirmwareKeySecret", DefaultFirmwareKeySecret, true, false},
};

const SettingRow* FindRow(const std::string& key) {
  for (const SettingRow& row : kSettings) {
    if (key == row.key) return &row;
  }
  return nullptr;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

InstallationSettings::InstallationSettings() {
  for (const SettingRow& row : kSettings) m_values[row.key] = row.defaultValue;
}

InstallationSettings& InstallationSettings::Get() {
  static InstallationSettings* settings = [] {
    auto* loaded = new InstallationSettings();  // lives to the process end, like its readers
    loaded->Load(DefaultFiles());
    return loaded;
  }();
  return *settings;
}

std::vector<std::string> InstallationSettings::DefaultFiles() {
  return {JoinPath(ProgramDataFolder(), "installation.ini"),
          JoinPath(ConfigFolder(), "installation.ini")};
}

bool InstallationSettings::Load(const std::vector<std::string>& files) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_values.clear();
  m_errors.clear();
  m_refusals.clear();
  m_acceptedFromFile.clear();
  for (const SettingRow& row : kSettings) m_values[row.key] = row.defaultValue;
  for (const std::string& path : files) LoadFile(path);
  for (const std::string& error : m_errors) TraceLine() << "\nINSTALLATION: " << error;
  return m_errors.empty();
}

void InstallationSettings::LoadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // every file is optional
  std::string bytes;
  bool privateToUser = false;
  std::string why;
  if (!ReadFileAndPrivacy(path, bytes, privateToUser, &why)) {
    m_errors.push_back(path + ": cannot be read (" + why + ")");
    return;
  }
  const std::vector<TextLine> lines = DecodeTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path + ":" + std::to_string(i + 1) + ": ";
    const std::string text = Trim(lines[i].text);
    if (text.empty() || text[0] == '#') continue;
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
      m_errors.push_back(where + "no \"=\" in the line");
      continue;
    }
    const std::string key = Trim(text.substr(0, eq));
    const std::string value = Trim(text.substr(eq + 1));
    const SettingRow* row = FindRow(key);
    if (!row) {
      m_errors.push_back(where + "unknown setting \"" + key + "\"");
      continue;
    }
    std::string refused;
    if (!lines[i].valid) {
      refused = "the line is not readable text";
    } else if (row->secret && !privateToUser) {
      refused = "a file holding a secret must belong to you and be readable by you alone (chmod 600 " + path + ")";
    } else if (row->httpsOnly && value.rfind("https://", 0) != 0) {
      refused = "it must be an https:// address";
    }
    if (!refused.empty()) {
      m_errors.push_back(where + key + " ignored: " + refused);
      // For a secret or an address data goes to, a value accepted from an
      // earlier file stays in force; otherwise the refusal stands, and the
      // built-in value does not step in (the web pages keep theirs).
      if ((row->secret || row->httpsOnly) && !m_acceptedFromFile.count(row->key)) {
        m_refusals[row->key] = key + " in " + path + " was refused: " + refused;
        m_values[row->key].clear();
      }
      continue;
    }
    m_values[row->key] = value;
    // A later file that holds the setting properly mends an earlier refusal.
    m_refusals.erase(row->key);
    m_acceptedFromFile.insert(row->key);
  }
}

std::string InstallationSettings::Value(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_values.find(key);
  return it == m_values.end() ? std::string() : it->second;
}

std::string InstallationSettings::Refusal(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_refusals.find(key);
  return it == m_refusals.end() ? std::string() : it->second;
}

std::vector<std::string> InstallationSettings::Errors() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_errors;
}

}  // namespace voltrane
