#include "emulator/block_store.h"

#include <algorithm>

#include "emulator/request_parser.h"

namespace voltrane {

BlockStore::BlockStore(std::uint32_t seed, std::size_t installed)
    : blocks_(kBlockCapacity), table_(kBlockCapacity, 0) {
  std::uint32_t x = seed == 0 ? 0x2545F491u : seed;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    for (std::uint8_t& byte : blocks_[b]) {
      if (b < installed) {
        // xorshift32: a fixed, seed-dependent stand-in for a program.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x >> 24);
      } else {
        byte = 0xFF;
      }
    }
  }
  Recalculate();
}

bool BlockStore::Write(std::size_t index, const std::uint8_t* data) {
  if (index >= blocks_.size()) return false;
  std::copy(data, data + kStoreBlockSize, blocks_[index].begin());
  ++writes_;
  return true;
}

void BlockStore::Recalculate() {
  for (std::size_t b = 0; b < blocks_.size(); ++b) table_[b] = CheckOf(b);
}

std::vector<std::uint8_t> BlockStore::Table() const {
  return std::vector<std::uint8_t>(table_.begin(), table_.begin() + static_cast<std::ptrdiff_t>(table_length_));
}

void BlockStore::SetTableLength(std::size_t n) { table_length_ = std::min(n, kBlockCapacity); }

std::uint8_t BlockStore::CheckOf(std::size_t index) const {
  return XorCheck(blocks_.at(index).data(), kStoreBlockSize);
}

}  // namespace voltrane
