// Whether the device runs its main program or its bootloader.
#pragma once

namespace voltrane {

enum D_FirmwareState : int {
  D_FirmwareState_Bootloader = 0,
  D_FirmwareState_MainProgram = 1,
  D_FirmwareState_Unknown = 2,
};

}  // namespace voltrane
