// The unit's firmware type, from the version reply.
#pragma once

namespace voltrane {

enum D_FirmwareType : int {
  D_FirmwareType_Basic = 0,
  D_FirmwareType_Normal = 1,
  D_FirmwareType_Advanced = 2,
  D_FirmwareType_Expert = 3,
  D_FirmwareType_Unknown = 4,
};

}  // namespace voltrane
