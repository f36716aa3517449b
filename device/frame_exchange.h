// One request and the hunt for its reply over a serial bus: the SendData /
// ReadData pair that both the adapter model and the unit model use. The two
// models differ only in their trace texts (TraceStyle).
//
// Each writes one trace line; given `held`, it appends that line there
// instead (with the line break Trace() would give it), so that the caller
// can write an exchange's lines later, or drop them.
//
// Worker thread only. Time-outs are measured on the given Clock; the bus's
// own 5 ms read time-out sets the grain at which they are tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/read_data_result.h"
#include "platform/clock.h"

namespace voltrane {

class SerialBus;

enum class TraceStyle {
  kAdapter,  // "ReadData - ", "<SUCCESS<\n"
  kUnit,     // "\nReadData - ", "<SUCCESS<"
};

// Writes one whole frame; 0 when it was all written, 1 otherwise (also when
// `bus` is null or not open).
//
// Before writing, everything already received is discarded: a late reply to
// an earlier request (even one with the same letter) must never be taken as
// the answer to this one.
int SendFrame(SerialBus* bus, const std::uint8_t* frame, std::size_t length, TraceStyle style,
              std::string* held = nullptr);

// Hunts for one reply with `expectedLetter` until `timeoutMs` has passed on
// `clock` (at least one chunk is always read). On READ_OK, `reply` (256
// bytes) holds the frame from its start byte to its check byte.
ReadDataResult ReadFrame(SerialBus* bus, Clock& clock, std::uint8_t expectedLetter,
                         std::uint8_t* reply, std::uint32_t timeoutMs, TraceStyle style,
                         std::string* held = nullptr);

}  // namespace voltrane
