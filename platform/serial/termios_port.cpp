/*
 * Drives one tty descriptor: Open puts the line into raw mode, and Read and Write then do their
 * waiting in poll() with the stored time-outs. The baud rate and framing setters read the current
 * termios settings, change their own bits and write them back, so they can be called in either
 * order. I/O and setter calls fail with kBusInvalidHandle until Open has succeeded. Failures pass
 * through Fail, which keeps the text for LastError; only a successful Open clears it.
 */
#include "platform/serial/termios_port.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/serial/serial_bus.h"

namespace voltrane {
namespace {

// Exact matches only, with no rounding: 9600 gives B9600, 9601 gives false and leaves `speed`
// unset.
bool BaudToSpeed(std::uint32_t baud, speed_t& speed) {
  struct Entry {
    std::uint32_t baud;
    speed_t speed;
  };
  static constexpr Entry kSpeeds[] = {
      {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
      {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
      {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  for (const Entry& e : kSpeeds) {
    if (e.baud == baud) {
      speed = e.speed;
      return true;
    }
  }
  return false;
}

std::string ErrnoText(int e) { return std::strerror(e); }

// Gives poll()'s own result: negative on error with errno still intact for the caller, 0 on
// time-out, positive when `revents` holds something.
int PollOnce(int fd, short events, int timeoutMs, short& revents) {
  pollfd p{fd, events, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  revents = p.revents;
  return r;
}

}  // namespace

// Takes the error number by value, so stat() and getgrgid() may change errno without altering the
// answer. The group name is copied at once because getgrgid() returns storage that a later call
// may overwrite.
std::string DescribeOpenError(const std::string& path, int errnoValue) {
  if (errnoValue == EACCES || errnoValue == EPERM) {
    std::string groupName;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (const struct group* g = ::getgrgid(st.st_gid)) groupName = g->gr_name;
    }
    if (groupName.empty()) {
      return "Permission denied opening " + path +
             ": ask your administrator for read and write access to it";
    }
    return "Permission denied opening " + path + ": add your user to the group '" + groupName +
           "' and log in again";
  }
  if (errnoValue == EBUSY) {
    return path + " is in use by another program";
  }
  if (errnoValue == ENOENT || errnoValue == ENODEV || errnoValue == ENXIO) {
    return path + " is not there any more: is the adapter unplugged?";
  }
  return "Cannot open " + path + ": " + ErrnoText(errnoValue);
}

TermiosPort::~TermiosPort() { Close(); }

int TermiosPort::Fail(int status, const std::string& text) {
  m_error = text;
  return status;
}

int TermiosPort::NotOpen() { return Fail(kBusInvalidHandle, "The serial port is not open"); }

// Closes the old port first, so a failed Open leaves the object closed.
int TermiosPort::Open(const std::string& path) {
  Close();
  // O_NOCTTY keeps the device from becoming the program's controlling terminal. O_NONBLOCK stops
  // open() from waiting for a carrier and makes later writes return EAGAIN when the queue is full,
  // which Write relies on.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(kBusDeviceNotOpened, DescribeOpenError(path, errno));
  // The vendor driver opens a bridge exclusively; do the same so that a
  // second program cannot interleave its bytes with ours.
  (void)::ioctl(fd, TIOCEXCL);

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    int e = errno;
    ::close(fd);
    return Fail(kBusDeviceNotOpened, "Cannot set up " + path + ": " + ErrnoText(e));
  }
  ::cfmakeraw(&tio);
  // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB | CSIZE);
  tio.c_cflag |= CS8;
  // With software flow control on, the XON and XOFF bytes in binary data would be swallowed as
  // control characters.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads wait in poll(), so the line discipline must never block.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, B57600);
  ::cfsetospeed(&tio, B57600);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    int e = errno;
    ::close(fd);
    return Fail(kBusDeviceNotOpened, "Cannot set up " + path + ": " + ErrnoText(e));
  }
  // Without low latency the USB serial driver holds received bytes for up to
  // 16 ms. Nodes that are not USB serial ports (a pty) refuse; that is fine.
  serial_struct ss{};
  // The settings are read first so that only the one flag changes when they are written back.
  if (::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
    ss.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(fd, TIOCSSERIAL, &ss);
  }
  // Stored only now that the set-up has succeeded; the error paths above close the local
  // descriptor themselves.
  m_fd = fd;
  m_path = path;
  m_error.clear();
  return kBusOk;
}

int TermiosPort::SetBaudRate(std::uint32_t baud) {
  if (m_fd < 0) return NotOpen();
  speed_t speed;
  if (!BaudToSpeed(baud, speed)) {
    return Fail(kBusInvalidParameter, "Unsupported baud rate " + std::to_string(baud));
  }
  termios tio{};
  if (::tcgetattr(m_fd, &tio) != 0) return Fail(kBusIoError, "Serial port: " + ErrnoText(errno));
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
    return Fail(kBusIoError, "Cannot set the baud rate: " + ErrnoText(errno));
  }
  return kBusOk;
}

int TermiosPort::SetDataCharacteristics(int dataBits, int stopBits, int parity) {
  if (m_fd < 0) return NotOpen();
  if ((dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2) || parity < 0 ||
      parity > 2) {
    return Fail(kBusInvalidParameter, "Unsupported data characteristics");
  }
  termios tio{};
  if (::tcgetattr(m_fd, &tio) != 0) return Fail(kBusIoError, "Serial port: " + ErrnoText(errno));
  // The old framing bits are cleared first, or going from 7 bits with odd parity to 8 without
  // would keep stale ones. For example 7, 1, 2 ends as CS7 and PARENB without PARODD: even parity.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
  tio.c_cflag |= dataBits == 7 ? CS7 : CS8;
  if (stopBits == 2) tio.c_cflag |= CSTOPB;
  if (parity != 0) tio.c_cflag |= PARENB;
  if (parity == 1) tio.c_cflag |= PARODD;
  if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
    return Fail(kBusIoError, "Cannot set the data characteristics: " + ErrnoText(errno));
  }
  return kBusOk;
}

int TermiosPort::SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
  if (m_fd < 0) return NotOpen();
  // Only stored; the next Read or Write uses them. Close does not reset them, so they also hold
  // for a port opened later.
  m_readTimeoutMs = readMs;
  m_writeTimeoutMs = writeMs;
  return kBusOk;
}

