// texts.txt on any bytes: the language resources hold one text per line,
// in order, and give the empty text past the end.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/language_resources.h"
#include "core/text_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string root = voltrane::fuzz::ScratchFolder();
  static const bool made = std::filesystem::create_directories(root + "/resources/texts/pl");
  (void)made;
  voltrane::fuzz::WriteFile(root + "/resources/texts/pl/texts.txt", data, size);

  const voltrane::LanguageResources texts("pl", root);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = voltrane::DecodeTextLines(bytes);
  FUZZ_CHECK(texts.TextCount() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(texts.GetText(static_cast<int>(i)).utf8_string() == lines[i].text);
  }
  FUZZ_CHECK(texts.GetText(static_cast<int>(lines.size())).empty());
  FUZZ_CHECK(texts.GetText(-1).empty());
  return 0;
}
