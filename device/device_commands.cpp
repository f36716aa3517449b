// The unit command set: Device::ExecuteDeviceCommand and the decoding of
// each reply into the unit model, including identification.
#include <algorithm>
#include <string>

#include "core/text_helpers.h"
#include "device/device.h"
#include "device/frame_exchange.h"
#include "device/version_text.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

constexpr std::uint32_t kPauseAfterCommandMs = 16;

// Column index into a row's tries and timeoutMs: turbo 0 and 1 have their own, and a value such as
// 5 lands in column 2.
int TurboColumn(std::uint8_t turbo) { return turbo == 0 ? 0 : turbo == 1 ? 1 : 2; }

bool BeginsOk(const std::uint8_t* payload) { return payload[0] == 'O' && payload[1] == 'K'; }

// High byte first: 0x01, 0x2C gives 1 << 8 | 44 = 300.
std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

int Device::SendData(const std::uint8_t* frame, std::size_t length, std::string* held) {
  return SendFrame(m_handle, frame, length, TraceStyle::kUnit, held);
}

ReadDataResult Device::ReadData(std::uint8_t letter, std::uint8_t* reply, std::uint32_t timeoutMs,
                                std::string* held) {
  return ReadFrame(m_handle, m_clock, letter, reply, timeoutMs, TraceStyle::kUnit, held);
}

// `which` 0 gives the tries and 1 the time-out in ms, from the column of the current m_turboMode;
// another number comes back unchanged. ExecuteDeviceCommand returns before asking about an unknown
// command, so the fallbacks of 2 tries and 300 ms do not reach it.
unsigned Device::CommandRetriesAndTimeout(int command, int which) const {
  const DeviceCommandRow* row = FindDeviceCommand(command);
  const int column = TurboColumn(m_turboMode);
  if (which == 0) return row ? row->tries[column] : 2u;
  if (which == 1) return row ? row->timeoutMs[column] : 300u;
  return static_cast<unsigned>(which);
}

// The result is compared with reply[1], which counts the whole frame: three bytes before the
// payload and one check byte after it, hence the 4 in the sums. A row that copies 32 bytes needs
// 36. DecodeReply's fixed payload indexes rely on these minimums, so change both together.
std::size_t Device::RequiredReplyLength(const DeviceCommandRow& row) const {
  // A reply must carry every byte that its command reads; the bytes of a
  // shorter one would be read as the check byte and zeros.
  switch (row.reply) {
    case DeviceReply::kEepromCopy:
      return 4u + row.count;
    case DeviceReply::kPcbData:
      return 4 + 16;
    case DeviceReply::kSerial:
      if (IsUnit() && (m_deviceType == D_DeviceType_V2 || m_deviceType == D_DeviceType_V3) &&
          (m_firmwareType == D_FirmwareType_Basic || m_firmwareType == D_FirmwareType_Normal ||
           m_firmwareType == D_FirmwareType_Advanced)) {
        return 4 + 6;
      }
      return 4;  // the form follows from the length itself
    case DeviceReply::kReplyText:
    case DeviceReply::kOk:
    case DeviceReply::kClearDtc:
    case DeviceReply::kWriteEeprom:
      return 4 + 2;
    case DeviceReply::kProgramFlag:
    case DeviceReply::kBlockEcho:
    case DeviceReply::kEnterConfig:
    case DeviceReply::kTurbo:
      return 4 + 1;
    case DeviceReply::kAdc:
      // Both generations read up to payload[10]. For other types the reply passes here and
      // DecodeReply then returns 2.
      return m_deviceType == D_DeviceType_V2 || m_deviceType == D_DeviceType_V3 ? 4 + 11 : 4;
    case DeviceReply::kLrcTable:
      return 4 + m_blocks.size();
    case DeviceReply::kVersion:
    case DeviceReply::kNothing:
      return 4;
  }
  return 4;
}

