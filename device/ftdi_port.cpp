/*
 * Keeps the adapter's serial connection and the state that callers read about it. ListAdapters
 * only counts, while OpenAdapter opens and configures the bus, and every failing step leaves
 * through FailOpen. m_handle is set last, so a non-null handle means that all the line settings
 * were accepted.
 */
#include "device/ftdi_port.h"

#include <vector>

#include "platform/serial/serial_bus.h"
#include "platform/trace.h"

namespace voltrane {

FtdiPort::FtdiPort(SerialBus& bus) : m_bus(bus) {}

bool FtdiPort::ListAdapters() {
  m_adapterCount = 0;
  std::vector<SerialDeviceInfo> devices;
  int status = m_bus.ListDevices(devices);
  if (status != kBusOk) {
    TraceLine() << "\nFT_CreateDeviceInfoList 1: NOT OK >>" << status;
    m_errorText = "FT_ListDevices = FT_NOT_OK [1]";
    m_errorDetail = m_bus.LastError();
    return false;
  }
  TraceLine() << "\nFT_CreateDeviceInfoList 1: OK >> num_devs = " << devices.size();
  bool blocked = false;
  for (const SerialDeviceInfo& d : devices) {
    TraceLine() << "\nFT_GetDeviceInfoDetail 2: before >>";
    TraceLine() << "\nFT_GetDeviceInfoDetail 2: after >> dev_name = >" << d.description << "< "
                << (d.open ? "/ OPEN" : "/ CLOSE");
    // An adapter counts even when it is already open; only an open device of another description
    // makes the listing return false.
    if (d.description == kAdapterDescription) {
      ++m_adapterCount;
    } else if (d.open) {
      blocked = true;
    }
  }
  m_deviceCount = static_cast<std::uint32_t>(devices.size());
  m_errorText = "NO ERR";
  m_errorDetail.clear();
  return !blocked;
}

bool FtdiPort::FailOpen(const char* text) {
  m_errorText = text;
  // The explanation is fetched before Close, so that it belongs to the step that failed and not to
  // the closing.
  m_errorDetail = m_bus.LastError();
  m_bus.Close();
  m_handle = nullptr;
  return false;
}

bool FtdiPort::OpenAdapter() {
  // Opening again starts from a closed bus, so settings are applied afresh each time.
  m_bus.Close();
  m_handle = nullptr;
  if (m_bus.OpenByDescription(kAdapterDescription) != kBusOk) {
    return FailOpen("failed to open device");
  }
  if (m_bus.SetBaudRate(57600) != kBusOk) return FailOpen("failed to set baud rate");
  if (m_bus.SetDataCharacteristics(8, 1, 0) != kBusOk) {
    return FailOpen("failed to set data characteristics");
  }
  if (m_bus.SetTimeouts(5, 500) != kBusOk) return FailOpen("failed to set timeouts");
  m_handle = &m_bus;
  m_errorText = "NO ERR";
  m_errorDetail.clear();
  return true;
}

void FtdiPort::CloseAdapter() {
  m_bus.Close();
  m_handle = nullptr;
}

}  // namespace voltrane
