/*
 * Holds the unit's command set as one constant table and finds a row by command number. A row
 * describes a whole exchange: the request's letter, length and payload kind, the EEPROM range for
 * reads, the tries and time-outs for each turbo mode, and the kind of reply. Timing or addresses
 * can therefore be changed here without touching control flow. The lookup uses the command number
 * as the index, so the rows must stay in the numeric order of the DEV_ values.
 */
#include "device/device_command.h"

namespace voltrane {
namespace {

using P = DevicePayload;
using R = DeviceReply;

// clang-format off
#define SAME(t, ms) {t, t, t}, {ms, ms, ms}
// The length counts the whole frame: 4 without payload, 5 or 6 with one or two payload bytes, 133
// for a block. Addresses are hexadecimal but counts decimal: 0x14 with 20 covers bytes 20 to 39.
// Tries and time-outs multiply, so DEV_GET_ADC may wait 6 x 220 = 1320 ms in turbo mode 0 but 2 x
// 60 = 120 ms in mode 1. Letters repeat ('r', 'C' and 'D' serve several rows), so a letter alone
// does not identify a command. A forgotten last row would still compile, as a zero-filled entry.
constexpr DeviceCommandRow kDeviceCommands[kDeviceCommandCount] = {
  // command                     name                           letter len payload          addr  cnt  tries x ms (turbo 0 / 1 / other)      reply            pause
  {DEV_READ_EEPROM_PART1,       "DEV_READ_EEPROM_PART1",       'r',   6, P::kRead,        0x00, 20, SAME(2, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_PART2,       "DEV_READ_EEPROM_PART2",       'r',   6, P::kRead,        0x14, 20, SAME(2, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_PART3,       "DEV_READ_EEPROM_PART3",       'r',   6, P::kRead,        0x28, 20, SAME(2, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_PART4,       "DEV_READ_EEPROM_PART4",       'r',   6, P::kRead,        0x3C, 20, SAME(2, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_PART5,       "DEV_READ_EEPROM_PART5",       'r',   6, P::kRead,        0x70,  7, SAME(2, 300),                           R::kEepromCopy,  true},
  {DEV_GET_PCB_DATA,            "DEV_GET_PCB_DATA",            'P',   4, P::kNone,        0,     0, SAME(2, 150),                           R::kPcbData,     true},
  {DEV_GET_SERIAL,              "DEV_GET_SERIAL",              'G',   4, P::kNone,        0,     0, SAME(2, 150),                           R::kSerial,      true},
  {DEV_GET_VERSION,             "DEV_GET_VERSION",             'V',   4, P::kNone,        0,     0, SAME(2, 145),                           R::kVersion,     true},
  {DEV_CLEAR_PROGRAM_FLAG,      "DEV_CLEAR_PROGRAM_FLAG",      'c',   4, P::kNone,        0,     0, SAME(3, 150),                           R::kReplyText,   true},
  {DEV_GET_PROGRAM_FLAG,        "DEV_GET_PROGRAM_FLAG",        'Y',   4, P::kNone,        0,     0, SAME(2, 150),                           R::kProgramFlag, true},
  {DEV_WRITE_BLOCK,             "DEV_WRITE_BLOCK",             'D', 133, P::kBlock,       0,     0, {1, 2, 2}, {850, 250, 300},             R::kBlockEcho,   false},
  {DEV_RECALCULATE_LRC_TABLE,   "DEV_RECALCULATE_LRC_TABLE",   'F',   4, P::kNone,        0,     0, SAME(1, 9000),                          R::kReplyText,   true},
  {DEV_GET_LRC_TABLE,           "DEV_GET_LRC_TABLE",           'C',   4, P::kNone,        0,     0, {3, 3, 3}, {1500, 300, 3},              R::kLrcTable,    true},
  {DEV_SET_BLOCK_COUNT,         "DEV_SET_BLOCK_COUNT",         'Q',   5, P::kBlockCount,  0,     0, SAME(3, 150),                           R::kOk,          true},
  {DEV_RUN_NEW_PROGRAM,         "DEV_RUN_NEW_PROGRAM",         'N',   4, P::kNone,        0,     0, SAME(1, 0),                             R::kNothing,     true},
  {DEV_READ_CONFIG,             "DEV_READ_CONFIG",             'r',   6, P::kRead,        0x00, 19, SAME(3, 500),                           R::kEepromCopy,  true},
  {DEV_READ_CONFIG_EXT,         "DEV_READ_CONFIG_EXT",         'r',   6, P::kRead,        0x3D,  9, SAME(3, 500),                           R::kEepromCopy,  true},
  {DEV_RESTORE_FACTORY,         "DEV_RESTORE_FACTORY",         'D',   4, P::kNone,        0,     0, SAME(3, 800),                           R::kOk,          true},
  {DEV_ENTER_CONFIG,            "DEV_ENTER_CONFIG",            'U',   5, P::kEnterConfig, 0,     0, SAME(3, 300),                           R::kEnterConfig, true},
  {DEV_CLEAR_DTC,               "DEV_CLEAR_DTC",               'C',   4, P::kNone,        0,     0, SAME(3, 300),                           R::kClearDtc,    true},
  {DEV_GET_ADC,                 "DEV_GET_ADC",                 'A',   4, P::kNone,        0,     0, {6, 2, 2}, {220, 60, 300},              R::kAdc,         false},
  {DEV_READ_EEPROM_13,          "DEV_READ_EEPROM_13",          'r',   6, P::kRead,        0x13,  8, SAME(3, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_1B,          "DEV_READ_EEPROM_1B",          'r',   6, P::kRead,        0x1B, 17, SAME(3, 300),                           R::kEepromCopy,  true},
  {DEV_READ_EEPROM_2C,          "DEV_READ_EEPROM_2C",          'r',   6, P::kRead,        0x2C, 17, SAME(3, 300),                           R::kEepromCopy,  true},
  {DEV_WRITE_EEPROM,            "DEV_WRITE_EEPROM",            'w',   6, P::kEepromWrite, 0,     0, SAME(2, 130),                           R::kWriteEeprom, true},
  {DEV_READ_FIRST_PROGRAM_FLAG, "DEV_READ_FIRST_PROGRAM_FLAG", 'r',   6, P::kRead,        0x1D,  1, SAME(2, 130),                           R::kEepromCopy,  true},
  {DEV_SET_TURBO,               "DEV_SET_TURBO",               'T',   5, P::kTurbo,       0,     0, SAME(1, 100),                           R::kTurbo,       true},
};
#undef SAME
// clang-format on

}  // namespace

// The returned row is constant and lives as long as the program, so callers may keep the pointer
// and must not free it.
const DeviceCommandRow* FindDeviceCommand(int command) {
  // Command numbers arrive as plain int, so both ends are checked before indexing; callers must
  // handle the null result.
  if (command < 0 || command >= kDeviceCommandCount) return nullptr;
  // Nothing compares the row's own command field with the index, so a row in the wrong place would
  // silently send another command's frame.
  return &kDeviceCommands[command];
}

}  // namespace voltrane
