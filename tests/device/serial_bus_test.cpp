// The serial layer: adapter discovery on a fake sysfs tree, the termios port
// on a real pty, the port-setting choice, and FtdiPort over a scripted bus.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "device/ftdi_port.h"
#include "platform/serial/create_serial_bus.h"
#include "platform/serial/device_path_serial_bus.h"
#include "platform/serial/linux_usb_serial_bus.h"
#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X characters, so it needs a string it can
    // modify.
    std::string pattern = (fs::temp_directory_path() / "voltrane_serial_XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// One USB serial port in a fake sysfs tree, linked the way the kernel links it.
void AddPort(const fs::path& sys, const std::string& usb, const std::string& tty,
             const std::string& product, bool busFolder) {
  // For "1-2" and "ttyUSB10" the port folder is devices/pci0000:00/1-2/1-2:1.0/ttyUSB10. The
  // product file belongs to the USB device, two folders above it.
  const fs::path device = sys / "devices" / "pci0000:00" / usb;
  const fs::path port = device / (usb + ":1.0") / tty;
  fs::create_directories(port);
  // An empty product writes no file at all, which stands for a device that reports no name.
  if (!product.empty()) std::ofstream(device / "product") << product << "\n";
  if (busFolder) {
    fs::create_directories(sys / "bus" / "usb-serial" / "devices");
    // The entry is a link, so the product is found from the link's target and not from the folder
    // that lists it.
    fs::create_directory_symlink(port, sys / "bus" / "usb-serial" / "devices" / tty);
  } else {
    fs::create_directories(sys / "class" / "tty" / tty);
    fs::create_directory_symlink(port, sys / "class" / "tty" / tty / "device");
  }
}

TEST(LinuxUsbSerialBus, FindsAdaptersByProductOnTheUsbSerialBus) {
  {
    const bool busFolder = true;
    TempDir sys;
    // The ports are added out of number order so that the order checked below has to come from the
    // scan.
    AddPort(sys.path(), "1-2", "ttyUSB10", kAdapterDescription, busFolder);
    AddPort(sys.path(), "1-1", "ttyUSB2", "Other Bridge", busFolder);
    AddPort(sys.path(), "1-3", "ttyUSB3", "", busFolder);
    LinuxUsbSerialBus bus(sys.path().string(), (sys.path() / "dev").string());
    const auto found = bus.Scan();
    ASSERT_EQ(found.size(), 3u);
    // Ports are sorted by number: 2, 3, 10. Sorted as text, ttyUSB10 would come first.
    EXPECT_EQ(found[0].ttyName, "ttyUSB2");
    // A port without a product file is still listed, with an empty description.
    EXPECT_EQ(found[1].description, "");
    EXPECT_EQ(found[2].ttyName, "ttyUSB10");
    EXPECT_EQ(found[2].description, kAdapterDescription);
    std::vector<SerialDeviceInfo> devices;
    EXPECT_EQ(bus.ListDevices(devices), kBusOk);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_FALSE(devices[2].open);

    // The node is missing in the fake /dev: a clear error, not a crash.
    EXPECT_EQ(bus.OpenByDescription(kAdapterDescription), kBusDeviceNotOpened);
    EXPECT_NE(bus.LastError().find("ttyUSB10"), std::string::npos);
    // An unknown description has its own status, apart from a known adapter whose node cannot be
    // opened.
    EXPECT_EQ(bus.OpenByDescription("Nothing"), kBusDeviceNotFound);
    EXPECT_FALSE(bus.IsOpen());
  }
  // Without the usb-serial bus (the driver is not loaded) there is no port,
  // whatever the tty class holds.
  TempDir ttyOnly;
  // This port is linked only under class/tty, which the scan must not use as a substitute.
  AddPort(ttyOnly.path(), "1-2", "ttyUSB0", kAdapterDescription, false);
  EXPECT_TRUE(LinuxUsbSerialBus(ttyOnly.path().string()).Scan().empty());
  LinuxUsbSerialBus none("/nonexistent-sysfs");
  // The entry put in beforehand shows that ListDevices clears the caller's list. A missing sysfs
  // tree counts as no devices, not as an error.
  std::vector<SerialDeviceInfo> devices{{"x", true}};
  EXPECT_EQ(none.ListDevices(devices), kBusOk);
  EXPECT_TRUE(devices.empty());
}

TEST(TermiosPort, PermissionErrorNamesTheNodesGroup) {
  TempDir dir;
  const fs::path node = dir.path() / "ttyUSB0";
  std::ofstream(node) << "";
  struct stat st {};
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  // The expected text uses the group that really owns the new file, so the test does not depend on
  // the account that runs it.
  const group* g = ::getgrgid(st.st_gid);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(DescribeOpenError(node.string(), EACCES),
            "Permission denied opening " + node.string() + ": add your user to the group '" +
                g->gr_name + "' and log in again");
  EXPECT_NE(DescribeOpenError("/dev/ttyUSB9", EBUSY).find("in use"), std::string::npos);
}

// Uses a pseudo-terminal as the serial line: the test plays the device on the master side, and the
// bus under test opens the slave by its path.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
    m_slavePath = name;
    // Raw mode keeps the terminal layer from echoing or translating bytes on their way through.
    termios tio{};
    ::tcgetattr(m_master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_master, TCSANOW, &tio);
  }
  void TearDown() override {
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
  }
  // The value -1 marks a side that was never opened, so TearDown skips it when openpty fails.
  int m_master = -1, m_slave = -1;
  std::string m_slavePath;
};

