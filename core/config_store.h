// The program's options, backed by config.ini: 18 key/value texts in a fixed
// order, read by index, set by key, written whole.
// Not thread-safe: one instance, used on the interface thread only.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <string>

namespace voltrane {

struct ConfigEntry {
  wxString key;
  wxString value;
};

inline constexpr int ConfigEntryCount = 18;

// Indices of the options, in file order.
enum ConfigIndex : int {
  E_Config_Version = 0,
  E_Config_Language,
  E_Config_FirstAndLastName,
  E_Config_NickName,
  E_Config_Email,
  E_Config_Country,
  E_Config_Sounds,
  E_Config_AutoSave,
  E_Config_AutoCheckUpdate,
  E_Config_LastCheck,
  E_Config_RunTime,
  E_Config_ShareStats,
  E_Config_HideSerial,
  E_Config_PrivatePolicyAgreement,
  E_Config_ImgFirmEdit,
  E_Config_FastRead,
  E_Config_FineCalibrationWarning,
  E_Config_NoCalibrationReadings,
};

// The 18 keys and their default values, in index order. Built on first use,
// so that it is ready whenever another static object asks for it.
const std::array<ConfigEntry, ConfigEntryCount>& ConfigDefaults();

// ConfigFolder() + "/config.ini".
std::string DefaultConfigFilePath();

// Whether a regular file exists at `path`.
bool ConfigFileExists(const std::string& path);
// ConfigFileExists(DefaultConfigFilePath()).
bool ConfigFileExists();

// The running time that the option RunTime holds, in seconds: its text as
// the counter writes it, a decimal number from 0 to 2147483647 (blanks
// around it allowed). Anything else (negative, not a number, beyond that
// range, trailing text) is damaged and reads as 0.
std::int32_t StoredRunTimeSeconds(const wxString& value);

// Why the last WriteConfigFile left config.ini as it was.
enum class ConfigWriteFailure {
  Written,            // it was written (or not tried yet)
  NotAFile,           // a folder or a device stands where the file belongs
  ReadOnly,           // the owner's write bit is off (FileReadOnly)
  Unreadable,         // the owner's read bit is off, or the file cannot be opened
  FolderMissing,      // its folder is missing and could not be made
  FolderNotWritable,  // the new file could not be written into its folder
};

// What stood in the way of a write, for the user: `what` says what happened
// ("/home/u/.config/voltrane/config.ini is read-only, so it was left as it
// is"), `remedy` what to do about it ("make it writable (chmod u+w
// "...")"); both without a full stop. Both empty for Written.
struct ConfigWriteProblem {
  std::string what;
  std::string remedy;
};

class ConfigStore {
 public:
  // Holds the defaults; backed by DefaultConfigFilePath().
  ConfigStore();
  // Holds the defaults; backed by the file at `path` (UTF-8).
  explicit ConfigStore(std::string path);

  const std::string& FilePath() const { return m_path; }
  // Whether the backing file exists (a regular file).
  bool FileExists() const;
  // Whether the backing file exists and its owner may not write it (the
  // owner's write bit is off, e.g. mode 0444): the user has protected it,
  // and WriteConfigFile leaves it as it is. Decided by the bits alone, so
  // that it holds for root too.
  bool FileReadOnly() const;

  // Applies the backing file to the store. True only when the file could be
  // opened and every line was accepted; bad lines are skipped with a trace
  // line and the others still applied. A missing file: false, no change.
  bool ReadConfigFile();

  // Writes the 18 entries as "key=value" CR LF lines, UTF-8 without
  // byte-order mark, creating the folder when needed. The file is replaced
  // in one step (temporary file beside it, flushed to disk, renamed over
  // it), so a failure leaves the old file whole. A read-only file
  // (FileReadOnly) is not replaced, nor one that its owner may not read
  // (the owner's read bit off, by the bits alone as for the read-only one,
  // or one that cannot be opened): what it holds would be lost unseen.
  // False, with a trace line, when it could not be written; the reason is
  // then LastWriteFailure.
  bool WriteConfigFile();
  ConfigWriteFailure LastWriteFailure() const { return m_writeFailure; }
  // The user's texts of LastWriteFailure for this file.
  ConfigWriteProblem WriteProblem() const;

  // The value at `index`; the empty text for an index outside 0..17.
  wxString GetConfigValue(int index) const;

  // Sets the entry named `key` (exact, case-sensitive). "Version" always
  // stays "240" (true); "Language" accepts only en, pl, es, it, fr, jpn,
  // anything else stores "en" and gives false; an unknown key gives false.
  bool SetConfigValue(const wxString& key, const wxString& value);

 private:
  bool Fail(ConfigWriteFailure failure, const std::string& reason);

  std::string m_path;
  std::array<ConfigEntry, ConfigEntryCount> m_entries;
  ConfigWriteFailure m_writeFailure = ConfigWriteFailure::Written;
  std::string m_writeError;  // the atomic write's own reason
};

}  // namespace voltrane
