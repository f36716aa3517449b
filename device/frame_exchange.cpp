#include "device/frame_exchange.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "core/text_helpers.h"
#include "device/command_packet.h"
#include "device/frame_hunter.h"
#include "platform/serial/serial_bus.h"
#include "platform/trace.h"

namespace voltrane {

int SendFrame(SerialBus* bus, const std::uint8_t* frame, std::size_t length, TraceStyle style) {
  std::string trace = "\nSendData - ";
  for (std::size_t i = 0; i < length; ++i) trace += ByteToHex(frame[i]) + " ";
  const char* lineEnd = style == TraceStyle::kAdapter ? "\n" : "";

  bool ok = bus != nullptr && bus->IsOpen();
  // Purge both directions, not only the transmit side: bytes that arrived
  // after the previous hunt gave up belong to an earlier request.
  if (ok && bus->Purge() != kBusOk) ok = false;
  std::size_t written = 0;
  if (ok && (bus->Write(frame, length, written) != kBusOk || written < length)) ok = false;
  trace += ok ? "<SUCCESS<" : "<FAILED<";
  trace += lineEnd;
  TraceLine() << trace;
  return ok ? 0 : 1;
}

ReadDataResult ReadFrame(SerialBus* bus, Clock& clock, std::uint8_t expectedLetter,
                         std::uint8_t* reply, std::uint32_t timeoutMs, TraceStyle style) {
  const std::uint64_t start = clock.NowMs();
  FrameHunter hunter(expectedLetter);
  std::string head = style == TraceStyle::kAdapter ? "ReadData - " : "\nReadData - ";
  std::uint8_t chunk[kReplyBufferSize];
  for (;;) {
    std::size_t got = 0;
    if (bus == nullptr || bus->Read(chunk, sizeof chunk, got) != kBusOk) {
      TraceLine() << head << hunter.Trace() << "ft_status != FT_OK" << std::endl;
      return READ_DRIVER_ERROR;
    }
    if (hunter.Feed(chunk, got)) {
      const auto& frame = hunter.Frame();
      std::copy(frame.begin(), frame.begin() + static_cast<long>(hunter.FrameLength()), reply);
      TraceLine() << head << hunter.Trace() << "<Valid packet [" << (clock.NowMs() - start)
                  << "ms]<" << std::endl;
      return READ_OK;
    }
    if (clock.NowMs() - start >= timeoutMs) {
      TraceLine() << head << hunter.Trace() << "<Timeout [" << timeoutMs << "ms]<" << std::endl;
      return hunter.Result();
    }
  }
}

}  // namespace voltrane
