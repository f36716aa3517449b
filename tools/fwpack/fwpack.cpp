// voltrane-fwpack: makes firmware image files for the adapter, the unit and
// the Korvaline, in either header format, for tests, the emulator and
// development. The key secret comes from --secret-file, --secret, or else
// is the program's built-in default; it is never printed.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "device/crypto_wrapper.h"
#include "device/firmware_file.h"
#include "device/firmware_pack.h"

namespace {

using voltrane::FirmwareKind;
using voltrane::FirmwarePackOptions;

constexpr const char* kUsage =
    "usage: voltrane-fwpack --kind adapter|unit|korvaline --format 1|2\n"
    "         (--image IMAGE.bin | --random-image BYTES) --out FILE.bin\n"
    "         [--version 1.8] [--beta 5] [--device-letter B] [--type-letter B]\n"
    "         [--edition 0] [--name ZIREL] [--board 1.0] [--serial 0000000000]\n"
    "         [--secret TEXT | --secret-file PATH]\n"
    "Format 1: name, board version, software version text (3 characters), serial.\n"
    "Format 2 (unit and Korvaline): device letter B/U/A/Q/K, version with an\n"
    "optional beta number, firmware-type letter A/B/P/T/X, edition byte.\n"
    "Without --secret or --secret-file the built-in default key secret is used\n"
    "(the program's FirmwareKeySecret when installation.ini sets none).\n";

// Returns the exit status, so that main can print and leave with one `return Fail(...)`.
int Fail(const std::string& text) {
  std::cerr << "voltrane-fwpack: " << text << "\n";
  return 2;
}

// Replaces whatever `bytes` held. An empty file counts as read and leaves it empty, so callers
// that need content must check for it.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Whole decimal number in [low, high], or nothing.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
  // Without this test an empty text would pass as 0, since strtol then stops at once on the
  // terminating zero.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for this one.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be used up: "12x" stops at the x and is refused. Leading blanks and a sign
  // are accepted by strtol, so "+5" gives 5.
  if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
  return value;
}

// Only the length is checked: any single byte passes, while a letter that takes two bytes in UTF-8
// is refused.
std::optional<char> ParseLetter(const std::string& text) {
  if (text.size() != 1) return std::nullopt;
  return text[0];
}

}  // namespace

