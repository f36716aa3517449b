/*
 * Holds the adapter's command table and hands out a pointer to one row by command number. The
 * number is used directly as the array index, so the rows must stand in the order of the enum
 * values, and a new command needs its enum value, its row and the count changed together. The
 * table is constant and has static storage, so a returned pointer stays valid while the program
 * runs.
 */
#include "device/adapter_command.h"

namespace voltrane {
namespace {

using P = AdapterPayload;
using R = AdapterReply;

// clang-format off
constexpr AdapterCommandRow kAdapterCommands[kAdapterCommandCount] = {
  // command                    name                         letter len payload          tries  ms    reply          min
  {ADP_SET_MODE,              "ADP_SET_MODE",              '2',   5,  P::kMode,         2,   50,  R::kOk,         6},
  {ADP_HELLO,                 "ADP_HELLO",                 'q',   4,  P::kNone,         2,   50,  R::kHi,         6},
  {ADP_SET_POWER,             "ADP_SET_POWER",             '3',   5,  P::kPower,        2,   50,  R::kOk,         6},
  {ADP_GET_VERSION,           "ADP_GET_VERSION",           'v',   4,  P::kNone,         2,   80,  R::kVersion,    8},
  {ADP_RESET,                 "ADP_RESET",                 'R',   4,  P::kNone,         1,   50,  R::kAny,        4},
  {ADP_GET_SERIAL,            "ADP_GET_SERIAL",            '4',   4,  P::kNone,         2,  150,  R::kSerial,    14},
  {ADP_GET_PCB_DATA,          "ADP_GET_PCB_DATA",          '5',   4,  P::kNone,         2,  150,  R::kPcbData,   20},
  {ADP_CLEAR_PROGRAM_FLAG,    "ADP_CLEAR_PROGRAM_FLAG",    'c',   4,  P::kNone,         3,  150,  R::kAny,        4},
  {ADP_WRITE_BLOCK,           "ADP_WRITE_BLOCK",           'D', 133,  P::kBlock,        1,  850,  R::kBlockEcho,  5},
  {ADP_GET_LRC_TABLE,         "ADP_GET_LRC_TABLE",         'C',   4,  P::kNone,         3, 3000,  R::kLrcTable,   4},
  {ADP_RECALCULATE_LRC_TABLE, "ADP_RECALCULATE_LRC_TABLE", 'F',   4,  P::kNone,         3, 9000,  R::kAny,        4},
  {ADP_RUN_NEW_PROGRAM,       "ADP_RUN_NEW_PROGRAM",       'N',   4,  P::kNone,         1,  150,  R::kAny,        4},
  {ADP_SET_REGIONAL_LOCK,     "ADP_SET_REGIONAL_LOCK",     '6',   5,  P::kRegionalLock, 2,  100,  R::kAny,        4},
  {ADP_SET_TURBO,             "ADP_SET_TURBO",             't',   5,  P::kTurbo,        1,   60,  R::kTurbo,      5},
};
// clang-format on

}  // namespace

const AdapterCommandRow* FindAdapterCommand(int command) {
  // The parameter is a plain int, so values without a row can arrive; callers must test for
  // nullptr before reading the row.
  if (command < 0 || command >= kAdapterCommandCount) return nullptr;
  // Command 8 gives the ADP_WRITE_BLOCK row: 133 bytes, one try, 850 ms. The row's own command
  // field is not compared with the index.
  return &kAdapterCommands[command];
}

}  // namespace voltrane
