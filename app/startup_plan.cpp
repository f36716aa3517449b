/*
 * Makes the start-up decisions in two calls: AnalyseConfiguration loads the store and repairs its
 * file if needed, and its result goes to PlanStartup, which only builds the list of requests and
 * posts nothing itself. PlanStartup reads options from the same store, so it has to come second.
 */
#include "app/startup_plan.h"

#include <cstdint>

#include "core/config_store.h"
#include "core/text_helpers.h"
#include "platform/trace.h"

namespace voltrane {

namespace {
constexpr int kIndexPrivatePolicyAgreement = 13;
constexpr int kIndexAutoCheckUpdate = 8;
constexpr int kIndexFastRead = 15;
}  // namespace

bool AnalyseConfiguration(ConfigStore& store) {
  bool firstRun = false;
  TraceLine() << "\nconfig analize start...";
  if (store.FileExists()) {
    TraceLine() << "\nconfig exists";
    if (store.ReadConfigFile()) {
      TraceLine() << "\nconfig loaded successfully";
    } else if (store.WriteConfigFile()) {
      TraceLine() << "\nconfig loaded with troubles, valid config saved";
    } else {
      TraceLine() << "\nconfig loaded with troubles, valid config not saved";
    }
    // Decided from the store's values whether or not the repaired file could be written, so a
    // failed save does not by itself make this a first run.
    firstRun = store.GetConfigValue(kIndexPrivatePolicyAgreement) == "0";
  } else {
    TraceLine() << "\nconfig does not exists";
    firstRun = true;
  }
  TraceLine() << "\nconfig analize end";
  return firstRun;
}

StartupPlan PlanStartup(const ConfigStore& store, bool firstRun) {
  StartupPlan plan;
  plan.firstRun = firstRun;
  plan.requests.push_back(MakeWorkerMessage(E_WorkerMessage_Startup));
  // Keeps the low byte: 1 stays 1, 256 becomes 0 and -1 becomes 255.
  const auto fastRead = static_cast<std::uint8_t>(
      StringToInt(std::string(store.GetConfigValue(kIndexFastRead).utf8_str())) & 0xFF);
  plan.requests.push_back(MakeWorkerMessage(E_WorkerMessage_SetFastRead, fastRead));
  if (firstRun) {
    plan.requests.push_back(MakeWorkerMessage(E_WorkerMessage_FirstRun));
    return plan;
  }
  plan.requests.push_back(MakeWorkerMessage(E_WorkerMessage_StartConnectionProcedure));
  plan.startTimers = true;
  if (store.GetConfigValue(kIndexAutoCheckUpdate) == "1") {
    plan.requests.push_back(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
  }
  return plan;
}

}  // namespace voltrane
