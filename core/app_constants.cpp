/*
 * Holds the single definitions of the program's text constants, built during static
 * initialisation.
 */
#include "core/app_constants.h"

namespace voltrane {

const std::string AppName = "Voltrane";
const std::string AppVersion = "2.4.0";
const std::string AppChannel = "STABLE";
const std::string UpdateListFile = "src_240.txt";
const std::string UpdatePlatformTag = "LNX";

}  // namespace voltrane
