/*
 * Takes the procedure from no adapter to an identified one, one state's step per call of RunState.
 * A step sends its commands through the shared context, names the following state with Next and
 * may set a pause; nothing loops or waits here. The version answer kept in the adapter model
 * decides the branch: firmware state 1 leads on to the unit, another value to the bootloader poll.
 * The last search row shown is remembered, and forgotten when the column takes over the display.
 */
#include "connection/adapter_states.h"

#include <cstdint>

#include "connection/procedure_context.h"
#include "connection/procedure_texts.h"
#include "core/app_constants.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "device/u_task.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

constexpr std::int64_t kSearchPauseMs = 100;
constexpr std::int64_t kBootloaderPollMs = 250;


}  // namespace

void AdapterStates::RunState(int state) {
  if (state == E_ConnectionProcedure_Padrix_Update) {
    m_update.RunState();  // traces per task
    return;
  }
  ProcedureContext::TraceState(state);
  switch (state) {
    case E_ConnectionProcedure_Padrix_Disconnected: Disconnected(); return;
    case E_ConnectionProcedure_Padrix_Not_Connected: NotConnected(); return;
    case E_ConnectionProcedure_Padrix_GetPCBData: GetPcbData(); return;
    case E_ConnectionProcedure_Padrix_GetSerial: GetSerial(); return;
    case E_ConnectionProcedure_Padrix_Without_Software: WithoutSoftware(); return;
    default: return;
  }
}

void AdapterStates::Disconnected() {
  // The unit's views are reset first; state 9 comes back here when its own
  // adapter command fails.
  if (m_context.links.device.m_connectionState != 1) {
    m_context.Next(E_ConnectionProcedure_Device_Disconnected);
    return;
  }
  // 2 stands apart from the 0 and 1 that ShowFound leads to, so the model no longer claims a main
  // program or a bootloader.
  m_context.links.padrix.m_connectionState = 2;
  m_context.links.port.CloseAdapter();
  m_shownSearch = -1;
  m_column.ShowLost();
  m_context.Next(E_ConnectionProcedure_Padrix_Not_Connected);
}

void AdapterStates::NotConnected() {
  FtdiPort& port = m_context.links.port;
  // Named up front so that the failing exits below repeat the search; the Next at the end replaces
  // it once the adapter has answered.
  m_context.Next(E_ConnectionProcedure_Padrix_Not_Connected);
  if (!port.ListAdapters()) {
    ShowSearch(true, UiPicture::UsbSearch);
    m_context.Pause(kSearchPauseMs);
    return;
  }
  // Opening is tried only when the list has an entry. A failed open is shown in the same way as an
  // empty list.
  if (port.m_adapterCount == 0 || !port.OpenAdapter()) {
    ShowSearch(false, UiPicture::UsbOff);
    m_context.Pause(kSearchPauseMs);
    return;
  }
  m_context.links.padrix.m_handle = port.m_handle;
  if (!m_context.Adapter(ADP_GET_VERSION)) {
    // Closed because the next pass begins again with listing and opening.
    port.CloseAdapter();
    ShowSearch(false, UiPicture::UsbSearch);
    m_context.Pause(kSearchPauseMs);
    return;
  }
  ShowSearch(true, UiPicture::UsbSearch);
  m_context.Next(E_ConnectionProcedure_Padrix_GetPCBData);
}

void AdapterStates::GetPcbData() {
  m_shownSearch = -1;  // the column moves on from the search
  Padrix& padrix = m_context.links.padrix;
  if (padrix.SupportsTurbo()) {
    padrix.m_turbo = 0;
    if (!m_context.Adapter(ADP_SET_TURBO)) {
      m_context.AdapterLost();
      return;
    }
  }
  if (!m_context.Adapter(ADP_GET_PCB_DATA)) {
    m_context.AdapterLost();
    return;
  }
  m_context.Next(E_ConnectionProcedure_Padrix_GetSerial);
}

void AdapterStates::GetSerial() {
  if (!m_context.Adapter(ADP_GET_SERIAL)) {
    m_context.AdapterLost();
    return;
  }
  // The unit's model takes the same open handle; one port serves both models.
  m_context.links.device.m_handle = m_context.links.port.m_handle;
  const bool mainProgram = m_context.links.padrix.m_firmwareState == 1;
  if (mainProgram) {
    // State 12 powers the unit and probes it.
    m_context.Next(E_ConnectionProcedure_Device_Reset);
  } else {
    m_context.Pause(kBootloaderPollMs);
    m_context.Next(E_ConnectionProcedure_Padrix_Without_Software);
  }
  m_column.ShowFound(mainProgram);
}

void AdapterStates::WithoutSoftware() {
  const Padrix& padrix = m_context.links.padrix;
  // Tested before the poll. The start flag stays set, since AdapterUpdate finds its first step by
  // it.
  if (padrix.m_tasks[U_Task_Update_ManualStart] || padrix.m_tasks[U_Task_Update_DownloadStart]) {
    m_context.stateBeforeUpdate = E_ConnectionProcedure_Device_Not_Connected;
    m_context.Next(E_ConnectionProcedure_Padrix_Update);
    return;
  }
  if (!m_context.Adapter(ADP_GET_VERSION)) {
    m_context.AdapterLost();
    return;
  }
  // The main program has appeared since the last poll, so GetPcbData and GetSerial run again and
  // the column is redrawn from their answers.
  if (padrix.m_firmwareState == 1) {
    m_context.Next(E_ConnectionProcedure_Padrix_GetPCBData);
    return;
  }
  m_context.Pause(kBootloaderPollMs);
  m_context.Next(E_ConnectionProcedure_Padrix_Without_Software);
}

void AdapterStates::ShowSearch(bool searching, UiPicture usb) {
  // The search repeats ten times a second while no adapter is plugged in;
  // the same row and picture again change nothing on the screen, so only a
  // change wakes the interface (an idle program stays idle).
  const int shown = (searching ? 0x10000 : 0) | static_cast<int>(usb);
  // Bit 16 tells the text and the low bits the picture, so the searching and not-connected rows
  // stay distinct even when both carry UsbSearch.
  if (shown == m_shownSearch) return;
  m_shownSearch = shown;
  WorkerNotifier& n = m_context.links.notifier;
  n.QueueLabelAndColour(UiTarget::PadrixStatusText, m_context.Text(searching ? kTextSearching : kTextNotConnected),
                        searching ? ColourWhite : ColourGrey);
  n.QueueControlValue(UiTarget::UsbPicture, usb);
}

}  // namespace voltrane
