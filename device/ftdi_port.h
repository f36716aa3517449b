// The adapter's serial bridge: lists the bridges on the serial bus, opens the
// adapter by its description and closes it. One instance, owned by the main
// frame; worker thread only.
//
// The "handle" is the open bus (nullptr while closed); the connection
// procedure copies it into Padrix::m_handle and Device::m_handle.
#pragma once

#include <cstdint>
#include <string>

namespace voltrane {

class SerialBus;

class FtdiPort {
 public:
  explicit FtdiPort(SerialBus& bus);

  // Lists the devices and counts the adapters into m_adapterCount. False when
  // the listing failed, or when a device of another description is open.
  bool ListAdapters();
  // Opens the adapter: 57600 baud, 8N1, read time-out 5 ms, write time-out
  // 500 ms. On failure the port ends closed and m_errorText says which step
  // failed; m_errorDetail says why in the user's words.
  bool OpenAdapter();
  void CloseAdapter();
  bool IsOpen() const { return m_handle != nullptr; }

  SerialBus* m_handle = nullptr;
  std::uint32_t m_deviceCount = 0;
  int m_adapterCount = 0;
  std::string m_errorText = "NO ERR";
  // The bus's own explanation of the last failed list or open (e.g. which
  // group to join for a permission error); empty after a success.
  std::string m_errorDetail;

 private:
  bool FailOpen(const char* text);

  SerialBus& m_bus;
};

}  // namespace voltrane
