// The worker's device side over the real device layer: the connection
// procedure's step, the unit's turbo permission and the adapter's closing
// commands. Worker thread only.
#pragma once

#include <functional>

#include "worker/worker_loop.h"

namespace voltrane {

class Device;
class Padrix;

// Up to three closing commands, each only when needed, and only while the
// adapter answers from its main program: power off, mode 2, turbo off. The
// model values are changed before each command; results are not looked at.
void SendAdapterClosingCommands(Padrix& padrix);

class DeviceSide : public WorkerDeviceSide {
 public:
  // `step` runs one connection-procedure step and answers its wait (see
  // WorkerDeviceSide::RunConnectionStep); empty: nothing is ever due.
  // `beforeClosing`, when given, runs first in SendClosingCommands.
  DeviceSide(Padrix& padrix, Device& device, std::function<std::uint32_t()> step,
             std::function<void()> beforeClosing = {});

  std::uint32_t RunConnectionStep() override;
  void SetTurboDisabled(bool disabled) override;
  void SendClosingCommands() override;

 private:
  Padrix& m_padrix;
  Device& m_device;
  std::function<std::uint32_t()> m_step;
  std::function<void()> m_beforeClosing;
};

}  // namespace voltrane
