// Fits the four V2 trigger settings to the trigger positions that the unit
// flags. Pure; any thread.
//
// `mask`: bit (4 - k) flags position k (0..4); bit 5 set means the reading
// is not usable and no position counts as flagged.
// Mode 0: after a read and after factory settings; mode 1: the V2 optimal
// settings. Only the four bytes change; the caller writes what differs.
#pragma once

#include <cstdint>

namespace voltrane {

struct TriggerBytes {
  std::uint8_t sensitivity = 0;   // P, image byte 2
  std::uint8_t augMode = 0;       // A, image byte 15
  std::uint8_t sensitivity1 = 0;  // R, image byte 16
  std::uint8_t sensitivity2 = 0;  // S, image byte 17
};

void FitTriggerBytes(std::uint8_t mask, int mode, TriggerBytes& bytes);

}  // namespace voltrane
