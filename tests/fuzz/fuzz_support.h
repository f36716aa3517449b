// What the fuzz targets share: silencing the trace (the parsers write it to
// standard output, which would slow the fuzzer to a crawl), a private
// scratch folder for the parsers that read files, an input reader, and a
// check that stops the run with a message when a promised property fails.
// One fuzzing process at a time per folder; no threads.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

// Stops the run (libFuzzer saves the input) when `condition` is false.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

namespace voltrane::fuzz {

// Trace lines on std::cout are dropped from now on.
inline void SilenceTrace() { std::cout.setstate(std::ios::badbit); }

// A folder of this process's own (on /dev/shm when there is one, so that the
// parsers' fsync calls cost nothing), removed when the process ends.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "voltrane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    static const std::string made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern;
  }();
  return folder;
}

// Replaces the file at `path` with the bytes and gives it `mode`.
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                      mode_t mode = 0600) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  FUZZ_CHECK(out.good());
  FUZZ_CHECK(chmod(path.c_str(), mode) == 0);
}

// Takes the input apart front to back; past its end every read gives 0 or
// nothing.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  bool Empty() const { return m_position >= m_size; }
  std::size_t Remaining() const { return m_size - m_position; }
  std::uint8_t Byte() { return Empty() ? 0 : m_data[m_position++]; }
  // Up to `count` bytes, fewer at the end.
  std::string Bytes(std::size_t count) {
    const std::size_t n = count < Remaining() ? count : Remaining();
    std::string out(reinterpret_cast<const char*>(m_data + m_position), n);
    m_position += n;
    return out;
  }
  std::string Rest() { return Bytes(Remaining()); }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_position = 0;
};

}  // namespace voltrane::fuzz
