/*
 * Runs the adapter's commands from a table and keeps what the replies report.
 * ExecuteAdapterCommand looks up the row, builds the payload from the model's fields, then sends
 * and reads until a long enough reply arrives, which CheckAndStore tests and stores by the row's
 * reply kind. Callers therefore set fields such as m_turbo or m_adapterBlockIndex before the call
 * and read results from the fields afterwards. The remaining methods keep the task flags, the
 * resend list and the firmware file, largely by handing the model's data to free functions.
 */
#include "device/padrix.h"

#include <iostream>
#include <iterator>
#include <locale>
#include <sstream>
#include <system_error>

#include "core/text_helpers.h"
#include "device/firmware_file.h"
#include "device/frame_exchange.h"
#include "platform/trace.h"

namespace voltrane {

Padrix::Padrix(Clock& clock) : m_clock(clock) {}

int Padrix::SendData(const std::uint8_t* frame, std::size_t length) {
  return SendFrame(m_handle, frame, length, TraceStyle::kAdapter);
}

ReadDataResult Padrix::ReadData(std::uint8_t letter, std::uint8_t* reply,
                                std::uint32_t timeoutMs) {
  // The adapter answers its regional-lock command with the letter 'w'.
  const std::uint8_t expected = letter == '6' ? 'w' : letter;
  return ReadFrame(m_handle, m_clock, expected, reply, timeoutMs, TraceStyle::kAdapter);
}

int Padrix::ExecuteAdapterCommand(int command) {
  const AdapterCommandRow* row = FindAdapterCommand(command);
  if (row == nullptr) return 1;

  std::uint8_t payload[kMaxRequestLength] = {};
  std::size_t payloadSize = 0;
  switch (row->payload) {
    case AdapterPayload::kNone:
      break;
    case AdapterPayload::kMode:
      payload[payloadSize++] = static_cast<std::uint8_t>(m_adapterMode);
      break;
    case AdapterPayload::kPower:
      payload[payloadSize++] = m_powerOn;
      break;
    case AdapterPayload::kRegionalLock:
      payload[payloadSize++] = m_regionalLock;
      break;
    case AdapterPayload::kTurbo:
      payload[payloadSize++] = m_turbo;
      break;
    case AdapterPayload::kBlock:
      // Without that block there is nothing sound to send.
      if (m_adapterBlockIndex >= m_blocks.size()) return 1;
      // The block's index goes ahead of its data, so the payload is one byte longer than the
      // block.
      payload[payloadSize++] = m_adapterBlockIndex;
      for (std::uint8_t b : m_blocks[m_adapterBlockIndex].data) payload[payloadSize++] = b;
      break;
  }
  const CommandPacket packet =
      CommandPacket::Make(static_cast<std::uint8_t>(row->letter), payload, payloadSize);
  // The table's frame length is the contract with the adapter's firmware.
  if (packet.length != row->frameLength) return 1;

  const bool intoTable = row->reply == AdapterReply::kLrcTable;
  std::size_t minLength = row->minReplyLength;
  // A check-byte table goes straight into m_replyBuffer, where BuildResendList reads it later. The
  // reply must have room for one byte per block, so 40 loaded blocks raise the row's minimum
  // length by 40.
  if (intoTable) {
    m_replyBuffer.fill(0);
    minLength += m_blocks.size();
  }
  std::array<std::uint8_t, kReplyBufferSize> local{};
  std::uint8_t* reply = intoTable ? m_replyBuffer.data() : local.data();

  bool accepted = false;
  // Each attempt sends the request again before listening. A time-out, a rejected frame or a short
  // reply uses up a try, whereas a send or driver failure ends the command at once, so the longest
  // wait is about tries times timeoutMs.
  for (int attempt = 0; attempt < row->tries && !accepted; ++attempt) {
    if (SendData(packet.data(), packet.length) != 0) return 2;
    if (!intoTable) local.fill(0);
    const ReadDataResult r = ReadData(static_cast<std::uint8_t>(row->letter), reply,
                                      row->timeoutMs);
    if (r == READ_DRIVER_ERROR) return 2;
    // A reply too short for what the command reads is no answer: its missing
    // bytes would otherwise be taken as zeros.
    if (r == READ_OK && reply[1] >= minLength) accepted = true;
  }
  if (!accepted) {
    // Bytes of a reply that was not accepted must not be left to pass for a check-byte table.
    if (intoTable) m_replyBuffer.fill(0);
    return 1;
  }
  return CheckAndStore(*row, reply);
}

int Padrix::CheckAndStore(const AdapterCommandRow& row, const std::uint8_t* reply) {
  // The payload follows the start byte, the length byte and the letter.
  const std::uint8_t* payload = reply + 3;
  switch (row.reply) {
    case AdapterReply::kAny:
    case AdapterReply::kLrcTable:
      return 0;
    case AdapterReply::kOk:
      return payload[0] == 'O' && payload[1] == 'K' ? 0 : 1;
    case AdapterReply::kHi:
      return payload[0] == 'H' && payload[1] == 'I' ? 0 : 1;
    case AdapterReply::kVersion: {
      // The byte at index 3 is the program letter and the next three are the number, such as
      // "0.4". Text and number are stored before the letter is tested, so they change even when an
      // unknown letter makes the command return 1.
      m_versionText = MakeString(reinterpret_cast<const char*>(reply + 4), 3);
      std::istringstream in(m_versionText);
      // The classic locale makes '.' the decimal point whatever the program's global locale is.
      in.imbue(std::locale::classic());
      double v = 0.0;
      if (!(in >> v)) return 1;
      m_version = v;
      if (reply[3] == 'p') {
        m_firmwareState = 1;
      } else if (reply[3] == 'P') {
        m_firmwareState = 0;
      } else {
        return 1;
      }
      // A length of 9 puts the check byte at index 8, so index 7 is a real payload byte, the one
      // after the version digits.
      m_regionalLockCapable = reply[1] == 9 && reply[7] == 'a';
      return 0;
    }
    case AdapterReply::kSerial:
      std::copy(payload, payload + m_serialBytes.size(), m_serialBytes.begin());
      m_serialNumber =
          FixedCharsToString(reinterpret_cast<const char*>(m_serialBytes.data()), 10);
      if (m_serialNumber.empty()) m_serialNumber = "UNKNOWN";
      TraceLine() << "m_serialNumber = >" << m_serialNumber << "<" << std::endl;
      return 0;
    case AdapterReply::kPcbData:
      std::copy(payload, payload + m_pcbData.size(), m_pcbData.begin());
      m_pcbDataText = FixedCharsToString(reinterpret_cast<const char*>(m_pcbData.data()), 16);
      if (m_pcbDataText.empty()) m_pcbDataText = "UNKNOWN";
      return 0;
    case AdapterReply::kBlockEcho:
      return payload[0] == m_blocks[m_adapterBlockIndex].lrc ? 0 : 1;
    case AdapterReply::kTurbo:
      // The adapter's answer replaces the value in the same field that the kTurbo payload sends.
      m_turbo = payload[0];
      return 0;
  }
  return 1;
}

void Padrix::SetTask(int task, bool value) {
  if (task < 0 || task >= kAdapterTaskCount) return;
  bool& flag = m_tasks[static_cast<std::size_t>(task)];
  // The count moves only when the flag really changes, so setting a task twice counts it once.
  // Writing m_tasks directly would put m_taskCount out of step.
  if (value && !flag) ++m_taskCount;
  if (!value && flag) --m_taskCount;
  flag = value;
}

// The namespace prefix is needed: without it the name would find this member instead of the free
// function.
int Padrix::FirstResendBlock() const { return voltrane::FirstResendBlock(m_resendList); }

void Padrix::PopResendBlock() { voltrane::PopResendBlock(m_resendList); }

int Padrix::BuildResendList() {
  return voltrane::BuildResendList(m_replyBuffer.data(), m_blocks, m_resendList);
}

bool Padrix::DecodeAdapterFirmwareFile(std::string& error) {
  if (!m_firmwareKeyRefusal.empty()) {
    // The refused file is emptied here as well, so its bytes can't end up in front of the next
    // file loaded. m_blocks and m_blockCount stay as they were.
    m_rawFirmwareFile.clear();
    error = m_firmwareKeyRefusal;
    return false;
  }
  return voltrane::DecodeAdapterFirmwareFile(m_rawFirmwareFile, m_firmwareKeySecret, m_blocks,
                                             m_blockCount, error);
}

std::string Padrix::GetSerialNumberText() const {
  if (m_serialNumber == "UNKNOWN") return "UNKNOWN";
  return FixedCharsToString(reinterpret_cast<const char*>(m_serialBytes.data() + 4), 6);
}

// Before a version has been read m_version is 0.0, so the answer is false although m_firmwareState
// starts at 1.
bool Padrix::SupportsTurbo() const { return m_firmwareState != 0 && m_version >= 0.4; }

bool Padrix::LoadFirmwareFile(const std::string& path) {
  // Loading adds to what is already in the buffer; two loads with no decoding between them would
  // join both files.
  if (!AppendFirmwareFileBytes(path, m_rawFirmwareFile)) return false;
  TraceLine() << " m_rawFirmwareFile.size() = " << m_rawFirmwareFile.size() << std::endl;
  return true;
}

}  // namespace voltrane