// Gathers all options first, then checks them, loads the secret and the image, packs, and only
// then opens the output, so a bad option leaves an existing output file untouched. Every failure
// returns 2; help and a written file return 0.
int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--help" || key == "-h") {
      std::cout << kUsage;
      return 0;
    }
    static const char* const kKnown[] = {"--kind",   "--format",        "--version",     "--beta",
                                         "--device-letter", "--type-letter", "--edition", "--name",
                                         "--board",  "--serial",        "--secret",      "--secret-file",
                                         "--image",  "--random-image",  "--out"};
    bool known = false;
    for (const char* name : kKnown) known = known || key == name;
    if (!known) return Fail("unknown option " + key + "\n" + kUsage);
    if (i + 1 >= argc) return Fail("option " + key + " needs a value");
    // A repeated option is refused, so neither value silently wins.
    if (args.count(key) != 0) return Fail("option " + key + " given twice");
    // The value is taken as it stands, even when it looks like an option: `--out --help` names a
    // file "--help" and shows no help.
    args[key] = argv[++i];
  }

  FirmwarePackOptions options;
  // Indexing the map adds an empty entry for a missing key. That suits the required options, whose
  // empty text is refused below; the optional ones are tested with count() before they are
  // indexed, so absence stays distinct from an empty value.
  const std::string kind = args["--kind"];
  if (kind == "adapter") {
    options.kind = FirmwareKind::Adapter;
  } else if (kind == "unit") {
    options.kind = FirmwareKind::Unit;
  } else if (kind == "korvaline") {
    options.kind = FirmwareKind::Korvaline;
  } else {
    return Fail("--kind is adapter, unit or korvaline\n" + std::string(kUsage));
  }
  const auto format = ParseNumber(args["--format"], 1, 2);
  if (!format) return Fail("--format is 1 or 2");
  options.format = static_cast<int>(*format);
  // An option that is not given leaves the default that FirmwarePackOptions carries.
  if (args.count("--version")) options.version = args["--version"];
  if (args.count("--beta")) {
    const auto beta = ParseNumber(args["--beta"], 0, 99);
    if (!beta) return Fail("--beta is 0 to 99");
    options.beta = static_cast<int>(*beta);
  }
  if (args.count("--device-letter")) {
    const auto letter = ParseLetter(args["--device-letter"]);
    if (!letter) return Fail("--device-letter is one letter");
    options.deviceLetter = *letter;
  }
  if (args.count("--type-letter")) {
    const auto letter = ParseLetter(args["--type-letter"]);
    if (!letter) return Fail("--type-letter is one letter");
    options.typeLetter = *letter;
  }
  if (args.count("--edition")) {
    const auto edition = ParseNumber(args["--edition"], 0, 255);
    if (!edition) return Fail("--edition is 0 to 255");
    options.edition = static_cast<std::uint8_t>(*edition);
  }
  if (args.count("--name")) options.name = args["--name"];
  if (args.count("--board")) options.boardVersion = args["--board"];
  if (args.count("--serial")) options.serialNumber = args["--serial"];

  if (args.count("--secret") && args.count("--secret-file")) {
    return Fail("give --secret or --secret-file, not both");
  }
  if (args.count("--secret")) {
    options.secret = args["--secret"];
  } else if (args.count("--secret-file")) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(args["--secret-file"], bytes)) return Fail("cannot read the secret file");
    options.secret.assign(bytes.begin(), bytes.end());
    // Editors end a file with a line break that is not part of the secret: "abc\r\n" becomes
    // "abc". Trailing spaces stay, and a secret given with --secret is not trimmed at all.
    while (!options.secret.empty() && (options.secret.back() == '\n' || options.secret.back() == '\r')) {
      options.secret.pop_back();
    }
  } else {
    options.secret = voltrane::DefaultFirmwareKeySecret;
  }
  // Tested after the trimming, so a secret file holding nothing but line breaks is caught here
  // too.
  if (options.secret.empty()) return Fail("the key secret is empty");

  std::vector<std::uint8_t> image;
  if (args.count("--image") && args.count("--random-image")) {
    return Fail("give --image or --random-image, not both");
  }
  if (args.count("--image")) {
    if (!ReadFile(args["--image"], image)) return Fail("cannot read the image " + args["--image"]);
  } else if (args.count("--random-image")) {
    // The upper limit is 16777216 bytes, checked before the buffer is allocated.
    const auto size = ParseNumber(args["--random-image"], 0, 16L * 1024 * 1024);
    if (!size) return Fail("--random-image is a byte count up to 16 MiB");
    image.resize(static_cast<std::size_t>(*size));
    if (voltrane::CryptoWrapper::RandomBytes(image.data(), image.size()) != 0) {
      return Fail("no random bytes");
    }
  } else {
    return Fail("give --image or --random-image\n" + std::string(kUsage));
  }
  if (!args.count("--out")) return Fail("give --out");

  std::string error;
  const std::vector<std::uint8_t> file = voltrane::PackFirmwareFile(options, image, &error);
  // An empty result is the sign of failure, and `error` then carries the reason.
  if (file.empty()) return Fail(error);

  const std::string out = args["--out"];
  std::ofstream stream(out, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // Closing flushes the buffer, so a write that fails only at the end, on a full disk for
  // instance, still shows in the test below. A failed open shows there as well.
  stream.close();
  if (!stream) return Fail("cannot write " + out);

  // Counted over the input image, not over the packed file, whose size is printed beside it.
  const std::size_t blocks = voltrane::CountBlocks(image.data(), image.size());
  std::cout << out << ": " << file.size() << " bytes, " << blocks << " blocks\n";
  const std::size_t limit = options.kind == FirmwareKind::Adapter ? voltrane::kMaxAdapterFirmwareBlocks
                                                                  : voltrane::kMaxUnitFirmwareBlocks;
  // Exactly `limit` blocks pass without a word. Beyond that the file has already been written and
  // stays, and the exit status is still 0.
  if (blocks > limit) {
    std::cerr << "voltrane-fwpack: warning: more than " << limit
              << " blocks; the program refuses this file\n";
  }
  return 0;
}