// Returns 0 when the reply was decoded, 1 when the last try failed in sending or in the driver,
// and 2 for an unusable or rejected reply or a command refused before sending. m_replyText is
// cleared first, so text found there afterwards comes from this command.
int Device::ExecuteDeviceCommand(int command, ExchangeTrace trace) {
  m_replyText.clear();
  const DeviceCommandRow* row = FindDeviceCommand(command);
  if (row == nullptr) return 2;
  const unsigned tries = CommandRetriesAndTimeout(command, 0);
  const unsigned timeoutMs = CommandRetriesAndTimeout(command, 1);

  std::uint8_t letter = static_cast<std::uint8_t>(row->letter);
  std::uint8_t payload[kMaxRequestLength] = {};
  std::size_t size = 0;
  switch (row->payload) {
    case DevicePayload::kNone:
      break;
    case DevicePayload::kRead:
      payload[size++] = row->address;
      payload[size++] = row->count;
      break;
    case DevicePayload::kBlock:
      // Without that block there is nothing sound to send.
      if (m_blockIndex >= m_blocks.size()) return 2;
      payload[size++] = m_blockIndex;
      for (std::uint8_t b : m_blocks[m_blockIndex].data) payload[size++] = b;
      break;
    case DevicePayload::kBlockCount:
      payload[size++] = m_blockCount;
      break;
    case DevicePayload::kEnterConfig:
      // The letter is settled here because ReadData is given it too. A V2 Basic unit gets 'I' with
      // 'S', a V3 Normal unit 'U' with 's'. The payload byte is counted even when it is 0, which
      // keeps the frame length constant.
      letter = 'U';
      payload[size] = 0;
      if (IsUnit()) {
        if (m_firmwareType == D_FirmwareType_Basic || m_firmwareType == D_FirmwareType_Advanced) {
          letter = 'I';
        }
        if (m_deviceType == D_DeviceType_V2) payload[size] = 'S';
        if (m_deviceType == D_DeviceType_V3) payload[size] = 's';
      }
      ++size;
      break;
    case DevicePayload::kEepromWrite:
      payload[size++] = m_eepromWriteAddress;
      payload[size++] = m_eepromWriteValue;
      break;
    case DevicePayload::kTurbo:
      payload[size++] = m_turboMode;
      break;
  }
  const CommandPacket packet = CommandPacket::Make(letter, payload, size);
  // The table's frame length is the contract with the unit's firmware.
  if (packet.length != row->frameLength) return 2;

  const bool intoTable = row->reply == DeviceReply::kLrcTable;
  // The table goes straight into m_replyBuffer because it is needed after this call returns; other
  // replies are decoded here and can live in a local buffer.
  if (intoTable) m_replyBuffer.fill(0);
  std::array<std::uint8_t, kReplyBufferSize> local{};
  std::uint8_t* reply = intoTable ? m_replyBuffer.data() : local.data();
  const std::size_t minLength = RequiredReplyLength(*row);

  std::string heldLines;
  std::string* held = trace == ExchangeTrace::kOnTrouble ? &heldLines : nullptr;
  // Writes the kept lines once. Clearing `held` turns later calls into no-ops and stops the
  // following tries from collecting their lines.
  const auto writeHeld = [&] {
    if (held != nullptr) Trace(heldLines);
    held = nullptr;
  };

  int result = 2;
  bool accepted = false;
  for (unsigned attempt = 0; attempt < tries && !accepted; ++attempt) {
    if (attempt == 1) writeHeld();  // trouble: the first try failed
    if (SendData(packet.data(), packet.length, held) != 0) {
      result = 1;
      continue;
    }
    if (!intoTable) local.fill(0);
    const ReadDataResult r = ReadData(letter, reply, timeoutMs, held);
    // A valid frame that is too short counts as a failed try, and the request is repeated while
    // tries remain.
    if (r == READ_OK && reply[1] >= minLength) {
      accepted = true;
    } else {
      result = r == READ_DRIVER_ERROR ? 1 : 2;
    }
  }
  if (!accepted) {
    writeHeld();
    // A failed try may have left bytes in the buffer; zeros keep them from being taken for a
    // table.
    if (intoTable) m_replyBuffer.fill(0);
    if (row->pauseAfter) m_clock.SleepMs(kPauseAfterCommandMs);
    return result;
  }

  // A refusal here, such as an answer other than "OK", is not retried: the exchange itself worked,
  // so the caller decides what follows.
  result = DecodeReply(*row, reply);
  if (result != 0) {
    writeHeld();
    return result;
  }
  if (row->pauseAfter) m_clock.SleepMs(kPauseAfterCommandMs);
  return 0;
}

