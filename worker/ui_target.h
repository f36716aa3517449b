// Names of the main screen's controls and prepared pictures that worker
// notifications address. The worker never sees a window: it names the
// control, and the interface thread maps the name to the control (one table
// in the main screen). New rows are added as pages gain controls.
#pragma once

#include <cstdint>

namespace voltrane {

enum class UiTarget : std::uint16_t {
  None = 0,
  StatusText,            // the main screen's status line
  UpdateFramePicture,    // the picture panel of the update-offer window
  // Status page, program column
  VltProgressBar,
  BtnVltCheckUpdates,
  // Status page, adapter column
  PadrixStatusLabel,
  PadrixStatusText,
  PadrixVersionLabel,
  PadrixVersionText,
  PadrixUpdateVersionLabel,
  PadrixUpdateVersionText,
  PadrixSerialLabel,
  PadrixSerialText,
  PadrixProgressBar,
  BtnPadrixCheckUpdates,
  BtnPadrixManualUpdate,
  // Status page, device column
  DeviceStatusLabel,
  DeviceStatusText,
  DeviceVersionLabel,
  DeviceVersionText,
  DeviceUpdateVersionLabel,
  DeviceUpdateVersionText,
  DeviceSerialLabel,
  DeviceSerialText,
  DeviceProgressBar,
  BtnDeviceCheckUpdates,
  BtnDeviceManualUpdate,
  // Page tabs
  TabSettings,
  TabSensors,
  TabStatistics,
  TabDtc,
  // Picture panels of the bottom bar and the status page's scheme
  UsbPicture,
  PadrixPicture,
  PadrixSectionPicture,
  Link1Picture,
  PadrixSchemePicture,
  DevicePicture,
  DeviceSectionPicture,
  DeviceLinkPicture,
  Link2Picture,
  DeviceSchemePicture,
};

// The pictures that the main screen prepares once and the worker shows on
// a picture panel by name.
enum class UiPicture : std::uint16_t {
  None = 0,
  UsbOff,
  UsbSearch,
  UsbOn,
  PadrixOn,
  PadrixOff,
  PadrixSectionOn,
  PadrixSectionOff,
  Link1On,
  Link1Off,
  PadrixSchemeOn,
  PadrixSchemeOff,
  Link2On,
  Link2Off,
  DeviceSectionOn,
  DeviceSectionOff,
  DeviceLinkOn,
  DeviceLinkOff,
  DeviceUnitV2,
  DeviceUnitV3,
  DeviceKorvaline,
  DeviceUnknown,
  DeviceNone,
  DeviceReconnecting,
  SchemeDeviceV2,
  SchemeDeviceV3,
  SchemeKorvaline,
  SchemeUnitOn,
  SchemeUnitOff,
};

}  // namespace voltrane
