// A device's program memory as the bootloader sees it: numbered 128-byte
// blocks and the per-block check table (XOR of each block's 128 bytes).
// The table is what the device last computed: it changes only through
// Recalculate(), not through block writes, as on the device. Plain value
// type, not thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voltrane {

inline constexpr std::size_t kStoreBlockSize = 128;
// A check table reply holds at most 251 check bytes (255-byte frame); the
// store is a little smaller so that the whole table always fits.
inline constexpr std::size_t kBlockCapacity = 250;

class BlockStore {
 public:
  // `installed` blocks of pseudo-random program (from `seed`), the rest
  // erased (0xFF); the table is computed.
  BlockStore(std::uint32_t seed, std::size_t installed);

  // Stores a block; false when the index is outside the store.
  bool Write(std::size_t index, const std::uint8_t* data);
  void Recalculate();
  // The check table as the last recalculation left it, `TableLength()` entries.
  std::vector<std::uint8_t> Table() const;
  std::size_t TableLength() const { return m_tableLength; }
  // The Korvaline announces how many blocks follow; its table has that length.
  void SetTableLength(std::size_t n);

  const std::array<std::uint8_t, kStoreBlockSize>& Block(std::size_t index) const { return m_blocks.at(index); }
  std::uint8_t CheckOf(std::size_t index) const;
  std::size_t Writes() const { return m_writes; }

 private:
  std::vector<std::array<std::uint8_t, kStoreBlockSize>> m_blocks;
  std::vector<std::uint8_t> m_table;
  std::size_t m_tableLength = kBlockCapacity;
  std::size_t m_writes = 0;
};

}  // namespace voltrane
