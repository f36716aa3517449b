// The start-up decisions of the main frame that need no window: the analysis
// of config.ini (read, repair) and the requests posted to the worker before
// it starts. Interface thread.
#pragma once

#include <vector>

#include "worker/worker_message.h"

namespace voltrane {

class ConfigStore;

struct StartupPlan {
  bool firstRun = false;
  // Start the 1 s running-time and 5 s report timers (not on a first run).
  bool startTimers = false;
  std::vector<WorkerMessage> requests;
};

// Reads config.ini into `store` when it exists, rewrites it whole when
// reading reported a fault, and decides whether this is the first run
// (no config.ini, or PrivatePolicyAgreement exactly "0"). Writes the
// analysis trace lines. Never creates config.ini.
bool AnalyseConfiguration(ConfigStore& store);

// The start-up requests in posting order: start-up work, the fast-read byte,
// then the first-run request, or the connection procedure and (when
// AutoCheckUpdate is exactly "1") the program update check.
StartupPlan PlanStartup(const ConfigStore& store, bool firstRun);

}  // namespace voltrane
