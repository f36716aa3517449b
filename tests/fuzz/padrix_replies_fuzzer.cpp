// The adapter's command set on any replies: hello, version, serial number,
// board data, the firmware update's echo and check-byte table. Input: one
// byte for the adapter model's starting state, then commands, each one byte
// (its number modulo 14) followed by the reply records its tries take
// (fuzz_reply_bus.h). After every command the model is read the way the
// connection procedure and the reports read it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/padrix.h"
#include "platform/virtual_clock.h"
#include "tests/fuzz/fuzz_reply_bus.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using voltrane::Padrix;

void StartState(Padrix& padrix, std::uint8_t state) {
  padrix.m_connectionState = state % 3;
  padrix.m_firmwareState = (state >> 2) & 1;
  padrix.m_adapterMode = (state >> 3) & 3;
  padrix.m_powerOn = (state >> 5) & 1;
  padrix.m_regionalLock = (state >> 6) & 1;
  padrix.m_turbo = state >> 7;
  padrix.m_blocks.resize(3);
  for (std::size_t i = 0; i < padrix.m_blocks.size(); ++i) {
    padrix.m_blocks[i].data.fill(static_cast<std::uint8_t>(i + 1));
    padrix.m_blocks[i].lrc = 0;
  }
  padrix.m_blockCount = 3;
}

void ReadBack(Padrix& padrix) {
  FUZZ_CHECK(padrix.m_serialNumber.find('\0') == std::string::npos);
  FUZZ_CHECK(padrix.m_pcbDataText.find('\0') == std::string::npos);
  FUZZ_CHECK(padrix.m_versionText.empty() || padrix.m_versionText.size() == 3);
  FUZZ_CHECK(padrix.m_firmwareState == 0 || padrix.m_firmwareState == 1);
  const std::string shortSerial = padrix.GetSerialNumberText();
  FUZZ_CHECK(shortSerial.size() <= 7);
  (void)padrix.SupportsTurbo();
  (void)padrix.BuildResendList();
  while (padrix.FirstResendBlock() >= 0) padrix.PopResendBlock();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voltrane::fuzz::InputReader input(data, size);
  voltrane::VirtualClock clock;
  voltrane::fuzz::FuzzReplyBus bus(clock, input);
  Padrix padrix(clock);
  padrix.m_handle = &bus;
  StartState(padrix, input.Byte());
  while (!input.Empty()) {
    const int command = input.Byte() % voltrane::kAdapterCommandCount;
    const voltrane::AdapterCommandRow* row = voltrane::FindAdapterCommand(command);
    // The regional-lock command is answered with 'w'.
    bus.SetLetter(static_cast<std::uint8_t>(row->letter == '6' ? 'w' : row->letter));
    padrix.m_adapterBlockIndex = static_cast<std::uint8_t>(command % 4);
    const int result = padrix.ExecuteAdapterCommand(command);
    FUZZ_CHECK(result >= 0 && result <= 2);
    ReadBack(padrix);
  }
  return 0;
}
