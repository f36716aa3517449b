// config.ini on any bytes: the store reads the file, keeps the 18 options
// (Version and Language only with their allowed values), writes them back
// whole, and reading that file again gives the same options, with every
// line accepted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/config_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = voltrane::fuzz::ScratchFolder();
  const std::string path = folder + "/config.ini";
  voltrane::fuzz::WriteFile(path, data, size);

  voltrane::ConfigStore store(path);
  (void)store.ReadConfigFile();
  FUZZ_CHECK(store.GetConfigValue(voltrane::E_Config_Version) == wxS("240"));
  const wxString language = store.GetConfigValue(voltrane::E_Config_Language);
  FUZZ_CHECK(language == wxS("en") || language == wxS("pl") || language == wxS("es") ||
             language == wxS("it") || language == wxS("fr") || language == wxS("jpn"));

  voltrane::ConfigStore copy(folder + "/written.ini");
  for (int i = 0; i < voltrane::ConfigEntryCount; ++i) {
    copy.SetConfigValue(voltrane::ConfigDefaults()[static_cast<std::size_t>(i)].key, store.GetConfigValue(i));
  }
  FUZZ_CHECK(copy.WriteConfigFile());
  voltrane::ConfigStore reread(copy.FilePath());
  const bool clean = reread.ReadConfigFile();
  for (int i = 0; i < voltrane::ConfigEntryCount; ++i) {
    FUZZ_CHECK(reread.GetConfigValue(i) == store.GetConfigValue(i));
  }
  FUZZ_CHECK(clean);
  return 0;
}
