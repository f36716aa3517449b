/*
 * Shows the adapter's state on the main screen by queueing notifications for its controls, with
 * the picker modes going through the selection queue. ShowFound and ShowLost are the two opposite
 * states of the column: the first fills it from the Padrix object, the second greys it without
 * reading that object. LockForUpdate and UnlockAfterUpdate bracket an update. The column remembers
 * nothing of its own, so a call sets its controls whatever they showed before.
 */
#include "connection/adapter_column.h"

#include <array>
#include <cstdint>

#include "connection/procedure_context.h"
#include "connection/procedure_texts.h"
#include "core/app_constants.h"
#include "device/padrix.h"
#include "worker/ui_target.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {


// Mode words of the version pickers as the adapter's column drives them.
constexpr std::uint16_t kPickerNewList = 0x01;
// Equal in value to kAdapterPickerCleared, but the two go to different pickers, so a change to one
// must not be carried over to the other.
constexpr std::uint16_t kProgramPickerLocked = 0x08;
constexpr std::uint16_t kAdapterPickerCleared = 0x08;
constexpr std::uint16_t kPickerOwnUpdate = 0x10;
constexpr std::uint16_t kPickerUpdateOver = 0x40;

constexpr std::array<UiTarget, 4> kPageTabs = {UiTarget::TabSettings, UiTarget::TabSensors,
                                               UiTarget::TabStatistics, UiTarget::TabDtc};

// The four pictures of the adapter in the column and the scheme, off and on.
struct AdapterPicture {
  UiTarget panel;
  UiPicture off;
  UiPicture on;
};
// ShowFound and ShowLost walk the same rows, so a picture added here switches both ways.
constexpr std::array<AdapterPicture, 4> kAdapterPictures = {{
    {UiTarget::PadrixPicture, UiPicture::PadrixOff, UiPicture::PadrixOn},
    {UiTarget::PadrixSectionPicture, UiPicture::PadrixSectionOff, UiPicture::PadrixSectionOn},
    {UiTarget::Link1Picture, UiPicture::Link1Off, UiPicture::Link1On},
    {UiTarget::PadrixSchemePicture, UiPicture::PadrixSchemeOff, UiPicture::PadrixSchemeOn},
}};

}  // namespace

void AdapterColumn::ShowLost() {
  WorkerNotifier& n = m_context.links.notifier;
  n.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, false);
  n.QueueButtonState(UiTarget::BtnPadrixManualUpdate, false);
  for (const AdapterPicture& p : kAdapterPictures) n.QueueControlValue(p.panel, p.off);
  n.QueueColour(UiTarget::PadrixStatusLabel, ColourGrey);
  n.QueueLabelAndColour(UiTarget::PadrixStatusText, m_context.Text(kTextNotConnected), ColourGrey);
  n.QueueColour(UiTarget::PadrixVersionLabel, ColourGrey);
  n.QueueLabelAndColour(UiTarget::PadrixVersionText, m_context.Text(kTextUnknown), ColourGrey);
  n.QueueColour(UiTarget::PadrixUpdateVersionLabel, ColourGrey);
  n.QueueLabelAndColour(UiTarget::PadrixUpdateVersionText, m_context.Text(kTextNotChecked), ColourGrey);
  m_context.links.selection.SelectAdapterUpdate(kAdapterPickerCleared, m_context.links.updateList);
  n.QueueColour(UiTarget::PadrixSerialLabel, ColourGrey);
  n.QueueLabelAndColour(UiTarget::PadrixSerialText, m_context.Text(kTextUnknown), ColourGrey);
  n.QueueControlValue(UiTarget::UsbPicture, UiPicture::UsbOff);
}

