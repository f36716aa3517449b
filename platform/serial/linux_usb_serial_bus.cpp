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
  const fs::path busFolder = fs::path(m_sysfsRoot) / "bus" / "usb-serial" / "devices";
  if (fs::is_directory(busFolder, ec)) {
    for (const auto& entry : fs::directory_iterator(busFolder, ec)) {
      found.push_back({entry.path().filename().string(), ProductAbove(entry.path())});
    }
  } else {
    // Kernels without the usb-serial bus folder still have the tty class:
    // /sys/class/tty/ttyUSBn/device is the port folder.
    const fs::path ttyFolder = fs::path(m_sysfsRoot) / "class" / "tty";
    for (const auto& entry : fs::directory_iterator(ttyFolder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("ttyUSB", 0) != 0) continue;
      found.push_back({name, ProductAbove(entry.path() / "device")});
    }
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
