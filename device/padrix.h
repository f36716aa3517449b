// The adapter model and its command set: what the adapter has reported about
// itself, the values sent to it, the 14 adapter task flags (U_Task) and the
// data of an adapter firmware update.
//
// One instance, owned by the main frame; worker thread only, no locks.
// Fields are public: the connection procedure and the reports read and write
// them directly, as their names say.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "core/update_entry.h"
#include "device/adapter_command.h"
#include "device/command_packet.h"
#include "device/firmware_block.h"
#include "device/read_data_result.h"
#include "device/u_task.h"
#include "platform/clock.h"

namespace voltrane {

class SerialBus;

class Padrix {
 public:
  // `clock` measures the reply time-outs (production: SteadyClock()).
  explicit Padrix(Clock& clock);
  virtual ~Padrix() = default;

  // Builds, sends and retries one command and stores what its reply carries.
  // 0 done; 1 no valid reply in the allowed tries, or a reply that fails the
  // command's own check; 2 a send or driver failure (ends at once).
  int ExecuteAdapterCommand(int command);

  // 0 when the whole frame was written, 1 otherwise.
  int SendData(const std::uint8_t* frame, std::size_t length);
  // Hunts for a reply to `letter` ('6' is answered with 'w').
  ReadDataResult ReadData(std::uint8_t letter, std::uint8_t* reply, std::uint32_t timeoutMs);

  void SetTask(int task, bool value);
  int FirstResendBlock() const;
  void PopResendBlock();
  // Appends every block index whose check byte in m_replyBuffer differs
  // from the block's own; returns how many were appended.
  int BuildResendList();
  // The short serial number shown to the user: bytes 4..9, or "UNKNOWN".
  std::string GetSerialNumberText() const;
  // The adapter takes ADP_SET_TURBO: main program, version 0.4 or later.
  bool SupportsTurbo() const;
  // Appends the file's bytes to m_rawFirmwareFile; false (nothing appended)
  // on any file error.
  bool LoadFirmwareFile(const std::string& path);
  // Checks, decrypts and cuts m_rawFirmwareFile (emptied whatever the
  // outcome) into m_blocks and m_blockCount; false with "ERROR G01" ...
  // in `error` when the file is refused.
  bool DecodeAdapterFirmwareFile(std::string& error);

  SerialBus* m_handle = nullptr;
  int m_connectionState = 2;  // 0 main program, 1 bootloader, 2 no adapter
  std::string m_versionText;
  double m_version = 0.0;
  int m_firmwareState = 1;  // 1 main program, 0 bootloader
  bool m_regionalLockCapable = false;
  std::uint8_t m_regionalLock = 0;
  std::array<std::uint8_t, 10> m_serialBytes{};
  std::array<std::uint8_t, 16> m_pcbData{};
  std::string m_serialNumber;
  std::string m_pcbDataText;
  int m_taskCount = 0;
  std::array<bool, kAdapterTaskCount> m_tasks{};
  std::string m_firmwareFilePath;
  UpdateEntry m_updateEntry;
  // The installation's firmware key secret (installation setting
  // "FirmwareKeySecret"; the program sets it after loading the settings).
  // Never traced.
  std::string m_firmwareKeySecret = DefaultFirmwareKeySecret;
  // Why the installation's secret was refused ("" when it was not): every
  // firmware file is then refused with this text instead of being decoded
  // with another key.
  std::string m_firmwareKeyRefusal;
  std::vector<std::uint8_t> m_rawFirmwareFile;
  std::array<std::uint8_t, kReplyBufferSize> m_replyBuffer{};
  std::uint8_t m_blockCount = 0;
  std::vector<FirmwareBlock> m_blocks;
  std::uint8_t m_adapterBlockIndex = 0;
  std::vector<std::uint8_t> m_resendList;
  int m_adapterMode = 2;
  std::uint8_t m_powerOn = 0;
  std::uint8_t m_turbo = 0;

 private:
  int CheckAndStore(const AdapterCommandRow& row, const std::uint8_t* reply);

  Clock& m_clock;
};

}  // namespace voltrane
