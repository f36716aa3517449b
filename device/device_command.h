// The unit's command set as data: one row per command with its letter, frame
// length, payload, tries and time-outs (by turbo mode), reply decoding and
// whether the 16 ms pause follows. Device::ExecuteDeviceCommand reads it.
#pragma once

#include <cstdint>

namespace voltrane {

enum DeviceCommand : int {
  DEV_READ_EEPROM_PART1 = 0,
  DEV_READ_EEPROM_PART2 = 1,
  DEV_READ_EEPROM_PART3 = 2,
  DEV_READ_EEPROM_PART4 = 3,
  DEV_READ_EEPROM_PART5 = 4,
  DEV_GET_PCB_DATA = 5,
  DEV_GET_SERIAL = 6,
  DEV_GET_VERSION = 7,
  DEV_CLEAR_PROGRAM_FLAG = 8,
  DEV_GET_PROGRAM_FLAG = 9,
  DEV_WRITE_BLOCK = 10,
  DEV_RECALCULATE_LRC_TABLE = 11,
  DEV_GET_LRC_TABLE = 12,
  DEV_SET_BLOCK_COUNT = 13,
  DEV_RUN_NEW_PROGRAM = 14,
  DEV_READ_CONFIG = 15,
  DEV_READ_CONFIG_EXT = 16,
  DEV_RESTORE_FACTORY = 17,
  DEV_ENTER_CONFIG = 18,
  DEV_CLEAR_DTC = 19,
  DEV_GET_ADC = 20,
  DEV_READ_EEPROM_13 = 21,
  DEV_READ_EEPROM_1B = 22,
  DEV_READ_EEPROM_2C = 23,
  DEV_WRITE_EEPROM = 24,
  DEV_READ_FIRST_PROGRAM_FLAG = 25,
  DEV_SET_TURBO = 26,
};

inline constexpr int kDeviceCommandCount = 27;

// What follows the letter in the request.
enum class DevicePayload {
  kNone,
  kRead,         // start address, byte count (the row's address and count)
  kBlock,        // m_blockIndex, then that block's 128 data bytes
  kBlockCount,   // m_blockCount
  kEnterConfig,  // 'S' (V2), 's' (V3) or 0; the letter is 'I' or 'U'
  kEepromWrite,  // m_eepromWriteAddress, m_eepromWriteValue
  kTurbo,        // m_turboMode
};

// What is checked and kept of a valid reply.
enum class DeviceReply {
  kEepromCopy,   // `count` payload bytes into the image from `address`
  kPcbData,      // 16 board-data bytes into image 96-111
  kSerial,       // serial forms by device and reply length
  kVersion,      // the version text: what is connected
  kReplyText,    // the first two payload bytes into m_replyText
  kProgramFlag,  // payload byte 0 equals 1
  kBlockEcho,    // payload byte 0 equals the block's check byte
  kOk,           // payload begins "OK"
  kEnterConfig,  // payload byte 0 equals 1 -> "OK", else "ER"
  kClearDtc,     // "OK", then image 70-74 become 0x40
  kAdc,          // live sensor readings
  kWriteEeprom,  // "OK", then the written byte into the image
  kTurbo,        // payload byte 0 is the unit's turbo byte
  kNothing,      // any valid reply
  kLrcTable,     // the whole frame into m_replyBuffer
};

struct DeviceCommandRow {
  DeviceCommand command;
  const char* name;
  char letter;  // DEV_ENTER_CONFIG: decided by the firmware type
  std::uint8_t frameLength;
  DevicePayload payload;
  std::uint8_t address;  // kRead: start address
  std::uint8_t count;    // kRead: byte count
  // Tries and read time-out for turbo mode 0, 1 and any other value.
  std::uint8_t tries[3];
  std::uint16_t timeoutMs[3];
  DeviceReply reply;
  bool pauseAfter;  // the 16 ms pause after the exchange
};

// The row of `command`, or nullptr for a value outside 0..26.
const DeviceCommandRow* FindDeviceCommand(int command);

}  // namespace voltrane
