// The adapter's command set as data: one row per command with its letter,
// frame length, payload, tries, read time-out and reply check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voltrane {

enum AdapterCommand : int {
  ADP_SET_MODE = 0,
  ADP_HELLO = 1,
  ADP_SET_POWER = 2,
  ADP_GET_VERSION = 3,
  ADP_RESET = 4,
  ADP_GET_SERIAL = 5,
  ADP_GET_PCB_DATA = 6,
  ADP_CLEAR_PROGRAM_FLAG = 7,
  ADP_WRITE_BLOCK = 8,
  ADP_GET_LRC_TABLE = 9,
  ADP_RECALCULATE_LRC_TABLE = 10,
  ADP_RUN_NEW_PROGRAM = 11,
  ADP_SET_REGIONAL_LOCK = 12,
  ADP_SET_TURBO = 13,
};

inline constexpr int kAdapterCommandCount = 14;

// What follows the letter in the request.
enum class AdapterPayload {
  kNone,
  kMode,          // m_adapterMode
  kPower,         // m_powerOn
  kRegionalLock,  // m_regionalLock
  kTurbo,         // m_turbo
  kBlock,         // m_adapterBlockIndex, then that block's 128 data bytes
};

// What a valid reply must carry and what is kept of it.
enum class AdapterReply {
  kAny,        // any valid reply
  kOk,         // payload begins "OK"
  kHi,         // payload begins "HI"
  kVersion,    // state letter, three version characters, optional 'a'
  kSerial,     // 10 serial bytes
  kPcbData,    // 16 board-data bytes
  kBlockEcho,  // payload byte 0 is the block's check byte
  kTurbo,      // payload byte 0 is the adapter's turbo byte
  kLrcTable,   // the whole frame, one check byte per block from byte 3
};

struct AdapterCommandRow {
  AdapterCommand command;
  const char* name;
  char letter;
  std::uint8_t frameLength;
  AdapterPayload payload;
  std::uint8_t tries;
  std::uint32_t timeoutMs;
  AdapterReply reply;
  // The shortest reply frame that carries what `reply` reads; a shorter one
  // counts as no valid reply. The check-byte table also needs one byte per
  // stored block on top of this.
  std::uint8_t minReplyLength;
};

// The row of `command`, or nullptr for a value outside 0..13.
const AdapterCommandRow* FindAdapterCommand(int command);

}  // namespace voltrane
