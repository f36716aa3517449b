/*
 * Maps a device identity to what three parts of the screen show, testing the device first and then
 * the firmware type. The first match returns; an identity that matches no row gives the default
 * view, which leaves all three untouched.
 */
#include "screens/main/device_state_view.h"

DeviceStateView ChooseDeviceStateView(const DeviceIdentity& id) {
  using P = FirmwarePictures;
  using U = UpgradeButton;
  using S = StatusLineChange;
  if (id.device == "ZIREL") {
    const std::string& type = id.firmwareType;
    if (type == "BASIC") return {P::Basic, U::Shown, S::ClearUnsupportedFirmware};
    if (type == "NORMAL" || type == "ADVANCED") {
      // V2 main programs up to 1.6 speak a protocol this program no longer serves.
      const bool oldV2 = id.deviceType == "V2" && type == "NORMAL" && id.firmwareState == "MAIN_PROGRAM" &&
                         id.versionHundredths <= 160;
      // Version 160 still gets the warning; 161 falls through to the Advanced row.
      if (oldV2) return {P::None, U::Hidden, S::WarnOldV2};
      return {P::Advanced, U::Hidden, S::ClearUnsupportedFirmware};
    }
    if (type == "EXPERT") return {P::Expert, U::Untouched, S::WarnUnsupportedFirmware};
    return {};
  }
  if (id.device == "UNSUPPORTED") return {P::None, U::Untouched, S::WarnUnsupportedDevice};
  if (id.device == "NONE") return {P::None, U::Hidden, S::ClearUnlessFailure};
  return {};
}
