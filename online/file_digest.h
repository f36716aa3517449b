// MD5 digest texts as the update list writes them: the 16 digest bytes as
// two lower-case hexadecimal digits each, joined by "-" (47 characters).
// Comparisons of digest texts are exact. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace voltrane {

// Digest text of the whole file at `path`. False, `digest` unchanged and
// "<path> can't be opened.\n" on the trace when the file cannot be opened;
// false with `digest` unchanged too when a read fails part-way.
bool FileMd5Hex(const std::string& path, std::string& digest);

// Digest text of `size` bytes in memory.
std::string Md5Hex(const std::uint8_t* data, std::size_t size);

}  // namespace voltrane
