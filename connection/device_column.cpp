/*
 * Turns the state of the connected device into notifications for the status page's device column.
 * The public calls build on two helpers, one that queues a picture and one that queues a caption
 * with its value, and they send everything through the notifier of the shared context. Callers
 * pick a version text from the functions at the end and pass it to the identity rows, so text and
 * colour travel together.
 */
#include "connection/device_column.h"

#include "connection/procedure_context.h"
#include "connection/procedure_texts.h"
#include "device/device.h"
#include "worker/worker_notifier.h"

namespace voltrane {

void DeviceColumn::Show(UiTarget panel, UiPicture picture) {
  m_context.links.notifier.QueueControlValue(panel, picture);
}

// Only the caption's colour is sent, since its wording does not change here; the value's text and
// colour go out in one notification.
void DeviceColumn::Row(UiTarget label, UiTarget value, const std::string& text, Rgb labelColour, Rgb valueColour) {
  m_context.links.notifier.QueueColour(label, labelColour);
  m_context.links.notifier.QueueLabelAndColour(value, text, valueColour);
}

void DeviceColumn::ShowNoDevice() {
  SetUpdateButtons(false);
  Show(UiTarget::DeviceLinkPicture, UiPicture::DeviceLinkOff);
  Show(UiTarget::DeviceSectionPicture, UiPicture::DeviceSectionOff);
  Show(UiTarget::Link2Picture, UiPicture::Link2Off);
  Show(UiTarget::DeviceSchemePicture, UiPicture::SchemeUnitOff);
  // Fetched once because the version and serial rows both show it.
  const std::string unknown = m_context.Text(kTextUnknown);
  Row(UiTarget::DeviceStatusLabel, UiTarget::DeviceStatusText, m_context.Text(kTextNotConnected), ColourGrey,
      ColourGrey);
  Row(UiTarget::DeviceVersionLabel, UiTarget::DeviceVersionText, unknown, ColourGrey, ColourGrey);
  Row(UiTarget::DeviceUpdateVersionLabel, UiTarget::DeviceUpdateVersionText, NotChecked(), ColourGrey, ColourGrey);
  Row(UiTarget::DeviceSerialLabel, UiTarget::DeviceSerialText, unknown, ColourGrey, ColourGrey);
  Show(UiTarget::DevicePicture, UiPicture::DeviceNone);
}

// Leaves the scheme and bottom bar pictures alone: they depend on the kind of device and come
// through ShowPictures().
void DeviceColumn::ShowLinksOn() {
  Show(UiTarget::DeviceLinkPicture, UiPicture::DeviceLinkOn);
  Show(UiTarget::DeviceSectionPicture, UiPicture::DeviceSectionOn);
  Show(UiTarget::Link2Picture, UiPicture::Link2On);
}

// The serial number is taken from the device object at the time of the call, while both version
// texts are the caller's. The serial must therefore be in the device object before this runs.
void DeviceColumn::ShowIdentityTexts(const ColumnText& version, const std::string& available) {
  Row(UiTarget::DeviceStatusLabel, UiTarget::DeviceStatusText, m_context.Text(kTextConnected), ColourYellow,
      ColourWhite);
  Row(UiTarget::DeviceVersionLabel, UiTarget::DeviceVersionText, version.text, ColourYellow, version.colour);
  Row(UiTarget::DeviceUpdateVersionLabel, UiTarget::DeviceUpdateVersionText, available, ColourYellow, ColourWhite);
  Row(UiTarget::DeviceSerialLabel, UiTarget::DeviceSerialText, m_context.links.device.GetSerialNumberText(),
      ColourYellow, ColourWhite);
}

void DeviceColumn::ShowIdentityRows(const ColumnText& version, const std::string& available) {
  ShowLinksOn();
  ShowIdentityTexts(version, available);
}

// None skips the notification instead of clearing the panel, so a caller can change one picture
// and leave the other as it was.
void DeviceColumn::ShowPictures(UiPicture scheme, UiPicture bottomBar) {
  if (scheme != UiPicture::None) Show(UiTarget::DeviceSchemePicture, scheme);
  if (bottomBar != UiPicture::None) Show(UiTarget::DevicePicture, bottomBar);
}

void DeviceColumn::SetUpdateButtons(bool active) {
  m_context.links.notifier.QueueButtonState(UiTarget::BtnDeviceCheckUpdates, active);
  m_context.links.notifier.QueueButtonState(UiTarget::BtnDeviceManualUpdate, active);
}

ColumnText DeviceColumn::MainProgramVersion() const {
  return {m_context.links.device.GetVersionText("beta"), ColourWhite};
}

// Joins two language texts with a space; without loaded texts the result is a single space, not an
// empty string.
ColumnText DeviceColumn::BootloaderVersion() const {
  return {m_context.Text(kTextUnknown) + " " + m_context.Text(kTextBootloader), ColourOrange};
}

// Needs neither the device nor the language, which is why it can be static.
ColumnText DeviceColumn::UnsupportedVersion() { return {"N/A", ColourWhite}; }

ColumnText DeviceColumn::ProgramFailureVersion() const {
  return {m_context.Text(kTextUnknown) + " " + m_context.Text(kTextProgramFailed), ColourOrange};
}

// Every firmware state other than the main program gets the bootloader's text. The text for a
// failed program is not chosen here; a caller that wants it must ask for ProgramFailureVersion()
// itself.
ColumnText DeviceColumn::RunningVersion() const {
  return m_context.links.device.m_firmwareState == D_FirmwareState_MainProgram ? MainProgramVersion()
                                                                               : BootloaderVersion();
}

std::string DeviceColumn::NotChecked() const { return m_context.Text(kTextNotChecked); }

}  // namespace voltrane
