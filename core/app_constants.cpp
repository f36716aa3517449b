#include "core/app_constants.h"

#include "core/installation_settings.h"

namespace voltrane {

const std::string AppName = "Voltrane";
const std::string AppVersion = "2.4.0";
const std::string AppChannel = "STABLE";
const std::string UpdateListFile = "src_240.txt";
const std::string UpdatePlatformTag = "LNX";

std::string UpdateBaseUrl() { return InstallationSettings::Get().Value("UpdateBaseUrl"); }

}  // namespace voltrane