// The Padrix object has to be filled before this call, since the version, the regional lock flag
// and the serial number are read from it here. A false mainProgram means the adapter is in its
// bootloader.
void AdapterColumn::ShowFound(bool mainProgram) {
  WorkerNotifier& n = m_context.links.notifier;
  Padrix& padrix = m_context.links.padrix;
  for (const AdapterPicture& p : kAdapterPictures) n.QueueControlValue(p.panel, p.on);
  n.QueueColour(UiTarget::PadrixStatusLabel, ColourYellow);
  n.QueueLabelAndColour(UiTarget::PadrixStatusText, m_context.Text(kTextConnected), ColourWhite);
  n.QueueColour(UiTarget::PadrixVersionLabel, ColourYellow);
  ShowVersion(mainProgram);
  n.QueueColour(UiTarget::PadrixUpdateVersionLabel, ColourYellow);
  n.QueueLabelAndColour(UiTarget::PadrixUpdateVersionText, m_context.Text(kTextNotChecked), ColourWhite);
  m_context.links.selection.SelectAdapterUpdate(kPickerNewList, m_context.links.updateList);
  n.QueueColour(UiTarget::PadrixSerialLabel, ColourYellow);
  n.QueueLabelAndColour(UiTarget::PadrixSerialText, padrix.GetSerialNumberText(), ColourWhite);
  n.QueueControlValue(UiTarget::UsbPicture, UiPicture::UsbOn);
  // 0 stands for the main program and 1 for the bootloader; this is the only field of the Padrix
  // object that the column writes.
  padrix.m_connectionState = mainProgram ? 0 : 1;
  n.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, true);
  n.QueueButtonState(UiTarget::BtnPadrixManualUpdate, true);
  n.QueueAdapterEdition();
}

void AdapterColumn::ShowVersion(bool mainProgram) {
  const Padrix& padrix = m_context.links.padrix;
  // In the bootloader m_versionText is not read; two resource texts joined by a space take its
  // place.
  if (!mainProgram) {
    m_context.links.notifier.QueueLabelAndColour(
        UiTarget::PadrixVersionText, m_context.Text(kTextUnknown) + " " + m_context.Text(kTextBootloader),
        ColourOrange);
    return;
  }
  const bool lock = padrix.m_regionalLockCapable;
  // An adapter capable of the regional lock gets an X after its version and yellow text: "1.5" is
  // shown as "1.5X".
  m_context.links.notifier.QueueLabelAndColour(UiTarget::PadrixVersionText,
                                               padrix.m_versionText + (lock ? "X" : ""),
                                               lock ? ColourYellow : ColourWhite);
}

// Turns off the page tabs and the check and manual update buttons named here for as long as the
// update runs. The two pickers get different modes: the program's is locked, while the adapter's
// is told that the update is its own.
void AdapterColumn::LockForUpdate() {
  WorkerNotifier& n = m_context.links.notifier;
  const auto& list = m_context.links.updateList;
  SetTabs(false);
  n.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, false);
  m_context.links.selection.SelectProgramUpdate(kProgramPickerLocked, list);
  n.QueueButtonState(UiTarget::BtnVltCheckUpdates, false);
  m_context.links.selection.SelectAdapterUpdate(kPickerOwnUpdate, list);
  n.QueueButtonState(UiTarget::BtnPadrixManualUpdate, false);
  n.QueueProgressBar(UiTarget::PadrixProgressBar, true);
}

// Undoes LockForUpdate control by control, so a control added to one needs its line in the other.
// It has to be called after a failed update too, or the tabs and buttons stay off. They are turned
// on without a look at their state before the lock.
void AdapterColumn::UnlockAfterUpdate() {
  WorkerNotifier& n = m_context.links.notifier;
  const auto& list = m_context.links.updateList;
  SetTabs(true);
  n.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, true);
  m_context.links.selection.SelectProgramUpdate(kPickerNewList, list);
  n.QueueButtonState(UiTarget::BtnVltCheckUpdates, true);
  m_context.links.selection.SelectAdapterUpdate(kPickerUpdateOver, list);
  n.QueueButtonState(UiTarget::BtnPadrixManualUpdate, true);
  n.QueueProgressBar(UiTarget::PadrixProgressBar, false);
}

void AdapterColumn::SetTabs(bool active) {
  for (UiTarget tab : kPageTabs) m_context.links.notifier.QueueToggleState(tab, active);
}

}  // namespace voltrane
