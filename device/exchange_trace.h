// How a unit command's exchange lines (SendData / ReadData, one pair a try)
// reach the trace.
#pragma once

namespace voltrane {

enum class ExchangeTrace {
  kEvery,      // every line, as it happens
  // Only when the command has trouble: its first try fails, or its reply
  // fails the command's check. The lines kept back so far are written
  // then, and the later tries' lines as they happen. For a command sent a
  // hundred times a second (the sensor poll), whose clean exchanges the
  // caller counts instead.
  kOnTrouble,
};

}  // namespace voltrane
