// The unit's hardware generation. Stored as int in the unit model.
#pragma once

namespace voltrane {

enum D_DeviceType : int {
  D_DeviceType_UNKNOWN = 0,  // Korvaline or nothing
  D_DeviceType_V2 = 1,
  D_DeviceType_V3 = 2,
};

}  // namespace voltrane
