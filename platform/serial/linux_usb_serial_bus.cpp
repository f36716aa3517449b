#include "platform/serial/linux_usb_serial_bus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace voltrane {
namespace fs = std::filesystem;

namespace {

std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The product text of the USB device two levels above a port's folder
// (port folder -> interface folder -> device folder).
std::string ProductAbove(const fs::path& portFolder) {
  std::error_code ec;
  fs::path real = fs::canonical(portFolder, ec);
  if (ec) return {};
  return ReadFirstLine(real.parent_path().parent_path() / "product");
}

// "ttyUSB10" sorts after "ttyUSB9".
bool TtyLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    std::string digits = s.substr(i);
    return std::make_pair(s.substr(0, i), digits.empty() ? -1L : std::stol(digits));
  };
  return split(a) < split(b);
}

}  // namespace

LinuxUsbSerialBus::LinuxUsbSerialBus(std::string sysfsRoot, std::string devRoot)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot)) {}

std::vector<LinuxUsbSerialBus::Found> LinuxUsbSerialBus::Scan() const {
  std::vector<Found> found;
  std::error_code ec;
  // The usb-serial bus exists exactly while the USB serial driver is loaded,
  // and every ttyUSB port is on it: without the folder there is no adapter,
  // and the search (ten times a second while none is plugged in) costs one
  // look-up.
  const fs::path busFolder = fs::path(m_sysfsRoot) / "bus" / "usb-serial" / "devices";
  for (const auto& entry : fs::directory_iterator(busFolder, ec)) {
    found.push_back({entry.path().filename().string(), ProductAbove(entry.path())});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return TtyLess(a.ttyName, b.ttyName); });
  return found;
}

int LinuxUsbSerialBus::ListDevices(std::vector<SerialDeviceInfo>& devices) {
  devices.clear();
  for (const Found& f : Scan()) devices.push_back({f.description, false});
  return kBusOk;
}

int LinuxUsbSerialBus::OpenByDescription(const std::string& description) {
  m_port.Close();
  for (const Found& f : Scan()) {
    if (f.description != description) continue;
    int status = m_port.Open((fs::path(m_devRoot) / f.ttyName).string());
    m_error = m_port.LastError();
    return status;
  }
  m_error = "No USB serial adapter \"" + description + "\" is plugged in";
  return kBusDeviceNotFound;
}

}  // namespace voltrane
