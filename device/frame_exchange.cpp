/*
 * Carries one request out and one reply back over a serial bus. Sending purges the bus and then
 * writes the frame; receiving feeds chunks to a FrameHunter until it has a frame, the bus fails or
 * time runs out. Both pass their trace text through one helper that writes it at once or holds it
 * for the caller.
 */
#include "device/frame_exchange.h"

#include <algorithm>
#include <string>

#include "core/text_helpers.h"
#include "device/command_packet.h"
#include "device/frame_hunter.h"
#include "platform/serial/serial_bus.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

void Emit(const std::string& line, std::string* held) {
  if (held == nullptr) {
    Trace(line);
    return;
  }
  if (!TraceEnabled() || line.empty()) return;
  // Adds a break only when neither side has one: a unit line already starts with '\n', so none is
  // added before it.
  if (!held->empty() && held->back() != '\n' && line.front() != '\n') held->push_back('\n');
  held->append(line);
}

}  // namespace

int SendFrame(SerialBus* bus, const std::uint8_t* frame, std::size_t length, TraceStyle style,
              std::string* held) {
  bool ok = bus != nullptr && bus->IsOpen();
  // Purge both directions, not only the transmit side: bytes that arrived
  // after the previous hunt gave up belong to an earlier request.
  if (ok && bus->Purge() != kBusOk) ok = false;
  std::size_t written = 0;
  // A short write counts as failure even when the bus reports success.
  if (ok && (bus->Write(frame, length, written) != kBusOk || written < length)) ok = false;
  // The line is only built when the trace is on: nothing reads it otherwise.
  if (TraceEnabled()) {
    std::string trace = "\nSendData - ";
    for (std::size_t i = 0; i < length; ++i) trace += ByteToHex(frame[i]) + " ";
    trace += ok ? "<SUCCESS<" : "<FAILED<";
    if (style == TraceStyle::kAdapter) trace += "\n";
    Emit(trace, held);
  }
  return ok ? 0 : 1;
}

ReadDataResult ReadFrame(SerialBus* bus, Clock& clock, std::uint8_t expectedLetter,
                         std::uint8_t* reply, std::uint32_t timeoutMs, TraceStyle style,
                         std::string* held) {
  const std::uint64_t start = clock.NowMs();
  const bool tracing = TraceEnabled();
  // Kept outside the loop so that a frame split over several reads can be completed.
  FrameHunter hunter(expectedLetter, tracing);
  const char* head = style == TraceStyle::kAdapter ? "ReadData - " : "\nReadData - ";
  std::uint8_t chunk[kReplyBufferSize];
  for (;;) {
    std::size_t got = 0;
    if (bus == nullptr || bus->Read(chunk, sizeof chunk, got) != kBusOk) {
      if (tracing) Emit(head + hunter.Trace() + "ft_status != FT_OK\n", held);
      return READ_DRIVER_ERROR;
    }
    if (hunter.Feed(chunk, got)) {
      const auto& frame = hunter.Frame();
      // `reply` is written only here, so other outcomes leave it untouched.
      std::copy(frame.begin(), frame.begin() + static_cast<long>(hunter.FrameLength()), reply);
      if (tracing) {
        Emit(head + hunter.Trace() + "<Valid packet [" + std::to_string(clock.NowMs() - start) + "ms]<\n",
             held);
      }
      return READ_OK;
    }
    // Tested after the read and the feed, so a frame completed by the last chunk still wins, even
    // with a time-out of 0.
    if (clock.NowMs() - start >= timeoutMs) {
      if (tracing) Emit(head + hunter.Trace() + "<Timeout [" + std::to_string(timeoutMs) + "ms]<\n", held);
      return hunter.Result();
    }
  }
}

}  // namespace voltrane
