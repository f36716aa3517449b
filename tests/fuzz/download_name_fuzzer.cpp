// Names from the update list on any bytes: a name that passes the check is
// one file name in one folder, and its address segment holds no separator.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "online/download_name.h"
#include "online/update_locations.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string error = voltrane::DownloadNameError(name);
  FUZZ_CHECK(error.find('\n') == std::string::npos);

  const std::string segment = voltrane::EscapeUrlSegment(name);
  FUZZ_CHECK(segment.find_first_of("/?#&\\ \r\n") == std::string::npos);
  if (!error.empty()) return 0;

  FUZZ_CHECK(!name.empty() && name.size() <= 200);
  FUZZ_CHECK(name != "." && name != ".." && name[0] != '.');
  const std::filesystem::path path = std::filesystem::path("/cache/installers") / name;
  FUZZ_CHECK(path.parent_path() == "/cache/installers");
  FUZZ_CHECK(path.filename() == name);
  for (char c : name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  return 0;
}