int Device::DecodeReply(const DeviceCommandRow& row, const std::uint8_t* reply) {
  const std::uint8_t* payload = reply + 3;
  const std::size_t length = reply[1];
  switch (row.reply) {
    case DeviceReply::kEepromCopy:
      for (std::size_t i = 0; i < row.count && row.address + i < kEepromSize; ++i) {
        m_eeprom[row.address + i] = payload[i];
      }
      return 0;
    case DeviceReply::kPcbData:
      std::copy(payload, payload + 16, m_eeprom.begin() + 96);
      m_pcbDataText = FixedCharsToString(reinterpret_cast<const char*>(m_eeprom.data() + 96), 16);
      if (m_pcbDataText.empty()) m_pcbDataText = "UNKNOWN";
      return 0;
    case DeviceReply::kSerial:
      DecodeSerial(reply);
      return 0;
    case DeviceReply::kVersion:
      // Length 4 means an empty payload, which RequiredReplyLength lets through for this reply.
      if (length <= 4) return 2;
      DecodeVersion(reply);
      return 0;
    case DeviceReply::kReplyText:
      m_replyText = MakeString(reinterpret_cast<const char*>(payload), 2);
      return 0;
    case DeviceReply::kProgramFlag:
      m_programFlag = payload[0] == 1;
      return 0;
    case DeviceReply::kBlockEcho:
      return payload[0] == m_blocks[m_blockIndex].lrc ? 0 : 2;
    case DeviceReply::kOk:
      if (!BeginsOk(payload)) {
        m_replyText = MakeString(reinterpret_cast<const char*>(payload), 2);
        return 2;
      }
      return 0;
    case DeviceReply::kEnterConfig:
      // A refused entry still returns 0, so the caller has to read m_replyText to tell "OK" from
      // "ER".
      m_replyText = payload[0] == 1 ? "OK" : "ER";
      return 0;
    case DeviceReply::kClearDtc:
      if (!BeginsOk(payload)) {
        m_replyText = MakeString(reinterpret_cast<const char*>(payload), 2);
        return 2;
      }
      std::fill(m_eeprom.begin() + 70, m_eeprom.begin() + 75, 0x40);
      return 0;
    case DeviceReply::kAdc:
      if (m_deviceType == D_DeviceType_V2) {
        m_adcTemp = Word(payload);
        m_adcSelAuto = Word(payload + 2);
        m_adcSelSafe = Word(payload + 4);
        // Payload bytes 6 to 10 land in image 75 to 79. The V3 branch makes no such copy; on V3,
        // GetSetting reads 78 and 79 as the trigger sensitivity.
        std::copy(payload + 6, payload + 11, m_eeprom.begin() + 75);
        return 0;
      }
      if (m_deviceType == D_DeviceType_V3) {
        m_adcTemp = Word(payload);
        // The cast makes these two readings signed: 0xFFFE becomes -2.
        m_selectorAdc = static_cast<std::int16_t>(Word(payload + 2));
        m_triggerAdc = static_cast<std::int16_t>(Word(payload + 4));
        m_indicatorState = payload[6];
        m_selectorBits = payload[7];
        m_triggerStage1 = payload[9];
        m_triggerStage2 = payload[10];
        return 0;
      }
      return 2;
    case DeviceReply::kWriteEeprom:
      if (!BeginsOk(payload)) {
        m_replyText = MakeString(reinterpret_cast<const char*>(payload), 2);
        return 2;
      }
      // The image changes only after the unit's "OK", so BuildSettingsWriteList, which compares
      // against the image, does not take a failed write for done.
      if (m_eepromWriteAddress < kEepromSize) m_eeprom[m_eepromWriteAddress] = m_eepromWriteValue;
      return 0;
    case DeviceReply::kTurbo:
      m_turboMode = payload[0];
      return 0;
    case DeviceReply::kNothing:
    case DeviceReply::kLrcTable:
      return 0;
  }
  return 2;
}

