// Shared by the worker request tests: a device side with nothing to do, a
// row type for the unit states a request table runs against, and the
// worker loop on a virtual clock with fresh unit and adapter models whose
// notifications are recorded. Each test registers the handlers it tests
// (Register...Requests(loop, context)) and lists its own unit states.
//
// Everything here runs on the test's thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device/d_task.h"
#include "device/device.h"
#include "device/padrix.h"
#include "core/installation_settings.h"
#include "platform/environment.h"
#include "platform/virtual_clock.h"
#include "tests/worker/recording_sink.h"
#include "worker/message_queue.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"
#include "worker/worker_notifier.h"

namespace voltrane::testing {

// The request handlers never step the connection procedure.
class IdleDeviceSide : public WorkerDeviceSide {
 public:
  std::uint32_t RunConnectionStep() override { return kNothingDue; }
  void SetTurboDisabled(bool) override {}
  void SendClosingCommands() override {}
};

// What the unit model holds when a request arrives.
struct UnitState {
  const char* name;
  int connectionState;
  int device;
  int deviceType;
  int firmwareState;
  int firmwareType;
  double version;
};

inline void Apply(Device& device, const UnitState& state) {
  device.m_connectionState = state.connectionState;
  device.m_device = state.device;
  device.m_deviceType = state.deviceType;
  device.m_firmwareState = state.firmwareState;
  device.m_firmwareType = state.firmwareType;
  device.m_version = state.version;
}

// The unit tasks that are raised, lowest first.
inline std::vector<int> RaisedTasks(const Device& device) {
  std::vector<int> raised;
  for (int t = 0; t < kUnitTaskCount; ++t) {
    if (device.GetTask(t)) raised.push_back(t);
  }
  return raised;
}

// The worker loop and everything it works on. The notifier is not given the
// models (SetModels) here: the tests whose notifications read them say so.
struct WorkerHarness {
  WorkerHarness() = default;
  WorkerHarness(const WorkerHarness&) = delete;
  WorkerHarness& operator=(const WorkerHarness&) = delete;

  // Posts `message` and runs the one pass that handles it; RunPass()'s answer.
  bool PostAndRun(WorkerMessage message) {
    queue.Post(std::move(message));
    return loop.RunPass();
  }

  VirtualClock clock;
  MessageQueue queue;
  ExitFlag exitFlag;
  IdleDeviceSide side;
  Device device{clock};
  Padrix padrix{clock};
  RecordingSink sink;
  WorkerNotifier notifier{sink};
  FakeEnvironment environment;
  // The harness's own installation settings (the compiled-in defaults until
  // a test loads a file of its own), which the e2e tests point at their
  // loopback servers; no test depends on the process-wide ones.
  InstallationSettings installation;
  WorkerContext context{device, padrix, notifier, clock, environment, installation};
  WorkerLoop loop{queue, exitFlag, side, clock};
};

}  // namespace voltrane::testing