TEST_F(PtyTest, BytesBothWaysAndReadsReturnAsSoonAsBytesAreThere) {
  DevicePathSerialBus bus(m_slavePath);
  std::vector<SerialDeviceInfo> devices;
  ASSERT_EQ(bus.ListDevices(devices), kBusOk);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].description, kAdapterDescription);
  // The bus knows one device, under the adapter's description, and refuses another name even
  // though its path is valid.
  EXPECT_EQ(bus.OpenByDescription("Other"), kBusDeviceNotFound);
  ASSERT_EQ(bus.OpenByDescription(kAdapterDescription), kBusOk) << bus.LastError();
  EXPECT_EQ(bus.SetBaudRate(57600), kBusOk);
  // 12345 is not one of the standard termios speeds, so it is rejected instead of rounded to a
  // near one.
  EXPECT_EQ(bus.SetBaudRate(12345), kBusInvalidParameter);
  EXPECT_EQ(bus.SetDataCharacteristics(8, 1, 0), kBusOk);

  // Towards the device: every byte, 0x00 and control characters untouched.
  const std::uint8_t frame[] = {0xAB, 0x04, 0x11, 0x13, 0x0D, 0x0A, 0x03, 0x00};
  std::size_t written = 0;
  // In a terminal that is not raw, 0x11 and 0x13 can act as flow control, 0x03 as an interrupt,
  // and 0x0D and 0x0A can be translated.
  ASSERT_EQ(bus.Write(frame, sizeof frame, written), kBusOk);
  EXPECT_EQ(written, sizeof frame);
  std::uint8_t seen[16] = {};
  std::size_t total = 0;
  // A single read may return only part of the frame, so the loop collects bytes until all eight
  // are there.
  while (total < sizeof frame) {
    const ssize_t n = ::read(m_master, seen + total, sizeof seen - total);
    ASSERT_GT(n, 0);
    total += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(std::vector<std::uint8_t>(seen, seen + total),
            std::vector<std::uint8_t>(frame, frame + sizeof frame));

  // Back: a read with a long time-out returns with the bytes already there.
  ASSERT_EQ(bus.SetTimeouts(10000, 500), kBusOk);
  const std::uint8_t reply[] = {0xAC, 0x05, 0x11, 0x0D, 0xFF};
  ASSERT_EQ(::write(m_master, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  std::uint8_t got[256] = {};
  std::size_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(bus.Read(got, sizeof got, n), kBusOk);
  // Five bytes cannot fill the 256-byte buffer. Finishing in half the ten-second time-out shows
  // that the read did not wait for more.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(std::vector<std::uint8_t>(got, got + n),
            std::vector<std::uint8_t>(reply, reply + sizeof reply));

  // Purge drops what has arrived; a read then finds nothing after its time-out.
  ASSERT_EQ(::write(m_master, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  ::tcdrain(m_master);
  // One millisecond keeps the empty read after the purge short.
  ASSERT_EQ(bus.SetTimeouts(1, 500), kBusOk);
  EXPECT_EQ(bus.Purge(), kBusOk);
  ASSERT_EQ(bus.Read(got, sizeof got, n), kBusOk);
  // A time-out is reported as kBusOk with zero bytes, so callers have to look at the count.
  EXPECT_EQ(n, 0u);

  EXPECT_EQ(bus.Close(), kBusOk);
  EXPECT_FALSE(bus.IsOpen());
  EXPECT_EQ(bus.Read(got, sizeof got, n), kBusInvalidHandle);
}

TEST_F(PtyTest, FtdiPortOpensThePtyAsTheAdapter) {
  DevicePathSerialBus bus(m_slavePath);
  FtdiPort port(bus);
  EXPECT_TRUE(port.ListAdapters());
  EXPECT_EQ(port.m_adapterCount, 1);
  ASSERT_TRUE(port.OpenAdapter()) << port.m_errorDetail;
  // The handle points at the bus only while the adapter is open, and CloseAdapter sets it back to
  // null.
  EXPECT_EQ(port.m_handle, &bus);
  port.CloseAdapter();
  EXPECT_FALSE(bus.IsOpen());
  EXPECT_EQ(port.m_handle, nullptr);
}

TEST(CreateSerialBus, ChoosesByThePortSetting) {
  // An empty setting selects the USB scan, and a device path selects the bus for that one node.
  EXPECT_NE(dynamic_cast<LinuxUsbSerialBus*>(CreateSerialBus("").get()), nullptr);
  auto path = CreateSerialBus("/dev/pts/7");
  ASSERT_NE(dynamic_cast<DevicePathSerialBus*>(path.get()), nullptr);
  EXPECT_EQ(static_cast<DevicePathSerialBus*>(path.get())->Path(), "/dev/pts/7");
  std::string error;
  // An emulator setting creates no bus here, and the error text names it. The next call but one
  // leaves out the error pointer, which is optional.
  EXPECT_EQ(CreateSerialBus("emulator", &error), nullptr);
  EXPECT_NE(error.find("emulator"), std::string::npos);
  EXPECT_EQ(CreateSerialBus("emulator:v3,advanced,1.9"), nullptr);
  EXPECT_TRUE(IsEmulatorPortSetting("emulator:x"));
  // The prefix alone is not enough: a further letter in place of the colon makes it a different
  // setting.
  EXPECT_FALSE(IsEmulatorPortSetting("emulatorx"));
}

TEST(FtdiPort, ListingCountsAdaptersAndIsBlockedByOtherOpenDevices) {
  VirtualClock clock;
  test::ScriptedSerialBus bus(clock);
  FtdiPort port(bus);
  bus.m_devices = {{"Other", false}};
  EXPECT_TRUE(port.ListAdapters());
  EXPECT_EQ(port.m_adapterCount, 0);
  // An adapter that is already open is still counted and does not block the listing.
  bus.m_devices = {{kAdapterDescription, true}, {kAdapterDescription, false}};
  EXPECT_TRUE(port.ListAdapters());
  EXPECT_EQ(port.m_adapterCount, 2);
  EXPECT_EQ(port.m_deviceCount, 2u);
  // An open device of another kind makes the listing fail, yet the adapter beside it is still
  // counted.
  bus.m_devices = {{kAdapterDescription, false}, {"Other", true}};
  EXPECT_FALSE(port.ListAdapters());
  EXPECT_EQ(port.m_adapterCount, 1);
  bus.m_listStatus = kBusIoError;
  EXPECT_FALSE(port.ListAdapters());
  EXPECT_EQ(port.m_errorText, "FT_ListDevices = FT_NOT_OK [1]");
}

TEST(FtdiPort, OpenSetsTheLineUpOrSaysWhichStepFailed) {
  VirtualClock clock;
  test::ScriptedSerialBus bus(clock);
  FtdiPort port(bus);
  ASSERT_TRUE(port.OpenAdapter());
  EXPECT_EQ(port.m_errorText, "NO ERR");
  EXPECT_EQ(bus.m_baud, 57600u);
  EXPECT_EQ(bus.m_dataBits, 8);
  EXPECT_EQ(bus.m_stopBits, 1);
  EXPECT_EQ(bus.m_parity, 0);
  EXPECT_EQ(bus.m_readTimeoutMs, 5u);
  const char* texts[] = {"failed to open device", "failed to set baud rate",
                         "failed to set data characteristics", "failed to set timeouts"};
  // Steps 1 to 4 fail in the order in which OpenAdapter runs them, and step n expects texts[n -
  // 1].
  for (int step = 1; step <= 4; ++step) {
    bus.m_failOpenStep = step;
    EXPECT_FALSE(port.OpenAdapter());
    EXPECT_EQ(port.m_errorText, texts[step - 1]);
    EXPECT_EQ(port.m_errorDetail, "scripted failure");
    EXPECT_EQ(port.m_handle, nullptr);
    // Steps 2 to 4 fail after the bus has opened, so OpenAdapter must close it again. In step 1
    // the bus is still open from the success above, and the scripted failure does not change that,
    // so it has to be closed there too.
    EXPECT_FALSE(bus.IsOpen());
  }
}

}  // namespace
}  // namespace voltrane
