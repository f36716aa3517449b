#include "connection/settings_tasks.h"

namespace voltrane {

bool SettingsTasks::RunUnitTask(int) { return false; }

}  // namespace voltrane
