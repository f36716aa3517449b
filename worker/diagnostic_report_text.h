// The diagnostic report's two texts, the mail subject and the body, composed
// from the user's request, the computer, the adapter model and the unit
// model as they stand. Pure functions: they read the models (worker thread,
// which alone touches them) and send nothing to any device. The body's
// lines end with CR LF; texts are UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voltrane {

class Device;
class Environment;
class Padrix;
struct ReportRequest;

struct DiagnosticReportText {
  std::string subject;
  std::string body;
};

// "ZIREL V2", "ZIREL V3", "ZIREL", "KORVALINE" or "DEVICE" by the unit
// model's device and hardware generation.
std::string DeviceLabel(const Device& device);

// "NAME: N/A; SW: N/A; SN: N/A" without a connected unit, else
// "NAME: <label>; SW: <version, "beta" before the beta digits>; SN: <serial>".
std::string DiagnosticReportSubject(const Device& device);

// The whole body, ending with "End of report" (no line end after it).
// `timeOfReport` is the local time as NowString() gives it; the user's note
// is copied with its line breaks made CR LF.
std::string DiagnosticReportBody(const ReportRequest& request, const Padrix& padrix, const Device& device,
                                 const Environment& environment, const std::string& timeOfReport);

// Subject and body together. Cannot fail.
DiagnosticReportText ComposeDiagnosticReport(const ReportRequest& request, const Padrix& padrix,
                                             const Device& device, const Environment& environment,
                                             const std::string& timeOfReport);

// --- Readings shared with the statistics report ---

// A text that the adapter or the unit sent (version, serial number, board
// data), as the reports show it: every byte outside printable ASCII (0x20 to
// 0x7E) becomes '?', so that zero bytes, line breaks, the saved report's
// separator or broken UTF-8 never reach a mail or a saved report. The
// models keep the bytes as received.
std::string ReportDeviceText(const std::string& text);

// One trouble code's bit in the EEPROM image (bytes 70 to 74), by hardware
// generation: index 0 a unit of neither generation, 1 V2, 2 V3. An address
// of -1 means the code does not exist on that generation.
struct TroubleCodeBit {
  const char* name;
  std::array<int, 3> address;
  std::array<std::uint8_t, 3> mask;
  std::size_t statsSlot;  // the statistics report's field of the code
};

// The 27 codes in the diagnostic report's order.
const std::array<TroubleCodeBit, 27>& TroubleCodeBits();
// The code's bit for `deviceType` (a D_DeviceType value): 1 set, 0 clear,
// -1 where the code does not exist.
int TroubleCodeState(const TroubleCodeBit& code, int deviceType, const std::array<std::uint8_t, 128>& eeprom);

// Degrees Celsius of a raw temperature word, truncated toward zero:
// 20 + (571 - raw * 3000 / 1024) * 10 / 22 (the product an integer, the
// rest in floating point). 195 gives 19, 0 gives 279.
std::int32_t ReportTemperature(std::uint16_t raw);
// Hundredths of a volt of a raw battery word, truncated toward zero:
// raw * 3 * 7.66667 / 1024 * 100. 1000 gives 2246.
std::int32_t ReportVoltage(std::uint16_t raw);
// A byte in sign and magnitude: 0x85 gives "-5", 0x80 "0", 0x05 "5".
std::string SignAndMagnitudeText(std::uint8_t byte);
// The V3 trigger rest value: EEPROM byte 63 * 256 + byte 75.
std::uint16_t TriggerReference(const Device& device);
// A V2 selector threshold: (temperature - 85) * coefficient / 10, integer
// division toward zero; negative for a reading below 85.
std::int32_t SelectorThreshold(std::uint16_t temperature, std::uint8_t coefficient);

}  // namespace voltrane
