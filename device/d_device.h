// What is connected behind the adapter. Stored as int in the unit model.
#pragma once

namespace voltrane {

enum D_Device : int {
  D_Device_NONE = 0,         // nothing identified
  D_Device_ZIREL = 1,        // the unit
  D_Device_KORVALINE = 2,
  D_Device_UNSUPPORTED = 3,  // a version reply that names no known device
};

}  // namespace voltrane
