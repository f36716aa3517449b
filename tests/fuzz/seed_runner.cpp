// Runs one fuzz target's LLVMFuzzerTestOneInput over the seeds of its
// corpus folder, without libFuzzer, so that the ordinary test build
// notices at once when a target's properties no longer match the code.
//
//   fuzz_seeds_<name> SEED_FOLDER
//
// Seeds are read as make_seeds.py reads them: a file ending in ".hex" holds
// bytes as pairs of hexadecimal digits ("#" starts a comment to the end of
// the line, blanks do not count), any other file is taken byte for byte.
// Each seed's name is written to standard error before it runs, so that a
// failed property (FUZZ_CHECK aborts) names its seed. Exit status 0 when
// every seed ran; 1 for a folder without seeds or a seed that is not read.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Only some targets have one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::optional<std::vector<std::uint8_t>> HexBytes(const std::string& text) {
  std::string digits;
  bool comment = false;
  for (const char c : text) {
    if (c == '\n') comment = false;
    if (comment || std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits += c;
  }
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 1;
  }
  std::vector<std::filesystem::path> seeds;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  if (ec || seeds.empty()) {
    std::fprintf(stderr, "%s: no seeds\n", argv[1]);
    return 1;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const std::filesystem::path& seed : seeds) {
    std::ifstream in(seed, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "%s: cannot be read\n", seed.c_str());
      return 1;
    }
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (seed.extension() == ".hex") {
      const auto decoded = HexBytes(text);
      if (!decoded) {
        std::fprintf(stderr, "%s: not pairs of hexadecimal digits\n", seed.c_str());
        return 1;
      }
      bytes = *decoded;
    }
    std::fprintf(stderr, "seed %s (%zu bytes)\n", seed.filename().c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::fprintf(stderr, "%zu seeds passed\n", seeds.size());
  return 0;
}
