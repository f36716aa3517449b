// The outcome of one reply hunt (ReadData of the adapter and unit models).
#pragma once

namespace voltrane {

enum ReadDataResult : int {
  READ_OK = 0,             // complete, correct check byte, expected letter
  READ_DRIVER_ERROR = 1,   // the serial bus reported a failure
  READ_TIMEOUT = 2,        // the time-out passed and no reply frame was rejected
  READ_WRONG_SIZE = 3,     // a length byte of 3 or less was seen
  READ_WRONG_LRC = 4,      // a complete reply had a wrong check byte
  READ_WRONG_COMMAND = 5,  // a complete, correct reply carried another letter
};

}  // namespace voltrane
