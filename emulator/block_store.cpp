/*
 * Holds a device's program blocks and a separate table of their XOR checks. The constructor fills
 * the blocks and computes the table once. After that Write touches only the blocks, so Table can
 * lag behind until Recalculate runs, while CheckOf reads the block as it is now.
 */
#include "emulator/block_store.h"

#include <algorithm>

#include "emulator/request_parser.h"

namespace voltrane {

BlockStore::BlockStore(std::uint32_t seed, std::size_t installed)
    : m_blocks(kBlockCapacity), m_table(kBlockCapacity, 0) {
  // Xorshift never leaves a zero state, so seed 0 is replaced by a nonzero constant.
  std::uint32_t x = seed == 0 ? 0x2545F491u : seed;
  for (std::size_t b = 0; b < m_blocks.size(); ++b) {
    for (std::uint8_t& byte : m_blocks[b]) {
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
  if (index >= m_blocks.size()) return false;
  std::copy(data, data + kStoreBlockSize, m_blocks[index].begin());
  ++m_writes;
  return true;
}

void BlockStore::Recalculate() {
  for (std::size_t b = 0; b < m_blocks.size(); ++b) m_table[b] = CheckOf(b);
}

std::vector<std::uint8_t> BlockStore::Table() const {
  return std::vector<std::uint8_t>(m_table.begin(), m_table.begin() + static_cast<std::ptrdiff_t>(m_tableLength));
}

// Cut to the capacity because Table copies this many entries from a table of that size.
void BlockStore::SetTableLength(std::size_t n) { m_tableLength = std::min(n, kBlockCapacity); }

std::uint8_t BlockStore::CheckOf(std::size_t index) const {
  return XorCheck(m_blocks.at(index).data(), kStoreBlockSize);
}

}  // namespace voltrane