// Stores the serial so that it ends at image byte 125, then builds the text from the image. The
// form depends on the device and firmware types that DecodeVersion sets, so the version has to be
// read first.
void Device::DecodeSerial(const std::uint8_t* reply) {
  const std::uint8_t* payload = reply + 3;
  const std::size_t length = reply[1];
  std::size_t take = 0;
  if (IsUnit() && m_deviceType == D_DeviceType_V2 && m_firmwareType == D_FirmwareType_Normal) {
    // The 10-byte form; a bootloader reports no firmware type, so a V2 unit
    // of another type waiting there for its firmware looks Normal but sends
    // the 6-byte form: its length tells.
    take = length >= 14 ? 10 : 6;
  } else if (IsUnit() && (m_deviceType == D_DeviceType_V2 || m_deviceType == D_DeviceType_V3) &&
             (m_firmwareType == D_FirmwareType_Basic || m_firmwareType == D_FirmwareType_Normal ||
              m_firmwareType == D_FirmwareType_Advanced)) {
    take = 6;
  } else if (length == 14) {
    // 14 is 10 serial bytes plus the 4 frame bytes, and 10 is 6 plus 4; other lengths leave `take`
    // at 0.
    take = 10;
  } else if (length == 10) {
    take = 6;
  }
  if (take == 0) {
    const char kError[] = " ERROR";
    std::copy(kError, kError + 6, m_eeprom.begin() + 120);
    m_serialNumber = "ERROR";
  } else {
    // A 10-byte serial starts at 116 and a 6-byte one at 120, where the error text also goes.
    const std::size_t at = 126 - take;
    std::copy(payload, payload + take, m_eeprom.begin() + static_cast<long>(at));
    m_serialNumber = FixedCharsToString(reinterpret_cast<const char*>(m_eeprom.data() + at), take);
    if (m_serialNumber.empty()) m_serialNumber = "UNKNOWN";
  }
  TraceLine() << "m_serialNumber = >" << m_serialNumber << "<";
}

// Sets the identity fields on which later payloads, reply lengths and decoding depend. The length
// must be above 4, which DecodeReply checks, or the subtraction below would wrap.
void Device::DecodeVersion(const std::uint8_t* reply) {
  const std::size_t length = reply[1];
  m_versionReplyText = MakeString(reinterpret_cast<const char*>(reply + 3), length - 4);
  TraceLine() << "Version >" << m_versionReplyText << "<\n";

  const VersionInfo info = ParseVersionText(m_versionReplyText);
  for (std::size_t i = 0; i < info.parts.size(); ++i) {
    TraceLine() << "Split " << i << ": >" << info.parts[i] << "<";
  }
  if (!info.valid) {
    TraceLine() << "ERROR = D_Device_UNSUPPORTED";
    // Device type, firmware state and version fields keep their earlier values on this path, so
    // look at m_device before using them.
    m_device = D_Device_UNSUPPORTED;
    m_firmwareType = D_FirmwareType_Unknown;
    return;
  }
  // Reset first because the beta fields are filled below only for a beta version; otherwise an
  // earlier beta number would stay.
  m_betaVersionString = "00";
  m_betaNumber = 0;
  m_device = info.device;
  m_deviceType = info.deviceType;
  m_firmwareState = info.firmwareState;
  TraceLine() << info.identityTrace;
  // Bootloader and firmware versions have separate fields, so reading one leaves the other as it
  // was.
  if (info.firmwareState == D_FirmwareState_Bootloader) {
    m_bootloaderVersionString = info.versionString;
    m_bootloaderVersion = info.version;
    TraceLine() << "m_bootloaderVersionString = " << m_bootloaderVersionString;
  } else {
    m_versionString = info.versionString;
    m_version = info.version;
    TraceLine() << "m_versionString = " << m_versionString;
  }
  if (info.beta) {
    m_betaVersionString = info.betaVersionString;
    m_betaNumber = info.betaNumber;
    TraceLine() << "m_betaVersionString = " << m_betaVersionString;
  }
  m_firmwareType = info.firmwareType;
  TraceLine() << FirmwareTypeTrace(info.firmwareType);
}

}  // namespace voltrane