int TermiosPort::Purge() {
  if (m_fd < 0) return NotOpen();
  if (::tcflush(m_fd, TCIOFLUSH) != 0) return Fail(kBusIoError, "Serial port: " + ErrnoText(errno));
  return kBusOk;
}

int TermiosPort::Write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (m_fd < 0) return NotOpen();
  using Steady = std::chrono::steady_clock;
  // One deadline covers the whole buffer, so partial writes do not extend it. On failure `written`
  // still tells how many bytes the driver took.
  const auto deadline = Steady::now() + std::chrono::milliseconds(m_writeTimeoutMs);
  while (written < size) {
    ssize_t n = ::write(m_fd, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      return Fail(kBusIoError, "Writing to the adapter failed: " + ErrnoText(errno));
    }
    // Reached when the driver took nothing. Rounding down to whole milliseconds means that less
    // than 1 ms left counts as timed out. After a poll that times out, the loop tries one more
    // write before it gives up here.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    if (left.count() <= 0) return Fail(kBusIoError, "Writing to the adapter timed out");
    short revents = 0;
    if (PollOnce(m_fd, POLLOUT, static_cast<int>(left.count()), revents) < 0) {
      return Fail(kBusIoError, "Writing to the adapter failed: " + ErrnoText(errno));
    }
    if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
      return Fail(kBusIoError, "The adapter is gone");
    }
  }
  return kBusOk;
}

int TermiosPort::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (m_fd < 0) return NotOpen();
  if (size == 0) return kBusOk;
  short revents = 0;
  int r = PollOnce(m_fd, POLLIN, static_cast<int>(m_readTimeoutMs), revents);
  if (r < 0) return Fail(kBusIoError, "Reading from the adapter failed: " + ErrnoText(errno));
  if (r == 0) return kBusOk;
  // Hang-up and error flags do not stop here: the read below still runs, so bytes that arrived
  // before the device went away are delivered first.
  if (revents & POLLNVAL) return Fail(kBusIoError, "The adapter is gone");
  ssize_t n;
  do {
    n = ::read(m_fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    got = static_cast<std::size_t>(n);
    return kBusOk;
  }
  if (n < 0 && errno == EAGAIN) return kBusOk;
  // With VMIN and VTIME at 0, a read of 0 bytes may just mean that nothing is waiting; it counts
  // as a lost device only together with a hang-up or error flag.
  if (n == 0 && !(revents & (POLLERR | POLLHUP))) return kBusOk;
  {
    // A vanished USB device reports hang-up or EIO; nothing more will come.
    return Fail(kBusIoError, n < 0 ? "Reading from the adapter failed: " + ErrnoText(errno)
                                   : std::string("The adapter is gone"));
  }
  return kBusOk;
}

// Closing a closed port succeeds, so Open and the destructor can call this without checking.
int TermiosPort::Close() {
  if (m_fd < 0) return kBusOk;
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
  return kBusOk;
}

}  // namespace voltrane
